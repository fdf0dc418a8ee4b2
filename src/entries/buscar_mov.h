#pragma once
// The searches of the movement entry window, usable on their own by every window
// that works on one activity's movements: the activity picker of a taxpayer, the
// movement browse of an activity and the shown text of a movement list column.
#include <optional>

#include <QDate>
#include <QString>

#include "maintenance/brw_mnt.h"
#include "platform/db/basedatos.h"

class QWidget;

namespace tesmira::entries {

// What a taxpayer-code box accepts when typed: digits, A-Z, a-z, "Ç", "Ñ", "ç",
// "ñ" and "-".
bool CaracterCodigoMov(QChar c);

// Enter on a taxpayer-code box: a beep for an empty code, a beep and "El código
// no existe." for an unknown one; true when the shared taxpayer recordset stands
// on the code. A failing look-up is reported under `ventana` and `rutina`.
bool SituarCodigoMov(const QString& codigo, const QString& ventana, const QString& rutina);

// "Apellido1 Apellido2, Nombre" of the taxpayer row (no comma without a name).
QString NombreContribuyenteMov(const db::Recordset& rs);

// The activity table of a kind as field 2 shows it: "Directa", "Mod.Empre.",
// anything else the agrarian modules.
QString TablaActividades(const QString& tipoActividad);
// The activity table of a movement's kind letter (D, E, A); "" for any other.
QString TablaDeLetra(const QString& letra);

struct ActividadElegida {
    qint64 contador = 0;
    QString descripcion;
    QString regimen;   // VAT regime code
    QString epigrafe;
};

struct BusquedaActividad {
    bool mostrada = false;                   // the browse was shown (there were rows)
    std::optional<ActividadElegida> elegida;  // what the user picked
};

// The taxpayer's activities of one kind in the browse (kind "Movimientos"); the
// code is bound. With no activity at all the user is told and nothing is shown.
// Errors go to the error reporter under `ventana`.
BusquedaActividad BuscarActividades(db::Database& apl, const QString& codigo,
                                                  const QString& tipoActividad, QWidget* padre,
                                                  const QString& ventana);

// The shown text of a coded column of a movement list ("TIPOIG", "ACTIVIDAD" …):
// a computed browse field "v" + column whose CASE holds only the list's own
// pairs. nullopt, after the list's message, for a list that does not exist.
std::optional<mnt::CampoBrw> SelectValToListaMov(const QString& lista, const QString& columna);

// First day of a movement search: the "dd/mm" of the start-date field in the
// fiscal year, 1 January when it is blank or not a date.
QDate InicioBusquedaMov(const QString& fechaE);

// The movements of one activity from a day on, for the browse: oldest first, or
// newest first for "Buscar". Every value is bound.
mnt::ConsultaBrw ConsultaMovimientos(db::Database& apl, const QString& codigo, const QString& letraActividad,
                                     qint64 contadorActividad, const QDate& desde, bool descendente);

// Shows the movement browse (kind "BrwMovimi") over the query; the answer
// "Fecha|Contador", or "" when nothing was picked or there was nothing to show.
QString BuscaBrowseMov(const mnt::ConsultaBrw& consulta, QWidget* padre, const QString& ventana);

// The Contador of a "Fecha|Contador" answer; 0 when it has none.
qint64 ContadorDeRespuesta(const QString& respuesta);

}  // namespace tesmira::entries
