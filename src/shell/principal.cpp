/*
 * Lays out the main window in twips and ties the program's start-up and shut-down to its show and
 * close events. The first show queues primeraActivacion, which creates arranque_ and runs it;
 * closeEvent later hands that same object the exit choices stored in the window. CierreSinPregunta
 * decides whether closing asks the user, and cerrada_ keeps the shut-down from running twice.
 * Changing the data folder can also end in that close path when the databases don't reopen.
 */
#include "shell/principal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <QTimer>

#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/bases_datos.h"
#include "shell/cambiar_dir.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/opciones.h"
#include "platform/text/formato.h"
#include "shell/reformatear.h"
#include "shell/temas.h"

namespace tesmira::shell {
namespace {

QLabel* etiqueta(QWidget* padre, const char* nombre, int izquierda, int arriba, int ancho,
                 int alto, Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* lb = new QLabel(padre);
    lb->setObjectName(QString::fromLatin1(nombre));
    lb->setAlignment(alineacion);
    ui::fijarGeometriaTwips(*lb, izquierda, arriba, ancho, alto);
    return lb;
}

}  // namespace

QString Principal::tituloPrograma() {
    return QStringLiteral("Tesmira ") + QString::number(kEjercicio);
}

QString Principal::version() { return QStringLiteral("1.02"); }

Principal::Entorno Principal::Entorno::actual() {
    return {ui::tamanoPantallaTwips().height(), QDate::currentDate()};
}

Principal::Principal(QWidget* padre) : Principal(Entorno::actual(), padre) {}

Principal::Principal(const Entorno& entorno, QWidget* padre) : QWidget(padre) {
    setObjectName(QStringLiteral("Principal"));
    // Stays true until the start-up takes over, so a window that never starts closes without a
    // question; primeraActivacion also tests it.
    CierreSinPregunta = true;
    OpcionAlSalir = -1;

    // Theme colours and centring come with the shared window set-up.
    ui::fijarTamanoTwips(*this, kAnchoTwips, kAltoTwips);
    setWindowTitle(tituloPrograma());

    const Qt::Alignment derecha = Qt::AlignRight | Qt::AlignVCenter;
    // The header band in the theme's main colour, on which the year shows in white.
    auto* cabecera = new QFrame(this);
    cabecera->setObjectName(QStringLiteral("ShCabecera"));
    cabecera->setFrameShape(QFrame::NoFrame);
    ui::fijarGeometriaTwips(*cabecera, 0, 0, kAnchoTwips, 1200);
    // Created after the band so that it stacks above it; at 480 to 960 twips it lies within the
    // band's 1200.
    LbEjercicio = etiqueta(this, "LbEjercicio", 13200, 480, 1500, 480, derecha);
    LbEjercicio->setText(QString::number(kEjercicio));
    QFont fuenteEjercicio(QStringLiteral("Arial"), 18);
    fuenteEjercicio.setBold(true);
    LbEjercicio->setFont(fuenteEjercicio);
    // The right-aligned labels share one right edge: 8400 + 6300 = 13200 + 1500 = 14700 twips.
    LbFecha = etiqueta(this, "LbFecha", 8400, 1320, 6300, 255, derecha);
    LbFecha->setText(texto::fechaLargaConDia(entorno.hoy));
    LbVer = etiqueta(this, "LbVer", 8400, 1575, 6300, 255, derecha);
    LbVer->setText(QStringLiteral("Versión ") + version());
    LbPathDatos = etiqueta(this, "LbPathDatos", 1470, 9300, 9000, 255);

    // The theme of the exercise, the option panel (with its menus, keys and
    // hover effect) and the shared window set-up over all of it.
    IndiceColor = RetornaColorAPL();
    AsignaColorAPL(IndiceColor);
    new PanelOpciones(this, this);
    FormatoFormulario(this, 0, 0, true, true);
    AsignarRestoColores(this);

    // Only warns; the window is still usable. At 15 twips per pixel, 600 pixels give 9000 and
    // pass, while 480 give 7200 and warn.
    if (entorno.altoPantallaTwips < kAltoMinimoPantallaTwips)
        ui::informar(QStringLiteral("Para trabajar con este programa la resolución ") +
                     QStringLiteral("de la pantalla de su monitor ha de ser de 800x600 píxeles. ") +
                     QStringLiteral("Utilice la opción de 'Configuración' del apartado ") +
                     QStringLiteral("'Propiedades de la Pantalla'."));
}

void Principal::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Show events come again after the window is hidden and reshown, so only the first may queue
    // the start-up.
    if (mostrada_)
        return;
    mostrada_ = true;
    QTimer::singleShot(0, this, [this] { primeraActivacion(); });
}

// ---- Start-up and shut-down ---------------------------------------------------

namespace {
// One flag for all windows, off by default. It is read when the queued activation runs, not when
// the window is built.
bool& arranqueActivo() {
    static bool activo = false;
    return activo;
}

Principal* principalAbierta() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<Principal*>(w)) return p;
    return nullptr;
}
}  // namespace

void Principal::activarArranque(bool activo) { arranqueActivo() = activo; }

void Principal::primeraActivacion() {
    if (!arranqueActivo() || !CierreSinPregunta) return;
    // Cleared before the start-up runs, so a close requested meanwhile already asks.
    CierreSinPregunta = false;
    // F3 and the data-folder label change the folder of this window.
    entornoOpciones().cambiarDirectorioDatos = [] {
        if (Principal* p = principalAbierta()) p->CambiarDirectorioDatos();
    };

    arranque_ = std::make_unique<Arranque>(GanchosArranque);
    QStringList argumentos = QCoreApplication::arguments();
    // Drops the program name; the remaining arguments "a" and "b" reach the start-up as "a b".
    if (!argumentos.isEmpty()) argumentos.removeFirst();
    switch (arranque_->iniciar(windowTitle(), argumentos.join(QLatin1Char(' ')))) {
    case FinArranque::EnMarcha:
        break;
    // With cerrada_ set, a later close event is accepted at once, skipping both the question and
    // arranque_->cerrar.
    case FinArranque::TerminarYa:
        // Nothing is closed or saved: the shut-down does not run.
        cerrada_ = true;
        if (TerminarProceso)
            TerminarProceso();
        else
            QCoreApplication::exit(0);
        break;
    case FinArranque::Cerrar:
        // Suppresses only the question: close() still goes through closeEvent and its shut-down.
        CierreSinPregunta = true;
        close();
        break;
    }
}

void Principal::closeEvent(QCloseEvent* e) {
    if (cerrada_) {
        e->accept();
        return;
    }
    if (!CierreSinPregunta && !PreguntarSalir(this)) {
        e->ignore();
        return;
    }
    // Set before the shut-down, so a close event arriving during it is simply accepted. arranque_
    // is null if the start-up never ran.
    cerrada_ = true;
    if (arranque_) arranque_->cerrar(OpcionAlSalir, ActualizarAlSalir, ProgramaActualizacion);
    e->accept();
}

void Principal::CambiarDirectorioDatos() {
    {
        // The block destroys the dialog and the wait cursor before the databases are reopened.
        ui::CursorEspera espera;
        CambiarDir dialogo(this);
        dialogo.exec();
    }
    limpiarValorRetorno();
    if (DbGen) return;  // left without a change
    bool abiertas = false;
    try {
        // Each step needs the previous one: reformatting runs only on opened databases, and an
        // exception counts as failure.
        abiertas = AbrirBDs() == kHecho && ReformatearBD();
        if (abiertas) ReformatearDbApl();
    } catch (...) {
        TratarError(windowTitle(), QStringLiteral("CambiarDirectorioDatos()"), errorDe(std::current_exception()));
        abiertas = false;
    }
    if (!abiertas) {
        CierreSinPregunta = true;
        close();
    }
}

}  // namespace tesmira::shell
