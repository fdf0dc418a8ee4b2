#pragma once
// What the one-page summaries of a taxpayer share: the title frame, the page
// footer, and for the summaries of one direct-estimation activity the heading
// with the activity's data and the run from the limits dialog to the report.
#include <functional>
#include <memory>

#include <QString>

#include "listings/entorno_qor.h"
#include "platform/db/basedatos.h"

namespace tesmira::report {
class Report;
class Section;
}  // namespace tesmira::report

namespace tesmira::listados {

inline constexpr int kAnchoResumen = 10700;  // portrait

// The frame Shape1 (0 to `alto`), LbTitulo and LbEjer ("Ejercicio 200X" until shown).
void TituloResumen(report::Section& cab, int alto, const QString& titulo);
// The frame Forma1 and the print date, with "Página             de" and the page
// numbers when `paginas`.
void PieResumen(report::Report& r, bool paginas);

// Below a title frame of 900: "N.I.F. " with LbNif, LbNombre, and in the frame
// Forma5 (1000 to 2400) LbIAE, LbDescripcion, LbDomicilio, LbCodigoPostal under
// `tituloCodigoPostal`, LbPoblacion, LbProvincia and LbRegimen.
void CabeceraActividad(report::Section& cab, const QString& tituloCodigoPostal);

// The summary of one activity, for `rutina`'s errors: LimitesActDir, then
// `movimientos` (the activity's movements); with none, or without the activity's
// row, "No existen registros entre los límites seleccionados." and the dialog
// again. Otherwise `sumar` reads the movements under the progress notice and
// `informe` builds the report (its data opened through `datos`), whose heading
// gets the taxpayer's and the activity's data before it is shown.
struct PasosResumenActividad {
    std::function<db::Recordset(db::Database& apl, const QString& codigo, long contador)> movimientos;
    std::function<void(db::Database& apl, const QString& codigo, db::Recordset& movimientos)> sumar;
    std::function<std::unique_ptr<report::Report>(db::Database& apl, const QString& codigo,
                                                  const db::Recordset& actividad)>
        informe;
    Comando datos = Comando::ListadosAux;
};
void ListadoActividadDirecta(const QString& rutina, const PasosResumenActividad& pasos);

}  // namespace tesmira::listados
