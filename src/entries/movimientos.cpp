/*
 * Runs the dialog in which the income and expense movements of one activity are entered, looked
 * up, saved and deleted. Enter on the code, the activity type and the start date unlocks the next
 * step in that order. The start date then opens movs_, and prepararEntrada enables the remaining
 * fields and the buttons. Field values pass through modelo(), while ctx_ carries the open tables,
 * the concepts and the last seen amounts to the functions that calculate, show and save. Leaving
 * an amount field starts the tax arithmetic. Changing movement, changing code and leaving first go
 * through SalirDelDialogoMov, which offers to save pending changes.
 */
#include "entries/movimientos.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "entries/acumula_mov.h"
#include "entries/buscar_mov.h"
#include "maintenance/brw_llamada.h"
#include "maintenance/ciclo_registro.h"
#include "maintenance/consultas.h"
#include "maintenance/teclas_mnt.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/menus.h"
#include "shell/opciones.h"
#include "shell/teclas.h"
#include "shell/temas.h"
#include "shell/utilidades.h"

namespace tesmira::entries {

namespace {

// Holds the open window so that the free function CamposVentanaMovimientos can reach its fields.
// It returns a reference because the constructor and the destructor both assign through it; the
// pointer is null while no window exists.
Movimientos*& abierta() {
    static Movimientos* v = nullptr;
    return v;
}

const QString kInformacion = QStringLiteral("Información");
const QString kNuevo = QStringLiteral("Nuevo");
const QString kSalir = QStringLiteral("Salir");
const QString kGrabarSalir = QStringLiteral("¿ Grabar antes de Salir ?");

// Enter and Tab order of the fields.
QList<int> ordenTabulacion() {
    // The order is not numeric: the collection fields 54 to 59 come between the concept and the
    // NIF, and the postal code (17) follows the province (19).
    QList<int> o = {0, 1, 2, 3, 4, 5, 6, 7, 8, 54, 55, 56, 57, 58, 59, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 17,
                    20, 21, 22, 23, 24, 25, 26, 27};
    // Offsets 2 and 4 of each tax line are left out because they are the quotas, which esCuota
    // marks and colocar makes reachable by click and not by Tab.
    for (int n = 1; n <= 5; ++n)
        for (int d : {0, 1, 3, 5, 6, 7}) o << BaseLinea(n) + d;
    return o;
}

// True for offsets 2 and 4 of any of the five tax lines, the two columns captioned "Cuota".
bool esCuota(int i) {
    for (int n = 1; n <= 5; ++n)
        if (i == BaseLinea(n) + 2 || i == BaseLinea(n) + 4) return true;
    return false;
}

// The fields whose change drives the line arithmetic when they are left.
bool importeQueCalcula(int i) {
    // Within a tax line the rate (0), the base (1) and the surcharge rate (3) count, but not the
    // quotas: a quota corrected by hand is left as typed and starts no calculation when the field
    // is left.
    if (i == cmp::Total || i == cmp::Retencion) return true;
    for (int n = 1; n <= 5; ++n)
        if (i == BaseLinea(n) || i == BaseLinea(n) + 1 || i == BaseLinea(n) + 3) return true;
    return false;
}

// Offset 5 of a tax line, the column captioned "IVA". It is kept apart from the amounts because
// Cmp_LostFocus compares it as text and keeps its earlier values in a map of its own.
bool esDeducible(int i) {
    for (int n = 1; n <= 5; ++n)
        if (i == BaseLinea(n) + 5) return true;
    return false;
}

// Amounts that show "0" when a stored movement leaves them blank.
bool importeMostrado(int i) {
    if (i == cmp::Total || i == cmp::Retencion || i == cmp::ImporteCobro) return true;
    for (int n = 1; n <= 5; ++n)
        if (i >= BaseLinea(n) && i <= BaseLinea(n) + 4) return true;
    return false;
}

// Expects the one-letter code that ElegirActividad leaves in the field. The comparison is exact
// after trimming, so an empty or unlisted code gives "General".
QString textoRegimen(const QString& codigo) {
    const QString c = codigo.trimmed();
    if (c == QLatin1String("A")) return QStringLiteral("Agricultura y pesca");
    if (c == QLatin1String("S")) return QStringLiteral("Simplificado");
    if (c == QLatin1String("R")) return QStringLiteral("Recargo equivalencia");
    if (c == QLatin1String("E")) return QStringLiteral("Exento");
    return QStringLiteral("General");
}

// Gives the letter by which movements are filtered in the TipoActividad column. Whatever is not
// one of the two tested names gives "E", an empty text included, which is why ejecutarTotales
// checks for emptiness before calling it.
QString letraDeTipo(const QString& tipo) {
    if (tipo == QLatin1String("Mod.Agraria")) return QStringLiteral("A");
    if (tipo == QLatin1String("Directa")) return QStringLiteral("D");
    return QStringLiteral("E");
}

// "ddmm" typed without separator becomes "dd/mm"; nullopt when it is no day of the year.
std::optional<QString> diaMes(const QString& texto) {
    // The slash is inserted only into exactly four characters that have none: "0503" becomes
    // "05/03", while "5/12", also four long, passes unchanged. The day is then read as one of the
    // year kEjercicio and written back in the form TextoDiaMes gives.
    QString t = texto.trimmed();
    if (t.size() == 4 && !t.contains(QLatin1Char('/'))) t = t.left(2) + QLatin1Char('/') + t.mid(2);
    const auto f = FechaDiaMes(t, shell::kEjercicio);
    if (!f) return std::nullopt;
    return TextoDiaMes(*f);
}

// Position and width of a field in twips; colocar gives every field a height of 300. A null titulo
// means that no caption label is made.
struct Colocacion {
    int indice;
    const char* titulo;
    int x, y, ancho;
};

// Captions sit 230 twips above their field; the entry description shares the
// concept number's.
const Colocacion kColocacion[] = {
    {0, "Código", 240, 930, 1300},          {1, "Nombre", 1650, 930, 5000},
    {2, "Actividad", 6750, 930, 1600},      {52, "Descripción actividad", 8450, 930, 3400},
    {3, "Día/Mes", 240, 1530, 900},         {5, "Régimen", 1650, 1530, 2600},
    {4, "Ingreso / Gasto", 240, 2480, 1100}, {6, "Día/Mes", 1450, 2480, 800},
    {7, "Concepto", 2350, 2480, 500},       {8, nullptr, 2950, 2480, 2400},
    {22, "Clase", 5450, 2480, 2800},        {27, "Descripción", 8350, 2480, 5300},
    {54, "Efectivo", 240, 3080, 800},       {55, "Fecha cobro/pago", 1150, 3080, 1300},
    {56, "Importe cobro/pago", 2550, 3080, 1500}, {57, "Clave", 4150, 3080, 900},
    {58, "Medio", 5150, 3080, 1400},        {59, "Cuenta", 6650, 3080, 3500},
    {9, "NIF", 240, 4080, 1300},            {10, "Nombre", 1650, 4080, 5000},
    {11, "Siglas", 6750, 4080, 600},        {12, "Domicilio", 7450, 4080, 3700},
    {13, "Número", 11250, 4080, 700},       {14, "Esc.", 12050, 4080, 500},
    {15, "Piso", 12650, 4080, 500},         {16, "Puerta", 13250, 4080, 500},
    {18, "Municipio", 240, 4680, 4000},     {19, "Provincia", 4350, 4680, 3000},
    {17, "Código postal", 7450, 4680, 900},
    {20, "Total Factura", 240, 5680, 1600}, {21, "Retención", 1950, 5680, 1500},
    {23, "Fecha Factura", 3550, 5680, 1200}, {24, "Serie", 4850, 5680, 700},
    {25, "Número Factura", 5650, 5680, 1600}, {26, "Número Registro", 7350, 5680, 1500},
};

// Columns of a tax line: offset from its first field, caption, left and width.
struct ColumnaLinea {
    // The offset is added to BaseLinea(n), so one set of columns places the fields of all five
    // lines.
    int desplazamiento;
    const char* titulo;
    int x, ancho;
};
const ColumnaLinea kColumnasLinea[] = {
    {0, "% IVA", 640, 900},        {1, "Base Imponible", 1640, 1600}, {2, "Cuota", 3340, 1500},
    {3, "% Rcgo.", 4940, 900},     {4, "Cuota", 5940, 1400},          {5, "IVA", 7440, 900},
    {6, "IRPF", 8440, 800},        {7, "347", 9340, 800},
};
constexpr int kArribaLineas = 6380;
constexpr int kPasoLineas = 360;

}  // namespace

// Answers only while a window is open and the main window's tag reads "Movimientos". listar() sets
// that tag before it shows the books menu and empties it afterwards, so the tag tells the caller
// that the listing was asked for from here.
std::optional<CamposListarMov> CamposVentanaMovimientos() {
    Movimientos* v = abierta();
    if (!v || shell::TagPrincipal() != QLatin1String("Movimientos")) return std::nullopt;
    return CamposListarMov{v->texto(cmp::Codigo).trimmed(), v->texto(cmp::Nombre), v->texto(cmp::TipoActividad)};
}

// The base class needs its layout before this body runs, so a lambda called on the spot builds it
// in the initialiser list.
Movimientos::Movimientos(QWidget* padre)
    : mnt::VentanaMnt(kVentanaMov, DefinicionesMov(), padre, [] {
          mnt::DisenoMnt d;
          d.operaciones = {0, 1, 2, 3, 4};
          d.lbCod = false;
          d.imBrw = true;
          d.ancho = 14100;
          d.alto = 10900;
          return d;
      }()) {
    setWindowTitle(QStringLiteral("Movimientos"));
    abierta() = this;
    for (int i = 0; i < kCarpetas; ++i) {
        Carpeta[i]->hide();
        LbMnt[i]->hide();
    }
    LbTitulo = new QLabel(QStringLiteral("Entrada de Movimientos"), this);
    LbTitulo->setObjectName(QStringLiteral("LbTitulo_0"));
    QFont ft(QStringLiteral("Arial"), 12);
    ft.setBold(true);
    LbTitulo->setFont(ft);
    ui::fijarGeometriaTwips(*LbTitulo, 240, 60, 6000, 360);

    const char* titulos[] = {"&Datos Identificativos", "&Movimiento", "&Cliente / Proveedor", "&Factura"};
    const int arribas[] = {450, 2050, 3650, 5250};
    const int altos[] = {1500, 1500, 1500, 2950};
    for (int g = 0; g < 4; ++g) {
        auto* gb = new QGroupBox(QString::fromUtf8(titulos[g]), this);
        gb->setObjectName(QStringLiteral("Grupo_%1").arg(g));
        gb->setFocusPolicy(Qt::NoFocus);
        ui::fijarGeometriaTwips(*gb, 120, arribas[g], 13800, altos[g]);
        // A new child widget is stacked above its siblings. Without lower() the box would cover
        // the widgets of this window that were created before it.
        gb->lower();
        Grupos[g] = gb;
    }

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFocusPolicy(Qt::ClickFocus);
    List1->hide();
    // The filter handles Enter, Escape and the loss of focus for the concept list; a double click
    // has its own connection below and leads to the same elegirConcepto().
    List1->installEventFilter(this);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { operacion([this] { elegirConcepto(); }); });

    LbRepetir = new QLabel(QStringLiteral("Repetir último movimiento ..."), this);
    LbRepetir->setObjectName(QStringLiteral("LbRepetir"));
    LbRepetir->setCursor(Qt::PointingHandCursor);
    LbRepetir->setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline;"));
    ui::fijarGeometriaTwips(*LbRepetir, 8450, 1560, 2600, 270);
    LbRepetir->installEventFilter(this);
    LbRepetir->hide();
    lbRepetir2 = new QLabel(QStringLiteral("(Ctrl+R en Ingreso / Gasto)"), this);
    lbRepetir2->setObjectName(QStringLiteral("lbRepetir2"));
    ui::fijarGeometriaTwips(*lbRepetir2, 11100, 1560, 2500, 270);
    lbRepetir2->hide();

    shTotal = new QFrame(this);
    shTotal->setObjectName(QStringLiteral("shTotal"));
    shTotal->setFrameShape(QFrame::Box);
    // The frame is drawn around the total field and overlaps it, so mouse events must pass through
    // it for the field to remain clickable.
    shTotal->setAttribute(Qt::WA_TransparentForMouseEvents);

    Cm340 = new QPushButton(QStringLiteral("Modelo   &340"), this);
    Cm340->setObjectName(QStringLiteral("Cm340"));
    Cm340->setFocusPolicy(Qt::NoFocus);
    Cm340->hide();

    if (LsCmp) LsCmp->setFocusPolicy(Qt::ClickFocus);
    colocar();
}

Movimientos::~Movimientos() {
    if (abierta() == this) abierta() = nullptr;
}

// Places fields and captions, then sets the Tab chain, then draws the frame of the total. The
// frame comes last because it is measured from the field's final geometry.
void Movimientos::colocar() {
    auto titulo = [this](int x, int y, const QString& t) {
        auto* lb = new QLabel(t, this);
        lb->setObjectName(QStringLiteral("LbTitCmp"));
        ui::fijarGeometriaTwips(*lb, x, y - 230, 2400, 225);
        return lb;
    };
    for (const Colocacion& c : kColocacion) {
        colocarCampo(c.indice, c.x, c.y, c.ancho, 300);
        if (c.titulo) titulo(c.x, c.y, QString::fromUtf8(c.titulo));
    }
    for (const ColumnaLinea& c : kColumnasLinea) titulo(c.x, kArribaLineas, QString::fromUtf8(c.titulo));
    titulo(240, kArribaLineas, QStringLiteral("Línea"));
    for (int n = 1; n <= 5; ++n) {
        const int y = kArribaLineas + (n - 1) * kPasoLineas;
        auto* lb = new QLabel(QString::number(n), this);
        lb->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        ui::fijarGeometriaTwips(*lb, 240, y + 30, 360, 270);
        for (const ColumnaLinea& c : kColumnasLinea) colocarCampo(BaseLinea(n) + c.desplazamiento, c.x, y, c.ancho, 300);
    }
    // This field keeps the Contador of the client or supplier found. confirmarNif and
    // buscarCliente read it back, but the user does not see it, so its position has no meaning.
    colocarCampo(cmp::ContadorCli, 0, 0, 600, 300);
    if (QWidget* w = Cmp(cmp::ContadorCli)) w->hide();

    const QList<int> orden = ordenTabulacion();
    // setTabOrder links two widgets at a time, so the whole chain is built from consecutive pairs
    // of the list.
    for (int k = 1; k < orden.size(); ++k) setTabOrder(Cmp(orden[k - 1]), Cmp(orden[k]));
    for (int i = 0; i < kCamposMov; ++i)
        if (QWidget* w = Cmp(i); w && (esCuota(i) || i == cmp::ContadorCli)) w->setFocusPolicy(Qt::ClickFocus);
    if (QWidget* w = Cmp(cmp::Total)) {
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
        const QRect g = ui::aTwips(w->geometry());
        // The frame starts 15 twips outside the field at the left and the top, so width and height
        // grow by 30 to leave the same margin on the other sides.
        ui::fijarGeometriaTwips(*shTotal, g.left() - 15, g.top() - 15, g.width() + 30, g.height() + 30);
    }
}

// ---------------------------------------------------------------- load

bool Movimientos::AbrirFicheros() {
    // False when the year's database is missing or the client table could not be opened. ctx_ is
    // filled only after both succeed, so the functions that receive it find the pointers set only
    // on a successful load.
    db::Database* apl = baseEjercicio();
    if (!apl) return false;
    const int r = shell::Reintentando(Name(), QStringLiteral("AbrirFicheros%()"), QStringLiteral("ClientesProveedores"),
                                      [&] { clientes_ = apl->openTable(QStringLiteral("ClientesProveedores"), QStringLiteral("Principal")); });
    if (r != shell::kHecho) return false;
    ctx_.apl = apl;
    ctx_.clientes = &clientes_;
    // movs_ is still closed at this point. The pointer stays valid because abrirConjunto assigns a
    // new recordset to the same member and does not replace the object.
    ctx_.movimientos = &movs_;
    return true;
}

void Movimientos::alCargar() {
    // Until confirmarCodigo raises this flag, Cmp_LostFocus stops before the arithmetic, so moving
    // through the first fields calculates nothing.
    ctx_.iva.CodigoAceptado = false;
    PGraficos();
    for (int i = cmp::Total; i < kCamposMov; ++i)
        if (QWidget* w = Cmp(i)) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, shell::ColorFondo3);
            w->setPalette(p);
        }
}

// Only the look of two labels is set here. An exception is swallowed, and loading goes on with the
// labels as they are.
void Movimientos::PGraficos() {
    try {
        if (LbZeb) {
            LbZeb->setText(QStringLiteral("EJERCICIO  ") + QString::number(shell::kEjercicio));
            QFont f(QStringLiteral("Arial"), 11);
            f.setBold(true);
            LbZeb->setFont(f);
            ui::fijarGeometriaTwips(*LbZeb, 12000, 700, 1900, 330);
        }
        if (LbTitulo) {
            QPalette p = LbTitulo->palette();
            p.setColor(QPalette::WindowText, shell::ColorTexto2);
            LbTitulo->setPalette(p);
        }
    } catch (...) {
    }
}

void Movimientos::Form_Activate() {
    // Without its tables the window is unloaded at once, because later steps such as
    // confirmarCodigo dereference ctx_.apl, which only a successful AbrirFicheros sets.
    if (!ficherosAbiertos()) {
        Descargar();
        return;
    }
    IniEntradaMov();
}

// Starting state of a session: just the code field can be edited, the buttons are off, and the
// code is the one that Form_Unload wrote to the ini file when the window was last closed.
void Movimientos::IniEntradaMov() {
    try {
        ponerTexto(cmp::Codigo, shell::LeerIni(shell::FicheroIni, QStringLiteral("General"), QStringLiteral("UltimoCodigoQOR")).trimmed());
        habilitar(1, kCamposMov - 1, false);
        IniBotones(false);
        if (QWidget* w = Cmp(cmp::Codigo)) w->setEnabled(true);
        ctx_.v340 = Var340Inicializar();
        focoCampo(cmp::Codigo);
    } catch (...) {
    }
}

// botones_ is the flag that LbOp_Click and LbMov_Click test, so the keyboard shortcuts are blocked
// together with the labels and icons. Operation 0, leaving the window, is not in the list and
// stays available in any state.
void Movimientos::IniBotones(bool estado) {
    try {
        botones_ = estado;
        for (int i : {1, 2, 3, 4}) {
            if (LbOp[i] && LbOp[i]->isEnabled() != estado) LbOp[i]->setEnabled(estado);
            if (ImOp[i] && ImOp[i]->isEnabled() != estado) ImOp[i]->setEnabled(estado);
        }
        for (int i = 0; i < kNavegaciones; ++i) {
            if (LbMov[i] && LbMov[i]->isEnabled() != estado) LbMov[i]->setEnabled(estado);
            if (ImMov[i] && ImMov[i]->isEnabled() != estado) ImMov[i]->setEnabled(estado);
        }
    } catch (...) {
    }
}

// Both limits are included. The name and the activity description remain disabled even when estado
// is true, since they are filled from the look-ups and not typed.
void Movimientos::habilitar(int desde, int hasta, bool estado) {
    for (int i = desde; i <= hasta; ++i) {
        QWidget* w = Cmp(i);
        if (!w) continue;
        const bool e = estado && i != cmp::Nombre && i != cmp::DesActividad;
        if (w->isEnabled() != e) w->setEnabled(e);
    }
}

bool Movimientos::habilitado(int i) const {
    QWidget* w = Cmp(i);
    return w && w->isEnabled();
}

// The zero timer lets the focus change in progress finish first; a focus set from inside a
// lost-focus handler could be overridden by the widget that is just receiving it. The guarded
// pointer covers a window destroyed before the timer fires.
void Movimientos::focoDiferido(int i) {
    QPointer<Movimientos> yo(this);
    QTimer::singleShot(0, this, [yo, i] {
        if (yo) yo->focoCampo(i);
    });
}

// ---------------------------------------------------------------- code, activity, start

void Movimientos::confirmarCodigo() {
    // Both values belong to the work on the previous code: the acquisition number of the movement
    // shown, and the mark that escribirConceptos tests before writing new concepts.
    numAdqMostrado_ = 0;
    graConcep_ = 0;
    ctx_.iva.CodigoAceptado = true;
    const QString codigo = texto(cmp::Codigo).trimmed();
    if (!SituarCodigoMov(codigo, Name(), QStringLiteral("Cmp_KeyDown"))) return;
    try {
        // A failure is reported but does not stop the entry: the assignment does not take place,
        // and ctx_.Conceptos keeps what it held.
        ctx_.Conceptos = LlegirConceptos(*ctx_.apl, codigo);
    } catch (...) {
        shell::TratarError(Name(), QStringLiteral("LlegirConceptos"), shell::errorDe(std::current_exception()));
    }
    ponerTexto(cmp::Nombre, NombreContribuyenteMov(*mnt::basesDatosMnt().rsContribuyentes));
    // Enabled before it gets the focus, because a disabled widget cannot take it. The start date
    // stays locked until confirmarActividad has an activity chosen.
    Cmp(cmp::TipoActividad)->setEnabled(true);
    ponerTexto(cmp::TipoActividad, QStringLiteral("Directa"));
    Cmp(cmp::FechaE)->setEnabled(false);
    focoCampo(cmp::TipoActividad);
}

bool Movimientos::BuscarActividades() {
    // The entries:: prefix is needed: a bare name would find this member, which takes no
    // arguments, and not the free function that shows the choice. An empty result means that
    // nothing was chosen.
    const auto a = entries::BuscarActividades(*ctx_.apl, texto(cmp::Codigo), texto(cmp::TipoActividad), this, Name()).elegida;
    if (!a) return false;
    ElegirActividad(*a);
    return true;
}

// The activity's counter is kept twice: as the Tag of the description field, which ejecutarTotales
// may overwrite, and in ctx_, which the queries use. The régimen is stored here as its letter and
// turned into words later by prepararEntrada.
void Movimientos::ElegirActividad(const ActividadElegida& a) {
    Cmp(cmp::DesActividad)->setProperty("Tag", QString::number(a.contador));
    ctx_.ContadorActividad = a.contador;
    ponerTexto(cmp::DesActividad, a.descripcion);
    ponerTexto(cmp::Regimen, a.regimen);
}

void Movimientos::confirmarActividad() {
    ctx_.HayAdqIntracomunitaria = false;
    if (!BuscarActividades()) {
        focoCampo(cmp::TipoActividad);
        return;
    }
    Cmp(cmp::FechaE)->setEnabled(true);
    focoCampo(cmp::FechaE);
}

// An empty date opens every movement of the activity and starts a new one. A valid day shows the
// movements from that day on and loads the one picked. A bad day is erased and asked for again.
void Movimientos::confirmarFechaInicio() {
    const QString t = texto(cmp::FechaE).trimmed();
    std::optional<QDate> desde;
    if (!t.isEmpty()) {
        const auto dm = diaMes(t);
        if (!dm) {
            ui::informar(QStringLiteral("La fecha es incorrecta. "), kInformacion);
            ponerTexto(cmp::FechaE, QString());
            focoCampo(cmp::FechaE);
            return;
        }
        ponerTexto(cmp::FechaE, *dm);
        desde = FechaDiaMes(*dm, shell::kEjercicio);
    }
    // ElegirActividad writes a plain number here, so a leading 'A' means that the Tag was set
    // elsewhere, as ejecutarTotales does with TagDesActividad. The user is then sent back to
    // choose the activity again.
    if (Cmp(cmp::DesActividad)->property("Tag").toString().startsWith(QLatin1Char('A'))) {
        focoCampo(cmp::TipoActividad);
        return;
    }
    letraConjunto_ = letraDeTipo(texto(cmp::TipoActividad));
    if (!desde) {
        if (!abrirConjunto(std::nullopt)) {
            focoCampo(cmp::FechaE);
            return;
        }
        ctx_.MovimientoNuevo = true;
        // With no earlier amounts, Cmp_LostFocus compares the first value of each field against
        // zero, so any amount other than zero starts the calculation.
        ctx_.ImporteAnterior.clear();
        ctx_.DeducibleAnterior.clear();
        prepararEntrada();
        focoCampo(cmp::TipoIG);
        return;
    }
    const QString respuesta = BuscaBrowseMov(
        ConsultaMovimientos(*ctx_.apl, texto(cmp::Codigo), letraConjunto_, ctx_.ContadorActividad, *desde, false), this,
        Name());
    if (respuesta.isEmpty()) {
        Cmp(cmp::FechaE)->setEnabled(true);
        focoCampo(cmp::FechaE);
        return;
    }
    ctx_.MovimientoNuevo = false;
    prepararEntrada();
    // Must be set before BuscaMovimi, which is called with true and reopens the set from this
    // date.
    desdeConjunto_ = desde;
    if (!BuscaMovimi(respuesta, true)) {
        // Undoes what prepararEntrada did: buttons off, movement fields locked and the three
        // heading fields open again, so that another date can be tried.
        IniBotones(false);
        habilitar(4, kCamposMov - 1, false);
        for (int i : {cmp::Codigo, cmp::TipoActividad, cmp::FechaE}) Cmp(i)->setEnabled(true);
        focoCampo(cmp::FechaE);
        return;
    }
    focoCampo(cmp::TipoIG);
}

// Loads movs_ with the movements of the current code, type letter and activity, from the given day
// or without a lower limit. The parameters must be added in the same order as the question marks.
// False means that the query did not complete.
bool Movimientos::abrirConjunto(const std::optional<QDate>& desde) {
    desdeConjunto_ = desde;
    QString sql = QStringLiteral("SELECT * FROM ") + ctx_.apl->table(QStringLiteral("Movimientos")) +
                  QStringLiteral(" WHERE Codigo = ? AND TipoActividad = ? AND NumeroActividad = ?");
    db::Params p = {texto(cmp::Codigo).trimmed(), letraConjunto_, static_cast<long long>(ctx_.ContadorActividad)};
    if (desde) {
        sql += QStringLiteral(" AND Fecha >= ?");
        p.emplace_back(*desde);
    }
    // This is the order that the previous and next buttons follow; Contador settles it between
    // movements of the same day.
    sql += QStringLiteral(" ORDER BY Fecha, Contador");
    const int r = shell::Reintentando(Name(), QStringLiteral("AbrirMovimientos"), QStringLiteral("Movimientos"), [&] {
        movs_ = ctx_.apl->openRecordset(sql, p, db::RecordsetType::Dynaset);
        // An empty set has no row to move to, so it is left as it is; otherwise the set ends on
        // its first row.
        if (!movs_.eof()) {
            movs_.moveLast();
            movs_.moveFirst();
        }
    });
    return r == shell::kHecho;
}

void Movimientos::prepararEntrada() {
    for (int i : {cmp::Codigo, cmp::TipoActividad, cmp::FechaE}) Cmp(i)->setEnabled(false);
    IniCmp(modelo(), false, ctx_.iva.TotalFacturaTecleado);
    ponerTexto(cmp::TipoIG, QStringLiteral("Ingreso"));
    ponerTexto(cmp::Regimen, textoRegimen(texto(cmp::Regimen)));
    ponerTexto(cmp::Fecha, TextoDiaMes(ctx_.hoy()));
    habilitar(4, kCamposMov - 1, true);
    ponerTexto(BaseLinea(1), QStringLiteral("21,00"));
    refrescarCampos();
    // Cleared after the starting values are written, so that these alone do not make the window
    // ask whether to save.
    ponerMarcaCambios(false);
    ctx_.v340 = Var340Inicializar();
    IniBotones(true);
}

// ---------------------------------------------------------------- the other Enter actions

void Movimientos::confirmarFecha() {
    const QString t = texto(cmp::Fecha).trimmed();
    const auto dm = diaMes(t);
    if (!dm) {
        ui::informar(QStringLiteral("La fecha del movimiento es incorrecta. "), kInformacion);
        ponerTexto(cmp::Fecha, QString());
        focoCampo(cmp::Fecha);
        return;
    }
    ponerTexto(cmp::Fecha, *dm);
    // The invoice date follows the movement's day only while it is blank, so one typed earlier is
    // kept. With kEjercicio at 2024, "05/03" would give "05/03/2024".
    if (texto(cmp::FechaFactura).trimmed().isEmpty())
        ponerTexto(cmp::FechaFactura, *dm + QLatin1Char('/') + QString::number(shell::kEjercicio));
    int siguiente = Qt::Key_Return;
    mnt::MoverSegunTecla(Cmp(cmp::Fecha), siguiente, Qt::NoModifier);
}

// ElegirNumeroConcepto decides among three results: the number is refused, a new concept is
// offered, or the concept is applied. The fields are refreshed before any message, so what the
// user sees behind it is already up to date.
void Movimientos::confirmarConcepto() {
    const PasoConcepto paso = ElegirNumeroConcepto(modelo(), ctx_.Conceptos, numAdqMostrado_);
    refrescarCampos();
    switch (paso.tipo) {
    case PasoConcepto::Tipo::Rechazado:
        ui::informar(paso.texto, kInformacion);
        focoCampo(cmp::NumConcepto);
        return;
    case PasoConcepto::Tipo::PreguntarAlta: {
        const bool si = ui::preguntarSiNo(paso.texto, kNuevo);
        // The answer is recorded in graConcep_; the new concept reaches the database later,
        // through the save or escribirConceptos.
        ResponderAltaConcepto(modelo(), si, graConcep_);
        refrescarCampos();
        focoCampo(si ? cmp::Concepto : cmp::NumConcepto);
        return;
    }
    case PasoConcepto::Tipo::Aplicado:
        focoCampo(cmp::Concepto);
        return;
    }
}

void Movimientos::confirmarNif() {
    // The client is optional: an empty NIF goes straight to the invoice total.
    if (texto(cmp::Nif).trimmed().isEmpty()) {
        focoCampo(cmp::Total);
        return;
    }
    const QString codigo = texto(cmp::Codigo).trimmed();
    bool hallado = false;
    QString nif = texto(cmp::Nif).trimmed();
    try {
        qint64 wConta = texto::valorEntero(texto(cmp::ContadorCli));
        hallado = ExisteNifMov(codigo, nif, clientes_, wConta, QStringLiteral("S"), ctx_.NifAnterior);
        if (!hallado) {
            // The text is first searched as typed, together with the stored client counter. Only
            // if that fails is the result of ValidarDNI searched, now with the counter at 0.
            QString dni = nif;
            nif = shell::ValidarDNI(dni);
            qint64 ninguno = 0;
            hallado = ExisteNifMov(codigo, nif, clientes_, ninguno, QStringLiteral("S"), ctx_.NifAnterior);
        }
    } catch (...) {
        shell::TratarError(Name(), QStringLiteral("ExisteNifMov"), shell::errorDe(std::current_exception()));
        focoCampo(cmp::Nif);
        return;
    }
    ponerTexto(cmp::Nif, nif.toUpper());
    if (hallado) {
        OmpleCliPro(modelo(), clientes_);
        ponerTexto(cmp::ContadorCli, QString::number(clientes_.value(QStringLiteral("Contador")).toInt()));
        refrescarCampos();
        Cmp(cmp::Nif)->setEnabled(true);
        Cmp(cmp::Total)->setEnabled(true);
        focoCampo(cmp::Total);
        return;
    }
    if (!ui::preguntarSiNo(QStringLiteral(" No existe un Cliente-Proveedor con este NIF.\n\n¿Desea dar de alta un nuevo Cliente/Proveedor?"),
                           kNuevo)) {
        ponerTexto(cmp::Nif, QString());
        focoCampo(cmp::Nif);
        return;
    }
    // Volumes and amounts start at 0, and RellenarNulos runs before update() so that it can still
    // act on the unsaved record. Contador is not assigned here, so the set is placed on the record
    // just saved to read its value into the hidden field.
    const int r = shell::Reintentando(Name(), QStringLiteral("AltaClienteProveedor"), QStringLiteral("ClientesProveedores"), [&] {
        clientes_.addNew();
        clientes_.setValue(QStringLiteral("Codigo"), codigo);
        clientes_.setValue(QStringLiteral("Nif"), nif.toUpper());
        for (const char* c : {"VolumenCompras", "VolumenVentas", "PagosMediante", "ArrendadoIngresos", "ArrendadoGastos",
                              "ArrendadoAlquiler", "ArrendadoRetencion", "ImporteMetalico", "ImporteInmueble"})
            clientes_.setValue(QString::fromLatin1(c), 0);
        clientes_.setValue(QStringLiteral("Baja"), QStringLiteral("Sí"));
        clientes_.setValue(QStringLiteral("Metalico"), texto(cmp::Metalico));
        mnt::RellenarNulos(clientes_);
        clientes_.update();
        clientes_.setBookmark(clientes_.lastModified());
        ponerTexto(cmp::ContadorCli, QString::number(clientes_.value(QStringLiteral("Contador")).toInt()));
    });
    if (r != shell::kHecho) {
        focoCampo(cmp::Nif);
        return;
    }
    // From here on the new NIF counts as the previous one, the value that ExisteNifMov receives
    // for comparison.
    ctx_.NifAnterior = nif.toUpper();
    focoCampo(cmp::NombreCli);
}

// ---------------------------------------------------------------- showing a movement

bool Movimientos::BuscaMovimi(const QString& respuesta, bool abrirDesdeFecha) {
    // With true the set is reopened from desdeConjunto_ before the search; with false the search
    // runs over the set already open. The result is false if opening fails, the set is empty or
    // the counter is not in it.
    if (abrirDesdeFecha && !abrirConjunto(desdeConjunto_)) return false;
    const qint64 contador = ContadorDeRespuesta(respuesta);
    numAdqMostrado_ = 0;
    bool hallado = false;
    const int r = shell::Reintentando(Name(), QStringLiteral("BuscaMovimi"), std::nullopt, [&] {
        if (movs_.bof() && movs_.eof()) return;
        movs_.findFirst([contador](const db::Recordset& rs) { return rs.value(QStringLiteral("Contador")).toInt() == contador; });
        hallado = !movs_.noMatch();
    });
    if (r != shell::kHecho || !hallado) return false;
    mostrarActual();
    return true;
}

void Movimientos::mostrarActual() {
    // Recalculation is off while the stored values are written, so that filling the fields does
    // not alter the saved figures. It must be turned on again at the end.
    ponerRecalculo(false);
    // Kept aside and put back, so the description chosen with the activity survives whatever
    // PresentarMov writes in that field.
    const QString actividad = texto(cmp::DesActividad);
    PresentarMov(modelo(), ctx_);
    ponerTexto(cmp::DesActividad, actividad);
    numAdqMostrado_ = movs_.value(QStringLiteral("NumAdqIntracomunitaria")).toInt();
    // The shown values become the reference for Cmp_LostFocus. A stored total of 121,00 that is
    // left unchanged equals its reference, so CalculaIva is not called and the stored quotas stay
    // as they were saved.
    ctx_.ImporteAnterior.clear();
    ctx_.DeducibleAnterior.clear();
    for (int i = 0; i < kCamposMov; ++i) {
        if (importeMostrado(i)) {
            if (texto(i).trimmed().isEmpty()) ponerTexto(i, QStringLiteral("0"));
            ctx_.ImporteAnterior[i] = texto(i);
        } else if (esDeducible(i)) {
            ctx_.DeducibleAnterior[i] = texto(i);
        }
    }
    buscarCliente();
    try {
        ctx_.Conceptos = LlegirConceptos(*ctx_.apl, texto(cmp::Codigo).trimmed());
    } catch (...) {
    }
    ponerRecalculo(true);
    refrescarCampos();
    ponerMarcaCambios(false);
}

void Movimientos::buscarCliente() {
    // Name to province are emptied first, so that a client who is not found does not leave the
    // details of the previous movement on screen.
    for (int i = cmp::NombreCli; i <= cmp::Provincia; ++i) modelo().ponerTexto(i, QString());
    ctx_.NifAnterior = texto(cmp::Nif).toUpper();
    try {
        QString nif = texto(cmp::Nif);
        qint64 wConta = texto::valorEntero(texto(cmp::ContadorCli));
        if (ExisteNifMov(texto(cmp::Codigo).trimmed(), nif, clientes_, wConta, QStringLiteral("N"), ctx_.NifAnterior))
            OmpleCliPro(modelo(), clientes_);
    } catch (...) {
    }
}

// ---------------------------------------------------------------- focus

void Movimientos::Cmp_GotFocus(int i) {
    mnt::EntrarCampo(*this, i);
    if (i == cmp::Codigo) {
        // Going back to the code locks the type and the start date again, so a changed code has to
        // be confirmed before going on.
        Cmp(cmp::TipoActividad)->setEnabled(false);
        Cmp(cmp::FechaE)->setEnabled(false);
    }
    if (i == cmp::Nif) ctx_.NifAnterior = texto(cmp::Nif).toUpper();
    if (i == cmp::NumConcepto)
        mostrarConceptos(false);
    else if (List1)
        List1->hide();
}

void Movimientos::Cmp_LostFocus(int i) {
    mnt::SalirCampo(*this, i);
    // After a repeated movement, leaving the date goes to the total, the first thing still to be
    // typed. The flag is lowered first, so this happens once.
    if (i == cmp::Fecha && saltoTrasRepetir_) {
        saltoTrasRepetir_ = false;
        if (habilitado(cmp::Total)) focoDiferido(cmp::Total);
    }
    if (!ctx_.iva.CodigoAceptado || !movs_.isOpen()) return;
    bool formatear = false;
    if (importeQueCalcula(i)) {
        if (texto(i).trimmed().isEmpty()) ponerTexto(i, QStringLiteral("0"));
        // Amounts are compared as money and not as text, so rewriting 100 as 100,00 calculates
        // nothing. A field without an earlier value counts as zero.
        const Moneda nuevo = texto::valorMoneda(texto(i));
        const auto it = ctx_.ImporteAnterior.find(i);
        const Moneda anterior = it == ctx_.ImporteAnterior.end() ? Moneda() : texto::valorMoneda(it->second);
        if (nuevo != anterior) {
            // The new value is stored before CalculaIva runs, so leaving the field again without a
            // change does not calculate twice.
            ctx_.ImporteAnterior[i] = texto(i);
            CalculaIva(modelo(), i, ctx_.iva);
        }
        formatear = true;
    } else if (esDeducible(i)) {
        const QString anterior = ctx_.DeducibleAnterior.count(i) ? ctx_.DeducibleAnterior[i] : QString();
        if (texto(i) != anterior) {
            // Going from blank to a first value is only recorded; changing a value that was
            // already there calculates again.
            if (!anterior.trimmed().isEmpty()) CalculaIva(modelo(), i, ctx_.iva);
            ctx_.DeducibleAnterior[i] = texto(i);
        }
        formatear = true;
    }
    if (formatear) {
        // The loop covers the other amounts too, not just the field being left, because the
        // calculation may have changed them.
        for (int k = cmp::Total; k <= 72; ++k)
            if (importeMostrado(k)) modelo().formatear(k, true);
        refrescarCampos();
    }
}

// ---------------------------------------------------------------- keys

bool Movimientos::MntOperacionMov(int tecla, Qt::KeyboardModifiers mods) {
    // The keypad flag is removed so that it does not spoil the comparison with Ctrl. True means
    // that the key was taken. F5 to F8 are matched whatever the modifiers, unlike the letters,
    // which need Ctrl alone.
    const Qt::KeyboardModifiers m = mods & ~Qt::KeypadModifier;
    auto op = [this](int i) { operacion([this, i] { LbOp_Click(i); }); };
    auto nav = [this](int i) { operacion([this, i] { LbMov_Click(i); }); };
    if (m == Qt::ControlModifier) {
        switch (tecla) {
        case Qt::Key_N: op(3); return true;
        case Qt::Key_G: op(2); return true;
        case Qt::Key_E: op(1); return true;
        case Qt::Key_F: op(4); return true;
        case Qt::Key_B: nav(2); return true;
        default: break;
        }
    }
    switch (tecla) {
    case Qt::Key_F5: nav(0); return true;
    case Qt::Key_F6: nav(1); return true;
    case Qt::Key_F7: nav(3); return true;
    case Qt::Key_F8: nav(4); return true;
    default: return false;
    }
}

void Movimientos::Form_KeyDown(int& tecla, Qt::KeyboardModifiers mods) {
    if (MntOperacionMov(tecla, mods)) tecla = 0;
}

void Movimientos::Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) {
    const Qt::KeyboardModifiers m = mods & ~Qt::KeypadModifier;
    const bool listaVisible = LsCmp && LsCmp->isVisible();
    // Down counts as Enter unless the drop-down list is open, so it also runs the confirming
    // actions below. This comes first; the later test for Down is therefore reached only with the
    // list visible.
    if (tecla == Qt::Key_Down && !listaVisible) tecla = Qt::Key_Return;
    // Insert on the empty field 27, captioned "Descripción", copies the concept text into it in
    // lower case.
    if (tecla == Qt::Key_Insert && i == 27 && texto(27).trimmed().isEmpty()) {
        ponerTexto(27, texto(cmp::Concepto).toLower());
        tecla = 0;
        return;
    }
    const mnt::DefinicionCampo* d = modelo().definicion(i);
    if (tecla == Qt::Key_Delete && d && d->tipo.letra() == QLatin1Char('L')) {
        tecla = 0;
        return;
    }
    if (tecla == Qt::Key_R && m == Qt::ControlModifier) {
        if (i == cmp::TipoIG) operacion([this] { LbRepetir_Click(); });
        tecla = 0;
        return;
    }
    if (tecla == Qt::Key_L && m == Qt::ControlModifier) {
        tecla = 0;
        return;
    }
    if (tecla == Qt::Key_Down && listaVisible) {
        LsCmp->setFocus(Qt::OtherFocusReason);
        tecla = 0;
        return;
    }
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && m == Qt::NoModifier) {
        // The key is consumed before the action runs. Fields with an action of their own return
        // from here and that action chooses the next focus; the others end in the common move
        // below.
        tecla = 0;
        // The typed text is final before the action reads it.
        if (i == cmp::Codigo) return confirmarCodigo();
        if (i == cmp::TipoActividad) return confirmarActividad();
        if (i == cmp::FechaE) return confirmarFechaInicio();
        if (i == cmp::Fecha) return confirmarFecha();
        if (i == cmp::NumConcepto) return confirmarConcepto();
        if (i == cmp::Concepto) {
            TeclearDescripcionConcepto(modelo(), ctx_.Conceptos);
            ocultarRepetir();
        }
        if (i == cmp::Nif) return confirmarNif();
        // Without a collection date there is nothing to say about amount, key, medium or account,
        // so Enter skips fields 56 to 59 and goes to the NIF.
        if (i == cmp::FechaCobro && texto(i).trimmed().isEmpty()) return focoCampo(cmp::Nif);
        int siguiente = Qt::Key_Return;
        mnt::MoverSegunTecla(Cmp(i), siguiente, Qt::NoModifier);
        return;
    }
    if (tecla == Qt::Key_Escape && m == Qt::NoModifier) {
        tecla = 0;
        // An open list is closed first; only Esc with none leaves the window.
        if (listaVisible) return ocultarLista();
        if (List1 && List1->isVisible()) return List1->hide();
        operacion([this] { LbOp_Click(0); });
        return;
    }
    mnt::MoverSegunTecla(Cmp(i), tecla, mods);
}

void Movimientos::Cmp_KeyPress(int i, QChar& c) {
    if (i != cmp::Codigo) return;
    if (!CaracterCodigoMov(c)) c = QChar();
}

void Movimientos::LsCmp_Elegido(int i) {
    ponerMarcaCambios(true);
    if (i == cmp::TipoActividad) {
        // Choosing another type invalidates the activity picked for the earlier one. The start
        // date stays locked until Enter on the type confirms an activity again.
        Cmp(cmp::FechaE)->setEnabled(false);
        return;
    }
    mnt::VentanaMnt::LsCmp_Elegido(i);
}

mnt::ValorAGrabar Movimientos::ConversionCampo(int i) const {
    // Day-and-month fields and the short invoice date are read by the save itself,
    // which reports a bad one among its checks.
    if (i == cmp::FechaE || i == cmp::Fecha || i == cmp::FechaFactura || i == cmp::FechaCobro) return {};
    return mnt::VentanaMnt::ConversionCampo(i);
}

// ---------------------------------------------------------------- look-ups

bool Movimientos::ofrecePicker(int i) const {
    // Must agree with the branches of ImBrw_Click: a field added here without a branch there would
    // offer a look-up that does nothing.
    return i == cmp::Codigo || i == cmp::Nif || i == cmp::NumConcepto;
}

void Movimientos::ImBrw_Click(int i) {
    if (i == cmp::Codigo) {
        const QString codigo = mnt::BrwCodigoContribuyente();
        if (!codigo.isEmpty()) ponerTexto(cmp::Codigo, codigo);
        focoCampo(cmp::Codigo);
    } else if (i == cmp::Nif) {
        const QString r = mnt::BrwLlamada(QStringLiteral("CliProMov"), texto(cmp::Codigo).trimmed());
        // The reply joins NIF and counter with a bar: "NIF|42" puts the part before the bar in the
        // NIF field and 42 in the hidden counter. A reply without a bar leaves both fields as they
        // were.
        if (const int k = r.indexOf(QLatin1Char('|')); k >= 0) {
            ponerTexto(cmp::Nif, r.left(k));
            ponerTexto(cmp::ContadorCli, r.mid(k + 1));
        }
        focoCampo(cmp::Nif);
    } else if (i == cmp::NumConcepto) {
        mostrarConceptos(true);
    }
}

// With mitad false the list is a hint shown on entering the concept number: full width, focus left
// in the field, no message when empty. With mitad true it was asked for, so it takes the focus and
// is half as wide.
void Movimientos::mostrarConceptos(bool mitad) {
    const QStringList items = CargarListaConceptos(ctx_.Conceptos, EsGasto(modelo()));
    if (items.isEmpty()) {
        List1->hide();
        if (mitad) ui::informar(QStringLiteral("No existen conceptos a presentar."), kInformacion);
        return;
    }
    List1->clear();
    List1->addItems(items);
    const QRect f7 = ui::aTwips(Cmp(cmp::NumConcepto)->geometry());
    const QRect f8 = ui::aTwips(Cmp(cmp::Concepto)->geometry());
    // Height is 195 twips per row plus 30: four concepts give 810.
    ui::fijarGeometriaTwips(*List1, f7.left(), f7.bottom() + 15, mitad ? f8.width() / 2 : f8.width(),
                            int(items.size()) * 195 + 30);
    List1->show();
    List1->raise();
    List1->setEnabled(true);
    List1->setCurrentRow(0);
    if (mitad) List1->setFocus(Qt::OtherFocusReason);
}

void Movimientos::elegirConcepto() {
    QListWidgetItem* it = List1->currentItem();
    if (!it) return;
    const QString t = it->text();
    // Relies on the layout of the list text: two characters of number, three of separation, then
    // the description. "07" becomes 7, and the text from the sixth character on goes to the
    // concept field.
    ponerTexto(cmp::NumConcepto, QString::number(t.left(2).toInt()));
    ponerTexto(cmp::Concepto, t.mid(5));
    List1->hide();
    focoCampo(cmp::Concepto);
    AsignaCon(modelo(), ctx_.Conceptos, numAdqMostrado_);
    refrescarCampos();
}

void Movimientos::LbRepetir_Click() {
    // Until a complete movement has been kept there is nothing to repeat; the check also protects
    // the indexing below.
    if (ctx_.UltimoMovimiento.size() < kCamposMov) return;
    saltoTrasRepetir_ = true;
    for (int i = cmp::TipoIG; i < kCamposMov; ++i) modelo().ponerTexto(i, ctx_.UltimoMovimiento[i]);
    // Concept, client and tax rates are repeated, but total, withholding, bases and quotas start
    // at zero, and the data that identify one invoice are emptied.
    for (int i : {cmp::Total, cmp::Retencion}) modelo().ponerTexto(i, QStringLiteral("0,00"));
    for (int n = 1; n <= 5; ++n)
        for (int d : {1, 2, 4}) modelo().ponerTexto(BaseLinea(n) + d, QStringLiteral("0,00"));
    for (int i : {cmp::FechaFactura, cmp::Serie, cmp::NumeroFactura, 26}) modelo().ponerTexto(i, QString());
    refrescarCampos();
    ocultarRepetir();
    // Cmp_LostFocus lowers this flag when the date is left, so it has to be raised when the focus
    // goes there.
    saltoTrasRepetir_ = true;
    if (habilitado(cmp::Fecha)) focoCampo(cmp::Fecha);
}

void Movimientos::ocultarRepetir() {
    LbRepetir->hide();
    lbRepetir2->hide();
}

// ---------------------------------------------------------------- operations

bool Movimientos::grabar(int graConcep, bool listar) {
    // -1 stands for no field. The save can leave the index of the field to return to in ctx_.foco,
    // and it is read only after the screen is refreshed. The change mark survives a failed save,
    // so the user is still asked before leaving.
    ctx_.foco = -1;
    const bool ok = RegGrabarMov(modelo(), ctx_, graConcep, listar);
    refrescarCampos();
    if (ok) ponerMarcaCambios(false);
    if (ctx_.foco >= 0) focoCampo(ctx_.foco);
    return ok;
}

void Movimientos::LbOp_Click(int i) {
    if (i != 0 && !botones_) {
        ui::dialogos().pitido();
        return;
    }
    ocultarRepetir();
    saltoTrasRepetir_ = false;
    switch (i) {
    case 0: salir(); break;
    case 1: {
        const bool quedan = RegEliminarM(modelo(), ctx_);
        refrescarCampos();
        if (!quedan) {
            // The concepts go first: CerrarCodigoMov closes movs_, and escribirConceptos writes
            // nothing once that set is closed.
            escribirConceptos();
            CerrarCodigoMov();
        }
        break;
    }
    case 2:
        if (grabar(graConcep_, false)) {
            LbRepetir->show();
            lbRepetir2->show();
            // After a save the next one counts as a new movement, with the data just saved still
            // on screen and the option to repeat on offer.
            ctx_.MovimientoNuevo = true;
        }
        break;
    case 3:
        if (!SalirDelDialogoMov(QStringLiteral("¿ Grabar antes de cambiar de código ?"), QStringLiteral("Nuevo Código")))
            CerrarCodigoMov();
        break;
    case 4: listar(); break;
    default: break;
    }
    ui::cursorNormal();
}

void Movimientos::salir() {
    if (SalirDelDialogoMov(kGrabarSalir, kSalir)) {
        if (habilitado(cmp::Codigo)) focoCampo(cmp::Codigo);
        return;
    }
    // The totals are worked out only when an activity has been chosen, and before unloading, while
    // the fields still hold its data.
    if (!texto(cmp::TipoActividad).trimmed().isEmpty() && !texto(cmp::DesActividad).trimmed().isEmpty()) ejecutarTotales();
    // Must be set before Descargar so that closeEvent accepts the closing without asking a second
    // time.
    cerrando_ = true;
    Descargar();
}

void Movimientos::listar() {
    // Saving comes first, and a failed save cancels the listing. The tag is on around the menu
    // call so that CamposVentanaMovimientos can supply this window's code and activity.
    if (!grabar(graConcep_, true)) return;
    shell::ponerTagPrincipal(QStringLiteral("Movimientos"));
    QWidget* lb = LbOp[4];
    shell::MostrarMenuLibros(lb ? lb->mapToGlobal(QPoint(0, 0)) : QCursor::pos());
    shell::ponerTagPrincipal(QString());
}

// True means stay. With nothing pending the answer is false. Yes stays only if the save fails, No
// discards the movement but still writes new concepts, and Cancel stays.
bool Movimientos::SalirDelDialogoMov(const QString& mensaje, const QString& titulo) {
    ui::cursorNormal();
    if (!movs_.isOpen() || !MarcaCambios()) {
        // A concept created here is kept even when the movement was saved before
        // or nothing was typed since.
        escribirConceptos();
        return false;
    }
    const ui::Respuesta r =
        ui::dialogos().mensaje({titulo, mensaje, ui::Icono::Pregunta, ui::Botones::SiNoCancelar, ui::Respuesta::Si});
    switch (r) {
    case ui::Respuesta::Si: return !grabar(graConcep_, false);
    case ui::Respuesta::No: escribirConceptos(); return false;
    default: return true;
    }
}

void Movimientos::escribirConceptos() {
    // Only while a code is being worked on: field 0 is then the code the copy
    // was read for.
    if (graConcep_ != 1 || !movs_.isOpen()) return;
    shell::Reintentando(Name(), QStringLiteral("GrabarConceptos"), std::nullopt,
                        [&] { GrabarConceptos(*ctx_.apl, texto(cmp::Codigo).trimmed(), ctx_.Conceptos); });
}

void Movimientos::CerrarCodigoMov() {
    ui::CursorEspera espera;
    IniBotones(false);
    try {
        movs_.close();
    } catch (...) {
    }
    // The totals read code, type and description from the fields, so they run before IniCmp works
    // on them.
    ejecutarTotales();
    Cmp(cmp::Codigo)->setEnabled(true);
    focoCampo(cmp::Codigo);
    IniCmp(modelo(), true, ctx_.iva.TotalFacturaTecleado);
    refrescarCampos();
    habilitar(1, kCamposMov - 1, false);
    ponerMarcaCambios(false);
}

void Movimientos::ejecutarTotales() {
    ContextoAcumula a;
    a.apl = ctx_.apl;
    a.Codigo = texto(cmp::Codigo).trimmed();
    // An empty type is passed on as empty, since letraDeTipo would turn it into "E".
    a.LetraActividad = texto(cmp::TipoActividad).trimmed().isEmpty() ? QString() : letraDeTipo(texto(cmp::TipoActividad));
    a.ContadorActividad = ctx_.ContadorActividad;
    a.DesActividad = texto(cmp::DesActividad);
    a.HayAdqIntracomunitaria = ctx_.HayAdqIntracomunitaria;
    a.ventana = Name();
    if (a.Codigo.isEmpty()) return;
    AcumulaMov(a);
    actividadIva_ = a.ActividadIva;
    Cm340->setProperty("Tag", a.TagCm340);
    if (!a.TagDesActividad.isEmpty()) Cmp(cmp::DesActividad)->setProperty("Tag", a.TagDesActividad);
    // The mark has been handed over to these totals and must not carry into the next ones.
    ctx_.HayAdqIntracomunitaria = false;
}

// ---------------------------------------------------------------- navigation

void Movimientos::LbMov_Click(int i) {
    if (!botones_) {
        ui::dialogos().pitido();
        return;
    }
    if (SalirDelDialogoMov(QStringLiteral("¿ Grabar antes de cambiar de Movimiento ?"), QStringLiteral("Buscar"))) return;
    // What is shown next is a stored movement, so the mark for a new one is lowered before moving.
    ctx_.MovimientoNuevo = false;
    if (i == 2) {
        BuscaNouMov();
    } else {
        RegSituarMov(i);
    }
    ponerMarcaCambios(false);
    focoUltimoCampo();
}

void Movimientos::RegSituarMov(int operacion) {
    if (operacion == 2) return BuscaNouMov();
    if (movs_.bof() && movs_.eof()) {
        // An activity without movements has nothing to move to.
        ui::dialogos().pitido();
        return;
    }
    const int r = shell::Reintentando(Name(), QStringLiteral("RegSituarMov"), std::nullopt, [&] {
        switch (operacion) {
        case 0: movs_.moveFirst(); break;
        case 1:
            // Stepping back from the first row leaves the set before its beginning; the beep tells
            // the user, and moveFirst restores a current row. The next case does the same at the
            // other end.
            if (!movs_.bof()) movs_.movePrevious();
            if (movs_.bof()) {
                ui::dialogos().pitido();
                movs_.moveFirst();
            }
            break;
        case 3:
            if (!movs_.eof()) movs_.moveNext();
            if (movs_.eof()) {
                ui::dialogos().pitido();
                movs_.moveLast();
            }
            break;
        case 4: movs_.moveLast(); break;
        default: break;
        }
    });
    if (r == shell::kHecho && !movs_.eof() && !movs_.bof()) mostrarActual();
}

void Movimientos::BuscaNouMov() {
    ctx_.MovimientoNuevo = false;
    // Restores the activity's own number, which ejecutarTotales may have replaced. An empty answer
    // keeps the movement on screen, and a chosen one is searched in the set already open.
    Cmp(cmp::DesActividad)->setProperty("Tag", QString::number(ctx_.ContadorActividad));
    const QString respuesta = BuscaBrowseMov(ConsultaMovimientos(*ctx_.apl, texto(cmp::Codigo), letraDeTipo(texto(cmp::TipoActividad)),
                                                                 ctx_.ContadorActividad, InicioBusquedaMov(texto(cmp::FechaE)), true),
                                             this, Name());
    if (respuesta.isEmpty()) return;
    BuscaMovimi(respuesta, false);
}

// ---------------------------------------------------------------- closing

void Movimientos::reject() {
    // Qt calls reject() for Escape, among others. Until the window is unloaded, that becomes the
    // exit operation with its question about saving.
    if (descargada()) {
        QDialog::reject();
        return;
    }
    operacion([this] { LbOp_Click(0); });
}

void Movimientos::closeEvent(QCloseEvent* e) {
    if (descargada() || cerrando_) {
        e->accept();
        return;
    }
    // The event is refused first, because the user may still cancel; if not, Descargar closes the
    // window with cerrando_ already set.
    e->ignore();
    operacion([this] {
        // While a set is open, closing by the window frame asks about saving even if nothing was
        // changed.
        if (movs_.isOpen()) ponerMarcaCambios(true);
        if (SalirDelDialogoMov(kGrabarSalir, kSalir)) return;
        ejecutarTotales();
        cerrando_ = true;
        Descargar();
    });
}

void Movimientos::Form_Unload() {
    // Each set has its own try, so an error in closing the movements does not keep the client
    // table from being closed or the last code from being stored.
    try {
        movs_.close();
    } catch (...) {
    }
    try {
        clientes_.close();
    } catch (...) {
    }
    shell::GrabarIni(shell::FicheroIni, QStringLiteral("General"), QStringLiteral("UltimoCodigoQOR"), texto(cmp::Codigo).trimmed());
}

// Serves three widgets: the label that repeats the last movement, the drop-down list of the fields
// and the concept list. Events not consumed for the first two, and those of any other widget, go
// to the base class.
bool Movimientos::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == LbRepetir && evento->type() == QEvent::MouseButtonRelease) {
        operacion([this] { LbRepetir_Click(); });
        return true;
    }
    if (objeto == LsCmp && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Escape && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Back to the field the list serves, with the list closed.
            focoCampo(estadoLista().indiceCampo);
            ocultarLista();
            return true;
        }
    }
    if (objeto == List1) {
        if (evento->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(evento);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
                elegirConcepto();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                // The order matters: entering the concept number shows the list again through
                // Cmp_GotFocus, and the hide that follows closes it.
                focoCampo(cmp::NumConcepto);
                List1->hide();
                return true;
            }
        } else if (evento->type() == QEvent::FocusOut) {
            List1->hide();
        }
        return false;
    }
    return mnt::VentanaMnt::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------- the main window's option

void ConectarVentanaMovimientos() {
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::Movimientos), [](const shell::PeticionVentana&) {
        // The window lives on the stack and exec() blocks until it closes; its destructor then
        // clears the pointer that abierta() holds.
        Movimientos v(QApplication::activeWindow());
        v.Cargar();
        ui::cursorNormal();
        v.exec();
    });
}

}  // namespace tesmira::entries
