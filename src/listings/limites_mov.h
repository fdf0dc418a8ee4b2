#pragma once
// LimitesMov: the limits of the movement books (VAT books "LR", sales and
// purchases "VC", journals "D"). The caller clears ValorRetorno and LadoListado,
// sets the Tag, runs it modally and reads ValorRetorno ("" = left) and
// LadoListado.
#include <array>
#include <optional>

#include <QDate>
#include <QString>

#include "listings/limites_listado.h"
#include "listings/marco_listado.h"
#include "platform/db/basedatos.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tesmira::listados {

class LimitesMov : public LimitesListado {
    Q_OBJECT
public:
    explicit LimitesMov(QWidget* padre = nullptr);
    ~LimitesMov() override;

    std::array<QRadioButton*, 2> Op{};
    QCheckBox* ChExcel = nullptr;
    QListWidget* List1 = nullptr;
    std::array<QPushButton*, 2> CmOp{};  // 1 "&Aceptar", 0 "&Salir"
    std::array<QLabel*, 6> Lb{};

    long ContadorCliPro = 0;
    QString EpigrafeActividad;
    std::array<QString, 21> DescripcionConceptos;  // 1..20
    bool ConceptosLeidos = false;

    void Op_Click(int i);
    void Aceptar();
    void LlegirConcep(const QString& codigo);
    bool BuscarActividades();
    // True when the customer or supplier exists; the recordset then stands on it.
    bool ENifMov(const QString& codigo, const QString& nif, db::Recordset& rs, long contador);

protected:
    bool AbrirFicheros() override;
    QList<mnt::DefinicionCampo> DefineCampos() override;
    void colocar(int indice, QLineEdit* caja) override;
    void Form_Activate() override;
    void Form_Unload() override;
    void intro(int i) override;
    void Cmp_KeyPress(int i, QChar& c) override;
    void Cmp_LostFocus(int i) override;
    void ImBrw_Click(int icono) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void confirmarCodigo();
    void confirmarConcepto();
    void confirmarNif();
    void confirmarFecha(int i);
    void listaConceptos();
    void elegirConcepto();
    // The number of field 2 read as "0" + its text.
    int numeroConcepto() const;
    bool fallo(const QString& mensaje, int campo, bool pitar);

    db::Recordset rsConceptos_;
    db::Recordset rsCliPro_;
};

// Clears ValorRetorno and LadoListado, runs the dialog with the Tag and answers
// its limits (nullopt when left); LadoListado then holds the side chosen.
std::optional<LimitesMovimientos> PedirLimitesMov(const QString& tag);

// The taxpayer's name as the limits dialogs show it: surnames, then ", " and
// the name when it is not blank.
QString NombreLimites(const db::Recordset& rs);
// The activity picker of the movement limits dialogs: the activities of the
// taxpayer of field 0 in the table of the type shown in field 1; the chosen one
// goes to field 7 (text the description, Tag its Contador) and its epigraph to
// `epigrafe`. False when there is none (told) or after an error.
bool ElegirActividadLimites(LimitesListado& d, QString* epigrafe);
// True when the taxpayer's customer or supplier exists (by its Contador when
// not 0, else by NIF); the recordset then stands on it.
bool ENifLimites(const QString& codigo, const QString& nif, db::Recordset& rs, long contador);
// Steps the movement limits dialogs share (fields 0 code, 1 activity type, 3
// NIF, 4 and 5 the days, 6 name, 7 activity, 9 counterpart name). The Confirmar
// ones answer true when the focus may move on; a refusal is told and focused.
bool AbrirTablasLimites(LimitesListado& d, db::Recordset& conceptos, db::Recordset& cliPro);
void CerrarTablasLimites(db::Recordset& conceptos, db::Recordset& cliPro);
void ComprobarCodigoLimites(LimitesListado& d);  // the code box left by the focus
bool ConfirmarNifLimites(LimitesListado& d, db::Recordset& cliPro, long contador);
bool ConfirmarFechaLimites(LimitesListado& d, int i);
// The pickers of icon 0 (taxpayer code) and 2 (customer or supplier).
void ElegirLimites(LimitesListado& d, int icono, long& contadorCliPro);
// A refusal of the acceptance: box "Validar", the focus to the field.
bool FalloLimites(LimitesListado& d, const QString& mensaje, int campo, bool pitar);
// The acceptance checks of the code and activity, and of the days.
bool ComprobarActividadLimites(LimitesListado& d);
bool ComprobarDiasLimites(LimitesListado& d, QDate& desde, QDate& hasta);
// "A" for "Mod.Agraria", "D" for "Directa", "E" otherwise.
QString LetraActividad(const QString& tipo);
// A "dd/mm" of the fiscal year (invalid when not one).
QDate DiaDelEjercicio(const QString& ddmm);
// The characters a taxpayer code box takes.
bool CaracterCodigo(QChar c);

// The day and month typed in a date box as Enter leaves it ("3103" → "31/03";
// blank → `enBlanco`); "" when it is not a day of the fiscal year.
QString NormalizarDiaMes(const QString& texto, const QString& enBlanco);

}  // namespace tesmira::listados
