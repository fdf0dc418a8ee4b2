/*
 * Turns a numbered option into an action, whether the number comes from the panel, a key or
 * another caller. Tables place the panel's labels; AccionDeOpcion maps a number to a kind and a
 * string, and EjecutarOpcion carries it out, often by having the window registry call an opener
 * connected elsewhere. Database, help, mail and process work goes through the replaceable hooks of
 * entornoOpciones. The hourglass is shared between the routines: a check that ends in a message
 * restores the cursor first, while a passed check leaves it as it is.
 */
#include "shell/opciones.h"

#include <map>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "platform/system/carpetas.h"
#include "platform/system/procesos.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/actualizacion.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/correo.h"
#include "shell/errores.h"
#include "shell/favoritos.h"
#include "shell/menus.h"
#include "shell/principal.h"
#include "shell/reformatear.h"
#include "shell/temas.h"

namespace tesmira::shell {

// ---- Registry of windows -----------------------------------------------------

namespace {
// A function-local static, so an opener can be connected even while other source files are still
// being initialised.
std::map<QString, AbridorVentana>& registro() {
    static std::map<QString, AbridorVentana> r;
    return r;
}
}  // namespace

// Connecting an id again replaces its opener, and an empty opener removes the id, so
// VentanaConectada never reports an entry that cannot be called.
void ConectarVentana(const QString& id, AbridorVentana abridor) {
    if (abridor)
        registro()[id] = std::move(abridor);
    else
        registro().erase(id);
}

void DesconectarVentana(const QString& id) { registro().erase(id); }

bool VentanaConectada(const QString& id) { return registro().count(id) != 0; }

// The answer says that an opener was found and run, not that a window appeared. Callers can use
// false to fall back on a window of their own, as the address book entry of the utilities menu
// does.
bool AbrirVentana(const QString& id, const PeticionVentana& peticion) {
    const auto it = registro().find(id);
    if (it == registro().end())
        return false;
    // A copy: the opener may reconnect its own id while it runs.
    const AbridorVentana abridor = it->second;
    abridor(peticion);
    return true;
}

// ---- The panel -----------------------------------------------------------------

namespace {

constexpr int kAltoLinea = 285;     // rows of a column, twips
// With rows 285 apart, a height of 255 leaves 30 twips free between one label and the next.
constexpr int kAltoOpcion = 255;
constexpr int kAnchoOpcion = 2900;
constexpr int kSangria = 255;       // the caption starts right of its bullet

// One titled column of the panel. `titulo` numbers the title label and is unrelated to the option
// numbers: group 3 holds options 100 to 102.
struct Grupo {
    int titulo;
    const char16_t* texto;
    int izquierda, arriba;
    std::vector<std::pair<int, const char16_t*>> opciones;
};

// Options appear on screen in the order listed, which need not be numeric: 8 closes the I.R.P.F.
// column. Positions are worked out from this order, so inserting an option shifts those below it.
const std::vector<Grupo>& grupos() {
    static const std::vector<Grupo> g = {
        {0, u"Datos generales", 1470, 2370, {{0, u"Entrada de datos"}, {1, u"Entrada de movimientos"}}},
        {9, u"Informativas", 1485, 4005,
         {{2, u"Modelo 180"}, {3, u"Modelo 184"}, {4, u"Modelo 190"}, {6, u"Modelo 347"}}},
        {3, u"Acceder a ...", 1470, 6000,
         {{100, u"Renta"}, {101, u"Facturación"}, {102, u"Sociedades y Cuentas Anuales"}}},
        {1, u"Liquidaciones de I.R.P.F.", 4665, 2370,
         {{9, u"Modelo 111"}, {10, u"Modelo 115"}, {11, u"Modelo 130"}, {12, u"Modelo 131"},
          {16, u"Certificado arrendamientos"}, {17, u"Certificado rentas del trabajo"},
          {18, u"Certificado actividades"}, {8, u"Certificado socios"}}},
        {8, u"Otros listados", 4665, 6000,
         {{20, u"Diario Ingresos - Gastos"}, {15, u"Ficha del contribuyente"}, {21, u"Contribuyentes"},
          {22, u"Clientes - Proveedores"}, {23, u"Resumen liquidaciones"},
          {24, u"Resumen actividad directa"}, {25, u"Resumen I.V.A."}}},
        {2, u"Liquidaciones de I.V.A.", 8190, 2370,
         {{26, u"Modelo 303"}, {32, u"Modelo 349"}, {45, u"Modelo 308"}, {49, u"Modelo 309"},
          {33, u"Modelo 390"}}},
        {7, u"Listados libros oficiales", 8220, 6000,
         {{35, u"I.V.A."}, {34, u"Renta"}, {36, u"Suplidos"}, {14, u"Provisiones"},
          {37, u"Bienes de inversión"}}},
        {5, u"Liquidaciones de I.G.I.C.", 11295, 2370,
         {{41, u"Modelo 420"}, {42, u"Modelo 421"}, {43, u"Modelo 425"}}},
        {10, u"Otras opciones", 11295, 6000,
         {{38, u"Renumerar facturas"}, {39, u"Generar movimientos"}, {40, u"Epígrafes I.A.E."},
          {51, u"Modelos enviados (presentación directa)"}, {5, u"Cambiar de color"}}},
    };
    return g;
}

std::vector<OpcionPanel> construirOpciones() {
    std::vector<OpcionPanel> v;
    auto agregar = [&v](int i, const char16_t* t, int x, int y, int w, int h, Presencia p, bool punto) {
        v.push_back({i, QString::fromUtf16(t), x, y, w, h, p, punto});
    };
    for (const Grupo& g : grupos()) {
        // The first row sits 330 twips below the title: the group at 2370 puts option 0 at 2700
        // and option 1 at 2985.
        int arriba = g.arriba + 330;
        for (const auto& [indice, texto] : g.opciones) {
            // "Modelos enviados (presentación directa)" takes two lines.
            const int alto = indice == 51 ? kAltoOpcion * 2 : kAltoOpcion;
            agregar(indice, texto, g.izquierda + kSangria, arriba, kAnchoOpcion, alto,
                    Presencia::Visible, true);
            // A two-line option pushes the next one down by two rows: in the last group 51 starts
            // at 7185, so option 5 starts at 7755 and not at 7470.
            arriba += indice == 51 ? kAltoLinea * 2 : kAltoLinea;
        }
    }
    // Hidden labels of the design: still dispatched when a favourite reaches them.
    const std::pair<int, const char16_t*> ocultas[] = {
        {13, u"Modelo 180"}, {27, u"Modelo 310"}, {28, u"Modelo 311"}, {30, u"Modelo 370"},
        {31, u"Modelo 371"}, {44, u"Modelo 01"},  {46, u"Modelo 030"}, {47, u"Modelo 036"},
        {48, u"Modelo 037"}, {103, u"Contabilidad"}};
    // Counts the hidden labels apart from 103 and wraps every four rows, so 13, 31 and 48 all land
    // at 3700; being hidden, they do not show the overlap.
    int fila = 0;
    for (const auto& [indice, texto] : ocultas) {
        // 103 belongs to the column of the sister programs: 6000 + 330 + 3 * 285 = 7185, the row
        // just below 102.
        const bool hermana = indice == 103;
        agregar(indice, texto, hermana ? 1470 + kSangria : 11295 + kSangria,
                hermana ? 6000 + 330 + 3 * kAltoLinea : 3700 + kAltoLinea * (fila++ % 4),
                kAnchoOpcion, kAltoOpcion, Presencia::Oculta, true);
    }
    // Below the visible area of the window.
    agregar(7, u"Certificado modelo 193", 4665 + kSangria, 11100, kAnchoOpcion, kAltoOpcion,
            Presencia::FueraDeVista, true);
    agregar(19, u"Certificado 184", 4665 + kSangria, 11100 + kAltoLinea, kAnchoOpcion, kAltoOpcion,
            Presencia::FueraDeVista, true);
    agregar(52, u"Certificado mobiliario", 4665 + kSangria, 11100 + 2 * kAltoLinea, kAnchoOpcion,
            kAltoOpcion, Presencia::FueraDeVista, true);
    // The bottom bar.
    agregar(110, u"UTILIDADES", 600, 9780, 1500, kAltoOpcion, Presencia::Visible, false);
    agregar(111, u"Traspaso de datos", 2250, 9780, 1900, kAltoOpcion, Presencia::Visible, false);
    agregar(112, u"Ejercicios anteriores", 4300, 9780, 2200, kAltoOpcion, Presencia::Visible, false);
    agregar(113, u"Actualizar versión", 6650, 9780, 2000, kAltoOpcion, Presencia::Visible, false);
    // 120 and 121 show the settings' addresses (TextoOpcion reads them when asked).
    v.push_back({120, QString(), 8950, 9780, 2800, kAltoOpcion, Presencia::Visible, false});
    v.push_back({121, QString(), 11850, 9780, 2900, kAltoOpcion, Presencia::Visible, false});
    return v;
}

}  // namespace

// Built on the first call and constant afterwards, so pointers into it stay valid until the
// program ends.
const std::vector<OpcionPanel>& OpcionesPanel() {
    static const std::vector<OpcionPanel> v = construirOpciones();
    return v;
}

const std::vector<TituloPanel>& TitulosPanel() {
    static const std::vector<TituloPanel> v = [] {
        std::vector<TituloPanel> t;
        for (const Grupo& g : grupos())
            t.push_back({g.titulo, QString::fromUtf16(g.texto), g.izquierda, g.arriba, true});
        // A title without a group behind it: it is created hidden, and LbTit(6) still finds a
        // label.
        t.push_back({6, QStringLiteral("Otros impresos"), 11295, 3400, false});
        return t;
    }();
    return v;
}

// Gives a pointer into the static table, not to be deleted, or nullptr for a number without a
// label, such as 50.
const OpcionPanel* BuscarOpcion(int indice) {
    for (const OpcionPanel& o : OpcionesPanel())
        if (o.indice == indice)
            return &o;
    return nullptr;
}

// The two address options are tested before the table because their text there is empty. An
// unknown number also gives an empty string.
QString TextoOpcion(int indice) {
    if (indice == 120)
        return DireccionWebZeb();
    if (indice == 121)
        return CorreoSoporteZeb();
    const OpcionPanel* o = BuscarOpcion(indice);
    return o ? o->texto : QString();
}

// The empty string doubles as the test for "not a sister program": EjecutarHermanaAlSalir stops on
// it, and the panel uses it to decide which labels get a Tag.
QString CodigoHermana(int indice) {
    switch (indice) {
    case 100: return QStringLiteral("RTA");
    case 101: return QStringLiteral("FAC");
    case 102: return QStringLiteral("SOC");
    case 103: return QStringLiteral("CTB");
    default: return {};
    }
}

QString TituloHermana(int indice) {
    switch (indice) {
    case 100: return QStringLiteral("Renta");
    case 101: return QStringLiteral("Facturación");
    case 102: return QStringLiteral("Sociedades y Cuentas anuales");
    default: return {};  // 103 has no tooltip
    }
}

// Joins folder, code, year and extension: if Ejercicio4() gives "2024", option 100 becomes
// RTA2024.EXE in the program folder. The existence of the file is not checked here; buscarPrograma
// does that.
QString ProgramaHermana(int indice) {
    return PathAplicacion + CodigoHermana(indice) + Ejercicio4() + QStringLiteral(".EXE");
}

// An absent or blank setting falls back to the built-in address. The text may lack a scheme, since
// it is also the caption of option 120; the abrirPaginaWeb hook adds one.
QString DireccionWebZeb() {
    const QString v = LeerIni(FicheroIni, ini::kGeneral, QStringLiteral("WebZeb"));
    return v.isEmpty() ? QStringLiteral("www.zeb.example") : v;
}

QString CorreoSoporteZeb() {
    const QString v = LeerIni(FicheroIni, ini::kGeneral, ini::kEmailSoporte);
    return v.isEmpty() ? QStringLiteral("soporte@zeb.example") : v;
}

// ---- The dispatcher -------------------------------------------------------------

AccionOpcion AccionDeOpcion(int indice) {
    using T = TipoAccion;
    // The tag given here ends up as the `tag` of the print window's request, by way of
    // AbrirImpreso.
    auto impreso = [](const char* tag) { return AccionOpcion{T::Impreso, QString::fromLatin1(tag)}; };
    // A pure mapping that must stay free of side effects: EjecutarOpcion asks it what to do, and
    // AbrirImpreso asks it again to check its arguments.
    switch (indice) {
    case 0: return {T::EntradaDatos, {}};
    case 1: return {T::Movimientos, {}};
    case 2: return impreso("A180");
    case 4: return impreso("A190");
    case 6: return impreso("A347");
    case 3: return {T::VentanaConContribuyentes, ventana::ImpresosPan184};
    case 5: return {T::CambiarColor, {}};
    case 7: return impreso("A007");
    case 8: return impreso("A008");
    case 9: return impreso("T110");
    case 10: return impreso("T115");
    case 11: return impreso("T130");
    case 12: return impreso("T131");
    // Books and listings carry no string; the option number itself is passed on and picks the
    // window in M_LibrosOficiales or LlamarListado.
    case 14: case 34: case 35: case 36: case 37: return {T::LibroOficial, {}};
    case 15: case 20: case 21: case 22: case 23: case 24: case 25: return {T::Listado, {}};
    case 16: return impreso("A001");
    case 17: return impreso("A002");
    case 18: return impreso("A003");
    case 19: case 46: case 47: case 48: return {T::NoAprobado, {}};
    case 26: return impreso("T303");
    case 27: return impreso("T310");
    case 28: return impreso("T311");
    case 30: return impreso("T370");
    case 31: return impreso("T371");
    case 32: return impreso("T349");
    case 33: return impreso("A390");
    case 38: return {T::Ventana, ventana::LimitesRenum};
    case 39: return {T::Menu, QStringLiteral("MnGenMov")};
    case 40: return {T::Menu, QStringLiteral("MnEpi")};
    case 41: return impreso("T420");
    case 42: return impreso("T421");
    case 43: return impreso("A425");
    case 44: return impreso("A01");
    case 45: return impreso("T308");
    case 49: return impreso("T309");
    case 51: return {T::VentanaConReloj, ventana::ModelosPresentados};
    case 100: case 101: case 102: case 103: return {T::Hermana, {}};
    case 110: return {T::Menu, QStringLiteral("MnUti")};
    case 111: return {T::VentanaConReloj, ventana::TraspasoEjer};
    case 112: return {T::ExesAnteriores, {}};
    case 113: return {T::ActualizarVersion, {}};
    case 120: return {T::PaginaWeb, {}};
    case 121: return {T::CorreoSoporte, {}};
    default: return {};  // 13, 52 and any other
    }
}

// An option without an action returns before the cursor is touched. The rest run under the
// hourglass, and the cursor is set back to normal at the end.
void EjecutarOpcion(int indice) {
    const AccionOpcion accion = AccionDeOpcion(indice);
    if (accion.tipo == TipoAccion::Nada)
        return;
    {
        ui::CursorEspera espera;
        switch (accion.tipo) {
        case TipoAccion::Nada: break;
        case TipoAccion::EntradaDatos: LlamarOpcion(QStringLiteral("E")); break;
        case TipoAccion::Movimientos: LlamarOpcion(QStringLiteral("M")); break;
        case TipoAccion::Impreso: AbrirImpreso(indice, accion.dato); break;
        case TipoAccion::VentanaConContribuyentes:
            // No else is needed: when there are no taxpayers, the check has already told the user.
            if (HayContribuyentes())
                AbrirVentana(accion.dato);
            break;
        case TipoAccion::NoAprobado:
            if (HayContribuyentes())
                AvisarModeloNoAprobado();
            break;
        case TipoAccion::CambiarColor: {
            auto& e = entornoOpciones();
            CambiarColorApli(e.principal ? e.principal() : nullptr);
            break;
        }
        case TipoAccion::LibroOficial: M_LibrosOficiales(indice); break;
        case TipoAccion::Listado: LlamarListado(indice); break;
        case TipoAccion::Ventana:
        case TipoAccion::VentanaConReloj: AbrirVentana(accion.dato); break;
        case TipoAccion::Menu:
            // The menu may block while the user chooses, and `espera` is still alive at this
            // point, so the normal cursor has to be restored by hand first.
            ui::cursorNormal();
            MostrarMenu(accion.dato);
            break;
        case TipoAccion::Hermana: AbrirAplicacionHermana(indice); break;
        case TipoAccion::ExesAnteriores: BuscarExesAnteriores(); break;
        case TipoAccion::ActualizarVersion: ActualizarAutomatica(); break;
        case TipoAccion::PaginaWeb:
            if (auto& f = entornoOpciones().abrirPaginaWeb)
                f(DireccionWebZeb());
            break;
        case TipoAccion::CorreoSoporte:
            if (auto& f = entornoOpciones().abrirCorreo)
                f(CorreoSoporteZeb());
            break;
        }
    }
    ui::cursorNormal();
}

// ---- Environment ----------------------------------------------------------------

namespace {

// Searched for on each call and not stored, so the hooks get nullptr before the main window
// exists, after it is gone, or when there is no application object.
Principal* ventanaPrincipal() {
    if (!qApp)
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<Principal*>(w))
            return p;
    return nullptr;
}

// The lambdas capture nothing and read the global databases and paths when called, not when built.
// The environment can therefore be created before the databases are open and still see them later.
EntornoOpciones entornoPorDefecto() {
    EntornoOpciones e;
    e.contarContribuyentes = [] {
        // A closed recordset counts as zero, which makes HayContribuyentes answer false with its
        // message.
        return RsContribuyentes.isOpen() ? static_cast<long>(RsContribuyentes.recordCount()) : 0L;
    };
    e.iniciarPrograma = [](const QString& programa, const QStringList& argumentos) {
        return sistema::iniciarPrograma(programa, argumentos) != 0;
    };
    e.principal = [] { return static_cast<QWidget*>(ventanaPrincipal()); };
    e.cerrarPrincipal = [](std::optional<int> opcion) {
        Principal* p = ventanaPrincipal();
        if (!p)
            return;
        // Both members are set before close(), because Qt delivers the close event inside that
        // call and a later assignment would come too late for it.
        p->CierreSinPregunta = true;
        // Without an option the earlier value of OpcionAlSalir is kept; the database analysis
        // closes the window in this way.
        if (opcion)
            p->OpcionAlSalir = *opcion;
        p->close();
    };
    e.existeLibroRegistro = [] { return DbTemp && ExisteTabla(*DbTemp, QStringLiteral("LibroRegistro")); };
    e.borrarLibroRegistro = [] {
        // Failures of any type are reported here and go no further, so a listing that has already
        // run still finishes and restores the cursor.
        try {
            if (DbTemp)
                BorrarTabla(*DbTemp, QStringLiteral("LibroRegistro"));
        } catch (...) {
            TratarError(Principal::tituloPrograma(), QStringLiteral("BorrarTabla()"),
                        errorDe(std::current_exception()));
        }
    };
    e.abrirPaginaWeb = [](const QString& direccion) {
        // The label shows a bare host; the page is opened over https.
        AbrirPaginaWeb(direccion.contains(QLatin1String("://")) ? direccion
                                                                : QStringLiteral("https://") + direccion);
    };
    e.abrirCorreo = [](const QString& direccion) { AbrirMailto(direccion, {}, {}, {}, {}); };
    e.mostrarAyuda = [] { MostrarAyuda(); };
    e.cambiarDirectorioDatos = [] {};
    e.cerrarBDs = [] { CerrarBDs(); };
    e.abrirBDs = [] { return AbrirBDs(); };
    e.rutaBdGeneral = [] { return PathDatos + FicheroBdGen; };
    return e;
}

}  // namespace

// Handed out as a modifiable reference, so a caller can replace a single hook and leave the
// others. Callers test a hook before using it, because a replacement may be empty.
EntornoOpciones& entornoOpciones() {
    static EntornoOpciones e = entornoPorDefecto();
    return e;
}

// Assigns into the same object, so references to the environment taken earlier stay valid and see
// the default hooks.
void restablecerEntornoOpciones() { entornoOpciones() = entornoPorDefecto(); }

// ---- The routines ---------------------------------------------------------------

void LlamarOpcion(const QString& opcion, std::optional<int> pestana) {
    ui::CursorEspera espera;
    if (opcion == QLatin1String("E")) {
        PeticionVentana p;
        // The tab number travels to the window in helpContextId; an empty optional is passed on as
        // it is.
        p.helpContextId = pestana;
        AbrirVentana(ventana::EntradaDatos, p);
    } else if (opcion == QLatin1String("M")) {
        AbrirVentana(ventana::Movimientos);
    }
    ui::cursorNormal();
}

// Check and message in one: after false the user has been told, so the caller has just to return.
// A missing hook counts as no taxpayers.
bool HayContribuyentes() {
    const auto& contar = entornoOpciones().contarContribuyentes;
    if (contar && contar() > 0)
        return true;  // the caller's hourglass stays on for the window it opens next
    // Callers often run under an hourglass and the message waits for the user, so the cursor goes
    // back to normal first.
    ui::cursorNormal();
    ui::informar(QStringLiteral("No hay ningún registro en la dase de datos. Utilice la opción "
                                "'Entrada de Datos' del menú principal para añadir algún Código "
                                "y poder trabajar."));
    return false;
}

void AvisarModeloNoAprobado() {
    ui::cursorNormal();
    ui::informar(QStringLiteral(
        "La opción no está disponible en esta versión hasta la aprobación del modelo."));
}

void AbrirImpreso(int indice, const QString& etiquetaModelo) {
    if (!HayContribuyentes())
        return;
    // Accepts just the pair the dispatcher would produce: 9 with "T110" goes on, while 9 with
    // "A180", or a number that is not a print option, ends in the notice.
    if (AccionDeOpcion(indice) != AccionOpcion{TipoAccion::Impreso, etiquetaModelo}) {
        AvisarModeloNoAprobado();
        return;
    }
    ui::CursorEspera espera;
    // For option 9 the window receives "T110" as its tag and "9" as its public text.
    PeticionVentana p;
    p.tag = etiquetaModelo;
    p.textoPublico = QString::number(indice);
    AbrirVentana(ventana::ImpresosPan, p);
}

namespace {

// The frame the listings share: guard, favourite, listing, scratch table dropped.
void marcoListado(int indice, const char* id, const QString& tag = {}) {
    if (!HayContribuyentes())
        return;
    {
        ui::CursorEspera espera;
        // Recorded before the window is opened and without looking at the outcome: the option is
        // passed on even when `id` is null or no opener is connected.
        AgregarFavorito(indice);
        if (id) {
            PeticionVentana p;
            p.tag = tag;
            AbrirVentana(QString::fromLatin1(id), p);
        }
        // The scratch table goes as soon as AbrirVentana returns, so an opener that uses
        // LibroRegistro must have finished with it by then. All three conditions have to hold:
        // both hooks set, and the table present.
        auto& e = entornoOpciones();
        if (e.existeLibroRegistro && e.existeLibroRegistro() && e.borrarLibroRegistro)
            e.borrarLibroRegistro();
    }
    ui::cursorNormal();
}

}  // namespace

void LlamarListado(int indice) {
    // Stays null for a number outside 15 and 20 to 25; marcoListado then opens no window but still
    // does its other steps.
    const char* id = nullptr;
    switch (indice) {
    case 15: id = ventana::ImprimirFichasSeleccionadas; break;
    case 20: id = ventana::ListadoDiario; break;
    case 21: id = ventana::ListadoContribuyentes; break;
    case 22: id = ventana::ListadoCliPro; break;
    case 23: id = ventana::ListadoLiquidaciones; break;
    case 24: id = ventana::ListadoActDirectas; break;
    case 25: id = ventana::ListadoResumenIVA; break;
    default: break;
    }
    marcoListado(indice, id);
}

void M_LibrosOficiales(int indice) {
    // 14 and 36 open the same window and are told apart by the tag, "P" for provisions and "S" for
    // suplidos. The menu of official books comes here with the same numbers.
    switch (indice) {
    case 14: marcoListado(indice, ventana::ListadoSuplidosFondos, QStringLiteral("P")); break;
    case 34: marcoListado(indice, ventana::ListadoVentasCompras); break;
    case 35: marcoListado(indice, ventana::ListadoLibroRegistro); break;
    case 36: marcoListado(indice, ventana::ListadoSuplidosFondos, QStringLiteral("S")); break;
    case 37: marcoListado(indice, ventana::ListadoBienesInversion); break;
    default: marcoListado(indice, nullptr); break;
    }
}

namespace {

// A program of the program folder, its name matched without regard to case;
// "" when there is none.
QString buscarPrograma(const QString& ruta) {
    // The name as given is tried first; the search without regard to case is made in the same
    // folder when that fails.
    const QFileInfo fi(ruta);
    if (fi.isFile())
        return fi.absoluteFilePath();
    const QString encontrado = sistema::buscarSinDistinguirMayusculas(fi.absolutePath(), fi.fileName());
    // isFile turns away both an empty result and a folder that happens to have the program's name.
    return QFileInfo(encontrado).isFile() ? encontrado : QString();
}

}  // namespace

// Does not start the program: it asks the main window to close, and the default hook leaves the
// number in OpcionAlSalir. EjecutarHermanaAlSalir is the step that starts it. Checking for the
// file beforehand keeps the main window open when there is nothing to start.
void AbrirAplicacionHermana(int indice) {
    if (!buscarPrograma(ProgramaHermana(indice)).isEmpty()) {
        if (auto& cerrar = entornoOpciones().cerrarPrincipal)
            cerrar(indice);
        return;
    }
    ui::cursorNormal();
    ui::informar(QStringLiteral("El aplicativo no se encuentra disponible hasta la publicación de "
                                "los modelos oficiales."),
                 QString());
}

// Any number other than 100 to 103 has no code and returns without touching the cursor, so it can
// be called with whatever option was stored.
void EjecutarHermanaAlSalir(int indice) {
    if (CodigoHermana(indice).isEmpty())
        return;
    {
        ui::CursorEspera espera;
        // 103 has an empty title, which ActivarVentana turns down, so that program is started
        // without looking for a window first.
        EjecutarExe(TituloHermana(indice), ProgramaHermana(indice), {});
    }
    ui::cursorNormal();
}

// Looks just at this application's own top-level windows and needs the exact title. Hidden windows
// are passed over, so a closed window that still exists does not count as open.
bool ActivarVentana(const QString& titulo) {
    if (titulo.isEmpty() || !qApp)
        return false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == titulo) {
            w->raise();
            w->activateWindow();
            return true;
        }
    }
    return false;
}

// Tries in turn to raise a window with that title, to find the program and to start it. A missing
// file and a failed start end in the same message, which quotes the path asked for and not the one
// found.
void EjecutarExe(const QString& titulo, const QString& programa, const QStringList& argumentos) {
    if (ActivarVentana(titulo))
        return;
    const QString encontrado = buscarPrograma(programa);
    if (!encontrado.isEmpty()) {
        const auto& iniciar = entornoOpciones().iniciarPrograma;
        if (iniciar && iniciar(encontrado, argumentos))
            return;
    }
    ui::cursorNormal();
    ui::informar(QStringLiteral("No se encuentra el fichero: ") + programa + QStringLiteral("\n") +
                 QStringLiteral("Reinstale la aplicación, y si el problema aún persiste póngase en "
                                "contacto con Zeb."));
}

std::vector<ExeAnterior> ExesAnteriores() {
    std::vector<ExeAnterior> v;
    const QString carpeta = LeerIni(FicheroIni, ini::kGeneral, ini::kPathAplicacion);
    if (carpeta.isEmpty())
        return v;
    const QString base = ConBarraFinal(carpeta);
    // Canonical paths resolve symbolic links, so the running program is recognised, and left out
    // of the list, even when it is reached by another route.
    const QString propio = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    // Goes from the newest year down to 2001 and stops at five finds, which fill entries 0 to 4 of
    // the menu. Years without a program take up no place.
    for (int anio = kEjercicioAnterior; anio >= 2001 && v.size() < 5; --anio) {
        const QString ruta = base + QStringLiteral("QOR") + QString::number(anio) + QStringLiteral(".Exe");
        const QString encontrado = buscarPrograma(ruta);
        if (encontrado.isEmpty() || QFileInfo(encontrado).canonicalFilePath() == propio)
            continue;
        v.push_back({QStringLiteral("Tesmira ") + QString::number(anio), encontrado});
    }
    return v;
}

void BuscarExesAnteriores() {
    // Without the folder setting nothing happens, not even a message; a folder with no earlier
    // programs does get one below.
    const QString carpeta = LeerIni(FicheroIni, ini::kGeneral, ini::kPathAplicacion);
    if (carpeta.isEmpty())
        return;
    const std::vector<ExeAnterior> exes = ExesAnteriores();
    MenusPrincipal& menus = MenusPrincipal::instancia();
    // The position in the list becomes the entry number, so the newest build takes entry 0 and
    // replaces its "none" caption.
    for (size_t i = 0; i < exes.size(); ++i)
        menus.ponerExeAnterior(static_cast<int>(i), exes[i].titulo, exes[i].programa);
    ui::cursorNormal();
    if (exes.empty()) {
        ui::informar(QStringLiteral("No existen exes de ejercicios anteriores."));
        return;
    }
    // A choice comes back through MenusPrincipal::ejecutar, which starts the program stored in the
    // entry's Tag.
    MostrarMenu(QStringLiteral("MnExes"));
}

// ---- The panel on the main window ----------------------------------------------

namespace {
constexpr const char* kPropIndice = "indiceOpcion";

// The parent owns the label and deletes it. The object name matters, because LbOp, LbTit and
// LbPunto find their labels by it.
QLabel* crearEtiqueta(QWidget* padre, const QString& nombre, const QString& texto, int x, int y,
                      int ancho, int alto) {
    auto* lb = new QLabel(texto, padre);
    lb->setObjectName(nombre);
    lb->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::fijarGeometriaTwips(*lb, x, y, ancho, alto);
    return lb;
}
}  // namespace

// Being a child of the container, the panel is deleted with it, and so are the labels it creates.
// Clicks, hovering and keys arrive through event filters, so the labels can be plain QLabels.
PanelOpciones::PanelOpciones(QWidget* principal, QWidget* contenedor)
    : QObject(contenedor), principal_(principal), contenedor_(contenedor) {
    setObjectName(QStringLiteral("PanelOpciones"));
    for (const TituloPanel& t : TitulosPanel()) {
        QLabel* lb = crearEtiqueta(contenedor, QStringLiteral("LbTit_%1").arg(t.indice), t.texto,
                                   t.izquierda, t.arriba, 3200, 285);
        QFont f = lb->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.15);
        lb->setFont(f);
        lb->setVisible(t.visible);
    }
    for (const OpcionPanel& o : OpcionesPanel()) {
        QLabel* lb = crearEtiqueta(contenedor, QStringLiteral("LbOp_%1").arg(o.indice), TextoOpcion(o.indice),
                                   o.izquierda, o.arriba, o.ancho, o.alto);
        // This property marks a widget as an option for eventFilter. Titles and bullets do not
        // carry it, so clicking them runs nothing.
        lb->setProperty(kPropIndice, o.indice);
        // 51 is the one option given two rows of height, so its caption may wrap.
        lb->setWordWrap(o.indice == 51);
        lb->setCursor(Qt::PointingHandCursor);
        lb->installEventFilter(this);
        // Labels marked FueraDeVista remain visible to Qt; their position, 11100 twips down or
        // more, is what keeps them out of sight.
        lb->setVisible(o.presencia != Presencia::Oculta);
        if (const QString codigo = CodigoHermana(o.indice); !codigo.isEmpty()) {
            lb->setProperty("Tag", codigo);
            lb->setToolTip(TituloHermana(o.indice));
        }
        if (o.conPunto) {
            // The bullet is a label of its own to the left of the caption and keeps the height of
            // one row even beside the two-row option 51.
            QLabel* punto = crearEtiqueta(contenedor, QStringLiteral("LbPunto_%1").arg(o.indice),
                                          QString(QChar(kGlifoPunto)), o.izquierda - kSeparacionPunto,
                                          o.arriba, 200, kAltoOpcion);
            punto->setVisible(o.presencia != Presencia::Oculta);
        }
    }
    // Without tracking, Qt reports moves just while a button is held; the container needs them all
    // to clear the bold once the pointer leaves an option.
    contenedor->setMouseTracking(true);
    contenedor->installEventFilter(this);
    if (principal && principal != contenedor)
        principal->installEventFilter(this);
    // Both widgets must already exist when the panel is built, because the filter is installed on
    // what is found now.
    for (const char* nombre : {"ImAyuda", "LbPathDatos"})
        if (principal)
            if (QWidget* w = principal->findChild<QWidget*>(QString::fromLatin1(nombre)))
                w->installEventFilter(this);
}

// The labels are looked up by name on each call and no pointer is kept; a number without a label
// gives nullptr.
QLabel* PanelOpciones::LbOp(int indice) const {
    return contenedor_->findChild<QLabel*>(QStringLiteral("LbOp_%1").arg(indice));
}
QLabel* PanelOpciones::LbTit(int indice) const {
    return contenedor_->findChild<QLabel*>(QStringLiteral("LbTit_%1").arg(indice));
}
QLabel* PanelOpciones::LbPunto(int indice) const {
    return contenedor_->findChild<QLabel*>(QStringLiteral("LbPunto_%1").arg(indice));
}

// Leaves one option bold and the rest normal; -1 matches no option and so clears them all. Mouse
// moves call this constantly, hence the early return when nothing has changed.
void PanelOpciones::Negrita(int indice) {
    if (indice == resaltada_)
        return;
    resaltada_ = indice;
    for (const OpcionPanel& o : OpcionesPanel()) {
        if (o.indice > 130)
            continue;
        if (QLabel* lb = LbOp(o.indice)) {
            QFont f = lb->font();
            // A font is set just where the weight differs, which spares the other labels a new
            // layout and repaint.
            if (f.bold() != (o.indice == indice)) {
                f.setBold(o.indice == indice);
                lb->setFont(f);
            }
        }
    }
}

// Runs before the watched widget sees the event: true ends the event here, and everything else
// goes on to the base class.
bool PanelOpciones::eventFilter(QObject* objeto, QEvent* evento) {
    auto* w = qobject_cast<QWidget*>(objeto);
    switch (evento->type()) {
    case QEvent::KeyPress:
        // Keys are taken from the main window, or from the container when there is no main window,
        // so one press is not handled at both levels.
        if (w == principal_ || (w == contenedor_ && !principal_)) {
            auto* k = static_cast<QKeyEvent*>(evento);
            if (TeclaPrincipal(principal_ ? principal_ : contenedor_, k->key(), k->modifiers()))
                return true;
        }
        break;
    case QEvent::MouseMove:
        if (w == contenedor_) {
            const QPoint p = static_cast<QMouseEvent*>(evento)->position().toPoint();
            QWidget* debajo = contenedor_->childAt(p);
            // A gap, a title or a bullet under the pointer has no option number, which gives -1
            // and clears the highlight.
            const QVariant i = debajo ? debajo->property(kPropIndice) : QVariant();
            Negrita(i.isValid() ? i.toInt() : -1);
        }
        break;
    case QEvent::Enter:
        // Covers a pointer that enters an option without a move over the container in between.
        if (w && w->property(kPropIndice).isValid())
            Negrita(w->property(kPropIndice).toInt());
        break;
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(evento);
        // A release outside the widget cancels the click, as with a push button.
        if (!w || m->button() != Qt::LeftButton || !w->rect().contains(m->position().toPoint()))
            break;
        if (const QVariant i = w->property(kPropIndice); i.isValid()) {
            // Nothing after this call touches `w`, since an option may close the main window.
            EjecutarOpcion(i.toInt());
            return true;
        }
        auto& e = entornoOpciones();
        // The help picture and the data path carry no option number, so they are recognised by
        // object name.
        if (w->objectName() == QLatin1String("ImAyuda") && e.mostrarAyuda) {
            e.mostrarAyuda();
            return true;
        }
        if (w->objectName() == QLatin1String("LbPathDatos") && e.cambiarDirectorioDatos) {
            e.cambiarDirectorioDatos();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(objeto, evento);
}

// True means the key is taken, even when nothing was done: Shift+F2 and Shift+F3 are swallowed
// without effect, while F1 and Escape ignore Shift.
bool TeclaPrincipal(QWidget* principal, int tecla, Qt::KeyboardModifiers modificadores) {
    const bool mayusculas = modificadores & Qt::ShiftModifier;
    auto& e = entornoOpciones();
    switch (tecla) {
    case Qt::Key_F1:
        if (e.mostrarAyuda)
            e.mostrarAyuda();
        return true;
    case Qt::Key_F2:
        if (!mayusculas)
            EjecutarOpcion(111);
        return true;
    case Qt::Key_F3:
        if (!mayusculas && e.cambiarDirectorioDatos)
            e.cambiarDirectorioDatos();
        return true;
    case Qt::Key_Escape:
        if (principal)
            principal->close();
        return true;
    default:
        return false;
    }
}

}  // namespace tesmira::shell
