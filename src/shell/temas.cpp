/*
 * Turns a theme number into colours and pictures and puts them on windows. The number comes from
 * the settings, PaletaDeTema builds a palette for it from kValores, and AsignaColorAPL copies that
 * palette into the global colours the window routines read. FormatoFormulario places a window and
 * leaves its flags on it as a property, which CambiarColorApli reads later to recolour windows
 * already open. MenuConIconos draws the pictures of every theme at once and hands out the one for
 * IndiceColor. The index and the global colours are separate state, so a theme change sets both
 * before it touches a window.
 */
#include "shell/temas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/colores.h"
#include "shell/iconos/dibujos.h"

namespace tesmira::shell {

int IndiceColor = kTemaPorDefecto;
// These stay above kColoresIniciales: variables of one file are initialised in the order they are
// defined, so the colours exist before that initialiser assigns to them.
QColor ColorApl, ColorFondo, ColorTexto, ColorFondo2, ColorFondo3, ColorTexto2, ColorTexto3,
    ColorGris, ColorFondo4, ColorFondo5, ColorResalte;

namespace {
// Windows made before the main window sets the theme still get real colours.
const bool kColoresIniciales = (AsignaColorAPL(kTemaPorDefecto), true);
}  // namespace

namespace {

// The raw colours a theme brings itself; PaletaDeTema fills in the other five. The rows of
// kValores match these fields by position, so reordering the fields would swap colours without a
// compile error.
struct ValoresTema {
    std::uint32_t apl, fondo, texto, fondo2, fondo3, texto2;
};
// &HBBGGRR values of each theme: 0 blue, 1 green, 2 orange, 3 pink.
constexpr ValoresTema kValores[kTemas] = {
    {0xB77D59, 0xE7C6A8, 0x4B1C01, 0xE7C6A8, 0xF4EFE0, 0x000000},
    {0x28AC47, 0x5EE882, 0x008000, 0xAFF2BF, 0xCBFCCE, 0x000000},
    {0x31AAF0, 0x5DCAFF, 0x9A6863, 0x9BD4FF, 0xD5EEFC, 0x000000},
    {0x6E21BE, 0xA474EA, 0x610B75, 0xDCC8F3, 0xEADEFA, 0x000000},
};
constexpr std::uint32_t kBlanco = 0xFFFFFF;
constexpr std::uint32_t kGris = 0xE0E0E0;
// In &HBBGGRR order this is red 255, green 132, blue 0.
constexpr std::uint32_t kResalteNaranja = 0x0084FF;

// Dynamic property in which AplicarColoresFormulario keeps a window's two flags. A window without
// it is left alone when the theme changes.
constexpr const char* kPropiedadFormato = "tesmiraFormato";

bool temaValido(int tema) { return tema >= 0 && tema < kTemas; }

// Takes the colours from the palette of the given theme, not from the globals, so the store can
// draw all themes whichever one is current. The order of the values must match the fields of
// ColoresDibujo.
iconos::ColoresDibujo coloresDibujo(int tema) {
    const PaletaTema p = PaletaDeTema(tema);
    return {p.ColorApl, p.ColorFondo, p.ColorTexto, p.ColorFondo3};
}

// Changes one role in a copy of the widget's palette, so its other colours stay. Plain frames draw
// their lines with WindowText too, which is why this also serves for shapes and lines.
void ponerColorTexto(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    w->setPalette(pal);
}

// A shape is a plain frame (not a label or a scroll area, which are frames too).
bool esForma(const QWidget* w) { return w->metaObject() == &QFrame::staticMetaObject; }

// Searches all descendants by object name and type; null when the name is missing or belongs to a
// widget of another type, so callers test the result.
template <class T>
T* hijo(QWidget* ventana, const QString& nombre) {
    return ventana->findChild<T*>(nombre);
}

// Builds the object name of one control of a numbered group: "LbTit" and 3 give "LbTit_3".
QString nombreIndice(const char* base, int i) {
    return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(i);
}

}  // namespace

// Red sits in the low byte: 0xB77D59 gives red 0x59 (89), green 0x7D (125), blue 0xB7 (183).
QColor colorDesdeBGR(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

PaletaTema PaletaDeTema(int tema) {
    // Must come before the table is indexed, as kValores has only kTemas rows.
    if (!temaValido(tema))
        tema = kTemaPorDefecto;
    const ValoresTema& v = kValores[tema];
    PaletaTema p;
    p.ColorApl = colorDesdeBGR(v.apl);
    p.ColorFondo = colorDesdeBGR(v.fondo);
    p.ColorTexto = colorDesdeBGR(v.texto);
    p.ColorFondo2 = colorDesdeBGR(v.fondo2);
    p.ColorFondo3 = colorDesdeBGR(v.fondo3);
    p.ColorTexto2 = colorDesdeBGR(v.texto2);
    p.ColorTexto3 = colorDesdeBGR(kBlanco);
    p.ColorGris = colorDesdeBGR(kGris);
    p.ColorFondo4 = p.ColorApl;
    p.ColorFondo5 = p.ColorFondo;
    // Theme 2 has a highlight of its own; the others reuse their text colour.
    p.ColorResalte = tema == 2 ? colorDesdeBGR(kResalteNaranja) : p.ColorTexto;
    return p;
}

int RetornaColorAPL() {
    QString valor = LeerIni(FicheroIni, ini::kGeneral, ini::claveColor()).trimmed();
    if (valor.isEmpty())
        valor = QStringLiteral("1");
    bool ok = false;
    const int tema = valor.toInt(&ok);
    // The ok test matters because a failed toInt returns 0, which is itself a valid theme: "abc"
    // and "7" both end as theme 1, while "0" stays 0.
    return ok && temaValido(tema) ? tema : kTemaPorDefecto;
}

// Leaves IndiceColor alone and repaints nothing; the caller sets the index and then recolours the
// windows.
void AsignaColorAPL(int tema) {
    const PaletaTema p = PaletaDeTema(tema);
    ColorApl = p.ColorApl;
    ColorFondo = p.ColorFondo;
    ColorTexto = p.ColorTexto;
    ColorFondo2 = p.ColorFondo2;
    ColorFondo3 = p.ColorFondo3;
    ColorTexto2 = p.ColorTexto2;
    ColorTexto3 = p.ColorTexto3;
    ColorGris = p.ColorGris;
    ColorFondo4 = p.ColorFondo4;
    ColorFondo5 = p.ColorFondo5;
    ColorResalte = p.ColorResalte;
}

// Runs after FormatoFormulario on the main window, whose general pass gives labels and shapes
// their common colours and would overwrite the ones set here.
void AsignarRestoColores(QWidget* principal) {
    if (!principal)
        return;
    const MenuConIconos& store = MenuConIconos::instancia();
    if (auto* im = hijo<QLabel>(principal, QStringLiteral("ImApli")))
        im->setPixmap(store.imagen(ImagenTema::ImApli));
    if (auto* im = hijo<QLabel>(principal, QStringLiteral("Image1")))
        im->setPixmap(store.imagen(ImagenTema::ImNom));
    for (int i = 0; i <= 5; ++i)
        if (auto* t = hijo<QWidget>(principal, nombreIndice("LbTit", i)))
            ponerColorTexto(t, ColorFondo4);
    if (auto* ej = hijo<QWidget>(principal, QStringLiteral("LbEjercicio")))
        ponerColorTexto(ej, ColorTexto3);
    // The white year needs the band in the main colour behind it.
    if (auto* banda = hijo<QWidget>(principal, QStringLiteral("ShCabecera"))) {
        QPalette pal = banda->palette();
        pal.setColor(QPalette::Window, ColorFondo4);
        banda->setPalette(pal);
        // Without this a plain widget does not paint its Window colour and the band would not
        // show.
        banda->setAutoFillBackground(true);
    }
    const QColor lineas[5] = {ColorFondo3, ColorFondo2, ColorFondo, ColorFondo4, ColorResalte};
    for (int i = 0; i < 5; ++i)
        if (auto* l = hijo<QWidget>(principal, nombreIndice("LineaSup", i)))
            ponerColorTexto(l, lineas[i]);
    if (auto* l = hijo<QWidget>(principal, QStringLiteral("LineaInferior")))
        ponerColorTexto(l, ColorTexto);
    for (int i = 0; i <= 100; ++i)
        if (auto* b = hijo<QWidget>(principal, nombreIndice("LbPunto", i)))
            ponerColorTexto(b, ColorFondo4);
}

void CambiarColorApli(QWidget* principal) {
    {
        // The inner block destroys the dialog before any recolouring starts. The result of exec()
        // is not used: the choice is read back from the settings, and an unchanged number ends the
        // routine.
        Colores dialogo(principal);
        dialogo.exec();
    }
    const int tema = RetornaColorAPL();
    if (tema == IndiceColor)
        return;
    IndiceColor = tema;
    AsignaColorAPL(IndiceColor);
    if (principal) {
        // Also places the main window again, with no offsets.
        FormatoFormulario(principal, 0, 0, true, true);
        AsignarRestoColores(principal);
    }
    // Every other open window takes the new colours now, with the flags it was
    // set up with.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The main window already has its colours, titles and lines; a second general pass would
        // undo those of AsignarRestoColores.
        if (w == principal || !w->isVisible())
            continue;
        const QVariant flags = w->property(kPropiedadFormato);
        if (!flags.isValid())
            continue;
        const int f = flags.toInt();
        // Bit 1 is the button font and bit 2 the button colour: a stored 2 recolours the buttons
        // and leaves their font.
        AplicarColoresFormulario(w, f & 1, f & 2);
    }
    // Sent last, so that receivers already find the new index and global colours.
    emit AvisoTema::instancia().temaCambiado(IndiceColor);
}

// On a screen 11520 high, a window of 10800 goes to (11520 - 10800) / 4 = 180, and one of 6000 to
// 2760 plus the top offset. The left offset counts in both cases. A window larger than the screen
// gets a negative position.
QPoint PosicionFormulario(QSize pantalla, QSize ventana, int offsetArriba, int offsetIzquierda) {
    int arriba;
    if (pantalla.height() <= 12000 && ventana.height() > 10000)
        arriba = (pantalla.height() - ventana.height()) / 4;
    else
        arriba = (pantalla.height() - ventana.height()) / 2 + offsetArriba;
    const int izquierda = (pantalla.width() - ventana.width()) / 2 + offsetIzquierda;
    return {izquierda, arriba};
}

void FormatoFormulario(QWidget* ventana, int offsetArriba, int offsetIzquierda,
                       bool fuenteBotones, bool colorBotones) {
    if (!ventana)
        return;
    ventana->setWindowIcon(IconoPrincipal());
    const QSize pantalla = ui::tamanoPantallaTwips(ventana->screen());
    // With no usable screen size the window keeps its position but still gets its colours.
    if (!pantalla.isEmpty()) {
        // The frame size includes title bar and borders, which move() also counts for a window.
        const QSize tamano = ui::aTwips(ventana->frameGeometry().size());
        ventana->move(ui::aPixeles(PosicionFormulario(pantalla, tamano, offsetArriba, offsetIzquierda)));
    }
    AplicarColoresFormulario(ventana, fuenteBotones, colorBotones);
}

void AplicarColoresFormulario(QWidget* ventana, bool fuenteBotones, bool colorBotones) {
    if (!ventana)
        return;
    // Stored on every call, so the flags of the latest call are the ones a theme change repeats.
    ventana->setProperty(kPropiedadFormato, (fuenteBotones ? 1 : 0) | (colorBotones ? 2 : 0));
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
        if (esForma(w)) {
            ponerColorTexto(w, ColorApl);
        } else if (qobject_cast<QLabel*>(w)) {
            ponerColorTexto(w, ColorTexto);
        } else if (auto* boton = qobject_cast<QPushButton*>(w)) {
            if (colorBotones) {
                QPalette pal = boton->palette();
                pal.setColor(QPalette::Button, ColorFondo);
                boton->setPalette(pal);
            }
            if (fuenteBotones) {
                // The style hint lets Qt choose another sans serif font where this family is not
                // installed.
                QFont f(QStringLiteral("MS Sans Serif"), 10);
                f.setStyleHint(QFont::SansSerif);
                boton->setFont(f);
            }
        }
    }
    // The two named controls come after the loop, so their own settings win over the general ones.
    if (auto* lista = hijo<QWidget>(ventana, QStringLiteral("LsCmp"))) {
        QPalette pal = lista->palette();
        pal.setColor(QPalette::Text, ColorTexto2);
        lista->setPalette(pal);
    }
    if (auto* marco = hijo<QFrame>(ventana, QStringLiteral("ShCmp"))) {
        ponerColorTexto(marco, ColorFondo4);
        marco->setFrameShape(QFrame::Box);
    }
}

// The application's window icon serves as the cache: the first call draws and stores it, later
// calls return it. It uses the default theme, so it does not follow theme changes.
QIcon IconoPrincipal() {
    if (qApp && !QApplication::windowIcon().isNull())
        return QApplication::windowIcon();
    const QIcon icono(MenuConIconos::instancia().imagen(ImagenTema::ImApli, kTemaPorDefecto));
    if (qApp)
        QApplication::setWindowIcon(icono);
    return icono;
}

// The first call draws every picture, so it must come after the application object exists, which
// QPixmap requires.
const MenuConIconos& MenuConIconos::instancia() {
    // Never destroyed: pictures must not outlive the application object.
    static const MenuConIconos* unico = new MenuConIconos;
    return *unico;
}

// Each picture is stored at the numeric value of its enumerator, so a new enumerator also needs a
// larger array in the class.
MenuConIconos::MenuConIconos() {
    for (int t = 0; t < kTemas; ++t) {
        const iconos::ColoresDibujo c = coloresDibujo(t);
        auto& col = tema_;
        col[int(ImagenTema::ImApli)][t] = iconos::Aplicacion(c);
        col[int(ImagenTema::ImNom)][t] = iconos::NombrePrograma(c);
        col[int(ImagenTema::ImBuscar)][t] = iconos::Lupa(c, false);
        col[int(ImagenTema::ImBuscar2)][t] = iconos::Lupa(c, true);
        col[int(ImagenTema::ImInfo)][t] = iconos::Informacion(c);
        col[int(ImagenTema::ImMasDatos)][t] = iconos::MasDatos(c);
        col[int(ImagenTema::ImPregunta)][t] = iconos::Pregunta(c, false);
        col[int(ImagenTema::ImPregunta2)][t] = iconos::Pregunta(c, true);
        col[int(ImagenTema::ImPorcen)][t] = iconos::Porcentaje(c);
        col[int(ImagenTema::BotonDebajo)][t] = iconos::BotonAbajo(c, false);
        col[int(ImagenTema::BotonDebajo2)][t] = iconos::BotonAbajo(c, true);
        vistas_[t] = iconos::VistaPrevia(c);
    }
    fijas_[int(ImagenFija::VerDatosFis)] = iconos::VerDatos();
    fijas_[int(ImagenFija::ImporDatosFis)] = iconos::ImportarDatos();
    fijas_[int(ImagenFija::RegAEAT)] = iconos::Registro();
    for (int i = 0; i < 12; ++i)
        imagenes_[i] = iconos::Simbolo(i);
}

QPixmap MenuConIconos::imagen(ImagenTema cual, int tema) const {
    if (!temaValido(tema))
        tema = kTemaPorDefecto;
    return tema_[int(cual)][tema];
}

QPixmap MenuConIconos::imagen(ImagenFija cual) const { return fijas_[int(cual)]; }

// An index outside 0 to 11 gives a null pixmap instead of reading past the array.
QPixmap MenuConIconos::Imagen(int i) const {
    return i >= 0 && i < 12 ? imagenes_[i] : QPixmap();
}

QPixmap MenuConIconos::VistaTema(int tema) const {
    return vistas_[temaValido(tema) ? tema : kTemaPorDefecto];
}

// One shared sender, created on first use and kept until the process ends, so windows can connect
// to it at any time.
AvisoTema& AvisoTema::instancia() {
    static AvisoTema* unico = new AvisoTema;
    return *unico;
}

}  // namespace tesmira::shell
