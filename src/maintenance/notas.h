#pragma once
// Notas ("Anotar"): a taxpayer's free notes, and the incident report of a taxpayer
// exported to the support service. The mode is the Tag, set before showing:
//   "NOTA"  edits field 20 (Notas) of the taxpayer window; "&Aceptar" copies the
//           text back (the record is written by the window's next save) and marks
//           the window changed when the text differs.
//   "EXPO"  asks the incident and a contact; "&Aceptar" leaves the report in
//           ValorRetorno, "&Salir" leaves it empty (cancelled). The caller sets the
//           caption ("Exportar los datos del Contribuyente - " + code) first.
#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tesmira::mnt {

// The checks of "EXPO" on the trimmed texts, in order, and the report they give.
struct ComprobacionExportacion {
    QString mensaje;      // "" when every check passed
    int campoFoco = -1;   // 0 text, 3 person, 1 telephone
    QString valorRetorno; // the report, when every check passed
    bool ok() const { return mensaje.isEmpty(); }
};
ComprobacionExportacion ComprobarExportacion(const QString& texto, const QString& persona, const QString& telefono,
                                             const QString& email);

class Notas : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Tag READ Tag WRITE ponerTag)

public:
    explicit Notas(QWidget* padre = nullptr);

    QString Tag() const { return tag_; }
    void ponerTag(const QString& t) { tag_ = t; }

    QPlainTextEdit* Cmp0 = nullptr;  // the notes or the incident text
    QLineEdit* Cmp1 = nullptr;       // telephone
    QLineEdit* Cmp2 = nullptr;       // e-mail
    QLineEdit* Cmp3 = nullptr;       // contact person
    QLabel* Lb0 = nullptr;           // heading of the text
    QLabel* LbContacto = nullptr;    // "Contacto:"
    QLabel* LbPersona = nullptr;
    QLabel* LbTelefono = nullptr;
    QLabel* LbEmail = nullptr;
    QPushButton* CmOp[2] = {};       // 0 "&Salir", 1 "&Aceptar"
    QFrame* ShCmp = nullptr;

    // The first activation (run by the first show).
    void Form_Activate();
    void Aceptar();
    void Salir();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void enfocar(QWidget* campo);

    QString tag_;
    bool activada_ = false;
};

}  // namespace tesmira::mnt
