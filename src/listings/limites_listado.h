#pragma once
// The base of the listings' limits dialogs. It carries the pattern they share:
//   load        FormatoFormulario, CampoActivo 0, AbrirFicheros (a failure is
//               noted and the dialog closes at its first activation, answering
//               nothing), DefineCampos, colours, the pick icons;
//   activation  the first one runs Form_Activate;
//   focus in    CampoActivo, the text selected, the drop list of a list field,
//               the field's own pick icon (the others hidden), the focus frame;
//   focus out   the frame hidden, Cmp_LostFocus;
//   keys        Delete ignored on list fields, Ctrl+L the field's pick icon,
//               Down into a shown drop list, Esc leaves, Enter the field's own
//               step (intro); the rest goes to the type filter and ProcesarTecla;
//   unload      Form_Unload (recordsets closed), errors ignored.
// A concrete dialog adds its fields through DefineCampos, its steps through
// intro() and ImBrw_Click(), its checks through Aceptar().
#include <map>
#include <vector>

#include <QDialog>
#include <QList>
#include <QString>

#include "maintenance/campos.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tesmira::listados {

class LimitesListado : public QDialog {
    Q_OBJECT
public:
    // `nombre` is the form's name: errors are reported under it.
    LimitesListado(const QString& nombre, QWidget* padre = nullptr);
    ~LimitesListado() override;

    QString Tag() const { return tag_; }
    void ponerTag(const QString& t) { tag_ = t; }

    // The load; run by the first show when nobody ran it before.
    void Cargar();
    bool ficherosAbiertos() const { return abiertos_; }

    QLineEdit* Cmp(int i) const;
    QString texto(int i) const;
    void ponerTexto(int i, const QString& t);
    int CampoActivo() const { return campoActivo_; }
    // Focus to field i.
    void focoCampo(int i);

    QListWidget* LsCmp = nullptr;
    QFrame* ShCmp = nullptr;
    std::vector<QLabel*> ImBrw;

    // "&Salir" and Esc: unload without an answer.
    void Salir();

protected:
    // Steps the concrete dialog gives.
    virtual bool AbrirFicheros() { return true; }
    virtual QList<mnt::DefinicionCampo> DefineCampos() = 0;
    // Where the dialog's fields go (twips) before the pattern binds them.
    virtual void colocar(int indice, QLineEdit* caja) = 0;
    virtual void Form_Activate() {}
    virtual void Form_Unload() {}
    // Plain Enter on an entry field.
    virtual void intro(int i) { siguiente(i); }
    // A character typed into field i before the type's filter; QChar() drops it.
    virtual void Cmp_KeyPress(int i, QChar& c) { (void)i, (void)c; }
    virtual void Cmp_LostFocus(int i) { (void)i; }
    virtual void ImBrw_Click(int icono) { (void)icono; }

    // The pick icon shown while field `campo` has the focus.
    void ponerIcono(int campo, int icono);
    // Entry fields in tab order (the others are display fields, never focused).
    void ponerOrden(const QList<int>& orden);
    // The focus to the entry field after i (after the last: the first button).
    void siguiente(int i);
    void ponerBotones(QPushButton* aceptar, QPushButton* salir);
    const mnt::DefinicionCampo* definicion(int i) const;

    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void entrar(int i);
    void elegirDeLista();
    void mostrarLista(int i);
    int indiceDe(QObject* o) const;

    QString tag_;
    std::map<int, QLineEdit*> cmp_;
    std::map<int, mnt::DefinicionCampo> defs_;
    std::map<int, int> iconos_;
    QList<int> orden_;
    QPushButton* aceptar_ = nullptr;
    int campoActivo_ = 0;
    int listaDe_ = -1;
    int pendiente_ = -1;
    bool cargado_ = false;
    bool abiertos_ = false;
    bool activado_ = false;
    bool descargado_ = false;
};

}  // namespace tesmira::listados
