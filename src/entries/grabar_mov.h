#pragma once
// Turning a typed entry into a row of Movimientos and removing rows again: the
// checks before storing, the save with its counterpart update and duplicate
// warning, the deletion, and the positioning on the entry's counterpart.
#include <functional>
#include <map>
#include <QDate>
#include <QStringList>

#include "entries/calcula_iva.h"
#include "entries/campos_mov.h"
#include "entries/conceptos_mov.h"
#include "maintenance/modelo_campos.h"
#include "platform/db/basedatos.h"

namespace tesmira::entries {

// What the entry window keeps beside its fields while it works on one activity.
struct ContextoMov {
    db::Database* apl = nullptr;             // the year database
    db::Recordset* movimientos = nullptr;     // the activity's movements; current row = the one shown
    db::Recordset* clientes = nullptr;        // ClientesProveedores as a table
    bool MovimientoNuevo = true;
    qint64 ContadorActividad = 0;
    QString NifAnterior;
    QStringList UltimoMovimiento;             // texts of fields 0..75 of the last stored entry
    std::map<int, QString> ImporteAnterior;   // values at the last recomputation
    std::map<int, QString> DeducibleAnterior;
    bool HayAdqIntracomunitaria = false;
    ConceptosMov Conceptos;
    Variables340 v340 = Var340Inicializar();
    EstadoIva iva;
    std::function<QDate()> hoy = [] { return QDate::currentDate(); };
    int foco = -1;                            // field that takes the focus after a call
};

// Code of the activity table of field 2 ("D", "E", "A").
QString LetraActividadMov(const mnt::ModeloCampos& m);

// Positions `clientes` on a counterpart of the taxpayer. "S": the NIF must exist,
// and a NIF other than `nifAnterior` forgets `wConta`. `nif` is upper-cased.
bool ExisteNifMov(const QString& codigo, QString& nif, db::Recordset& clientes, qint64& wConta,
                  const QString& esDniModificado, const QString& nifAnterior);
// Copies the positioned counterpart into the entry.
void OmpleCliPro(mnt::ModeloCampos& m, const db::Recordset& clientes);

// The checks before storing, with their two questions; sets ctx.foco.
bool ValidarValoresMov(mnt::ModeloCampos& m, ContextoMov& ctx);

// Stores the entry in one transaction (counterpart, movement, and the concepts when
// graConcep is 1). True when stored, when there was nothing to store or when the
// user declined a possible duplicate; false on a failed check or an error (the
// fields then stay as typed and nothing is written).
bool RegGrabarMov(mnt::ModeloCampos& m, ContextoMov& ctx, int graConcep, bool listar);

// Asks and deletes the movement shown; false when no movement is left (or after
// an error): the window then ends the work on the taxpayer code.
bool RegEliminarM(mnt::ModeloCampos& m, ContextoMov& ctx);

// Shows the current movement in the fields (dates of the year as "dd/mm").
void PresentarMov(mnt::ModeloCampos& m, ContextoMov& ctx);

}  // namespace tesmira::entries
