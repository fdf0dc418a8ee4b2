/*
 * Carries a listing from the dialog's answer to the screen. Answers travel as text joined by "|"
 * and are turned into numbered fields, or into LimitesMovimientos with its dates checked. While
 * rows are gathered a ProgresoListado object keeps the notice open, and MostrarInformeListado then
 * completes the report and shows it through the preview or a replacement set beforehand.
 */
#include "listings/marco_listado.h"

#include <QApplication>
#include <QLabel>

#include "maintenance/ficha_listado.h"
#include "platform/report/report.h"
#include "platform/ui/cursor_espera.h"
#include "shell/ajustes.h"
#include "shell/arranque.h"
#include "shell/utilidades.h"

namespace tesmira::listados {

const QString kRutinasImpreso = QStringLiteral("Rutinas Impreso");
QString LadoListado;

namespace {

// Being a static inside a function, it is built on first use, so it can be set from anywhere
// regardless of the order in which globals start up.
std::function<void(report::Report&)>& presentador() {
    static std::function<void(report::Report&)> f;
    return f;
}

}  // namespace

ResultadoLimites ResultadoLimites::desdeTexto(const QString& texto) {
    if (texto.isEmpty()) return {};
    QStringList piezas;
    shell::TrocearTexto(texto, QLatin1Char('|'), piezas);
    return ResultadoLimites(piezas);
}

QString TextoFechaLimite(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy")) : QString(); }

QDate FechaLimite(const QString& texto) { return QDate::fromString(texto, QStringLiteral("dd-MM-yyyy")); }

// The order here is the contract with leer(), which reads the same eleven positions by index; a
// new field must be added in both and in the count checked there.
ResultadoLimites LimitesMovimientos::resultado() const {
    return ResultadoLimites({codigo, tipoActividad, QString::number(numeroActividad), TextoFechaLimite(desde),
                             TextoFechaLimite(hasta), actividad, concepto, nif, QString::number(contadorCliPro),
                             epigrafe, excel ? QStringLiteral("1") : QStringLiteral("0")});
}

std::optional<LimitesMovimientos> LimitesMovimientos::leer(const ResultadoLimites& r) {
    if (r.campos() != 11) return std::nullopt;
    LimitesMovimientos l;
    l.codigo = r.campo(0);
    l.tipoActividad = r.campo(1);
    l.numeroActividad = r.campo(2).toLong();
    l.desde = FechaLimite(r.campo(3));
    l.hasta = FechaLimite(r.campo(4));
    if (!l.desde.isValid() || !l.hasta.isValid()) return std::nullopt;
    l.actividad = r.campo(5);
    l.concepto = r.campo(6);
    l.nif = r.campo(7);
    l.contadorCliPro = r.campo(8).trimmed().toLong();
    l.epigrafe = r.campo(9);
    // The integer value of "0" + the field.
    l.excel = (QStringLiteral("0") + r.campo(10).trimmed()).toInt() == 1;
    return l;
}

ProgresoListado::ProgresoListado() {
    shell::MostrarEnProceso();
    reloj_.start();
}

ProgresoListado::~ProgresoListado() { shell::CerrarEnProceso(); }

void ProgresoListado::texto(const QString& t) {
    // Texts arriving within 100 ms of the last one shown are dropped, not kept for later, so the
    // final text may never appear. The first is shown at once.
    if (!primero_ && reloj_.elapsed() < 100) return;
    primero_ = false;
    reloj_.restart();
    if (shell::EnProceso* v = shell::EnProcesoAbierto()) {
        v->LbMsg->setText(t);
        // Painted immediately, as a busy listing may not return to the event loop.
        v->LbMsg->repaint();
    }
}

void MostrarInformeListado(report::Report& informe, const QString& titulo, bool apaisado,
                           const std::function<void()>& liberar) {
    // Its destructor calls `liberar` on every way out, exceptions included. It is declared first
    // so the data stays open until the preview has returned.
    struct Liberar {
        const std::function<void()>& f;
        ~Liberar() {
            if (f) f();
        }
    } alSalir{liberar};
    if (report::Control* c = informe.pageHeader().findControl(QStringLiteral("LbEjer")))
        c->setCaption(QStringLiteral("Ejercicio ") + QString::number(kEjercicio));
    if (report::Control* c = informe.pageHeader().findControl(QStringLiteral("LbEmpresa")))
        c->setCaption(shell::LeerIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral),
                                     QString::fromLatin1(shell::ini::kNombreEmpresa)));
    informe.setCaption(titulo);
    informe.setTag(titulo);
    informe.setTitle(titulo);
    // With false the layout keeps the orientation it was built with.
    if (apaisado) informe.setOrientation(report::Orientation::Landscape);
    mnt::AgregarFormatosExportacion(informe);
    mnt::AjustarVentanaInforme(informe, 0, 0, apaisado);
    mnt::FormatearInforme(informe);
    ui::cursorNormal();
    if (presentador())
        presentador()(informe);
    else
        informe.show(QApplication::activeWindow());
}

void ponerPresentadorListados(std::function<void(report::Report&)> presentar) {
    presentador() = std::move(presentar);
}

}  // namespace tesmira::listados
