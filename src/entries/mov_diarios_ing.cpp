/*
 * Collects a date range, an amount and its rates, and has GenerarDiarios turn them into daily rows
 * for the grid. The rest days and the seven weekday percentages are the shared state: they are
 * loaded when a taxpayer is chosen, replaced when the calendar is accepted, and copied into the
 * parameters of each generation. An accepted calendar is also written back to the taxpayer's
 * record. Choosing the activity is what opens the input fields and the calendar button.
 */
#include "entries/mov_diarios_ing.h"

#include <QPushButton>

#include "entries/campos_mov.h"
#include "entries/ventana_calendario.h"
#include "maintenance/consultas.h"
#include "maintenance/teclas_mnt.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/errores.h"
#include "shell/opciones.h"

namespace tesmira::entries {

namespace {

const QString kInformacion = QStringLiteral("Información");

DisenoGenerador disenoDiarios() {
    DisenoGenerador d;
    d.nombre = QStringLiteral("MovDiariosIng");
    d.titulo = QStringLiteral("Movimiento Diario de Ingresos");
    d.campos = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    d.filasClase = QStringLiteral("16");
    d.entradasConceptos = 15;
    d.maxConceptoTecleado = kMaxConceptoIngreso;
    d.listaAlEntrar = {gen::Concepto, true};
    d.listaAtajo = {gen::Descripcion, true};
    d.campoTrasConcepto = gen::Descripcion;
    d.focoImporteAntesDeBoton = true;
    d.rejillaTrasBoton = true;
    d.buscarNifVacio = true;
    // The positions are the button indices used below: alElegirActividad enables CmOp[2] and
    // OpBoton opens the calendar for 2, while botonGenerar names 3. Inserting a caption shifts all
    // of them.
    d.botones = {QStringLiteral("&Salir"), QStringLiteral("G&rabar"), QStringLiteral("&Calendario ..."),
                 QStringLiteral("&Generar")};
    d.botonGenerar = 3;
    // textosFila is not overridden in this class, so these six headings have to match the texts
    // the base produces for a row.
    d.columnas = {QStringLiteral("Fecha"),     QStringLiteral("Concepto"),   QStringLiteral("B. Imponible"),
                  QStringLiteral("Cuota IVA"), QStringLiteral("Cuota Rec."), QStringLiteral("TOTAL")};
    d.rutinaGrabar = QStringLiteral("Genera movimientos");
    d.ancho = 9600;
    d.alto = 7900;
    return d;
}

}  // namespace

MovDiariosIng::MovDiariosIng(QWidget* padre) : GeneradorMov(disenoDiarios(), padre) { colocarCampos(); }

// The groups run from 120 to 9480 of the 9600 width, which leaves an equal margin on both sides.
// The grid stops at 7920 to keep a strip free on its right.
void MovDiariosIng::colocarCampos() {
    grupo(QStringLiteral("Datos Identificativos"), 120, 60, 9360, 900);
    colocar(gen::Codigo, QStringLiteral("Código"), 240, 540, 1200);
    colocar(gen::Nombre, QString(), 1900, 540, 3440);
    colocar(gen::TipoActividad, QStringLiteral("Actividad"), 5440, 540, 1300);
    colocar(gen::DesActividad, QString(), 6840, 540, 2520);

    grupo(QStringLiteral("Datos Generación"), 120, 1020, 9360, 1500);
    colocar(gen::FechaI, QStringLiteral("Fecha Inicio"), 240, 1500, 1000);
    colocar(gen::FechaF, QStringLiteral("Fecha Final"), 1340, 1500, 1000);
    colocar(gen::NumConcepto, QStringLiteral("Concepto"), 2440, 1500, 450);
    colocar(gen::Concepto, QString(), 2940, 1500, 1900);
    colocar(gen::Descripcion, QStringLiteral("Descripción"), 4940, 1500, 4420);
    colocar(gen::Importe, QStringLiteral("Importe"), 240, 2100, 1500);
    colocar(gen::PorcentajeIva, QStringLiteral("% IVA"), 1840, 2100, 800);
    colocar(gen::PorcentajeRec, QStringLiteral("% Recargo"), 2740, 2100, 900);
    colocar(gen::ClaseMov, QStringLiteral("Clase"), 3740, 2100, 3000);
    colocar(gen::RegimenIva, QStringLiteral("Régimen"), 6840, 2100, 2520);

    grupo(QStringLiteral("Cliente / Proveedor"), 120, 2580, 9360, 820);
    colocar(gen::Nif, QStringLiteral("N.I.F."), 240, 3000, 1300);
    colocar(gen::NombreCli, QString(), 1900, 3000, 7460);

    colocarRejilla(120, 3520, 7800, 3760);
}

// Null columns become an empty string or a default Moneda instead of being skipped, so nothing of
// a previously chosen taxpayer survives. The array counts from 0 and the columns from 1: index 0
// is Porcentaje1, index 6 is Porcentaje7.
void MovDiariosIng::alElegirContribuyente(db::Recordset& rs) {
    const db::Value f = rs.value(QStringLiteral("Fiestas"));
    fiestas_ = f.isNull() ? QString() : f.toString();
    for (int k = 0; k < 7; ++k) {
        const db::Value p = rs.value(QStringLiteral("Porcentaje%1").arg(k + 1));
        porcentajes_[std::size_t(k)] = p.isNull() ? Moneda() : p.toMoneda();
    }
}

void MovDiariosIng::alElegirActividad() {
    habilitar({gen::FechaI, gen::FechaF, gen::NumConcepto, gen::Descripcion, gen::Nif, gen::Importe,
               gen::PorcentajeIva, gen::PorcentajeRec, gen::ClaseMov, gen::RegimenIva},
              true);
    CmOp[2]->setEnabled(true);
    focoCampo(gen::FechaI);
}

// The year is fixed to kAnyoGenerador, since the user types only day and month. An accepted date
// is written back in the form of TextoDiaMes, so the field shows how it was understood.
std::optional<QDate> MovDiariosIng::leerFecha(int i) {
    const auto f = FechaDiaMes(texto(i).trimmed(), kAnyoGenerador);
    if (!f) {
        ui::informar(QStringLiteral("La fecha es incorrecta. "), kInformacion);
        ponerTexto(i, QString());
        focoCampo(i);
        return std::nullopt;
    }
    ponerTexto(i, TextoDiaMes(*f));
    return f;
}

// Returning true means Enter has been dealt with here; false leaves the other fields to the base.
// The focus moves on only after a valid date, because a blank or refused one has just put it back
// in the same field.
bool MovDiariosIng::alIntro(int i) {
    if (i != gen::FechaI && i != gen::FechaF) return false;
    if (texto(i).trimmed().isEmpty()) {
        ui::informar(QStringLiteral("Se ha de informar una fecha. "), kInformacion);
        ponerTexto(i, QString());
        focoCampo(i);
        return true;
    }
    if (leerFecha(i)) {
        int siguiente = Qt::Key_Return;
        mnt::MoverSegunTecla(Cmp(i), siguiente, Qt::NoModifier);
    }
    return true;
}

void MovDiariosIng::OpBoton(int i) {
    if (i == 2) OpCalendario();
}

// Both dates are tested for blanks before either is parsed, and each refusal returns with the
// focus on the field to correct.
void MovDiariosIng::OpGenerar() {
    for (int i : {gen::FechaI, gen::FechaF})
        if (texto(i).trimmed().isEmpty()) {
            ui::informar(QStringLiteral("Falta informar las fechas de inicio/ final"), kInformacion);
            focoCampo(i);
            return;
        }
    const auto inicio = leerFecha(gen::FechaI);
    if (!inicio) return;
    const auto fin = leerFecha(gen::FechaF);
    if (!fin) return;
    // A range of a single day passes, as only an earlier end is refused. Unlike the checks above,
    // this one also replaces the rows on show with none, so an older result is not left beside a
    // reversed range.
    if (*fin < *inicio) {
        mostrarFilas({});
        ui::informar(QString::fromUtf8(kMsgFinAnterior), kInformacion);
        focoCampo(gen::FechaF);
        return;
    }
    if (texto(gen::PorcentajeRec).trimmed().isEmpty()) ponerTexto(gen::PorcentajeRec, QStringLiteral("0"));
    ParametrosDiarios p;
    p.inicio = *inicio;
    p.fin = *fin;
    p.total = importeDe(gen::Importe);
    p.tipoIva = importeDe(gen::PorcentajeIva);
    p.tipoRecargo = importeDe(gen::PorcentajeRec);
    p.fiestas = fiestas_;
    p.porcentajes = porcentajes_;
    // A new seed for every generation unless a source was given.
    mostrarFilas(GenerarDiarios(p, azar_ ? azar_ : AzarDelReloj()));
}

void MovDiariosIng::OpCalendario() {
    const QString codigo = texto(gen::Codigo).trimmed();
    bool aceptado = false;
    {
        // The wait cursor covers only the building of the calendar; it has to be normal again
        // before exec, which blocks until the user closes the window. The results are copied out
        // inside this block because the calendar is destroyed at its end.
        ui::CursorEspera espera;
        Calendario calendario(fiestas_, porcentajes_, this);
        calendario.setWindowTitle(QStringLiteral("Calendario %1 de %2").arg(kAnyoGenerador).arg(codigo));
        // Cleared before the calendar opens, so a cancelled one leaves HayCambios false even if an
        // earlier one was accepted.
        hayCambios_ = false;
        ui::cursorNormal();
        calendario.exec();
        aceptado = calendario.HayCambios();
        if (aceptado) {
            fiestas_ = calendario.Fiestas();
            porcentajes_ = calendario.PorcentajesElegidos();
        }
    }
    if (!aceptado) return;
    hayCambios_ = true;
    guardarCalendario();
}

void MovDiariosIng::guardarCalendario() {
    db::Recordset* rs = mnt::basesDatosMnt().rsContribuyentes;
    if (!rs) return;
    const QString codigo = texto(gen::Codigo).trimmed();
    // A failure is reported; the new values are used by the next generation all the same.
    shell::Reintentando(Name(), QStringLiteral("OpCalendario"), QStringLiteral("Contribuyentes"), [&] {
        // If the taxpayer cannot be located, the record is left untouched and the accepted values
        // stay in this window alone.
        if (!mnt::SituarContribuyente(*rs, codigo)) return;
        rs->edit();
        // A failure between edit and update must not leave the record in edit mode, so the edit is
        // cancelled first. An error from the cancel itself is swallowed, and the final throw
        // passes the original one on to Reintentando.
        try {
            rs->setValue(QStringLiteral("Fiestas"), fiestas_);
            for (int k = 0; k < 7; ++k) rs->setValue(QStringLiteral("Porcentaje%1").arg(k + 1), porcentajes_[std::size_t(k)]);
            rs->update();
        } catch (...) {
            try {
                rs->cancelUpdate();
            } catch (...) {
            }
            throw;
        }
    });
}

void ConectarVentanaMovDiariosIng() {
    ConectarGenerador(shell::ventana::MovDiariosIng, [](QWidget* padre) { return std::make_unique<MovDiariosIng>(padre); });
}

}  // namespace tesmira::entries
