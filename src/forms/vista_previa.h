#pragma once
// VistaPrevia, "Vista Previa": for one taxpayer (the Tag), a list per sub-table of
// the taxpayer window's tabs 0 to 10, a line per row: three blanks, the
// description padded to 150 characters, then its Contador. Choosing a line or a
// list's title leaves the row's key in the taxpayer window's Tag and the tab in
// its HelpContextID (-1 when nothing was chosen).
#include <array>

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tesmira::forms {

inline constexpr int kListasPrevia = 11;

class VistaPrevia : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Tag READ Tag WRITE ponerTag)
    Q_PROPERTY(QString NumeroCarpeta READ NumeroCarpeta WRITE ponerNumeroCarpeta)

public:
    explicit VistaPrevia(QWidget* padre = nullptr);
    ~VistaPrevia() override;

    QString Tag() const { return tag_; }
    void ponerTag(const QString& t) { tag_ = t; }
    QString NumeroCarpeta() const { return numeroCarpeta_; }
    void ponerNumeroCarpeta(const QString& n) { numeroCarpeta_ = n; }

    std::array<QLabel*, 2> LbCmp{};
    QLabel* LbMsg = nullptr;
    QFrame* Ln0 = nullptr;
    std::array<QLabel*, kListasPrevia> Lb{};
    std::array<QListWidget*, kListasPrevia> Ls{};
    QLineEdit* CmpAux = nullptr;
    QPushButton* CmSalir = nullptr;

    // The statement of list i; the taxpayer code is its one parameter.
    static QString ConsultaLista(int i);
    // A list line: blanks, description (cut or padded to 150), Contador.
    static QString LineaLista(const QString& descripcion, const QString& contador);

    void PresentaRegistros();
    void PresentaReg(int i, bool inicializar);
    void AbrirSubregistro(int i);
    // First activation (run by the first show).
    void Form_Activate();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void elegirLinea(int i);
    void devolver(const QString& clave, int carpeta);

    QString tag_;
    QString numeroCarpeta_;
    bool activada_ = false;
    bool focoLista_ = true;
    int pendiente_ = -1;  // list whose line CmpAux opens when it gets the focus
};

}  // namespace tesmira::forms
