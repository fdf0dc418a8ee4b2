#pragma once
// The selection dialogs: the few values a return, a listing or an accumulation
// needs before it starts.
//
//   SelecCodigo    taxpayer code and period      → "E," + period + "," + code
//   SelecSocio     civil partnership, partner,   → "S"/"E", quarter, code padded
//                  quarter                          to 9, partner NIF, its validity
//   SelecUnCodigo  one code (+ Excel tick)        → ValorRetorno: code, or "1|code"
//   SelecIVA       one of the VAT activities     → the activity's Contador
//
// The forms panels read the first two through their Seleccion text: the caller
// passes the Tag (and the model) and gets the answer text ("" = left without
// accepting). A code that is accepted leaves the shared taxpayer recordset on
// that taxpayer; SelecCodigo and SelecSocio remember it in [General]
// UltimoCodigoQOR.
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tesmira::mnt {

// ---- Rules, as plain functions

// The Tag a forms panel gives the dialog for a return tag ("T303", "A390"): "A"
// for an annual return; on opening "4" for models 311 and 371 and "" for the
// others; on a change of code "1".
QString TagSeleccionImpreso(const QString& etiquetaModelo, bool cambioCodigo);
// Models 130 and 131 ask for a partner (SelecSocio); the others use SelecCodigo.
bool PideSocio(const QString& modelo);

// How the period (or quarter) box starts for a Tag.
enum class CajaPeriodo { Visible, Deshabilitada, Oculta };
CajaPeriodo EstadoCajaPeriodo(const QString& tag);

// Model 349: monthly filers type a month (2 characters), the others a quarter (1).
int LongitudPeriodo349(const QString& ivaMensual);

// The period check of SelecCodigo for a Tag other than "A". `periodo` comes back
// as the box must show it (monthly filers of the five monthly models get two
// digits); `error` is the line to show, "" when the period is good.
struct PeriodoComprobado {
    QString periodo;
    QString error;
};
PeriodoComprobado ComprobarPeriodo(const QString& modelo, const QString& periodo, const QString& ivaMensual);
// SelecSocio's quarter: "" when good, else the line to show.
QString ComprobarTrimestre(const QString& trimestre);

QString RespuestaSelecCodigo(const QString& periodo, const QString& codigo);
QString RespuestaSelecSocio(bool socio, const QString& trimestre, const QString& empresa, const QString& nif,
                            const QString& fechaValidez);
QString RespuestaSelecUnCodigo(const QString& tag, bool excel, const QString& codigo);

// One list line of SelecIVA per activity of the Tag of Cm340 (heading,
// description, counter, all joined by "|"); an incomplete last group is left out.
struct ActividadSeleccion {
    QString linea;     // heading in 8 characters, two blanks, description
    QString contador;
};
std::vector<ActividadSeleccion> ActividadesDeTag(const QString& tagCm340);

// ---- Dialogs

// What the three code dialogs share: colours, the focused box's frame, Enter,
// Esc, Ctrl+L and the movement keys.
class DialogoSeleccion : public QDialog {
    Q_OBJECT
public:
    // "Ctrl+L" on a code box, or a click on the icon.
    virtual void ImBrwClick() = 0;

protected:
    explicit DialogoSeleccion(QWidget* padre);
    void prepararCaja(QLineEdit* caja, int indice, bool esCodigo);
    void prepararImBrw(QLabel* icono);
    // Shows the validation lines; false when there was any.
    static bool mostrarLineas(const QStringList& lineas);
    // Enter in a box (after the KeyDown rules of the dialog).
    virtual void intro(int caja) = 0;
    virtual void alEntrar(int caja);
    virtual void primeraActivacion() = 0;

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

    QFrame* marcoFoco_ = nullptr;
    QLabel* iconoBrw_ = nullptr;

private:
    std::vector<QLineEdit*> cajas_;
    std::vector<bool> esCodigo_;
    bool primeraVez_ = true;
};

class SelecCodigo : public DialogoSeleccion {
    Q_OBJECT
public:
    explicit SelecCodigo(QWidget* padre = nullptr);

    void setTag(const QString& tag) { tag_ = tag; }
    const QString& tag() const { return tag_; }
    // The model of the return ("303", "184" ...).
    QString Modelo;
    // The answer ("" when left); for Modelo "184" it is the model 184 panel's.
    const QString& Seleccion() const { return seleccion_; }
    bool ParaPanel184() const { return Modelo.trimmed() == QLatin1String("184"); }

    bool Validaciones();
    void Aceptar();
    void Salir();
    void ImBrwClick() override;

    QLabel* Lb[2] = {};
    QLineEdit* Cmp[2] = {};
    QLabel* ImBrw = nullptr;
    QPushButton* CmOp[2] = {};  // 0 "&Salir", 1 "&Aceptar"
    QFrame* ShCmp = nullptr;

protected:
    void intro(int caja) override;
    void alEntrar(int caja) override;
    void primeraActivacion() override;

private:
    QString tag_;
    QString seleccion_;
};

class SelecSocio : public DialogoSeleccion {
    Q_OBJECT
public:
    explicit SelecSocio(QWidget* padre = nullptr);

    void setTag(const QString& tag) { tag_ = tag; }
    const QString& tag() const { return tag_; }
    const QString& Seleccion() const { return seleccion_; }
    // The partner box's Tag: the partner's NIF validity.
    const QString& FechaValidezSocio() const { return fechaSocio_; }

    // Checks the company and sets up the partner box; `tecla` becomes 0 when the
    // company does not exist.
    void ComprobarEmpresa(int& tecla);
    bool Validaciones();
    void Aceptar();
    void Salir();
    void ImBrwClick() override;

    QLabel* Lb[3] = {};
    QLineEdit* Cmp[3] = {};  // 0 company, 1 partner NIF, 2 quarter
    QLabel* ImBrw = nullptr;
    QPushButton* CmOp[2] = {};
    QFrame* ShCmp = nullptr;

protected:
    void intro(int caja) override;
    void alEntrar(int caja) override;
    void primeraActivacion() override;

private:
    void socioDeshabilitado(const QString& texto);
    QString tag_;
    QString seleccion_;
    QString fechaSocio_;
    int cajaImBrw_ = -1;
};

class SelecUnCodigo : public DialogoSeleccion {
    Q_OBJECT
public:
    explicit SelecUnCodigo(QWidget* padre = nullptr);

    void setTag(const QString& tag) { tag_ = tag; }
    const QString& tag() const { return tag_; }

    bool Validaciones();
    void Aceptar();   // ValorRetorno := the answer
    void Cancelar();  // ValorRetorno stays as the caller left it
    void ImBrwClick() override;

    QLabel* Lb[1] = {};
    QLineEdit* Cmp[1] = {};
    QLabel* ImBrw = nullptr;
    QCheckBox* ChExcel = nullptr;
    QPushButton* CmOp[2] = {};  // 0 "&Cancelar", 1 "&Aceptar"

protected:
    void intro(int caja) override;
    void primeraActivacion() override;

private:
    QString tag_;
};

class SelecIVA : public QDialog {
    Q_OBJECT
public:
    // `tagCm340`: the movement window's activity list (heading|description|counter...).
    explicit SelecIVA(const QString& tagCm340, QWidget* padre = nullptr);

    void CargarActividades();
    // The Contador of the activity chosen, set when the dialog closes by any means.
    const QString& ActividadIva() const { return actividadIva_; }

    QLabel* Lb[2] = {};
    QListWidget* LsLimites = nullptr;
    QPushButton* CmOp[1] = {};

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    QString tagCm340_;
    QStringList contadores_;
    QString actividadIva_;
    bool primeraVez_ = true;
};

// Shows the dialog modally and answers as the panels read it.
QString SeleccionarCodigoPeriodo(const QString& tag, const QString& modelo);
QString SeleccionarSocio(const QString& tag);
// ValorRetorno is emptied first and holds the answer afterwards (also returned).
QString SeleccionarUnCodigo(const QString& tag);
QString SeleccionarActividadIva(const QString& tagCm340);

}  // namespace tesmira::mnt
