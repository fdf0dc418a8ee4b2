/*
 * Runs the dialog in which the form 184 of one code is filled in: a cover sheet kept as one
 * record, and three further sheets that can each hold several records of that code. Choosing a
 * code opens the record sets, and CbClick then loads a sheet into edit boxes built from the field
 * table. Focus and key events reach the fields through eventFilter, and text changes reach cambio,
 * which refreshes the computed fields. HojaActual, CodigoActual and ContadorActual say which
 * record is shown, HayCambios whether it needs saving, and CalculoActivo whether changes
 * recalculate. An edit in progress must be closed with terminarCampo before HayCambios is tested.
 * Drafts are printed from the same boxes, so a sheet has to be loaded before it is painted.
 */
#include "forms/impresos_pan184.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "forms/dibujo_hoja.h"
#include "forms/enlaces_impreso.h"
#include "forms/importar184.h"
#include "forms/mas_gastos_inmo.h"
#include "forms/reglas184.h"
#include "forms/tablas184.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/consultas.h"
#include "maintenance/seleccion.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/opciones.h"
#include "shell/reformatear.h"
#include "shell/teclas.h"
#include "shell/utilidades.h"

namespace tesmira::forms {

using ui::aPixeles;
using ui::aTwips;

namespace {

const QString kNombre = QStringLiteral("ImpresosPan184");
// Window measures are kept in twips and turned into pixels only when a geometry is set.
constexpr int kAnchoVentana = 13000;
constexpr int kAltoMsg = 400;
// Goes through ColorBGR like the other colours; with three equal bytes the channel order makes no
// difference.
constexpr unsigned kGrisBloqueo = 0xE0E0E0;
constexpr int kPuntosValores = 9;
// An inch has 1440 twips and 72 points, hence 20 twips to the point.
constexpr int kTwipsPorPunto = 20;

// The position in this list is the button number that CmOpClick switches on and that
// botonesRegistro and MostrarActualizando use, so a caption cannot be moved without changing them
// too. The texts are read as UTF-8.
const char* const kBotones[] = {"SALIR",    "Cambiar de código", "<<",     ">>",      "Importar",
                                "Imprimir", "Nuevo",             "Grabar", "Eliminar"};
// Widths in twips, parallel to kBotones. They add up to 7800; starting at 3500 with gaps of 40 the
// last button ends at 11620, inside the window width of 13000.
const int kAnchoBoton[] = {700, 1900, 450, 450, 900, 900, 800, 800, 900};

// Looked up again at each use: a database set for the maintenance windows goes before the shell's.
// The result can be null, which AbrirFicheros checks before anything else uses it.
db::Database* bdApl() {
    const auto b = mnt::basesDatosMnt();
    return b.apl ? b.apl : shell::DbApl;
}
// Same preference as bdApl, but the fallback is the address of the shell's own recordset, so that
// branch does not yield null.
db::Recordset* rsContribuyentes() {
    const auto b = mnt::basesDatosMnt();
    return b.rsContribuyentes ? b.rsContribuyentes : &shell::RsContribuyentes;
}

// Fields whose value is picked in the TipoPAIS window; ImBrwClick sends these indexes there.
bool esPais(int i) {
    static const int paises[] = {12, 28, 31, 39, 43, 46, 49, 69, 107, 110, 115, 118, 122, 124, 127, 129, 152, 155,
                                 158, 175};
    return std::find(std::begin(paises), std::end(paises), i) != std::end(paises);
}
// Fields that get the "?" button on arrival. An index added here also needs a branch in
// ImBrwClick, otherwise the button appears and does nothing when clicked.
bool esPicker(int i) { return esPais(i) || i == 5 || i == 23 || i == 174 || i == 62; }
// Fields whose text is passed through ValidarDNI and replaced by its answer when Enter is pressed.
bool esNif(int i) {
    return i == 0 || i == 19 || i == 36 || i == 40 || i == 87 || i == 93 || i == 99 || i == 170 || i == 171;
}
// Expense amounts filled in through the MasGastosInmo dialog: a digit or F2 opens it and Delete is
// swallowed. Each is also the second operand of a difference in cambio.
bool esGasto(int i) { return i == 45 || i == 48 || i == 51; }
// The 19 inputs of the result in field 68. Field 68 itself is left out, so writing the result does
// not start the calculation again.
bool esActividad(int i) { return (i >= 63 && i <= 67) || (i >= 215 && i <= 228); }

// Returns a reference so that the constructor and destructor can assign through it. It holds one
// panel, the one built last; the destructor clears it only if it still points to itself.
ImpresosPan184*& panelAbierto() {
    static ImpresosPan184* p = nullptr;
    return p;
}

QFont fuenteTwips(int puntos, bool negrita = false) {
    // A size of 9 points becomes 180 units, which is right only on a painter whose logical unit is
    // the twip.
    QFont f = FuenteHoja(puntos);
    // The painter works in twips, so the face is sized in twips too.
    f.setPixelSize(puntos * kTwipsPorPunto);
    f.setBold(negrita);
    return f;
}

}  // namespace

// ---- The sheet pictures --------------------------------------------------------------

QImage ImagenHoja184(int hoja) {
    // The table gives the sheet size in twips; only the image itself is measured in pixels.
    const QSize t = TamanoHoja184(hoja);
    QImage img(aPixeles(t), QImage::Format_RGB32);
    // 3780 dots per metre is 96 dots per inch (3780 × 0.0254 ≈ 96).
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // From here on all coordinates, pen widths and font sizes are twips, so the rectangles of the
    // tables can be used as they are.
    p.scale(1.0 / ui::kTwipsPorPixel, 1.0 / ui::kTwipsPorPixel);
    const QColor tinta(0x20, 0x30, 0x60);
    p.setPen(QPen(tinta, 15));
    p.drawRect(QRect(240, 240, t.width() - 480, t.height() - 480));
    p.setFont(fuenteTwips(13, true));
    p.drawText(QPointF(480, 650), QStringLiteral("Modelo 184"));
    p.setFont(fuenteTwips(9, true));
    p.drawText(QPointF(2400, 650), TituloHoja184(hoja));
    p.setFont(fuenteTwips(6));
    // The frame lies 15 twips outside the label's rectangle, because the live QLabel is later
    // placed exactly on that rectangle and would cover a line drawn on its edge.
    for (const Etiqueta184& e : Etiquetas184())
        if (e.hoja == hoja) {
            p.drawText(QPointF(e.rect.left(), e.rect.top() - 60), e.rotulo);
            p.drawRect(e.rect.adjusted(-15, -15, 15, 15));
        }
    for (const Seccion184& s : Secciones184()) {
        if (s.hoja != hoja) continue;
        p.fillRect(s.rect, QColor(0xDC, 0xE4, 0xF0));
        // The title starts 90 twips inside the band, or after the letter box when there is one.
        // For a band starting at 300 the box is 420 wide, QRect::right() gives 719, and the title
        // starts at 839.
        int x = s.rect.left() + 90;
        if (!s.letra.isEmpty()) {
            const QRect caja(s.rect.left(), s.rect.top(), 420, s.rect.height());
            p.fillRect(caja, tinta);
            p.setPen(Qt::white);
            p.setFont(fuenteTwips(9, true));
            p.drawText(caja, Qt::AlignCenter, s.letra);
            x = caja.right() + 120;
        }
        // Restores the dark ink, since the letter box leaves the pen white.
        p.setPen(tinta);
        p.setFont(fuenteTwips(8, true));
        p.drawText(QRect(x, s.rect.top(), s.rect.right() - x, s.rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   s.titulo);
    }
    p.setFont(fuenteTwips(6));
    const QFontMetricsF fm(p.font());
    for (const Campo184& c : Campos184()) {
        // Hidden fields still have an edit box and a stored value, but leave no trace on the
        // picture.
        if (c.hoja != hoja || c.oculto) continue;
        p.setPen(QPen(tinta, 15));
        p.drawRect(c.rect.adjusted(-15, -15, 15, 15));
        // Outside the cover the caption is preceded by the field index padded to three digits:
        // index 26 gives "026 " and then the caption.
        QString r = hoja == 0 ? c.rotulo
                              : QStringLiteral("%1 ").arg(c.indice, 3, 10, QLatin1Char('0')) + c.rotulo;
        // A narrow field still gets 2100 twips for its caption; anything longer is cut with an
        // ellipsis. The metrics are in twips too, because the font was sized in twips.
        const int ancho = std::max(c.rect.width(), 2100);
        r = fm.elidedText(r, Qt::ElideRight, ancho);
        p.drawText(QPointF(c.rect.left(), c.rect.top() - 60), r);
    }
    return img;
}

// The picture is painted once and kept, as it does not depend on the data. Click focus lets a
// click on bare paper raise a FocusIn, which eventFilter turns into a return to the first field.
HojaPanel184::HojaPanel184(int hoja, QWidget* padre) : QWidget(padre), imagen_(ImagenHoja184(hoja)) {
    setFocusPolicy(Qt::ClickFocus);
    resize(imagen_.size());
}

void HojaPanel184::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, imagen_);
}

// ---- Construction ---------------------------------------------------------------------

ImpresosPan184::ImpresosPan184(QWidget* padre) : QDialog(padre) {
    setObjectName(kNombre);
    setWindowTitle(QStringLiteral(" Modelo 184"));
    if (padre) setWindowIcon(padre->windowIcon());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    panelAbierto() = this;
    rutaEjercicioAnterior = shell::PathDatos + QStringLiteral("QOR23.MDB");

    // With no primary screen a height of 13500 twips is assumed, giving a window of 13500 − 400 −
    // 250 = 12850. Below 6000 the window no longer shrinks with the screen.
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    const int altoPantalla = pantalla ? aTwips(pantalla->availableGeometry().height()) : 13500;
    const int alto = std::max(6000, altoPantalla - kAltoMsg - 250);
    ui::fijarTamanoTwips(*this, kAnchoVentana, alto);
    if (pantalla) {
        const QRect g = pantalla->availableGeometry();
        move(g.left() + (g.width() - width()) / 2, g.top());
    }

    auto* cabecera = new QFrame(this);
    cabecera->setFrameShape(QFrame::NoFrame);
    cabecera->setStyleSheet(QStringLiteral("background: #dce4f0"));
    ui::fijarGeometriaTwips(*cabecera, 0, 0, kAnchoVentana, 400);
    Cb = new QComboBox(this);
    Cb->setObjectName(QStringLiteral("Cb"));
    // The entry's position in the combo is the sheet number used everywhere else, with 0 for the
    // cover.
    for (int h = 0; h < 4; ++h) Cb->addItem(TituloHoja184(h));
    ui::fijarGeometriaTwips(*Cb, 400, 50, 3000, 300);
    Cb->installEventFilter(this);
    // The activated signal comes only from the user's choice, so the setCurrentIndex calls in the
    // code do not re-enter CbClick.
    connect(Cb, &QComboBox::activated, this, [this](int i) { CbClick(i); });
    int x = 3500;
    for (int b = 0; b < 9; ++b) {
        CmOp[b] = new QPushButton(QString::fromUtf8(kBotones[b]), this);
        CmOp[b]->setObjectName(QStringLiteral("CmOp%1").arg(b));
        // In a QDialog an auto-default button would be pressed by Enter, a key the fields use for
        // themselves.
        CmOp[b]->setAutoDefault(false);
        // Without click focus a mouse click on a button leaves the focus in the field being
        // edited. That is why terminarCampo can still find it, and why it has to close the edit by
        // hand.
        CmOp[b]->setFocusPolicy(Qt::TabFocus);
        ui::fijarGeometriaTwips(*CmOp[b], x, 50, kAnchoBoton[b], 300);
        x += kAnchoBoton[b] + 40;
        connect(CmOp[b], &QPushButton::clicked, this, [this, b] { CmOpClick(b); });
    }

    // The viewport and the message bar.
    const int topeMsg = alto - kAltoMsg;
    PcWin = new QWidget(this);
    PcWin->setObjectName(QStringLiteral("PcWin"));
    const int anchoWin = TamanoHoja184(0).width() + 60;
    const int altoWin = std::max(1500, topeMsg - 600);
    ui::fijarGeometriaTwips(*PcWin, 400, 500, anchoWin, altoWin);
    auto* marco = new QFrame(this);
    marco->setFrameShape(QFrame::Box);
    ui::fijarGeometriaTwips(*marco, 385, 485, anchoWin + 30, altoWin + 30);
    // The frame is 15 twips larger than the viewport on each side and goes behind it, so only its
    // border shows.
    marco->lower();
    Vs = new QScrollBar(Qt::Vertical, this);
    Vs->setObjectName(QStringLiteral("Vs"));
    ui::fijarGeometriaTwips(*Vs, 400 + anchoWin + 45, 500, 255, altoWin);
    Vs->installEventFilter(this);
    // The bar counts in twips, and the sheet moves up by that amount inside the viewport.
    // HojaActual is -1 while no sheet is chosen, so the index is checked first.
    connect(Vs, &QScrollBar::valueChanged, this, [this](int v) {
        if (HojaActual >= 0 && HojaActual < 4) PcFondo[HojaActual]->move(0, -aPixeles(v));
    });
    auto* barra = new QFrame(this);
    barra->setFrameShape(QFrame::StyledPanel);
    ui::fijarGeometriaTwips(*barra, 0, topeMsg, kAnchoVentana, kAltoMsg);
    lbAyuda = new QLabel(barra);
    lbAyuda->setObjectName(QStringLiteral("lbAyuda"));
    ui::fijarGeometriaTwips(*lbAyuda, 120, 60, 9000, 280);
    LbCod = new QLabel(barra);
    LbCod->setObjectName(QStringLiteral("LbCod"));
    ui::fijarGeometriaTwips(*LbCod, kAnchoVentana - 500 - 2500, 60, 2500, 280);

    // All four sheets live at the same time as children of PcWin, which clips them; changing sheet
    // only swaps which one is visible. Their boxes therefore keep their text while hidden, and the
    // other sheets' headings read the cover's.
    for (int h = 0; h < 4; ++h) {
        PcFondo[h] = new HojaPanel184(h, PcWin);
        PcFondo[h]->setObjectName(QStringLiteral("PcFondo%1").arg(h));
        PcFondo[h]->move(0, 0);
        PcFondo[h]->setVisible(h == 0);
        PcFondo[h]->installEventFilter(this);
    }
    PcWin->installEventFilter(this);
    // The picture has only the frames and captions of these items; the labels carry the values.
    // Each one is matched by name and filed under its sheet, except lbModalidad, of which a single
    // pointer is kept.
    for (const Etiqueta184& e : Etiquetas184()) {
        auto* l = new QLabel(PcFondo[e.hoja]);
        l->setObjectName(e.nombre);
        l->setFont(FuenteHoja(kPuntosValores));
        l->setGeometry(aPixeles(e.rect));
        if (e.nombre == QLatin1String("lbNif")) lbNif[e.hoja] = l;
        else if (e.nombre == QLatin1String("lbNom")) lbNom[e.hoja] = l;
        else if (e.nombre == QLatin1String("lbEjercicio")) lbEjercicio[e.hoja] = l;
        else if (e.nombre == QLatin1String("lbHoja")) lbHoja[e.hoja] = l;
        else if (e.nombre == QLatin1String("lbModalidad")) lbModalidad = l;
    }

    ShCmp = new QFrame(PcFondo[0]);
    ShCmp->setObjectName(QStringLiteral("ShCmp"));
    ShCmp->setFrameShape(QFrame::Box);
    ShCmp->setStyleSheet(QStringLiteral("QFrame { border: 2px solid #0050c0; background: transparent; }"));
    // The frame is laid over the field's place, so it must let mouse events through.
    ShCmp->setAttribute(Qt::WA_TransparentForMouseEvents);
    ShCmp->hide();
    // Starts on the cover and is given a new parent by alEntrar when a field of another sheet
    // needs it.
    ImBrw = new QLabel(QStringLiteral("?"), PcFondo[0]);
    ImBrw->setObjectName(QStringLiteral("ImBrw"));
    ImBrw->setToolTip(QStringLiteral(" Ver lista de valores ... "));
    ImBrw->setAlignment(Qt::AlignCenter);
    ImBrw->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #203060; background: #ffffc0; }"));
    ImBrw->setCursor(Qt::PointingHandCursor);
    ImBrw->resize(aPixeles(QSize(270, 270)));
    ImBrw->hide();
    ImBrw->installEventFilter(this);
    // Unlike ImBrw it is not given a new parent later, only moved, so the three expense fields
    // have to lie on sheet 1.
    ImSel = new QLabel(QStringLiteral("…"), PcFondo[1]);
    ImSel->setObjectName(QStringLiteral("ImSel"));
    ImSel->setAlignment(Qt::AlignCenter);
    ImSel->setStyleSheet(ImBrw->styleSheet());
    ImSel->resize(aPixeles(QSize(270, 270)));
    ImSel->hide();
    ImSel->installEventFilter(this);

    // A child of the dialog and not of a sheet, so it is not clipped by the viewport and does not
    // scroll.
    pcAyuda = new QFrame(this);
    pcAyuda->setObjectName(QStringLiteral("pcAyuda"));
    pcAyuda->setFrameShape(QFrame::Box);
    pcAyuda->setStyleSheet(QStringLiteral("QFrame#pcAyuda { background: #ffffe8; border: 1px solid #203060; }"));
    lbInfo = new QLabel(pcAyuda);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbInfo->setWordWrap(true);
    lbSalirAyuda = new QLabel(QStringLiteral(" X"), pcAyuda);
    lbSalirAyuda->setObjectName(QStringLiteral("lbSalirAyuda"));
    lbSalirAyuda->setCursor(Qt::PointingHandCursor);
    lbSalirAyuda->installEventFilter(this);
    pcAyuda->hide();

    PcInfo = new QLabel(QStringLiteral("   Actualizando ..."), this);
    PcInfo->setObjectName(QStringLiteral("PcInfo"));
    PcInfo->setStyleSheet(QStringLiteral("QLabel { background: #ffffc0; border: 1px solid #203060; }"));
    PcInfo->hide();

    // A failure is only noted here, because the dialog is not yet shown and cannot close itself.
    // No boxes are built in that case, and Form_Activate closes the panel on seeing the flag.
    if (AbrirFicheros())
        DefinirCampos();
    else
        ficherosFallidos = true;
    // Held as a function object so that another source of the answer can be put in its place. An
    // empty answer means that nothing was chosen.
    seleccionar = [] { return mnt::SeleccionarCodigoPeriodo(QStringLiteral("A"), QStringLiteral("184")); };
}

ImpresosPan184::~ImpresosPan184() {
    if (panelAbierto() == this) panelAbierto() = nullptr;
    // An exception leaving a destructor would end the program, so errors on closing are dropped.
    // After done() the sets are already closed, and CerrarSelects skips those.
    try {
        CerrarSelects();
        RsCaratula184.close();
    } catch (...) {
    }
}

// Null when no panel exists.
ImpresosPan184* PanelAbierto184() { return panelAbierto(); }

QString ImpresosPan184::modulo() const { return kNombre; }

// An index with no box reads as empty, so rules and calculations can ask for a number without
// checking that it exists.
QString ImpresosPan184::texto(int i) const {
    const auto it = Cmp.find(i);
    return it == Cmp.end() ? QString() : it->second->text();
}

// Changing the text emits textChanged, so cambio runs as it does for typing, unless CalculoActivo
// is off.
void ImpresosPan184::ponerTexto(int i, const QString& t) {
    const auto it = Cmp.find(i);
    if (it != Cmp.end()) it->second->setText(t);
}

// Zero for a field that ColorNumerico has not coloured.
unsigned ImpresosPan184::colorCampo(int i) const {
    const auto it = colores_.find(i);
    return it == colores_.end() ? 0 : it->second;
}

// The cover gives null because it is handled through RsCaratula184 with seek; callers dereference
// the result only for sheets 1 to 3.
db::Recordset* ImpresosPan184::recordsetHoja(int hoja) {
    switch (hoja) {
    case 1: return &RsRentasI184;
    case 2: return &RsRentasII184;
    case 3: return &RsSocios184;
    default: return nullptr;
    }
}

// Creates the tables that do not exist yet before opening the cover. The cover is opened on its
// index "Principal", on which the later seeks by code rely. Any failure returns false, and the
// panel then closes on activation.
bool ImpresosPan184::AbrirFicheros() {
    db::Database* apl = bdApl();
    if (!apl) return false;
    for (const char* t : kTablas184) {
        const QString tabla = QString::fromLatin1(t);
        if (!shell::ExisteTabla(*apl, tabla) && !CrearTabla(*apl, tabla, windowTitle())) return false;
    }
    return shell::Reintentando(modulo(), QStringLiteral("AbrirFicheros%()"), QStringLiteral("Caratula184"), [&] {
               RsCaratula184 = apl->openTable(QStringLiteral("Caratula184"), QStringLiteral("Principal"));
           }) == shell::kHecho;
}

// The code is bound when the sets are opened, so a change of code needs CerrarSelects and then
// this again. It stops at the first set that fails and may leave earlier ones open, which
// CerrarSelects can deal with because it checks each one.
bool ImpresosPan184::AbrirSelects() {
    db::Database* apl = bdApl();
    const std::pair<db::Recordset*, const char*> sets[] = {
        {&RsRentasI184, "RentasI184"}, {&RsRentasII184, "RentasII184"}, {&RsSocios184, "Socios184"}};
    for (const auto& [rs, tabla] : sets) {
        const QString sql = QStringLiteral("SELECT * FROM ") + apl->table(QString::fromLatin1(tabla)) +
                            QStringLiteral(" WHERE Codigo = ?");
        if (shell::Reintentando(modulo(), QStringLiteral("AbrirSelects%()"), sql, [&] {
                *rs = apl->openRecordset(sql, {CodigoActual}, db::RecordsetType::Dynaset);
            }) != shell::kHecho)
            return false;
    }
    return true;
}

void ImpresosPan184::CerrarSelects() {
    for (db::Recordset* rs : {&RsRentasI184, &RsRentasII184, &RsSocios184})
        if (rs->isOpen()) rs->close();
}

// Builds one edit box for each entry of the field table, hidden ones included, so that load, save
// and calculation can reach every field by its index.
void ImpresosPan184::DefinirCampos() {
    std::vector<const Campo184*> orden;
    for (const Campo184& c : Campos184()) {
        auto* caja = new QLineEdit(PcFondo[c.hoja]);
        caja->setObjectName(QStringLiteral("Cmp%1").arg(c.indice));
        caja->setFrame(false);
        caja->setFont(FuenteHoja(kPuntosValores));
        caja->setGeometry(aPixeles(c.rect));
        caja->setTextMargins(1, 0, 1, 0);
        const DefinicionCampo184 d = DefinirCampoHoja(0, c.indice, c.dato, c.tipo);
        caja->setProperty("Tag", d.tag);
        caja->setProperty("DataField", d.dato);
        // eventFilter reads this property back as the field index. A box whose value here does not
        // lead to itself in Cmp would get no arrival, departure or key handling.
        caja->setProperty("HelpContextID", d.ayuda);
        // A negative length leaves Qt's default alone; zero stands for no limit and is turned into
        // 32767, since setMaxLength(0) would let nothing be typed.
        if (d.maxLength >= 0) caja->setMaxLength(d.maxLength == 0 ? 32767 : d.maxLength);
        caja->setAlignment((c.alineacion == Alineacion184::Derecha  ? Qt::AlignRight
                            : c.alineacion == Alineacion184::Centro ? Qt::AlignHCenter
                                                                     : Qt::AlignLeft) |
                           Qt::AlignVCenter);
        caja->setReadOnly(c.bloqueado);
        caja->setVisible(!c.oculto);
        (new shell::FiltroTeclasCampo(c.tipo, caja))->instalar(caja);
        // Qt calls the event filter installed last first, so the panel sees a key before a filter
        // installed on the box earlier. The order matters: tecla must be able to consume a key
        // before the type filter acts on it.
        caja->installEventFilter(this);
        const int i = c.indice;
        connect(caja, &QLineEdit::textChanged, this, [this, i] { cambio(i); });
        Cmp[i] = caja;
        // The format definition that alEntrar and alSalir use to switch between the editing and
        // the display form.
        defs_[i] = mnt::DefineCampo(i, i, c.columna(), c.tipo, QStringLiteral("@"));
        orden.push_back(&c);
    }
    // Sorted by sheet and then by the table's order number; being stable, it keeps equal numbers
    // in table order. Tab links are made only between neighbours of the same sheet: fields a, b, c
    // give the pairs a-b and b-c.
    std::stable_sort(orden.begin(), orden.end(),
                     [](auto* a, auto* b) { return a->hoja != b->hoja ? a->hoja < b->hoja : a->orden < b->orden; });
    for (size_t k = 1; k < orden.size(); ++k)
        if (orden[k]->hoja == orden[k - 1]->hoja) setTabOrder(Cmp[orden[k - 1]->indice], Cmp[orden[k]->indice]);
    CambiarCmpBackColor();
}

// ---- Activation, sheets and records ----------------------------------------------------

void ImpresosPan184::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Runs once, at the first showing. The zero timer puts it off until the event loop is back in
    // control, so the window is up before the selection dialog opens over it.
    if (primeraActivacion_) {
        primeraActivacion_ = false;
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
    }
}

void ImpresosPan184::Form_Activate() {
    if (ficherosFallidos) {
        // Makes QueryUnload agree at once, so close() asks nothing.
        cerrarSinPreguntar_ = true;
        close();
        return;
    }
    CodigoActual.clear();
    // No sheet is shown yet; with 0 here, the CbClick(0) at the end would take the cover for the
    // sheet already shown and return.
    HojaActual = -1;
    Cb->setCurrentIndex(0);
    lbAyuda->clear();
    Seleccion.clear();
    Seleccion = seleccionar ? seleccionar() : QString();
    if (Seleccion.isEmpty()) {
        cerrarSinPreguntar_ = true;
        close();
        return;
    }
    // Takes everything after the second comma: "x,y,0012 " gives "0012".
    CodigoActual = Seleccion.section(QLatin1Char(','), 2).trimmed();
    LbCod->setText(QStringLiteral("Código  ") + CodigoActual);
    if (!AbrirSelects()) {
        cerrarSinPreguntar_ = true;
        close();
        return;
    }
    CbClick(0);
}

void ImpresosPan184::CbClick(int indice) {
    // Choosing the sheet already on view must not reload it, since that would throw away what has
    // been typed.
    if (CodigoActual.isEmpty() || indice == HojaActual) return;
    // Comes before the test of HayCambios, because an edit still open in the focused box is not
    // counted until the field is closed.
    terminarCampo();
    if (HayCambios) {
        if (ui::preguntarSiNo(QStringLiteral("¿Desea grabar los cambios realizados?"), QStringLiteral("Cambio de hoja"))) {
            if (!OpGrabar()) {
                // The user has already moved the combo; when validation refuses the save, it goes
                // back to the sheet that stays on view.
                Cb->setCurrentIndex(std::max(0, HojaActual));
                return;
            }
        } else {
            HayCambios = false;
        }
    }
    HojaActual = indice;
    Cb->setCurrentIndex(indice);
    Hoja_Presentar(indice);
}

void ImpresosPan184::mostrarHoja(int hoja) {
    for (int h = 0; h < 4; ++h) PcFondo[h]->setVisible(h == hoja);
    PcFondo[hoja]->move(0, 0);
    // Range of the scroll bar in twips. A sheet of 16000 in a viewport of 11000 gives 5000 to
    // scroll, a page step of 1000 and a single step of 5030 / 20 = 251. Adding 30 keeps the single
    // step at 1 or more even for the smallest excess, which the loop in CmpSituacion needs to
    // advance.
    const int d = TamanoHoja184(hoja).height() - aTwips(PcWin->height());
    // The sheet has just been put at the top, so the bar's signals are held back while its range
    // and value change.
    const QSignalBlocker b(Vs);
    if (d > 0) {
        Vs->setMaximum(d);
        Vs->setPageStep(d / 5);
        Vs->setSingleStep((d + 30) / 20);
    } else {
        Vs->setMaximum(0);
    }
    Vs->setValue(0);
}

// Here top is zero or negative, in twips, as the sheet's position is; the bar takes the same
// distance as a positive value.
void ImpresosPan184::situarHoja(int top) {
    PcFondo[std::max(0, HojaActual)]->move(0, aPixeles(top));
    const QSignalBlocker b(Vs);
    Vs->setValue(-top);
}

// HayCambios is cleared last, because moving the focus makes the field being left run alSalir,
// which can raise the flag.
void ImpresosPan184::Hoja_Presentar(int hoja) {
    mostrarHoja(hoja);
    if (hoja == 0)
        Hoja0_Presentar(true);
    else
        HojaN_Presentar(hoja, QStringLiteral("P"), *recordsetHoja(hoja), true);
    SetFocusAlPrimerCampo(hoja);
    HayCambios = false;
}

// Buttons 2 and 3 go to the previous and next record, and 6 adds one.
void ImpresosPan184::botonesRegistro(bool navegar, bool nuevo) {
    CmOp[2]->setEnabled(navegar);
    CmOp[3]->setEnabled(navegar);
    CmOp[6]->setEnabled(nuevo);
}

void ImpresosPan184::etiquetaHoja(const QString& t) {
    if (HojaActual >= 1 && HojaActual <= 3) lbHoja[HojaActual]->setText(t);
}

void ImpresosPan184::Hoja0_Presentar(bool pantalla) {
    // With pantalla false, as in a draft, the buttons are left alone and no record is created.
    if (pantalla) botonesRegistro(false, false);
    lbEjercicio[0]->setText(shell::Ejercicio4());
    lbModalidad->setText(QStringLiteral("X"));
    shell::Reintentando(modulo(), QStringLiteral("Hoja0_Presentar()"), QString(), [&] {
        RsCaratula184.seek(QStringLiteral("="), {CodigoActual});
        if (!RsCaratula184.noMatch()) {
            for (const Campo184& c : Campos184()) {
                if (c.hoja != 0) continue;
                const db::Value v = RsCaratula184[c.columna()];
                // Two cover fields have their own number format; the others show the stored value
                // as text, and nulls show as empty.
                if (c.indice == 13)
                    ponerTexto(13, v.isNull() ? QString() : texto::formatear(v.toMoneda(), QStringLiteral("0.00")));
                else if (c.indice == 15)
                    ponerTexto(15, v.isNull() ? QString() : texto::formatearImporte(v.toMoneda()));
                else
                    ponerTexto(c.indice, v.isNull() ? QString() : v.toString());
            }
            // Leaves only the lambda; reiniciarEntrada below still runs.
            return;
        }
        // The code has no cover yet: the defaults go in first, and the taxpayer's data, if found,
        // then overwrite part of them.
        IniCamposHoja(0);
        if (mnt::SituarContribuyente(*rsContribuyentes(), CodigoActual)) {
            db::Recordset& rc = *rsContribuyentes();
            auto t = [&](const char* col) {
                const db::Value v = rc[QString::fromLatin1(col)];
                return v.isNull() ? QString() : v.toString();
            };
            ponerTexto(0, t("Nif"));
            ponerTexto(1, t("Telefono"));
            ponerTexto(2, t("Apellido1"));
            ponerTexto(3, t("Domicilio"));
            // Number, town and province are cut to 4, 25 and 20 characters; the other values are
            // copied whole.
            ponerTexto(4, t("Numero").trimmed().left(4));
            ponerTexto(5, t("Poblacion").left(25));
            ponerTexto(6, t("Provincia").left(20));
            ponerTexto(7, t("CodigoPostal"));
            ponerTexto(168, t("PersonaContacto"));
        }
        // The new cover is stored at once. GuardarNumeroSocios does nothing without a cover
        // record, so one should exist before the other sheets are filled in.
        if (pantalla) Hoja0_Guardar();
    });
    reiniciarEntrada();
}

void ImpresosPan184::HojaN_Presentar(int hoja, const QString& opcion, db::Recordset& tbH, bool pantalla) {
    // The heading is copied from the cover's boxes, not from the database, so the cover must have
    // been loaded earlier.
    lbNif[hoja]->setText(texto(0));
    lbNom[hoja]->setText(texto(2));
    lbEjercicio[hoja]->setText(shell::Ejercicio4());
    shell::Reintentando(modulo(), QStringLiteral("HojaN_Presentar()"), QString(), [&] {
        const qint64 n = tbH.recordCount();
        const QString total = QStringLiteral(" de ") + QString::number(n);
        // absolutePosition counts from zero: the third of five records reads "3 de 5".
        auto posicion = [&] { return QString::number(tbH.absolutePosition() + 1) + total; };
        // The letter says where to go: P first, A previous, S next, U last, C stay, X the record
        // whose number is in ContadorActual. With no records the letter does not matter and the
        // sheet shows its defaults; nothing is inserted until it is saved.
        if (n == 0 || opcion == QLatin1String("P")) {
            if (n == 0) {
                IniCamposHoja(hoja);
                lbHoja[hoja]->setText(QStringLiteral("1 de 1"));
            } else {
                tbH.moveLast();
                tbH.moveFirst();
                FicheroToHoja(hoja, tbH);
                lbHoja[hoja]->setText(QStringLiteral("1") + total);
            }
        } else if (opcion == QLatin1String("A")) {
            // Going back from the first record lands before the start and is brought back to the
            // first, so the same record is shown again. "S" does the same at the end.
            if (!tbH.bof()) tbH.movePrevious();
            if (tbH.bof()) tbH.moveFirst();
            FicheroToHoja(hoja, tbH);
            lbHoja[hoja]->setText(posicion());
        } else if (opcion == QLatin1String("S")) {
            if (!tbH.eof()) tbH.moveNext();
            if (tbH.eof()) tbH.moveLast();
            FicheroToHoja(hoja, tbH);
            lbHoja[hoja]->setText(posicion());
        } else if (opcion == QLatin1String("U")) {
            tbH.moveLast();
            FicheroToHoja(hoja, tbH);
            lbHoja[hoja]->setText(posicion());
        } else if (opcion == QLatin1String("C")) {
            // The current row (after a deletion).
            FicheroToHoja(hoja, tbH);
            lbHoja[hoja]->setText(posicion());
        } else if (opcion == QLatin1String("X")) {
            // Finds the record shown earlier after the boxes have been used for something else,
            // such as a draft. If it no longer exists, the boxes stay as they are.
            if (buscarContador(tbH)) {
                FicheroToHoja(hoja, tbH);
                lbHoja[hoja]->setText(posicion());
            }
        }
        // Drafts stop here, so ContadorActual and the buttons go on describing the record on the
        // screen.
        if (!pantalla) return;
        if (n == 0) {
            ContadorActual = 0;
            botonesRegistro(false, false);
        } else {
            if (!tbH.eof() && !tbH.bof()) ContadorActual = tbH[QStringLiteral("Contador")].toInt();
            // Moving needs at least two records. Adding is offered only when one exists, because
            // on an empty sheet the first save itself inserts the record.
            botonesRegistro(n > 1, true);
        }
    });
}

// Moves tbH to the record on view, which is known by its Contador and not by its position. Saving
// and deleting call it first, because the recordset may be standing on another row. A false answer
// means that there is no such row.
bool ImpresosPan184::buscarContador(db::Recordset& tbH) {
    const qint64 buscado = ContadorActual;
    tbH.findFirst([buscado](const db::Recordset& r) { return r[QStringLiteral("Contador")].toInt() == buscado; });
    return !tbH.noMatch();
}

// The detail fields and the result in 68 are locked in opposition: either the details are typed
// and 68 is calculated, or 68 is typed and the details are closed. Only the flags change here;
// CambiarCmpBackColor must follow for the colours to match.
void ImpresosPan184::bloquearActividad(bool objetiva) {
    for (int i = 63; i <= 67; ++i) Cmp[i]->setReadOnly(objetiva);
    for (int i = 215; i <= 228; ++i) Cmp[i]->setReadOnly(objetiva);
    Cmp[68]->setReadOnly(!objetiva);
}

void ImpresosPan184::FicheroToHoja(int hoja, db::Recordset& tbH) {
    // Loading must show what is stored. With calculation on, field 60 would run reglaRegimen and
    // empty the activity fields, and each operand would overwrite a stored result.
    CalculoActivo = false;
    const QString prefijo = QStringLiteral("H") + QString::number(hoja);
    shell::Reintentando(modulo(), QStringLiteral("FicheroToHoja()"), QString(), [&] {
        for (const Campo184& c : Campos184()) {
            // A field belongs to the sheet named in the prefix of its data name, "H1" for sheet 1;
            // fields without it are neither loaded nor saved.
            if (!c.dato.startsWith(prefijo)) continue;
            const db::Value v = tbH[c.columna()];
            const QChar l = c.tipo[0];
            QString t;
            // Amounts get two decimals and the column Id_179 four, which is also left uncoloured.
            // A null amount shows as empty, not as zero.
            if (l == QLatin1Char('D') || l == QLatin1Char('S')) {
                if (!v.isNull())
                    t = texto::formatear(v.toMoneda(), c.columna() == QLatin1String("Id_179")
                                                           ? QStringLiteral("0.0000")
                                                           : QStringLiteral("#,##0.00"));
                ponerTexto(c.indice, t);
                if (c.columna() != QLatin1String("Id_179")) ColorNumerico(c.indice);
            } else if (v.kind() == db::Value::Kind::Date || v.kind() == db::Value::Kind::DateTime) {
                ponerTexto(c.indice, texto::formatearFecha(v.toDate()));
            } else {
                ponerTexto(c.indice, v.isNull() ? QString() : v.toString());
            }
        }
        // Sheet 1 has to set its locks from the regime just loaded, as reglaRegimen did not run
        // for it.
        if (hoja == 1) {
            bloquearActividad(texto(60).trimmed() == QLatin1String("3"));
            for (int i = 63; i <= 68; ++i) ColorNumerico(i);
            CambiarCmpBackColor();
        }
    });
    CalculoActivo = true;
    // The loaded text becomes the focused field's arrival value; otherwise leaving it would count
    // as a change by the user.
    reiniciarEntrada();
}

// Only fills the record buffer: the caller must have called addNew or edit before, and must call
// update afterwards. The conversion follows the type of the database column, not the letter of the
// field.
void ImpresosPan184::HojaToFichero(int hoja, db::Recordset& tbH) {
    const QString prefijo = QStringLiteral("H") + QString::number(hoja);
    for (const Campo184& c : Campos184()) {
        if (!c.dato.startsWith(prefijo)) continue;
        const int pos = tbH.fieldIndex(c.columna());
        // Fields with no column in the table are passed over.
        if (pos < 0) continue;
        const QString t = texto(c.indice);
        const QString s = t.trimmed();
        // An empty box, a lone comma or text that is not a number is stored as zero in numeric
        // columns.
        const bool numero = !s.isEmpty() && s != QLatin1String(",") && texto::esNumero(s);
        switch (tbH.fields()[pos].type) {
        case db::FieldType::YesNo:
        case db::FieldType::Byte:
        case db::FieldType::Short:
        case db::FieldType::Long:
            tbH.setValue(pos, numero ? qint64(texto::valorEntero(s)) : qint64(0));
            break;
        case db::FieldType::Currency:
            tbH.setValue(pos, numero ? ValorCampo184(s) : Moneda());
            break;
        case db::FieldType::Single:
        case db::FieldType::Double:
            tbH.setValue(pos, numero ? ValorCampo184(s).aDouble() : 0.0);
            break;
        case db::FieldType::DateTime:
            // An empty or unreadable date is stored as null.
            if (s.isEmpty()) {
                tbH.setValue(pos, db::Value());
            } else {
                const auto f = mnt::LeerFechaCampo(s);
                tbH.setValue(pos, f ? db::Value(*f) : db::Value());
            }
            break;
        case db::FieldType::Text:
        case db::FieldType::Memo:
            // Text is stored as typed, without trimming.
            tbH.setValue(pos, t);
            break;
        default: break;
        }
    }
}

void ImpresosPan184::IniCamposHoja(int hoja) {
    const QString prefijo = QStringLiteral("H") + QString::number(hoja);
    for (const Campo184& c : Campos184()) {
        if (!c.dato.startsWith(prefijo)) continue;
        const QChar l = c.tipo[0];
        // Whole number fields start at "0", amounts at "0,00" and the rest empty; the sheet's own
        // defaults below are written over these.
        if (l == QLatin1Char('N') || l == QLatin1Char('n')) ponerTexto(c.indice, QStringLiteral("0"));
        else if (l == QLatin1Char('D') || l == QLatin1Char('S')) ponerTexto(c.indice, QStringLiteral("0,00"));
        else ponerTexto(c.indice, QString());
    }
    if (hoja == 0) {
        lbEjercicio[0]->setText(shell::Ejercicio4());
        lbModalidad->setText(QStringLiteral("X"));
        ponerTexto(8, QStringLiteral("1"));
        ponerTexto(9, QStringLiteral("1"));
        ponerTexto(167, texto::formatearFecha(QDate::currentDate()));
    } else if (hoja == 3) {
        ponerTexto(177, QStringLiteral("X"));
        // A new partner starts with the full number of days of the year.
        ponerTexto(178, QString::number(kDiasEjercicio184));
        ponerTexto(176, QStringLiteral("1"));
    }
    reiniciarEntrada();
}

void ImpresosPan184::CambiarCmpBackColor() {
    // Goes through the boxes of all sheets, so it can be called after any change of locks without
    // saying which fields were touched.
    for (auto& [i, caja] : Cmp) {
        QPalette p = caja->palette();
        p.setColor(QPalette::Base, ColorBGR(caja->isReadOnly() ? kGrisBloqueo : 0xFFFFFF));
        caja->setPalette(p);
    }
}

bool ImpresosPan184::ValidarHoja(int hoja) {
    // The qualified name calls the free function of the namespace; without it the name would mean
    // this method. The rules read the boxes through texto, so they judge what is on the screen and
    // not what is stored.
    const ResultadoValidacion184 r = forms::ValidarHoja(hoja, [this](int i) { return texto(i); });
    if (r.ok) return true;
    ui::informar(r.mensaje(), QStringLiteral("Validaciones"));
    const auto it = Cmp.find(r.campo);
    // The focus goes to the offending field only if it can take it; the message is shown either
    // way.
    if (it != Cmp.end() && it->second->isEnabled() && it->second->isVisible()) it->second->setFocus();
    return false;
}

bool ImpresosPan184::OpGrabar() {
    // Puts the focused field into its display form first, so that validation and storage see the
    // finished text. A false result means that validation refused the sheet, and callers then give
    // up what they were about to do.
    terminarCampo();
    if (!ValidarHoja(HojaActual)) return false;
    if (HojaActual == 0)
        Hoja0_Guardar();
    else if (HojaActual >= 1)
        HojaN_Guardar(HojaActual, *recordsetHoja(HojaActual));
    HayCambios = false;
    return true;
}

void ImpresosPan184::Hoja0_Guardar() {
    shell::Reintentando(modulo(), QStringLiteral("Hoja0_Guardar()"), QString(), [&] {
        // An edit left pending by an earlier attempt is dropped, so that a repeated run starts
        // from a clean buffer.
        if (RsCaratula184.editMode() != db::EditMode::None) RsCaratula184.cancelUpdate();
        RsCaratula184.seek(QStringLiteral("="), {CodigoActual});
        // Inserts the cover the first time and updates it afterwards; there is one record for each
        // code.
        if (RsCaratula184.noMatch()) {
            RsCaratula184.addNew();
            RsCaratula184.setValue(QStringLiteral("Codigo"), CodigoActual);
        } else {
            RsCaratula184.edit();
        }
        HojaToFichero(0, RsCaratula184);
        RsCaratula184.update();
    });
}

void ImpresosPan184::HojaN_Guardar(int hoja, db::Recordset& tbH) {
    shell::Reintentando(modulo(), QStringLiteral("HojaN_Guardar()"), QString(), [&] {
        if (tbH.editMode() != db::EditMode::None) tbH.cancelUpdate();
        // The sheet was showing defaults with no record behind it, so the first save inserts one
        // and keeps its Contador for later saves.
        if (tbH.recordCount() == 0) {
            tbH.addNew();
            tbH.setValue(QStringLiteral("Codigo"), CodigoActual);
            HojaToFichero(hoja, tbH);
            ContadorActual = tbH[QStringLiteral("Contador")].toInt();
            tbH.update();
            if (hoja == 3) GuardarNumeroSocios();
            tbH.moveFirst();
        } else {
            // Goes back to the record on view before editing, so the boxes are not written over
            // another row.
            if (!buscarContador(tbH)) return;
            tbH.edit();
            HojaToFichero(hoja, tbH);
            ContadorActual = tbH[QStringLiteral("Contador")].toInt();
            tbH.update();
            if (hoja == 3) GuardarNumeroSocios();
        }
        botonesRegistro(true, true);
    });
}

void ImpresosPan184::GuardarNumeroSocios() {
    db::Database* apl = bdApl();
    shell::Reintentando(modulo(), QStringLiteral("GuardarNumeroSocios()"), QString(), [&] {
        // The count lives in the cover, so without a cover there is nowhere to put it. The seek
        // also leaves RsCaratula184 on the record that is edited below.
        RsCaratula184.seek(QStringLiteral("="), {CodigoActual});
        if (RsCaratula184.noMatch()) return;
        db::Recordset n = apl->openRecordset(QStringLiteral("SELECT COUNT(*) FROM ") +
                                                 apl->table(QStringLiteral("Socios184")) +
                                                 QStringLiteral(" WHERE Codigo = ?"),
                                             {CodigoActual}, db::RecordsetType::Snapshot);
        // Counted in the table itself, so the figure takes in what has just been added or deleted.
        const qint64 cuenta = n.eof() ? 0 : n.value(0).toInt();
        n.close();
        RsCaratula184.edit();
        RsCaratula184.setValue(QStringLiteral("NumTotalReg"), cuenta);
        RsCaratula184.update();
    });
}

void ImpresosPan184::OpNuevo() {
    if (HojaActual >= 1 && HojaActual <= 3) {
        db::Recordset& tbH = *recordsetHoja(HojaActual);
        // The row is written at once with initial values. It then has a Contador, so the save that
        // follows finds it and updates it instead of inserting a second one.
        const int r = shell::Reintentando(modulo(), QStringLiteral("HojaN_Nuevo()"), QString(), [&] {
            if (tbH.editMode() != db::EditMode::None) tbH.cancelUpdate();
            tbH.addNew();
            tbH.setValue(QStringLiteral("Codigo"), CodigoActual);
            shell::IniCamposRegistro(tbH);
            ContadorActual = tbH[QStringLiteral("Contador")].toInt();
            tbH.update();
        });
        if (r == shell::kHecho) {
            if (HojaActual == 3) GuardarNumeroSocios();
            IniCamposHoja(HojaActual);
            // The new record is labelled as the last one: with four already there it reads "5 de
            // 5".
            const QString n = QString::number(tbH.recordCount());
            lbHoja[HojaActual]->setText(n + QStringLiteral(" de ") + n);
            mostrarHoja(HojaActual);
            if (tbH.recordCount() > 0) botonesRegistro(true, true);
            SetFocusAlPrimerCampo(HojaActual);
        }
    }
    // Set after the focus has moved, so that leaving the new record asks whether to save even if
    // nothing has been typed.
    HayCambios = true;
}

void ImpresosPan184::OpEliminar() {
    if (HojaActual == 0)
        Hoja0_Eliminar();
    else if (HojaActual >= 1)
        HojaN_Eliminar(HojaActual, *recordsetHoja(HojaActual));
}

void ImpresosPan184::HojaN_Eliminar(int hoja, db::Recordset& tbH) {
    // The default answer is No, so pressing Enter by habit deletes nothing.
    if (!ui::preguntarSiNo(QStringLiteral("¿Desea eliminar los datos de esta hoja?"), QStringLiteral("Eliminar"),
                           ui::Respuesta::No)) {
        enfocar(UltimoCampo);
        return;
    }
    const int r = shell::Reintentando(modulo(), QStringLiteral("HojaN_Eliminar()"), QString(), [&] {
        if (tbH.recordCount() == 0) {
            HojaN_Presentar(hoja, QStringLiteral("P"), tbH, true);
            return;
        }
        if (!buscarContador(tbH)) return;
        const int pos = tbH.absolutePosition();
        tbH.deleteRecord();
        const qint64 quedan = tbH.recordCount();
        if (quedan > 0) {
            // Shows the row that took the deleted one's place, or the new last one. Deleting the
            // fifth of five (position 4) leaves four, and min(4, 3) = 3 shows "4 de 4"; deleting
            // the second shows the former third.
            tbH.setAbsolutePosition(int(std::min<qint64>(pos, quedan - 1)));
            HojaN_Presentar(hoja, QStringLiteral("C"), tbH, true);
        } else {
            HojaN_Presentar(hoja, QStringLiteral("P"), tbH, true);
        }
    });
    // The partner count in the cover is renewed only when the deletion went through.
    if (r == shell::kHecho && hoja == 3) GuardarNumeroSocios();
    HayCambios = false;
    SetFocusAlPrimerCampo(hoja);
}

void ImpresosPan184::Hoja0_Eliminar() {
    if (!ui::preguntarSiNo(QStringLiteral("¿Desea eliminar TODOS los datos de este modelo?"),
                           QStringLiteral("Eliminar todo el modelo"), ui::Respuesta::No)) {
        enfocar(UltimoCampo);
        return;
    }
    db::Database* apl = bdApl();
    // The cover and the rows of the three tables go together or not at all.
    const int r = shell::Reintentando(modulo(), QStringLiteral("Hoja0_Eliminar()"), QString(), [&] {
        db::Workspace& ws = apl->workspace();
        ws.beginTrans();
        try {
            RsCaratula184.seek(QStringLiteral("="), {CodigoActual});
            if (!RsCaratula184.noMatch()) {
                RsCaratula184.deleteRecord();
                for (const char* t : {"RentasI184", "RentasII184", "Socios184"})
                    apl->execute(QStringLiteral("DELETE FROM ") + apl->table(QString::fromLatin1(t)) +
                                     QStringLiteral(" WHERE Codigo = ?"),
                                 {CodigoActual});
            }
            ws.commitTrans();
        } catch (...) {
            ws.rollback();
            // Passed on after the rollback so that Reintentando learns of the failure; the result
            // r then stops the steps below.
            throw;
        }
    });
    if (r != shell::kHecho) return;
    situarHoja(0);
    IniCamposHoja(0);
    HayCambios = false;
    // The code has no data left, so the user must choose a code or the panel closes.
    OpCambioCodigo(true);
}

void ImpresosPan184::OpCambiarDeHoja(const QString& opcion) {
    if (HojaActual < 1 || HojaActual > 3) return;
    HojaN_Presentar(HojaActual, opcion, *recordsetHoja(HojaActual), true);
    enfocar(UltimoCampo);
    // CmOpClick has already settled any earlier changes, and whatever the load and the focus
    // raised is not the user's.
    HayCambios = false;
}

void ImpresosPan184::OpCambioCodigo(bool forzarSalida) {
    Seleccion.clear();
    Seleccion = seleccionar ? seleccionar() : QString();
    // Cancelling keeps the present code on view, unless forzarSalida asks for the panel to close.
    // After a new choice the sets are reopened for that code, and HojaActual goes to -1 so that
    // CbClick loads the cover even if the cover was already on view.
    if (!Seleccion.isEmpty()) {
        CodigoActual = Seleccion.section(QLatin1Char(','), 2).trimmed();
        LbCod->setText(QStringLiteral("Código  ") + CodigoActual);
        CerrarSelects();
        if (AbrirSelects()) {
            HojaActual = -1;
            Cb->setCurrentIndex(0);
            CbClick(0);
        } else {
            cerrarSinPreguntar_ = true;
            close();
        }
    } else if (forzarSalida) {
        cerrarSinPreguntar_ = true;
        close();
    }
}

void ImpresosPan184::enfocar(int i) {
    const auto it = Cmp.find(i);
    // The field must belong to the sheet on view, since UltimoCampo may come from another.
    // isVisibleTo judges the box within the panel, whether or not the window itself is visible.
    if (it != Cmp.end() && it->second->isEnabled() && it->second->isVisibleTo(this) &&
        Campo184De(i)->hoja == HojaActual)
        it->second->setFocus();
    reiniciarEntrada();
}

void ImpresosPan184::SetFocusAlPrimerCampo(int hoja) {
    const auto it = Cmp.find(PrimerCampoHoja(hoja));
    if (it != Cmp.end() && it->second->isEnabled() && it->second->isVisibleTo(this)) it->second->setFocus();
    reiniciarEntrada();
}

void ImpresosPan184::OpImprimir() {
    ui::CursorEspera espera;
    PeticionImprimir p;
    p.tag = QStringLiteral("E") + CodigoActual;
    // The sheet number goes in the fourth place: sheet 2 gives "A,184,E,2, , ,".
    p.parametros = QStringLiteral("A,184,E,") + QString::number(HojaActual) + QStringLiteral(", , ,");
    ui::cursorNormal();
    AbrirImprimir(p);
}

void ImpresosPan184::MostrarActualizando() {
    const QRect g = CmOp[7]->geometry();
    PcInfo->setGeometry(g.left(), g.bottom() + aPixeles(90), aPixeles(1600), aPixeles(330));
    PcInfo->raise();
    PcInfo->show();
    // repaint draws at once; show alone would wait for the event loop while the pause below runs.
    PcInfo->repaint();
    shell::Esperar(0.4);
    PcInfo->hide();
}

void ImpresosPan184::Importar() {
    if (!ui::preguntarSiNo(QStringLiteral("Con la importación se inicializarán todos los campos. ¿Continuar?"),
                           QStringLiteral("Importar Datos")))
        return;
    PeticionImportar184 p;
    p.codigo = CodigoActual;
    p.rutaAnterior = rutaEjercicioAnterior;
    // The importer decides when to ask about the previous year; the panel only supplies the
    // question.
    p.preguntarAnterior = [] {
        return ui::preguntarSiNo(QStringLiteral("¿Desea importar los inmuebles / socios del ejercicio anterior?."),
                                 QStringLiteral("Importar Datos"));
    };
    const ResultadoImportar184 r = Importar184(*bdApl(), p);
    if (r == ResultadoImportar184::Error) return;
    // The import writes to the tables directly, so the open sets are closed and read again before
    // the cover is shown. On an error the panel stays as it was.
    CerrarSelects();
    if (!AbrirSelects()) {
        cerrarSinPreguntar_ = true;
        close();
        return;
    }
    HayCambios = false;
    HojaActual = -1;
    Cb->setCurrentIndex(0);
    CbClick(0);
}

void ImpresosPan184::CmOpClick(int boton) {
    // Must come first: a click leaves the focus in the field, so its edit has not yet been counted
    // in HayCambios.
    terminarCampo();
    pcAyuda->hide();
    // Save (7) is itself the answer to the question, and Delete (8) removes the record being
    // edited, so neither asks.
    if (boton != 7 && boton != 8 && HayCambios) {
        if (ui::preguntarSiNo(QStringLiteral("¿Desea grabar los cambios realizados?"), QStringLiteral("Grabar cambios"))) {
            if (!OpGrabar()) return;
        } else {
            // Refusing to save before New cancels New and keeps the pending changes; before the
            // other buttons it discards them.
            if (boton == 6) return;
            HayCambios = false;
        }
    }
    switch (boton) {
    case 0: close(); break;
    case 1: OpCambioCodigo(false); break;
    case 2: OpCambiarDeHoja(QStringLiteral("A")); break;
    case 3: OpCambiarDeHoja(QStringLiteral("S")); break;
    case 4: Importar(); break;
    case 5: OpImprimir(); break;
    case 6: OpNuevo(); break;
    case 7:
        MostrarActualizando();
        if (OpGrabar()) {
            // After saving, the cursor goes back to the field last used if it is on this sheet,
            // otherwise to the sheet's first field.
            const auto it = Cmp.find(UltimoCampo);
            if (it != Cmp.end() && it->second->isEnabled() && it->second->isVisibleTo(this) &&
                Campo184De(UltimoCampo)->hoja == HojaActual)
                it->second->setFocus();
            else
                SetFocusAlPrimerCampo(HojaActual);
        }
        break;
    case 8: OpEliminar(); break;
    default: break;
    }
}

// ---- Fields -----------------------------------------------------------------------

void ImpresosPan184::reiniciarEntrada() {
    // Values loaded into the field that has the focus are its value on arrival.
    for (const auto& [i, caja] : Cmp)
        if (focusWidget() == caja) {
            ValorAlEntrar = caja->text();
            return;
        }
}

void ImpresosPan184::terminarCampo() {
    for (const auto& [i, caja] : Cmp)
        if (focusWidget() == caja) {
            // Does by hand what a FocusOut would do, because the field still has the focus when a
            // button is clicked or the window closes.
            alSalir(i);
            // The edit is finished: its later departure is no change of its own.
            ValorAlEntrar = caja->text();
            return;
        }
}

void ImpresosPan184::alEntrar(int i) {
    QLineEdit* caja = Cmp[i];
    const Campo184* c = Campo184De(i);
    UltimoCampo = i;
    // Taken before the text is switched to its editing form. alSalir restores the display form
    // before comparing, so a visit without typing compares like with like.
    ValorAlEntrar = caja->text();
    if (caja->isReadOnly()) {
        // A locked field does not keep the focus.
        shell::PulsarTecla(caja, Qt::Key_Tab, false, false);
    } else {
        // setParent hides the widget, so the show() below is needed each time and not only at the
        // first arrival.
        if (ShCmp->parentWidget() != PcFondo[c->hoja]) ShCmp->setParent(PcFondo[c->hoja]);
        ShCmp->setGeometry(aPixeles(c->rect.adjusted(-15, -15, 15, 15)));
        ShCmp->show();
        ShCmp->raise();
        // Raised after the frame, so the box lies above it and its text stays uncovered.
        caja->raise();
        caja->setText(mnt::FormatearCampoMnt(defs_[i], caja->text(), false));
        shell::SeleccionarTexto(caja);
        lbAyuda->clear();
    }
    CmpSituacion(i);
    if (esPicker(i) || TieneListaDeAyuda(i)) {
        if (ImBrw->parentWidget() != PcFondo[c->hoja]) ImBrw->setParent(PcFondo[c->hoja]);
        // QRect::right() is left + width − 1; adding 1 gives the true edge, and the button sits 45
        // twips beyond it.
        ImBrw->move(aPixeles(c->rect.right() + 1 + 45), aPixeles(c->rect.top() - 15));
        ImBrw->setProperty("Tag", i);
        ImBrw->show();
        ImBrw->raise();
        ImSel->hide();
        // Fields with a list of values return here, so that the hide() at the end does not close
        // the help box just opened.
        if (TieneListaDeAyuda(i)) {
            PresentarValoresDeAyuda(i);
            return;
        }
    } else if (esGasto(i)) {
        ImSel->move(aPixeles(c->rect.right() + 1 + 60), aPixeles(c->rect.top() - 15));
        ImSel->setProperty("Tag", i);
        ImSel->show();
        ImSel->raise();
        ImBrw->hide();
        // Clears the hand cursor and tip from all three expense fields first, so that only the one
        // being entered carries them.
        for (int g : {45, 48, 51}) {
            Cmp[g]->unsetCursor();
            Cmp[g]->setToolTip(QString());
        }
        caja->setCursor(Qt::PointingHandCursor);
        caja->setToolTip(QStringLiteral(" Detalle de gastos del inmueble "));
        ImSel->setToolTip(caja->toolTip());
        return;
    } else {
        ImBrw->hide();
        // An invalid Tag tells ImBrwClick that no field is linked to the button; a plain 0 would
        // mean field 0.
        ImBrw->setProperty("Tag", QVariant());
        ImSel->hide();
        ImSel->setProperty("Tag", QVariant());
    }
    pcAyuda->hide();
}

void ImpresosPan184::alSalir(int i) {
    QLineEdit* caja = Cmp[i];
    caja->setText(mnt::FormatearCampoMnt(defs_[i], caja->text(), true));
    ShCmp->hide();
    pcAyuda->hide();
    // The flag is only raised here. A field left unchanged must not erase a change made in another
    // one.
    if (!HayCambios) HayCambios = caja->text() != ValorAlEntrar;
}

void ImpresosPan184::CmpSituacion(int i) {
    if (Vs->maximum() <= 0) return;
    const Campo184* c = Campo184De(i);
    const int alto = aTwips(PcWin->height());
    // Scrolls one step at a time until the field's bottom is at least 260 twips below the top edge
    // and 100 above the bottom edge. In a viewport of 11000 with a step of 251, a field at 11500
    // that is 250 high overshoots by 850 and needs four steps. Each setValue moves the sheet
    // through the bar's signal, and the loop ends when the bar reaches either end.
    for (;;) {
        const int t = -Vs->value();
        const int y = c->rect.top();
        const int h = c->rect.height();
        if (t + y + h < 260) {
            if (Vs->value() <= 0) break;
            Vs->setValue(std::max(0, Vs->value() - Vs->singleStep()));
        } else if (y + h + t + 100 > alto) {
            if (Vs->value() >= Vs->maximum()) break;
            Vs->setValue(std::min(Vs->maximum(), Vs->value() + Vs->singleStep()));
        } else {
            break;
        }
    }
}

void ImpresosPan184::PresentarValoresDeAyuda(int i) {
    const Campo184* c = Campo184De(i);
    constexpr int kAlto = 2200;
    // Turns the field's place on the sheet into a height within the window, taking the scroll into
    // account.
    const int y = aTwips(PcWin->y()) + c->rect.top() - Vs->value();
    const int altoVentana = aTwips(height());
    // Opens below the field if it fits in the window, otherwise above it. In a window of 12000, a
    // field at 10000 that is 250 high would need 12650, so the box goes to 10000 − 2200 − 300 =
    // 7500.
    const int arriba = y + c->rect.height() + kAlto + 200 > altoVentana ? y - kAlto - 300 : y + 300;
    const int ancho = aTwips(width()) - 4000;
    lbInfo->setText(ListaDeAyuda(i).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    ui::fijarGeometriaTwips(*pcAyuda, 2100, arriba, ancho, kAlto);
    ui::fijarGeometriaTwips(*lbInfo, 100, 100, ancho - 210, kAlto - 200);
    lbSalirAyuda->adjustSize();
    lbSalirAyuda->move(lbInfo->x() + lbInfo->width() - lbSalirAyuda->width(), lbInfo->y());
    pcAyuda->raise();
    pcAyuda->show();
}

void ImpresosPan184::ColorNumerico(int i) {
    const auto it = Cmp.find(i);
    if (it == Cmp.end()) return;
    const unsigned color = forms::ColorNumerico(it->second->text());
    // Kept as well as painted, because drafts read the colour back through colorCampo.
    colores_[i] = color;
    QPalette p = it->second->palette();
    p.setColor(QPalette::Text, ColorBGR(color));
    it->second->setPalette(p);
}

void ImpresosPan184::cambio(int i) {
    // Loading and bulk clearing switch this off so that the texts they write set off no
    // calculation.
    if (!CalculoActivo) return;
    // Writes to field r what CalcularRentaAtribuible gives for a and b. Typing in 44 or 45
    // rewrites 164; that write comes back here as cambio(164), which only colours the field, so
    // the chain ends there.
    auto resta = [this](int r, int a, int b) { ponerTexto(r, CalcularRentaAtribuible(texto(a), texto(b))); };
    switch (i) {
    case 26: case 27: resta(161, 26, 27); break;
    case 29: case 30: resta(162, 29, 30); break;
    case 32: case 33: resta(163, 32, 33); break;
    case 44: case 45: resta(164, 44, 45); break;
    case 47: case 48: resta(165, 47, 48); break;
    case 50: case 51: resta(166, 50, 51); break;
    case 131: case 132: case 133:
        ponerTexto(134, CalcularRentaAtribuibleH(texto(131), texto(132), texto(133)));
        break;
    case 60: reglaRegimen(); break;
    default: break;
    }
    // A change in any one input recalculates 68 from all of them, and the write to 68 then comes
    // back only for its colour.
    if (esActividad(i)) ponerTexto(68, CalcularaActRentaAtribuible([this](int k) { return texto(k); }));
    if (i == 68 || i == 134 || (i >= 161 && i <= 166)) ColorNumerico(i);
}

void ImpresosPan184::reglaRegimen() {
    const QString t = texto(60);
    // Other texts, such as an empty box, leave the locks and the detail fields as they were.
    if (t == QLatin1String("1") || t == QLatin1String("2") || t == QLatin1String("3")) {
        const bool objetiva = t == QLatin1String("3");
        // The 19 boxes are emptied without recalculating each time, so field 68 keeps its text
        // through the change of regime.
        CalculoActivo = false;
        bloquearActividad(objetiva);
        for (int k = 63; k <= 67; ++k) ponerTexto(k, QString());
        for (int k = 215; k <= 228; ++k) ponerTexto(k, QString());
        CalculoActivo = true;
    }
    CambiarCmpBackColor();
}

void ImpresosPan184::MsgGastosInmo() {
    ui::cursorNormal();
    ui::informar(QStringLiteral("Existen gastos informados en otro inmueble.\r\nSi desea informar más gastos añada otro "
                                "registro."),
                 QStringLiteral("Información"));
}

void ImpresosPan184::ImSelClick() {
    const int i = ImSel->property("Tag").toInt();
    if (!esGasto(i)) return;
    // Expenses may be entered in only one of the three fields of a record. With 100 in 45, opening
    // 48 finds 100 in the others and shows the notice; opening 45 finds 0 in the others and goes
    // on to the dialog.
    const Moneda s = ValorCampo184(texto(45)) + ValorCampo184(texto(48)) + ValorCampo184(texto(51));
    if (s != Moneda()) {
        Moneda otros;
        for (int g : {45, 48, 51})
            if (g != i) otros = otros + ValorCampo184(texto(g));
        if (otros > Moneda()) {
            MsgGastosInmo();
            return;
        }
    }
    MasGastosInmo d(this);
    // Tells the dialog which of the three fields it was opened for.
    d.Tag = QString::number(i);
    d.exec();
}

void ImpresosPan184::ImBrwClick() {
    const int i = ImBrw->property("Tag").toInt();
    if (!ImBrw->property("Tag").isValid()) return;
    ui::CursorEspera espera;
    if (esPais(i)) {
        // The answer comes back through a shared text, so it is cleared before each window;
        // finding it empty afterwards means that nothing was chosen and the field is left alone.
        shell::limpiarRespuestaDialogo();
        mnt::MostrarVentanaModal(QStringLiteral("TipoPAIS"), this, {.tag = QStringLiteral("184")});
        if (!shell::RespuestaDialogo().isEmpty()) ponerTexto(i, shell::RespuestaDialogo());
    } else if (i == 5 || i == 23) {
        shell::limpiarRespuestaDialogo();
        mnt::MostrarVentanaModal(QStringLiteral("TipoMUNI"), this, {.textoPublico = texto(i)});
        const QString r = shell::RespuestaDialogo();
        if (!r.isEmpty()) {
            // An answer "a;b;c" puts b in this field and c in the next one, so 5 also fills 6, and
            // 23 also fills 24.
            ponerTexto(i, r.section(QLatin1Char(';'), 1, 1));
            ponerTexto(i + 1, r.section(QLatin1Char(';'), 2, 2));
        }
    } else if (i == 174) {
        shell::limpiarRespuestaDialogo();
        mnt::MostrarVentanaModal(QStringLiteral("TipoPROV"), this, {.textoPublico = texto(i)});
        const QString r = shell::RespuestaDialogo();
        if (!r.isEmpty()) ponerTexto(i, r.section(QLatin1Char(';'), 0, 0));
    } else if (i == 62) {
        // This window answers through the panel's own Tag property, not the shared text, so that
        // is what is cleared and read.
        setProperty("Tag", QString());
        mnt::MostrarVentanaModal(QStringLiteral("TipoEPIGRAFE"), this,
                                 {.tag = kNombre, .textoPublico = QString::number(TipoEpigrafe184(texto(61)))});
        const QString r = property("Tag").toString();
        if (!r.isEmpty()) ponerTexto(62, r);
    }
}

// Handles the keys with a special meaning before the field's own filter. True consumes the key;
// false lets it go on to the filter and the box.
bool ImpresosPan184::tecla(int i, QKeyEvent* e) {
    QLineEdit* caja = Cmp[i];
    const int k = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool intro = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (k == Qt::Key_L && mods == Qt::ControlModifier && ((esPicker(i) && i != 174) || i == 176)) {
        if (i != 176) {
            ImBrw->setProperty("Tag", i);
            ImBrwClick();
        }
        return true;
    }
    if (intro && esNif(i)) {
        QString t = caja->text();
        // The key is not consumed here, so Enter still goes on to its usual handling with the text
        // ValidarDNI gave back.
        caja->setText(shell::ValidarDNI(t));
    }
    if (intro && (i == 229 || i == 240)) {
        const QString s = caja->text().trimmed();
        // The full number of days of the year is accepted and one more is refused. Consuming the
        // key keeps the cursor in the field.
        if (texto::esNumero(s) && ValorCampo184(s) >= Moneda::desdeEntero(kDiasEjercicio184 + 1)) {
            ui::informar(QStringLiteral("El numero de dias de arrendamiento no puede superar %1.\r\r")
                             .arg(kDiasEjercicio184),
                         QStringLiteral("Información"));
            return true;
        }
    }
    // Delete is swallowed because these amounts come from the detail dialog.
    if (esGasto(i) && k == Qt::Key_Delete) return true;
    if (esGasto(i) && k == Qt::Key_F2) {
        ImSel->setProperty("Tag", i);
        ImSelClick();
        return true;
    }
    if (k == Qt::Key_F4) {
        const QChar l = Campo184De(i)->tipo[0];
        // The calculator opens only on unlocked numeric fields, with true for the amount types D
        // and S and false for n and N; F4 is consumed in the other cases too.
        if (!caja->isReadOnly()) {
            if (l == QLatin1Char('n') || l == QLatin1Char('N')) shell::LlamarCalculadora(caja, false);
            else if (l == QLatin1Char('D') || l == QLatin1Char('S')) shell::LlamarCalculadora(caja, true);
        }
        return true;
    }
    if (k == Qt::Key_Escape && mods == Qt::NoModifier) {
        close();
        return true;
    }
    // Characters.
    const QString t = e->text();
    // Only keys that carry text count as characters; Ctrl and Alt combinations, Enter and Tab are
    // left to the field.
    if (!t.isEmpty() && !(mods & (Qt::ControlModifier | Qt::AltModifier)) && !intro && k != Qt::Key_Tab &&
        k != Qt::Key_Backtab) {
        const QChar c = t.at(0);
        if (EsCampoX184(i) && k != Qt::Key_Backspace) {
            // In these fields TratarCampoX decides the whole new text. With no answer the box
            // stays as it is, and the character is consumed either way; Backspace goes on to the
            // box.
            const auto r = TratarCampoX(caja->text(), c);
            if (r) caja->setText(*r);
            return true;
        }
        // A digit opens the expense detail instead of being typed.
        if (esGasto(i) && c.isDigit()) {
            ImSel->setProperty("Tag", i);
            ImSelClick();
            return true;
        }
    }
    return false;  // the type filter and Enter/arrows of the field
}

// ---- Window events --------------------------------------------------------------------

bool ImpresosPan184::eventFilter(QObject* o, QEvent* e) {
    if (auto* caja = qobject_cast<QLineEdit*>(o)) {
        const int i = caja->property("HelpContextID").toInt();
        // Makes sure that the box is one of the panel's fields and that its property leads back to
        // itself; other edit boxes get only the default handling.
        if (Cmp.count(i) && Cmp[i] == caja) {
            // A dialog opening over the panel, or the panel coming back to the field it
            // left, moves no field; a field given the focus meanwhile arrives now.
            const bool ventana = (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) &&
                                 (static_cast<QFocusEvent*>(e)->reason() == Qt::ActiveWindowFocusReason ||
                                  static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason);
            if (ventana && (e->type() == QEvent::FocusOut || i == UltimoCampo)) return QDialog::eventFilter(o, e);
            if (e->type() == QEvent::FocusIn) {
                alEntrar(i);
                // A click places the caret after the arrival: the text is selected again.
                if (static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason)
                    QTimer::singleShot(0, caja, [caja] { shell::SeleccionarTexto(caja); });
            }
            else if (e->type() == QEvent::FocusOut) alSalir(i);
            else if (e->type() == QEvent::KeyPress && tecla(i, static_cast<QKeyEvent*>(e))) return true;
        }
        return QDialog::eventFilter(o, e);
    }
    if (o == Cb && (e->type() == QEvent::KeyPress)) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // The combo reacts only to Tab and the up and down arrows, so a letter typed there cannot
        // jump to another sheet.
        if (k != Qt::Key_Tab && k != Qt::Key_Backtab && k != Qt::Key_Up && k != Qt::Key_Down) return true;
    }
    if (o == Vs && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
            SetFocusAlPrimerCampo(std::max(0, HojaActual));
            return true;
        }
    }
    // A click on the paper or the viewport would leave the focus on something that cannot be
    // edited, so it is passed to the first field.
    if ((o == PcWin || (o->inherits("tesmira::forms::HojaPanel184"))) && e->type() == QEvent::FocusIn) {
        SetFocusAlPrimerCampo(std::max(0, HojaActual));
        return false;
    }
    if (o == ImBrw && e->type() == QEvent::MouseButtonRelease) {
        ImBrwClick();
        return true;
    }
    if (o == ImSel && e->type() == QEvent::MouseButtonRelease) {
        ImSelClick();
        return true;
    }
    if (o == lbSalirAyuda && e->type() == QEvent::MouseButtonRelease) {
        pcAyuda->hide();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void ImpresosPan184::keyPressEvent(QKeyEvent* e) {
    // Escape belongs to the fields (their closing question), never a plain reject.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

bool ImpresosPan184::QueryUnload() {
    // Set where there is nothing to keep: failed opening, no code chosen, or data just deleted.
    if (cerrarSinPreguntar_) return true;
    terminarCampo();
    if (!HayCambios) return true;
    ui::Mensaje m;
    m.titulo = QStringLiteral("Salir");
    m.texto = QStringLiteral("¿Desea grabar los cambios realizados antes de salir?");
    m.icono = ui::Icono::Pregunta;
    m.botones = ui::Botones::SiNoCancelar;
    m.porDefecto = ui::Respuesta::Si;
    // True lets the panel close. Answering Yes closes it only if OpGrabar accepts the sheet;
    // cancelling keeps it open.
    switch (ui::dialogos().mensaje(m)) {
    case ui::Respuesta::Si: return OpGrabar();
    case ui::Respuesta::No: return true;
    default: return false;
    }
}

void ImpresosPan184::closeEvent(QCloseEvent* e) {
    // closeEvent and done can each be the first to run, and one leads to the other. The flag is
    // set once closing is agreed, so the question is not asked a second time.
    if (!cerrando_ && !QueryUnload()) {
        e->ignore();
        return;
    }
    cerrando_ = true;
    e->accept();
    done(QDialog::Rejected);
}

void ImpresosPan184::done(int r) {
    if (!cerrando_ && !QueryUnload()) return;
    cerrando_ = true;
    QDialog::done(r);
    // The sets are closed once the dialog has finished; an error at this point no longer matters
    // to the user and is dropped.
    try {
        CerrarSelects();
        RsCaratula184.close();
    } catch (...) {
    }
}

// ---- Drafts -----------------------------------------------------------------------------

void ImpresosPan184::ImprimirLabel(QLabel* etiqueta, QPainter& p, int x, int y) {
    if (!etiqueta) return;
    // The label's geometry is in pixels and the painter works in twips. The white patch is 30
    // twips shorter than the label, so the line drawn under it survives.
    const QRect r = aTwips(etiqueta->geometry());
    p.fillRect(QRect(x + r.left(), y + r.top(), r.width(), r.height() - 30), Qt::white);
    const QFontMetricsF fm(p.font());
    p.drawText(QPointF(x + r.left(), y + r.top() + fm.ascent()), etiqueta->text());
}

void ImpresosPan184::HojaToPrinter(QPainter& p, int hoja, int x, int y) {
    p.setFont(fuenteTwips(kPuntosValores));
    const QFontMetricsF fm(p.font());
    const QString prefijo = QStringLiteral("H") + QString::number(hoja);
    // Prints the text now in the boxes, not the stored record, so the sheet must have been loaded
    // first.
    for (const Campo184& c : Campos184()) {
        if (!c.dato.startsWith(prefijo)) continue;
        const QRect& r = c.rect;
        p.fillRect(QRect(x + r.left(), y + r.top(), r.width(), r.height() - 30), Qt::white);
        const QString t = texto(c.indice);
        double cx = x + r.left();
        // Only right alignment is worked out; other fields start at the left edge. With left 1000,
        // width 1500 and a text 400 wide, the text starts at 2100.
        if (c.alineacion == Alineacion184::Derecha) cx = x + r.left() + r.width() - fm.horizontalAdvance(t);
        p.setPen(colorCampo(c.indice) == kRojo184 ? ColorBGR(kRojo184) : QColor(Qt::black));
        p.drawText(QPointF(cx, y + r.top() + fm.ascent()), t);
    }
    p.setPen(Qt::black);
    if (hoja == 0) {
        ImprimirLabel(lbEjercicio[0], p, x, y);
        ImprimirLabel(lbModalidad, p, x, y);
    } else {
        ImprimirLabel(lbNif[hoja], p, x, y);
        ImprimirLabel(lbNom[hoja], p, x, y);
        ImprimirLabel(lbEjercicio[hoja], p, x, y);
        ImprimirLabel(lbHoja[hoja], p, x, y);
    }
}

void ImpresosPan184::pintarPagina(QPainter& p, int hoja) {
    const QSize t = TamanoHoja184(hoja);
    p.save();
    // Maps the sheet's twips onto whatever viewport the caller has set, so the same drawing serves
    // an image and a printer. save and restore keep this mapping from reaching the caller.
    p.setWindow(0, 0, t.width(), t.height());
    p.drawImage(QRect(0, 0, t.width(), t.height()), PcFondo[hoja]->imagen());
    // The values go 45 twips lower than the boxes on the screen.
    HojaToPrinter(p, hoja, 0, 45);
    p.restore();
}

// The page as a draft would print it, drawn into an image from the boxes' present text.
QImage ImpresosPan184::HojaImpresa(int hoja) {
    QImage img(aPixeles(TamanoHoja184(hoja)), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setViewport(0, 0, img.width(), img.height());
    pintarPagina(p, hoja);
    return img;
}

namespace {
// The print job across the pages of one draft.
struct Trabajo184 {
    QPainter painter;
    // A page break that is owed: it is made when another page really comes, so the job does not
    // end with a blank sheet.
    bool nuevaPagina = false;
};
// Null while no job is open. The pointer outlives each call so that the pages of a draft, painted
// one call at a time, share one painter and so one print job.
Trabajo184*& trabajo() {
    static Trabajo184* t = nullptr;
    return t;
}
// Can be called with no job open. The painter is ended before it is deleted, which closes the
// document on the printer.
void terminarTrabajo() {
    if (!trabajo()) return;
    if (trabajo()->painter.isActive()) trabajo()->painter.end();
    delete trabajo();
    trabajo() = nullptr;
}
}  // namespace

void ImpresosPan184::OpImprimirBorrador184_Una(int hoja, bool finDeListado) {
    ui::CursorEspera espera;
    try {
        QPrinter& pr = impresora();
        if (!trabajo()) {
            // Set before the painter begins, so that the origin is the edge of the paper and not
            // the printable margin, matching the full page viewport below.
            pr.setFullPage(true);
            trabajo() = new Trabajo184;
            if (!trabajo()->painter.begin(&pr)) {
                delete trabajo();
                trabajo() = nullptr;
                // Thrown after the job has been removed, and reported by the catch below like any
                // other printing error.
                throw shell::ErrorApl(482, QStringLiteral("No se puede imprimir en '%1'.").arg(pr.printerName()));
            }
        } else if (trabajo()->nuevaPagina) {
            pr.newPage();
        }
        trabajo()->nuevaPagina = false;
        QPainter& p = trabajo()->painter;
        p.setViewport(QRect(QPoint(0, 0), pr.pageLayout().fullRectPixels(pr.resolution()).size()));
        pintarPagina(p, hoja);
        if (finDeListado)
            terminarTrabajo();
        else
            trabajo()->nuevaPagina = true;
    } catch (...) {
        shell::TratarError(modulo(), QStringLiteral("OpImprimirBorrador184_Una()"),
                           shell::errorDe(std::current_exception()));
        // Abandons the job, so the next draft starts a new one instead of adding pages to a broken
        // one.
        terminarTrabajo();
    }
}

void ImpresosPan184::OpImprimirBorrador184_Todas() {
    ui::CursorEspera espera;
    try {
        // The cover's boxes also feed the headings of the other sheets, so they are reloaded when
        // the cover is not on view; false keeps this from touching the buttons or creating a
        // record.
        if (HojaActual != 0) Hoja0_Presentar(false);
        OpImprimirBorrador184_Una(0, false);
        for (int h = 1; h <= 3; ++h) {
            db::Recordset* rs = recordsetHoja(h);
            if (!rs || rs->recordCount() == 0) continue;
            // Walks a copy, so that the position of the set behind the screen does not move.
            db::Recordset copia = rs->clone();
            copia.moveLast();
            copia.moveFirst();
            HojaN_Presentar(h, QStringLiteral("P"), copia, false);
            OpImprimirBorrador184_Una(h, false);
            const qint64 n = copia.recordCount();
            // The first record was printed above, so three records take one "P" and two "S".
            for (qint64 k = 2; k <= n; ++k) {
                HojaN_Presentar(h, QStringLiteral("S"), copia, false);
                OpImprimirBorrador184_Una(h, false);
            }
            copia.close();
        }
    } catch (...) {
        shell::TratarError(modulo(), QStringLiteral("OpImprimirBorrador184_Todas()"),
                           shell::errorDe(std::current_exception()));
    }
    // The pages were sent without marking any as the last, because it is not known beforehand
    // which sheets have records; the job is closed here.
    terminarTrabajo();
    // The boxes now hold the last record printed, so the one in ContadorActual is loaded again.
    if (HojaActual >= 1 && HojaActual <= 3)
        HojaN_Presentar(HojaActual, QStringLiteral("X"), *recordsetHoja(HojaActual), true);
}

void ImpresosPan184::OpImprimirBorrador184() {
    // Finishes the focused field first, so that it prints in its display form.
    terminarCampo();
    ui::Mensaje m;
    m.titulo = QStringLiteral("Imprimir borrador");
    m.texto = QStringLiteral("\rPulse <Sí> para imprimir todas las hojas.\r\rPulse <No> para imprimir sólo la hoja "
                             "actual.\r\r");
    m.icono = ui::Icono::Pregunta;
    m.botones = ui::Botones::SiNoCancelar;
    m.porDefecto = ui::Respuesta::No;
    const ui::Respuesta r = ui::dialogos().mensaje(m);
    if (r == ui::Respuesta::Si)
        OpImprimirBorrador184_Todas();
    else if (r == ui::Respuesta::No)
        OpImprimirBorrador184_Una(HojaActual, true);
    else
        return;
    ui::informar(QStringLiteral("El borrador ha sido enviado a la impresora '") + ui::nombreImpresoraActual() +
                     QStringLiteral("'."),
                 QStringLiteral("  Final de la impresión"));
}

void ConectarImpresosPan184() {
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::ImpresosPan184), [](const shell::PeticionVentana&) {
        // The panel lives for one request: exec returns when it closes, and leaving the scope
        // destroys it.
        ImpresosPan184 v(QApplication::activeWindow());
        v.exec();
    });
}

}  // namespace tesmira::forms
