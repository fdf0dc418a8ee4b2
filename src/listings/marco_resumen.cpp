/*
 * Supplies the common pieces of the activity summaries: the title frame, the page footer, the
 * activity heading and the whole run of a direct activity listing. ListadoActividadDirecta asks
 * for the limits, lets the caller's steps fetch and add up the movements, reads the activity's
 * row, has the caller build the report and fills in its heading before showing it. The heading is
 * laid out empty and completed later by control name, so the names in CabeceraActividad and
 * DatosCabeceraActividad must agree.
 */
#include "listings/marco_resumen.h"

#include "listings/limites_act_dir.h"
#include "listings/marco_listado.h"
#include "maintenance/consultas.h"
#include "platform/db/error_bd.h"
#include "platform/report/report.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"

namespace tesmira::listados {

using report::Alignment;

void TituloResumen(report::Section& cab, int alto, const QString& titulo) {
    cab.addBox(QStringLiteral("Shape1"), {0, 0, kAnchoResumen, alto});
    cab.addLabel(QStringLiteral("LbTitulo"), titulo, {200, 80, 6000, 360}).setFont({QStringLiteral("Arial"), 12, true});
    // The caption is a placeholder that MostrarInformeListado replaces, finding the label by this
    // name.
    cab.addLabel(QStringLiteral("LbEjer"), QStringLiteral("Ejercicio 200X"), {kAnchoResumen - 2300, 100, 2100, 260})
        .setAlignment(Alignment::Right)
        .setBold(true);
}

void PieResumen(report::Report& r, bool paginas) {
    report::Section& pie = r.pageFooter();
    pie.setHeight(400);
    pie.addBox(QStringLiteral("Forma1"), {0, 40, kAnchoResumen, 320});
    pie.addLabel(QStringLiteral("LbFecha"), QStringLiteral("%D"), {120, 80, 1500, 240});
    // Without page numbers the footer ends here, with just the frame and the print date.
    if (!paginas) return;
    pie.addLabel(QStringLiteral("LbPagina"), QStringLiteral("Página             de"),
                 {kAnchoResumen - 2500, 80, 1700, 240});
    pie.addLabel(QStringLiteral("LbPag"), QStringLiteral("%p"), {kAnchoResumen - 1900, 80, 550, 240})
        .setAlignment(Alignment::Center);
    pie.addLabel(QStringLiteral("LbPags"), QStringLiteral("%P"), {kAnchoResumen - 750, 80, 700, 240});
}

void CabeceraActividad(report::Section& cab, const QString& tituloCodigoPostal) {
    cab.addLabel(QStringLiteral("LbTitNif"), QStringLiteral("N.I.F. "), {200, 540, 650, 260}).setBold(true);
    cab.addLabel(QStringLiteral("LbNif"), QString(), {850, 540, 1400, 260});
    cab.addLabel(QStringLiteral("LbNombre"), QString(), {2400, 540, 8000, 260});
    cab.addBox(QStringLiteral("Forma5"), {0, 1000, kAnchoResumen, 1400});
    struct Dato {
        QString titulo;
        const char* nombre;
        int x, y, ancho;
    };
    const Dato datos[] = {{QStringLiteral("I.A.E."), "LbIAE", 200, 1080, 1500},
                          {QStringLiteral("Descripción"), "LbDescripcion", 3300, 1080, 7200},
                          {QStringLiteral("Domicilio"), "LbDomicilio", 200, 1500, 7000},
                          {tituloCodigoPostal, "LbCodigoPostal", 200, 1920, 700},
                          {QStringLiteral("Población"), "LbPoblacion", 2600, 1920, 3000},
                          {QStringLiteral("Provincia"), "LbProvincia", 6600, 1920, 2000},
                          {QStringLiteral("Actividad"), "LbRegimen", 8400, 1500, 1300}};
    for (const Dato& d : datos) {
        // The title's width is estimated from its length, 95 units a character plus 100, and the
        // value starts right after it. "I.A.E." has six characters, so it takes 670 and its value
        // begins at x 870. A longer title pushes its value to the right without moving the other
        // items.
        const int ancho = static_cast<int>(d.titulo.size()) * 95 + 100;
        cab.addLabel(QStringLiteral("Tit") + QString::fromLatin1(d.nombre), d.titulo, {d.x, d.y, ancho, 260}).setBold(true);
        cab.addLabel(QString::fromLatin1(d.nombre), QString(), {d.x + ancho, d.y, d.ancho, 260});
    }
}

namespace {

// The heading's run-time texts: the taxpayer's NIF and full name, the activity's data.
void DatosCabeceraActividad(report::Section& cab, const QString& codigo, const db::Recordset& actividad) {
    // Both stay empty when the taxpayer cannot be located; the captions are then blank and the
    // listing goes on.
    QString nif, nombre;
    if (mnt::SituarContribuyente(codigo)) {
        const db::Recordset& rs = *mnt::basesDatosMnt().rsContribuyentes;
        nif = rs[QStringLiteral("Nif")].toString();
        nombre = mnt::NombreCompleto(rs);
    }
    cab.control(QStringLiteral("LbNif")).setCaption(nif);
    cab.control(QStringLiteral("LbNombre")).setCaption(nombre);
    // These columns have the same name as their label without "Lb", which lets one loop fill them.
    // Epigrafe and Regimen go apart, the first because its label is LbIAE and the second because
    // its code is turned into a word.
    for (const char* c : {"Domicilio", "Descripcion", "Provincia", "CodigoPostal", "Poblacion"})
        cab.control(QStringLiteral("Lb") + QString::fromLatin1(c)).setCaption(actividad[QString::fromLatin1(c)].toString());
    cab.control(QStringLiteral("LbIAE")).setCaption(actividad[QStringLiteral("Epigrafe")].toString());
    cab.control(QStringLiteral("LbRegimen"))
        .setCaption(actividad[QStringLiteral("Regimen")].toString() == QLatin1String("S") ? QStringLiteral("Simplificada")
                                                                                         : QStringLiteral("Normal"));
}

}  // namespace

// `pasos` holds what differs between listings: the query of movements, the adding up, the building
// of the report and the command to close at the end. They are called in that order, and the dialog
// comes back whenever there is nothing to list.
void ListadoActividadDirecta(const QString& rutina, const PasosResumenActividad& pasos) {
    const QString sinRegistros = QStringLiteral("No existen registros entre los límites seleccionados.");
    // Copied to a local so the closing callback can hold its own value.
    const Comando datos = pasos.datos;
    for (;;) {
        shell::limpiarValorRetorno();
        {
            LimitesActDir d;
            d.exec();
        }
        const QString respuesta = shell::ValorRetorno().toString();
        if (respuesta.isEmpty()) return;
        shell::limpiarValorRetorno();
        const ResultadoLimites limites = ResultadoLimites::desdeTexto(respuesta);
        const QString codigo = limites.campo(0);
        const long contador = limites.campo(1).toLong();
        try {
            db::Database* apl = mnt::basesDatosMnt().apl;
            // Thrown inside the try so that a database that is not open is reported like any other
            // failure of the listing.
            if (!apl) throw db::DbError(db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QStringLiteral("DbApl"));
            // Declared outside the block because the report and its heading still read this row
            // after the wait cursor and the progress notice have gone.
            db::Recordset actividad;
            {
                ui::CursorEspera espera;
                db::Recordset movimientos = pasos.movimientos(*apl, codigo, contador);
                if (movimientos.eof()) {
                    movimientos.close();
                    ui::cursorNormal();
                    ui::informar(sinRegistros);
                    continue;
                }
                ProgresoListado progreso;
                // The movements are added up while their recordset is open; it is closed right
                // afterwards, before the activity is read.
                pasos.sumar(*apl, codigo, movimientos);
                movimientos.close();
                // The row is picked by taxpayer code and Contador together. CoeficienteGastos is
                // not used by the heading here, but the same row is passed to pasos.informe.
                actividad = apl->openRecordset(
                    QStringLiteral("SELECT Epigrafe, Descripcion, Domicilio, CodigoPostal, Poblacion, Provincia, "
                                   "Regimen, CoeficienteGastos FROM ") +
                        apl->table(QStringLiteral("Actividades Directas")) +
                        QStringLiteral(" WHERE Codigo = ? AND Contador = ?"),
                    {codigo, static_cast<long long>(contador)}, db::RecordsetType::Snapshot);
            }
            // Movements can exist without a matching activity row; the user then gets the same
            // message and the dialog again.
            if (actividad.eof()) {
                actividad.close();
                ui::cursorNormal();
                ui::informar(sinRegistros);
                continue;
            }
            // The report is built and its heading filled before `actividad` is closed, as both
            // read the row. Closing it ahead of the preview avoids holding it open while the user
            // looks at the report.
            std::unique_ptr<report::Report> informe = pasos.informe(*apl, codigo, actividad);
            report::Section& cab = informe->pageHeader();
            DatosCabeceraActividad(cab, codigo, actividad);
            actividad.close();
            MostrarInformeListado(*informe, cab.control(QStringLiteral("LbTitulo")).caption(), false,
                                  [datos] { deQor().cerrar(datos); });
        } catch (...) {
            // Reached also when the failure came before the command was opened, or after the
            // preview's callback had closed it.
            deQor().cerrar(datos);
            ui::cursorNormal();
            shell::TratarError(kRutinasImpreso, rutina, shell::errorDe(std::current_exception()));
        }
        return;
    }
}

}  // namespace tesmira::listados
