/*
 * Starts the program: creates the Qt application, installs the interface helpers, lets each module
 * register its windows and handlers, then shows the main window and runs the event loop. The
 * registrations come before the main window exists, so what it opens is already connected by the
 * time the user can ask for it. A new module adds its call to that block.
 */
#include <QApplication>

#include "activities/ventanas_actividades.h"
#include "dbtools/exportar_codigo.h"
#include "dbtools/ventanas_bd.h"
#include "entries/mov_diarios_ing.h"
#include "entries/movimientos.h"
#include "entries/ventanas_utilidades_mov.h"
#include "forms/impresos_pan.h"
#include "forms/impresos_pan184.h"
#include "forms/ventanas_vistas.h"
#include "import/importar.h"
#include "listings/libros_iva.h"
#include "maintenance/entrada_datos.h"
#include "output/acrobat390.h"
#include "output/declaracion_xml425.h"
#include "output/dialogos_presentacion.h"
#include "output/entrega_aeat.h"
#include "output/imprime303.h"
#include "output/imprime390.h"
#include "output/imprime_periodicos.h"
#include "output/imprimir.h"
#include "output/modulos_impresion.h"
#include "output/telematica184.h"
#include "output/telematica_informativas.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/pantalla.h"
#include "shell/principal.h"
#include "shell/utilidades.h"

int main(int argc, char** argv) {
    // Must come first, as Qt widgets cannot be created without it. It is also destroyed last,
    // after principal.
    QApplication app(argc, argv);
    // Qt builds its default settings and data locations from these two names, so they are set
    // before the other set-up calls.
    QApplication::setApplicationName(tesmira::shell::Principal::tituloPrograma());
    QApplication::setOrganizationName(QStringLiteral("zeb"));
    tesmira::ui::cargarTraduccionesQt();
    tesmira::shell::InstalarAbridorEscritorio();
    tesmira::ui::InstalarAjusteVentanas();
    tesmira::shell::Principal::activarArranque(true);
    tesmira::mnt::ConectarVentanasContribuyente();
    tesmira::act::ConectarVentanasActividades();
    tesmira::entries::ConectarVentanaMovimientos();
    tesmira::entries::ConectarVentanaMovDiariosIng();
    tesmira::entries::ConectarVentanasUtilidadesMov();
    tesmira::forms::ConectarVistasYTomaDeDatos();
    tesmira::forms::ConectarImpresosPan();
    tesmira::import::ConectarImportadores();
    tesmira::forms::ConectarImpresosPan184();
    tesmira::output::ConectarDialogoImprimir();
    tesmira::output::ConectarEntregaPrograma();
    tesmira::output::ConectarTelematica184();
    tesmira::output::ConectarAcrobat390();
    tesmira::output::ConectarTelematicaInformativas();
    tesmira::output::ConectarModulosImpresion();
    tesmira::output::ConectarDialogosPresentacion();
    tesmira::output::ConectarImprime390();
    tesmira::output::ConectarImprimePeriodicos();
    tesmira::output::ConectarImprime303();
    tesmira::output::ConectarXML425();
    tesmira::dbtools::ConectarVentanasUtilidadesBD();
    tesmira::dbtools::ConectarExportarCodigoSoporte();
    tesmira::listados::ConectarListados();
    // Built only after the last registration, and kept as a local so that it lives until exec
    // returns.
    tesmira::shell::Principal principal;
    principal.show();
    return app.exec();
}
