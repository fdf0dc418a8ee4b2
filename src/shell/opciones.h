#pragma once
// The main window's option panel as data, and what each option does.
//
// Every option is an element of the label array LbOp; its index is what the
// favourites store. The dispatcher is a table from option index to an action
// (a return tag for the forms panel, a window, a listing, a menu ...). Windows
// that other parts of the program build are reached through a registry of
// window ids: a part connects its window to its id, and an id nobody has
// connected yet does nothing.
#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace tesmira::shell {

// Ids of the windows and listings the options open.
namespace ventana {
inline constexpr const char* EntradaDatos = "EntradaDatos";
inline constexpr const char* Movimientos = "Movimientos";
inline constexpr const char* ImpresosPan = "ImpresosPan";
inline constexpr const char* ImpresosPan184 = "ImpresosPan184";
inline constexpr const char* LimitesRenum = "LimitesRenum";
inline constexpr const char* ModelosPresentados = "ModelosPresentados";
inline constexpr const char* TraspasoEjer = "TraspasoEjer";
inline constexpr const char* TelEmail = "TelEmail";
inline constexpr const char* CambiarTipoIVA = "CambiarTipoIVA";
inline constexpr const char* TomaDeDatos = "TomaDeDatos";
inline constexpr const char* MovDiariosIng = "MovDiariosIng";
inline constexpr const char* MovPeriodicos = "MovPeriodicos";
inline constexpr const char* MovAmortizacion = "MovAmortizacion";
inline constexpr const char* Epigrafes = "Epigrafes";
inline constexpr const char* CambiarDuplicarCodigo = "CambiarDuplicarCodigo";
inline constexpr const char* TraspasarCodigos = "TraspasarCodigos";
inline constexpr const char* Buscar = "Buscar";
inline constexpr const char* AnalizarBD = "AnalizarBD";
inline constexpr const char* GestionarMov = "GestionarMov";
// The print-module window that hands a written file to the filing dialog; its
// tag is "model, ,4".
inline constexpr const char* PDF32 = "PDF32";
// Listings: each asks its own limits; ListadoSuplidosFondos takes its class
// ("S" or "P") in the request's tag.
inline constexpr const char* ImprimirFichasSeleccionadas = "ImprimirFichasSeleccionadas";
inline constexpr const char* ListadoDiario = "ListadoDiario";
inline constexpr const char* ListadoContribuyentes = "ListadoContribuyentes";
inline constexpr const char* ListadoCliPro = "ListadoCliPro";
inline constexpr const char* ListadoLiquidaciones = "ListadoLiquidaciones";
inline constexpr const char* ListadoActDirectas = "ListadoActDirectas";
inline constexpr const char* ListadoResumenIVA = "ListadoResumenIVA";
inline constexpr const char* ListadoSuplidosFondos = "ListadoSuplidosFondos";
inline constexpr const char* ListadoVentasCompras = "ListadoVentasCompras";
inline constexpr const char* ListadoLibroRegistro = "ListadoLibroRegistro";
inline constexpr const char* ListadoBienesInversion = "ListadoBienesInversion";
}  // namespace ventana

// What the opener of a window receives: its Tag, its public text and, for the
// taxpayer window, the pending tab (HelpContextID).
struct PeticionVentana {
    QString tag;
    QString textoPublico;
    std::optional<int> helpContextId;
};
using AbridorVentana = std::function<void(const PeticionVentana&)>;

// The registry. Connecting an id again replaces its opener.
void ConectarVentana(const QString& id, AbridorVentana abridor);
void DesconectarVentana(const QString& id);
bool VentanaConectada(const QString& id);
// Opens (modally, as its opener does) the window of an id; false, and nothing
// happens, when the id is not connected.
bool AbrirVentana(const QString& id, const PeticionVentana& peticion = {});

// ---- The panel -------------------------------------------------------------

enum class Presencia {
    Visible,
    Oculta,       // in the design, never shown
    FueraDeVista, // shown, but below the window's visible area
};

struct OpcionPanel {
    int indice = 0;
    QString texto;
    int izquierda = 0, arriba = 0, ancho = 0, alto = 0;  // twips
    Presencia presencia = Presencia::Visible;
    bool conPunto = true;  // preceded by a bullet LbPunto of the same index
};

struct TituloPanel {
    int indice = 0;
    QString texto;
    int izquierda = 0, arriba = 0;  // twips
    bool visible = true;
};

// The bullet glyph and where it sits left of its option.
inline constexpr char16_t kGlifoPunto = u'•';
inline constexpr int kSeparacionPunto = 225;  // twips

const std::vector<OpcionPanel>& OpcionesPanel();
const std::vector<TituloPanel>& TitulosPanel();
const OpcionPanel* BuscarOpcion(int indice);
// The caption of option label i ("" for an index the panel lacks).
QString TextoOpcion(int indice);

// Sibling applications (option labels 100 to 103).
QString CodigoHermana(int indice);   // the program code kept in the label's Tag
QString TituloHermana(int indice);   // the tooltip: the sibling's window title
QString ProgramaHermana(int indice); // PathAplicacion + code + "2024" + ".EXE"

// The maker's web address and support e-mail address (labels 120 and 121).
QString DireccionWebZeb();
QString CorreoSoporteZeb();

// ---- The dispatcher --------------------------------------------------------

enum class TipoAccion {
    Nada,
    EntradaDatos,          // LlamarOpcion "E"
    Movimientos,           // LlamarOpcion "M"
    Impreso,               // AbrirImpreso with the return tag in `dato`
    VentanaConContribuyentes,  // HayContribuyentes, then the window `dato`
    NoAprobado,            // HayContribuyentes, then AvisarModeloNoAprobado
    CambiarColor,          // CambiarColorApli
    LibroOficial,          // M_LibrosOficiales
    Listado,               // LlamarListado
    Ventana,               // the window `dato`, modally
    VentanaConReloj,       // the window `dato`, hourglass first
    Menu,                  // pops up the menu `dato`
    Hermana,               // AbrirAplicacionHermana
    ExesAnteriores,        // BuscarExesAnteriores
    ActualizarVersion,     // ActualizarAutomatica
    PaginaWeb,             // the maker's web address in the browser
    CorreoSoporte,         // a new e-mail to the maker's support address
};

struct AccionOpcion {
    TipoAccion tipo = TipoAccion::Nada;
    QString dato;
    bool operator==(const AccionOpcion&) const = default;
};

// The table: what option i does.
AccionOpcion AccionDeOpcion(int indice);
// A click on option i (and a chosen favourite).
void EjecutarOpcion(int indice);

// What the options need of the rest of the program. Each hook has a working
// default; tests and later parts replace them.
struct EntornoOpciones {
    // Rows of the shared taxpayer recordset.
    std::function<long()> contarContribuyentes;
    // Starts a program with an argument list; false when it could not start.
    std::function<bool(const QString&, const QStringList&)> iniciarPrograma;
    // The main window (for closing and as the owner of dialogs); may be null.
    std::function<QWidget*()> principal;
    // Sets CierreSinPregunta and closes the main window; with an option index,
    // that sibling is started by the shut-down (OpcionAlSalir).
    std::function<void(std::optional<int>)> cerrarPrincipal;
    // The scratch table of the book listings: present, and dropped.
    std::function<bool()> existeLibroRegistro;
    std::function<void()> borrarLibroRegistro;
    // Pages, mail, help and the data folder.
    std::function<void(const QString&)> abrirPaginaWeb;
    std::function<void(const QString&)> abrirCorreo;
    std::function<void()> mostrarAyuda;
    std::function<void()> cambiarDirectorioDatos;
    // The databases closed and opened again around the analysis (-1 = all open).
    std::function<void()> cerrarBDs;
    std::function<int()> abrirBDs;
    // The full path of the open general database (for the letters editor).
    std::function<QString()> rutaBdGeneral;
};
EntornoOpciones& entornoOpciones();
// Puts the defaults back (tests).
void restablecerEntornoOpciones();

// "E" (taxpayer window, with the pending tab when given) or "M" (movements).
void LlamarOpcion(const QString& opcion, std::optional<int> pestana = std::nullopt);
// The guard of options that need taxpayers: false, after telling the user, when
// the taxpayer table is empty. On true the hourglass stays on.
bool HayContribuyentes();
void AvisarModeloNoAprobado();
// The forms panel for an option and its return tag ("T303", "A390" ...).
void AbrirImpreso(int indice, const QString& etiquetaModelo);
void LlamarListado(int indice);
void M_LibrosOficiales(int indice);
void AbrirAplicacionHermana(int indice);
// The shut-down's start of the sibling chosen before closing (OpcionAlSalir).
void EjecutarHermanaAlSalir(int indice);
// Starts another program: brought forward when it already runs, started when its
// file exists, otherwise the user is told.
void EjecutarExe(const QString& titulo, const QString& programa, const QStringList& argumentos);
// Brings forward a running program by its window title. Other programs' windows
// cannot be raised from here on this desktop, so only our own windows count.
bool ActivarVentana(const QString& titulo);
// Earlier years' builds in the program folder: at most five, newest first,
// counting down from the year before this exercise and never this build.
struct ExeAnterior {
    QString titulo;    // "Tesmira 2023"
    QString programa;  // its full path
};
std::vector<ExeAnterior> ExesAnteriores();
void BuscarExesAnteriores();

// ---- The panel on the main window ----------------------------------------------

// Builds the option labels LbOp, the titles LbTit and the bullets LbPunto into
// the container the main window offers (children named "LbOp_26", "LbTit_2",
// "LbPunto_26"), and takes over the main window's keys (F1, F2, F3, Esc), the
// bold-on-hover effect and the clicks on its help image and data-folder label.
class PanelOpciones : public QObject {
    Q_OBJECT
public:
    PanelOpciones(QWidget* principal, QWidget* contenedor);

    QLabel* LbOp(int indice) const;
    QLabel* LbTit(int indice) const;
    QLabel* LbPunto(int indice) const;
    // The option label shown bold (-1: none).
    int opcionResaltada() const { return resaltada_; }
    // Bold for option i, normal for every other (-1: all normal).
    void Negrita(int indice);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* principal_;
    QWidget* contenedor_;
    int resaltada_ = -1;
};

// The main window's keys: F1 help, F2 (without Shift) the year roll-over, F3
// (without Shift) the data folder, Esc closes the window (with the exit
// question). True when the key was one of them.
bool TeclaPrincipal(QWidget* principal, int tecla, Qt::KeyboardModifiers modificadores);

}  // namespace tesmira::shell
