/*
 * Runs the window in which one tax return is filled in: a page image as background, an edit box
 * moved over the current cell, and menus to save, print, delete and import. Showing it queues
 * Form_Activate, which finds the first image, asks for taxpayer and period, loads the return and
 * presents page 1. HojaActual and SlotActual then name the cell under edit, and typing passes
 * through cambioCmp into the model, the picture and the recalculation. grabarCaja has to run
 * before either index changes, because it writes to the cell they name. Closing goes through
 * QueryUnload unless Cambios holds kCerrarSinPreguntar.
 */
#include "forms/impresos_pan.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "forms/calculos.h"
#include "forms/enlaces_impreso.h"
#include "forms/pdf_oficial.h"
#include "forms/recalculo.h"
#include "forms/reglas_panel.h"
#include "maintenance/consultas.h"
#include "maintenance/seleccion.h"
#include "platform/system/carpetas.h"
#include "platform/system/escritorio.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/pantalla.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/favoritos.h"
#include "shell/opciones.h"
#include "shell/teclas.h"
#include "shell/temas.h"
#include "shell/utilidades.h"

namespace tesmira::forms {

using ui::aPixeles;
using ui::aTwips;

namespace {

// These sizes are twips, 1440 to the inch: 12075 is 805 pixels at 96 dots an inch. Cell positions
// and scroll values use the same unit, while Qt geometry is in pixels, hence the aPixeles and
// aTwips calls throughout.
constexpr int kAnchoPanel = 12075;
constexpr int kAltoMsg = 360;
constexpr int kAnchoVs = 255;
const QString kPanel = QStringLiteral("ImpresosPan");

BasesImpreso& basesImpreso() {
    static BasesImpreso b;
    return b;
}

// A database given through ponerBasesImpreso wins; a null one falls back to the shell's, each of
// the two on its own.
db::Database* bdApl() { return basesImpreso().apl ? basesImpreso().apl : shell::DbApl; }
db::Database* bdLegal() { return basesImpreso().legal ? basesImpreso().legal : shell::DbLegal; }

db::Recordset* rsContribuyentes() {
    auto b = mnt::basesDatosMnt();
    return b.rsContribuyentes ? b.rsContribuyentes : &shell::RsContribuyentes;
}
db::Recordset* rsSocios() {
    auto b = mnt::basesDatosMnt();
    return b.rsSocios ? b.rsSocios : &shell::RsSocios;
}

void pitido() { ui::dialogos().pitido(); }

// These two types are edited in box 1, aligned left; the rest use box 0, aligned right.
bool esTipoTexto(const QString& t) { return t == QLatin1String("A") || t == QLatin1String("F"); }

const char* const kTitulosHoja[] = {"&Primera\tF5", "&Anterior\tF6", "&Siguiente\tF7", "&Ultima\tF8"};
const int kTeclasHoja[] = {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8};

// Painting on the page picture for as long as it lives.
struct PintarFondo {
    // Member order matters: pintor is built on p, so p must come first. Users keep the object in a
    // block of its own, so the painter on the image has ended before the widget is asked to
    // repaint.
    QPainter p;
    PintorHoja pintor;
    PintarFondo(LienzoHoja* fondo, int puntos) : p(&fondo->imagen()), pintor(p, false) {
        p.setFont(FuenteHoja(puntos));
    }
};

}  // namespace

void ponerBasesImpreso(const BasesImpreso& b) { basesImpreso() = b; }

// ---- The page picture ---------------------------------------------------------

LienzoHoja::LienzoHoja(QWidget* padre) : QWidget(padre) { setFocusPolicy(Qt::ClickFocus); }

void LienzoHoja::ponerImagen(const QImage& img) {
    imagen_ = img.convertToFormat(QImage::Format_RGB32);
    // Fonts are sized for 96 dots an inch whatever the file says.
    imagen_.setDotsPerMeterX(3780);
    // 96 dots an inch divided by 0.0254 metres is 3779.5, rounded to 3780.
    imagen_.setDotsPerMeterY(3780);
    resize(imagen_.size());
    update();
}

void LienzoHoja::limpiar() {
    imagen_ = QImage();
    update();
}

void LienzoHoja::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // White goes first, so that a null image after limpiar() still leaves a blank sheet.
    p.fillRect(rect(), Qt::white);
    if (!imagen_.isNull()) p.drawImage(0, 0, imagen_);
}

void LienzoHoja::mouseReleaseEvent(QMouseEvent* e) {
    if (alSoltarRaton) alSoltarRaton(e->button(), e->modifiers(), e->position().toPoint());
}

// ---- Construction ---------------------------------------------------------------

ImpresosPan::ImpresosPan(QWidget* padre) : QDialog(padre) {
    setObjectName(kPanel);
    // The page area scrolls by itself: the window only takes the screen's height.
    setProperty(ui::kEncajePropio, true);
    setWindowIcon(padre ? padre->windowIcon() : QIcon());

    Menu = new QMenuBar(this);
    MnImpreso = Menu->addMenu(QStringLiteral("&Impreso"));
    // Entries count from 1 because entry i passes its own number to ElegirPagina. They stay hidden
    // until CargarMenu gives them text and visibility.
    for (int i = 1; i <= kEntradasImpreso; ++i) {
        MImpreso[i] = MnImpreso->addAction(QString());
        MImpreso[i]->setVisible(false);
        connect(MImpreso[i], &QAction::triggered, this, [this, i] { comando([this, i] { ElegirPagina(i); }); });
    }
    MImpreso[39] = MnImpreso->addSeparator();
    MImpreso[40] = MnImpreso->addAction(QStringLiteral("&Cambio de Código - Trimestre"));
    connect(MImpreso[40], &QAction::triggered, this, [this] { comando([this] { OpCambioCodigo(); }); });

    MnHoja = Menu->addMenu(QStringLiteral("&Hoja"));
    for (int i = 0; i < 4; ++i) {
        MHoja[i] = MnHoja->addAction(QString::fromUtf8(kTitulosHoja[i]));
        const int k = kTeclasHoja[i];
        connect(MHoja[i], &QAction::triggered, this, [this, k] { comando([this, k] { GestionDeHojas(k); }); });
    }
    MHoja[4] = MnHoja->addSeparator();
    MHoja[5] = MnHoja->addAction(QStringLiteral("Inicializar &Campos"));
    connect(MHoja[5], &QAction::triggered, this, [this] { comando([this] { OpIniCampos(); }); });

    MGrabar = Menu->addAction(QStringLiteral("&Grabar"));
    connect(MGrabar, &QAction::triggered, this, [this] {
        comando([this] {
            grabarCaja();
            // The callback places the notice itself and raises it over the page area, since PcInfo
            // is a sibling of PcWin and would otherwise lie in creation order.
            MostrarActualizando([this](bool visible, const QString& texto) {
                ui::fijarGeometriaTwips(*PcInfo, 1280, 90, 2400, 360);
                PcInfo->setIndent(ui::aPixeles(60));
                PcInfo->setText(texto);
                PcInfo->raise();
                PcInfo->setVisible(visible);
            });
            OpAceptarPanel();
        });
    });
    MImprimir = Menu->addAction(QStringLiteral("I&mprimir"));
    connect(MImprimir, &QAction::triggered, this, [this] {
        comando([this] { ctx.Modelo == QLatin1String("004") ? CargaPDF004() : OpImprimir(); });
    });
    MEliminar = Menu->addAction(QStringLiteral("&Eliminar"));
    connect(MEliminar, &QAction::triggered, this, [this] { comando([this] { OpEliminarPanel(); }); });
    MImportar = Menu->addAction(QStringLiteral("Imp&ortar"));
    connect(MImportar, &QAction::triggered, this, [this] { comando([this] { OpImportar(); }); });
    MnAyudaMenu = Menu->addMenu(QStringLiteral("&Ayuda        "));
    // The actions are made once and reused: CargarMenuAyudas later stores a document path in each
    // action's data, which is what the click opens.
    for (int i = 0; i < 7; ++i) {
        MnAyuda[i] = MnAyudaMenu->addAction(QString());
        MnAyuda[i]->setVisible(false);
        connect(MnAyuda[i], &QAction::triggered, this, [this, i] {
            ocultarAyuda();
            sistema::abrirDocumento(MnAyuda[i]->data().toString());
        });
    }
    MnAyudaMenu->menuAction()->setVisible(false);
    MSalir = Menu->addAction(QStringLiteral("&Salir          "));
    connect(MSalir, &QAction::triggered, this, [this] {
        ocultarAyuda();
        grabarCaja();
        close();
    });

    cuerpo_ = new QWidget(this);
    PcWin = new QWidget(cuerpo_);
    PcWin->setObjectName(QStringLiteral("PcWin"));
    PcWin->setAutoFillBackground(true);
    PcWin->setFocusPolicy(Qt::ClickFocus);
    PcWin->installEventFilter(this);
    PcFondo = new LienzoHoja(PcWin);
    PcFondo->setObjectName(QStringLiteral("PcFondo"));
    PcFondo->installEventFilter(this);
    // Qt reports the mouse in pixels and the cells keep twips, so the point is converted before
    // the search.
    PcFondo->alSoltarRaton = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
        SituarCampoPorClic(b, m, aTwips(p.x()), aTwips(p.y()));
    };
    // The boxes are children of PcFondo, so they scroll along with the page and their coordinates
    // are those of the cells.
    for (int k = 0; k < 2; ++k) {
        Cmp[k] = new QLineEdit(PcFondo);
        Cmp[k]->setObjectName(QStringLiteral("Cmp_%1").arg(k));
        Cmp[k]->setFrame(false);
        Cmp[k]->setTextMargins(0, 0, 0, 0);
        Cmp[k]->setAlignment(k == 0 ? Qt::AlignRight : Qt::AlignLeft);
        Cmp[k]->hide();
        Cmp[k]->installEventFilter(this);
        connect(Cmp[k], &QLineEdit::textChanged, this, [this, k] { cambioCmp(k); });
    }
    Vs = new QScrollBar(Qt::Vertical, cuerpo_);
    Vs->setObjectName(QStringLiteral("Vs"));
    Vs->installEventFilter(this);
    // The bar counts twips. The picture moves up by its value and keeps its x, which PresentarJPG
    // may have set to centre the page. The help box is placed beside the edit box and does not
    // scroll, so it is hidden.
    connect(Vs, &QScrollBar::valueChanged, this, [this](int v) {
        PcFondo->move(PcFondo->x(), -aPixeles(v));
        ocultarAyuda();
    });
    PcFondoAux = new QLabel(cuerpo_);
    PcFondoAux->hide();
    PcMsg = new QLabel(cuerpo_);
    PcMsg->setObjectName(QStringLiteral("PcMsg"));
    PcMsg->setAutoFillBackground(true);
    PcMsg->setIndent(aPixeles(400));
    LbCod = new QLabel(PcMsg);
    PcInfo = new QLabel(cuerpo_);
    PcInfo->setObjectName(QStringLiteral("PcInfo"));
    PcInfo->setAutoFillBackground(true);
    PcInfo->setFrameShape(QFrame::Box);
    PcInfo->hide();
    pcAyuda = new QFrame(cuerpo_);
    pcAyuda->setObjectName(QStringLiteral("pcAyuda"));
    pcAyuda->setAutoFillBackground(true);
    {
        QPalette pal = pcAyuda->palette();
        pal.setColor(QPalette::Window, QColor(255, 255, 225));
        pcAyuda->setPalette(pal);
    }
    shAyuda = new QFrame(pcAyuda);
    shAyuda->setFrameShape(QFrame::Box);
    lbInfo = new QLabel(pcAyuda);
    lbInfo->setWordWrap(true);
    lbInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbSalirAyuda = new QLabel(QStringLiteral(" X"), pcAyuda);
    lbSalirAyuda->installEventFilter(this);
    pcAyuda->hide();

    // Load.
    LbCod->setText(QString());
    PcWin->hide();
    Vs->hide();
    db::Database* apl = bdApl();
    db::Database* legal = bdLegal();
    // A constructor cannot reject the dialog, so a failure to open the files is only noted here;
    // Form_Activate reads the flag and closes the window.
    if (apl && legal && AbrirFicheros(*apl, *legal, ficheros)) {
        QPalette pal = PcMsg->palette();
        pal.setColor(QPalette::Window, shell::ColorTexto);
        PcMsg->setPalette(pal);
        QPalette pc = LbCod->palette();
        pc.setColor(QPalette::WindowText, shell::ColorTexto3);
        LbCod->setPalette(pc);
    } else {
        ficherosFallidos = true;
    }
    // Kept as a replaceable function. Its answer is the comma-separated text that aplicarSeleccion
    // splits, and an empty one counts as cancelled.
    seleccionar = [](const QString& tag, const QString& modelo, bool socio) {
        return socio ? mnt::SeleccionarSocio(tag) : mnt::SeleccionarCodigoPeriodo(tag, modelo);
    };
}

// done() already does both steps; repeating them covers a window destroyed without passing through
// it.
ImpresosPan::~ImpresosPan() {
    ficheros.cerrar();
    impreso.liberar();
}

// The final slash is needed: callers append file names straight to this text.
QString ImpresosPan::rutaEjercicio() const { return shell::PathAplicacion + shell::Ejercicio4() + QLatin1Char('/'); }

// ---- Activation ---------------------------------------------------------------------

void ImpresosPan::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The zero timer lets the show event finish first, because Form_Activate opens a selection
    // dialog and may close this window.
    if (primeraActivacion_) QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

// The flag drops before anything else, so later show events, or ones raised while the selection
// dialog is open, do not start it again. The order below counts: files, then fonts and layout,
// then the first image, then the selection, and the load last, since it needs the records the
// selection positions.
void ImpresosPan::Form_Activate() {
    if (!primeraActivacion_) return;
    primeraActivacion_ = false;
    auto fallo = [this] {
        // Set before done(), which would otherwise ask whether to save a return that was never
        // loaded.
        Cambios = kCerrarSinPreguntar;
        ui::cursorNormal();
        done(QDialog::Rejected);
    };
    if (ficherosFallidos) return fallo();
    bool esIndice = false;
    // On entry Seleccion carries either an option number, which is added to the favourites and
    // gives the caption, or the caption itself. Further down the same member is cleared and reused
    // for the taxpayer and period chosen.
    const int indice = Seleccion.toInt(&esIndice);
    if (esIndice) {
        shell::AgregarFavorito(indice);
        caption_ = shell::TextoOpcion(indice);
    } else {
        caption_ = Seleccion;
    }
    setWindowTitle(caption_);
    ctx.EtiquetaModelo = Tag;
    ctx.Modelo = Tag.mid(1);
    // A tag such as "T01" leaves "01" after its letter is cut; this model goes on as 004 from
    // here, including in the image names.
    if (ctx.Modelo == QLatin1String("01")) ctx.Modelo = QStringLiteral("004");
    puntos_ = TamañoFuente(ctx.Modelo);
    for (QLineEdit* c : Cmp) c->setFont(FuenteHoja(puntos_));
    PcFondo->setFont(FuenteHoja(puntos_));
    // The letter goes into the image name: tag "T303" looks for 303E101.JPG, while a tag starting
    // with 'A' or model 004 takes 'A', as in 004EA01.JPG.
    const QString letra = Tag.startsWith(QLatin1Char('A')) || ctx.Modelo == QLatin1String("004")
                              ? QStringLiteral("A")
                              : QStringLiteral("1");
    Cambios = 0;

    // Layout: the screen's height, the whole window (its title bar too) on it.
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    const int altoPantalla = pantalla ? aTwips(pantalla->availableGeometry().height()) : 9000;
    // The wanted height leaves room for the help strip and 250 twips more; tamanoDisponible may
    // lower it further, never raise it. Without a screen 9000 twips are assumed.
    int alto = altoPantalla - kAltoMsg - 250;
    if (const QSize sitio = ui::tamanoDisponible(*this); !sitio.isEmpty()) alto = std::min(alto, aTwips(sitio.height()));
    resize(aPixeles(kAnchoPanel), aPixeles(alto));
    colocarZonas();
    PcFondo->move(0, 0);
    LbCod->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (pantalla) {
        // Centred at the top, its frame on the screen.
        ui::encajarEnPantalla(*this);
        const QRect zona = pantalla->availableGeometry();
        move(zona.x() + std::max(0, (zona.width() - frameGeometry().width()) / 2), zona.y());
    }

    // Page 1 must be there (or come from the previous exercise).
    const QString imagen = ctx.Modelo + QLatin1Char('E') + letra + QStringLiteral("01.JPG");
    const QString ruta = sistema::buscarSinDistinguirMayusculas(rutaEjercicio(), imagen);
    if (!ruta.isEmpty()) {
        PresentarJPG(ruta);
    } else if (!CopiarJPG(ctx.Modelo, imagen)) {
        ui::informar(QStringLiteral("Faltan ficheros necesarios para cumplimentar el modelo. \r\r Debera "
                                    "reinstalar el último CD recibido."));
        return fallo();
    }
    // Painted at once, so that the first page can be seen while the selection dialog is open.
    repaint();

    const bool socio = mnt::PideSocio(ctx.Modelo);
    Seleccion.clear();
    Seleccion = seleccionar(mnt::TagSeleccionImpreso(Tag, false), ctx.Modelo, socio);
    // A cancelled selection, a text with too few parts or a record not found all end here, before
    // anything is loaded.
    if (Seleccion.isEmpty() || !aplicarSeleccion(Seleccion)) return fallo();
    if (!cargar()) return fallo();
    ui::cursorNormal();
}

// The parts are kind, period, code and, for a partner, NIF and validity date. "E,2,15" gives
// period 2 and code 15 as both key and entity. With kind "S" the key is the NIF, while
// codigoEntidad keeps the code of the entity the partner belongs to. Fewer than three parts are
// refused before any member changes.
bool ImpresosPan::aplicarSeleccion(const QString& seleccion) {
    const QStringList p = seleccion.split(QLatin1Char(','));
    if (p.size() < 3) return false;
    const QString tipo = p[0];
    const QString periodo = p[1];
    const QString codigo = p[2].trimmed();
    QString clave, nif;
    if (tipo == QLatin1String("S")) {
        nif = p.value(3).trimmed();
        codigoEntidad = codigo;
        clave = nif;
    } else {
        codigoEntidad = codigo;
        clave = codigo;
    }
    fechaValidezNif = mnt::PideSocio(ctx.Modelo) ? p.value(4).trimmed() : QString();
    // The date belongs to a partner's NIF, so it is dropped for another kind even when the text
    // carries one. OpImprimir passes it on.
    if (tipo != QLatin1String("S")) fechaValidezNif.clear();
    LbCod->setText(QStringLiteral("Código  ") + clave);
    // These two properties are read back later: the period by textoEdicion and the kind by
    // OpImportar. They must stay equal to ctx.Periodo and ctx.TipoDeclarante, set just below.
    LbCod->setProperty("Tag", periodo);
    PcMsg->setProperty("Tag", tipo);
    ctx.Periodo = periodo;
    ctx.TipoDeclarante = tipo;
    ctx.Clave = clave;
    ctx.Seleccion = seleccion;
    ui::CursorEspera espera;
    return situarRegistros(tipo, clave, codigoEntidad, nif);
}

// The taxpayer is positioned first, because the partner is looked up within that entity. Both rows
// are copied into ctx, so later moves of the shared recordsets do not alter them.
bool ImpresosPan::situarRegistros(const QString& tipo, const QString&, const QString& entidad, const QString& nif) {
    db::Recordset* rc = rsContribuyentes();
    if (!mnt::SituarContribuyente(*rc, entidad)) return false;
    ctx.Contribuyente = FilaDatos::desde(*rc);
    // Emptied first, so that the partner of an earlier selection does not stay behind when a
    // taxpayer is chosen.
    ctx.Socio = FilaDatos();
    if (tipo == QLatin1String("S")) {
        db::Recordset* rs = rsSocios();
        if (!mnt::ExisteNif(entidad, nif, *rs)) return false;
        ctx.Socio = FilaDatos::desde(*rs);
    }
    return true;
}

bool ImpresosPan::cargar() {
    ui::CursorEspera espera;
    EnganchesCarga eng;
    // The load may ask for an image; one that is not in the exercise's folder is passed over
    // without a message.
    eng.presentarImagen = [this](const QString& fichero) {
        const QString r = sistema::buscarSinDistinguirMayusculas(rutaEjercicio(), fichero);
        if (!r.isEmpty()) PresentarJPG(r);
    };
    if (!CargarImpreso(impreso, ctx, ficheros, eng)) return false;
    if (ctx.Modelo == QLatin1String("214") && bdLegal())
        EscalaGraCargar(*bdLegal(), impreso.EscalaImpreso, ctx.modeloE());
    // The menu comes before the page: CargarMenu also sets NumeroHojas, which GestionDeHojas and
    // ElegirPagina use as their limit.
    CargarMenu();
    HojaActual = 1;
    PresentarHoja(1);
    return true;
}

void ImpresosPan::CargarMenu() {
    NumeroHojas = impreso.numHojas();
    const MenuImpreso m = CargarMenuEntradas(ctx.Modelo, NumeroHojas);
    for (int i = 1; i <= kEntradasImpreso; ++i) {
        MImpreso[i]->setText(m.entradas[i].texto);
        MImpreso[i]->setVisible(m.entradas[i].visible);
    }
    // The entry that clears the page's fields, index 5, stays visible even when the model has no
    // page navigation.
    for (QAction* a : MHoja)
        if (a != MHoja[5]) a->setVisible(m.navegacion);
    CargarMenuAyudas(ctx.Modelo);
}

// Brings the model's images over from the previous exercise's folder. It gives up when the model
// has no list or a file is missing there; files copied up to that point remain in the new folder.
bool ImpresosPan::CopiarJPG(const QString& modelo, const QString& imagen) {
    const QStringList lista = FicherosCopiarJPG(modelo);
    if (lista.isEmpty()) return false;
    const QString origen = shell::PathAplicacion + shell::EjercicioAnterior4() + QLatin1Char('/');
    const QString destino = rutaEjercicio();
    for (const QString& f : lista) {
        const QString de = sistema::buscarSinDistinguirMayusculas(origen, f);
        if (de.isEmpty()) return false;
        // Repeats the same file for as long as the error dialog answers "retry". Another answer
        // abandons the whole copy.
        for (;;) {
            QString error;
            const QString a = destino + f;
            // Each attempt starts from a free name, so what a failed attempt left there does not
            // get in the way.
            QFile::remove(a);
            if (QDir().mkpath(destino) && sistema::copiarFichero(de, a, &error)) break;
            const int r = shell::TratarError(QStringLiteral("Rutinas Generales"), QStringLiteral("FicheroEnUso%()"),
                                             {75, error.isEmpty() ? QStringLiteral("Error de acceso a ruta o archivo") : error},
                                             modelo);
            if (r != shell::kErrorReintentar) return false;
        }
    }
    const QString ruta = sistema::buscarSinDistinguirMayusculas(destino, imagen);
    if (!ruta.isEmpty()) PresentarJPG(ruta);
    return true;
}

// ---- Pages ----------------------------------------------------------------------------

void ImpresosPan::PresentarJPG(const QString& ruta) {
    QImage img(ruta);
    // An unreadable image becomes a white sheet of the size of the page area, on which the cells
    // can still be drawn and edited.
    if (img.isNull()) img = QImage(PcWin->width(), PcWin->height(), QImage::Format_RGB32), img.fill(Qt::white);
    PcFondo->ponerImagen(img);
    // The scroll range is the part of the page that does not fit. A page 16000 twips high in an
    // area of 10000 gives a maximum of 6000, a page step of 1200 and a single step of 6030 / 20 =
    // 301.
    const int diferencia = aTwips(PcFondo->height()) - aTwips(PcWin->height());
    if (diferencia > 0) {
        Vs->setMaximum(diferencia);
        Vs->setPageStep(diferencia / 5);
        Vs->setSingleStep((diferencia + 30) / 20);
    } else {
        Vs->setMaximum(0);
    }
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    int x = 0;
    // The page is centred only on a screen more than 8000 twips high; on a lower one it stays at
    // the left edge.
    if (pantalla && aTwips(pantalla->availableGeometry().height()) > 8000)
        x = std::max(0, (PcWin->width() - PcFondo->width()) / 2);
    // Resetting the bar can fire its handler, which moves the page with its old x, so the final
    // move must follow.
    Vs->setValue(0);
    PcFondo->move(x, 0);
    Vs->setEnabled(true);
    PcFondo->show();
    Vs->show();
    PcWin->show();
}

// Callers set HojaActual before the call: the title, the drawing of the cells and the first edit
// position all use it, while `hoja` only picks the image. Errors are reported here and do not
// reach the caller.
void ImpresosPan::PresentarHoja(int hoja) {
    ui::CursorEspera espera;
    try {
        PcFondo->limpiar();
        PcFondo->hide();
        QString t = windowTitle();
        if (!Tag.startsWith(QLatin1Char('A'))) t += QStringLiteral(" - Trimestre ") + ctx.Periodo;
        const int coma = t.indexOf(QLatin1Char(','));
        if (coma >= 0) t = t.left(coma);
        setWindowTitle(t + QStringLiteral(", hoja ") + QString::number(HojaActual));
        const QString carpeta = rutaEjercicio();
        auto existe = [&](const QString& n) { return !sistema::buscarSinDistinguirMayusculas(carpeta, n).isEmpty(); };
        const QString nombre = ImagenDePagina(ctx.Modelo, ctx.Periodo, hoja, existe);
        const QString ruta = sistema::buscarSinDistinguirMayusculas(carpeta, nombre);
        if (!ruta.isEmpty()) {
            // The flag goes up before the first cell is opened, because textoEdicion fetches the
            // data of a 'C' cell only while it is up. It comes down once the box is placed.
            impreso.HojaRecienPresentada = true;
            PresentarJPG(ruta);
            redibujarHoja();
            // Both boxes are shown for a moment; SituarCampoEdicion hides the one that does not
            // suit the cell, and IrCampoSiguiente hides both if no cell is accessible.
            for (QLineEdit* c : Cmp) c->show();
            SlotActual = IrCampoSiguiente(0);
            impreso.HojaRecienPresentada = false;
        } else {
            // The notice appears once per window; further missing pages are just left blank.
            if (avisoHojaPendiente_) {
                avisoHojaPendiente_ = false;
                ui::informar(QStringLiteral("No se ha encontrado la hoja %1 del modelo %2.")
                                 .arg(hoja, 2, 10, QLatin1Char('0'))
                                 .arg(ctx.modeloE() + ctx.Periodo));
            }
            Vs->hide();
            PcFondo->resize(PcWin->size());
            // With both boxes hidden cajaVisible() gives -1, so grabarCaja stores nothing while a
            // page without image is up.
            for (QLineEdit* c : Cmp) c->hide();
        }
    } catch (...) {
        shell::TratarError(kPanel, QStringLiteral("PresentarHoja()"), shell::errorDe(std::current_exception()));
    }
}

void ImpresosPan::redibujarHoja() {
    if (PcFondo->imagen().isNull() || HojaActual < 1 || HojaActual > impreso.numHojas()) return;
    {
        // The inner block ends the painter before update() is called.
        PintarFondo f(PcFondo, puntos_);
        DibujarHoja(f.pintor, impreso.hoja(HojaActual), 0, 0, 0);
    }
    PcFondo->update();
}

// Receives any key the edit box gets and ignores all but F5 to F8. F6 on the first page and F7 on
// the last beep, while F5 and F8 do nothing if their page is already up.
void ImpresosPan::GestionDeHojas(int tecla) {
    if (NumeroHojas <= 1) return;
    int nueva = HojaActual;
    switch (tecla) {
    case Qt::Key_F5: nueva = 1; break;
    case Qt::Key_F6:
        if (HojaActual == 1) { pitido(); return; }
        nueva = HojaActual - 1;
        break;
    case Qt::Key_F7:
        if (HojaActual >= NumeroHojas) { pitido(); return; }
        nueva = HojaActual + 1;
        break;
    case Qt::Key_F8: nueva = NumeroHojas; break;
    default: return;
    }
    if (nueva == HojaActual) return;
    // The box is stored while HojaActual still names the old page; after the change its text would
    // land in a cell of the new one.
    grabarCaja();
    HojaActual = nueva;
    PresentarHoja(HojaActual);
}

void ImpresosPan::ElegirPagina(int entrada) {
    // In these two models entry 35 means "next page": from page 3 it opens page 4, and on the last
    // page it does nothing. Choosing the current page is silent here, where other models beep.
    const bool certificados = ctx.Modelo == QLatin1String("002") || ctx.Modelo == QLatin1String("003");
    int hoja = entrada;
    if (certificados) {
        if (entrada == 35) {
            if (HojaActual >= NumeroHojas) return;
            hoja = HojaActual + 1;
        }
        if (hoja == HojaActual) return;
    } else if (hoja == HojaActual) {
        pitido();
        return;
    }
    // Entries beyond the loaded pages are ignored, before the box is stored or the page changed.
    if (hoja < 1 || hoja > NumeroHojas) return;
    grabarCaja();
    HojaActual = hoja;
    PresentarHoja(hoja);
}

// ---- The edit box -----------------------------------------------------------------

CampoImpreso* ImpresosPan::celdaActual() {
    if (HojaActual < 1 || HojaActual > impreso.numHojas() || SlotActual < 0 || SlotActual >= kSlotsVisitados)
        return nullptr;
    CampoImpreso& c = impreso.hoja(HojaActual).Campos[SlotActual];
    return c.vacio() ? nullptr : &c;
}

// isHidden() tells only whether the box itself was hidden. isVisible() would also be false while
// the window is not on screen, and the text would not be stored. Box 0 wins if both are shown.
int ImpresosPan::cajaVisible() const {
    if (!Cmp[0]->isHidden()) return 0;
    if (!Cmp[1]->isHidden()) return 1;
    return -1;
}

// Writes the box's text to the current cell and onto the picture. It does nothing when no box is
// shown, no cell is current or the page is hidden, so commands can call it without checking first.
void ImpresosPan::grabarCaja() {
    const int k = cajaVisible();
    CampoImpreso* c = celdaActual();
    if (k < 0 || !c || PcFondo->isHidden()) return;
    if (ctx.Modelo == QLatin1String("308") && HojaActual == 1) {
        // Only the section of the kind of taxation filed may hold amounts.
        const int tipo = static_cast<int>(impreso.numero(1, 48));
        for (int b = 1; b <= 20; ++b) {
            // Finds which of boxes 1 to 20 of page 1 is the cell under edit. An undefined box
            // gives nullptr, which never equals c, and a cell outside that range passes without
            // the check.
            if (impreso.celda(1, b) != c) continue;
            const QString t = Cmp[k]->text().trimmed();
            // Text that is not a number counts as 0 for the check.
            const double importe = texto::esNumero(t) ? texto::valorNumero(t) : 0;
            const QString rechazo = RechazoTributacion308(tipo, b, importe);
            if (!rechazo.isEmpty()) {
                ui::informar(rechazo);
                // Clearing raises cambioCmp, which stores and recalculates; the write further down
                // then stores the same empty text again.
                Cmp[k]->clear();
            }
            break;
        }
    }
    // With no picture there is nothing to paint on, so the value is stored with a null painter.
    if (PcFondo->imagen().isNull()) {
        GrabarValorCampo(nullptr, *c, Cmp[k]->text(), 0, 0);
        return;
    }
    {
        PintarFondo f(PcFondo, puntos_);
        GrabarValorCampo(&f.pintor, *c, Cmp[k]->text(), 0, 0);
    }
    PcFondo->update();
}

// Chooses what the box shows when it opens on a cell, according to the class of the cell's
// formula. It does not write to the cell: a default proposed here reaches it only when grabarCaja
// stores the box or the user types.
QString ImpresosPan::textoEdicion(const CampoImpreso& c, bool& cambiar) const {
    cambiar = true;
    const QString t = FormatearCampo(c);
    const QString& tipo = c.TipoCampo;
    const bool importe = tipo == QLatin1String("N") || tipo == QLatin1String("P");
    auto formaEdicion = [&] {
        // An amount of type N or P opens as "0,00" when its formatted text is empty, and otherwise
        // with the pattern "0.00" applied to the stored number. Other types keep the text as
        // formatted.
        if (!importe) return t;
        return t.isEmpty() ? QStringLiteral("0,00") : texto::formatear(c.ValorNume, QStringLiteral("0.00"));
    };
    const CalculoCompilado* k = impreso.calculo(c);
    if (!k) return formaEdicion();
    const QString& cuerpo = k->cuerpo;
    switch (k->clase) {
    case 'E': {
        static const QStringList propios = {"003", "099", "027", "050", "051", "052"};
        // The other functions and the sums show the cell's value in the box's
        // own form: the box must never carry another cell's text into this one.
        return propios.contains(cuerpo.left(3)) ? t : formaEdicion();
    }
    case 'F': return formaEdicion();
    case 'D': {
        const QChar p = cuerpo.isEmpty() ? QChar() : cuerpo.at(0);
        if (p == QLatin1Char('T')) {
            QString periodo = LbCod->property("Tag").toString();
            // Model 349 needs two characters: period "A" is shown as "0A" and "2" as "2T", while a
            // period that already has two stays as it is.
            if (ctx.EtiquetaModelo == QLatin1String("T349") && periodo.size() == 1)
                periodo = periodo == QLatin1String("A") ? QStringLiteral("0A") : periodo + QLatin1Char('T');
            return periodo;
        }
        if (p == QLatin1Char('X')) return CalcularMarcaX(impreso, cuerpo);
        if (p == QLatin1Char('%')) {
            // "F" is the mark TratarTeclaCampo leaves when the user types over a formula. The
            // typed percentage then stays; without the mark the default is worked out again each
            // time the cell is opened.
            if (c.ValorAlfa == QLatin1String("F")) return texto::formatear(c.ValorNume, QStringLiteral("0.00"));
            return texto::formatear(CalcularPorcentajeDefecto(impreso, cuerpo), QStringLiteral("0.00"));
        }
        // From here on the body only proposes a default for a blank cell: M the month in words, D
        // the day, Z the month's number, E a year, and otherwise the body itself as literal text.
        if (!t.trimmed().isEmpty()) return t;
        const QDate hoy = ctx.hoy();
        if (p == QLatin1Char('M')) return shell::MesEnLetra(hoy.month());
        if (p == QLatin1Char('D')) return QString::number(hoy.day());
        if (p == QLatin1Char('Z')) return QString::number(hoy.month());
        if (p == QLatin1Char('E')) return ObtenerAñoDefecto(cuerpo.back(), hoy);
        return cuerpo;
    }
    case 'C':
        // Data is fetched only while the page is being presented, and then for a blank cell or for
        // a body containing '|', which is fetched even over existing text. Later visits show what
        // the cell holds.
        if (impreso.HojaRecienPresentada && (t.trimmed().isEmpty() || cuerpo.contains(QLatin1Char('|'))))
            return CalcularCampoDato(impreso, ctx, c.NumCar, cuerpo);
        return t;
    default: return formaEdicion();
    }
}

// Moves editing to a slot of the current page. The text of the previous cell must be stored before
// the call, because SlotActual changes first and the box is then filled from the new cell. An
// empty slot leaves the boxes as they were, though SlotActual already points to it.
void ImpresosPan::SituarCampoEdicion(int slot) {
    SlotActual = slot;
    CampoImpreso* c = celdaActual();
    if (!c) return;
    const int k = esTipoTexto(c->TipoCampo) ? 1 : 0;
    QLineEdit* caja = Cmp[k];
    // The flag goes off first: shortening the box cuts the old text, and that
    // change must not reach the new cell.
    tecleando_[k] = false;
    // A width of 0 means no limit; 32767 is the default maximum of a QLineEdit.
    caja->setMaxLength(c->NumCar > 0 ? c->NumCar : 32767);
    bool cambiar = true;
    const QString t = textoEdicion(*c, cambiar);
    if (cambiar) caja->setText(t);
    tecleando_[k] = true;
    // The box starts 15 twips, one pixel at 96 dots an inch, to the right of the cell.
    caja->setGeometry(aPixeles(c->PCurrX + 15), aPixeles(c->PCurrY), aPixeles(c->PAncho), aPixeles(c->PAlto));
    caja->selectAll();
    caja->show();
    Cmp[1 - k]->hide();
    PcMsg->clear();
    pcAyuda->hide();
    if (c->IndiceAyuda >= 0 && c->IndiceAyuda < int(impreso.ListaAyudas.size())) {
        const QString ayuda = impreso.ListaAyudas[c->IndiceAyuda];
        // Help with a line break goes to the pop-up beside the box, and a single line to the strip
        // at the bottom.
        if (ayuda.contains(QStringLiteral("\r\n"))) PresentarValoresDeAyuda(k, ayuda);
        else PcMsg->setText(ayuda);
    }
    PcFondo->update();
    // Here isVisible() is meant: the focus is taken only when the box is really on screen.
    if (caja->isVisible()) caja->setFocus();
}

// Opens the first accessible cell at or after `slot` and returns its number, so callers that want
// to advance pass SlotActual + 1. If cell 40 is the last accessible one, a call with 41 finds
// nothing, beeps, returns to 40 and scrolls to the bottom. With no accessible cell on the page
// both boxes are hidden and SlotActual is returned unchanged.
int ImpresosPan::IrCampoSiguiente(int slot) {
    auto accesible = [this](int s) {
        const CampoImpreso& c = impreso.hoja(HojaActual).Campos[s];
        return !c.vacio() && c.Accesible;
    };
    if (HojaActual < 1 || HojaActual > impreso.numHojas()) return SlotActual;
    for (int s = std::max(slot, 0); s < kSlotsVisitados; ++s)
        if (accesible(s)) { SituarCampoEdicion(s); return s; }
    // Past the last cell: back to the last accessible one, one pass only.
    pitido();
    int hallado = -1;
    for (int s = kSlotsVisitados - 1; s >= 0; --s)
        if (accesible(s)) { hallado = s; break; }
    if (hallado >= 0) SituarCampoEdicion(hallado);
    else { pitido(); for (QLineEdit* c : Cmp) c->hide(); }
    if (Vs->isVisible()) Vs->setValue(Vs->maximum());
    return hallado >= 0 ? hallado : SlotActual;
}

// The mirror of IrCampoSiguiente. From slot 0 the caller passes -1: the first loop does not run,
// there is a beep, and the search goes forward to the first accessible cell, with the page
// scrolled to the top.
int ImpresosPan::IrCampoAnterior(int slot) {
    auto accesible = [this](int s) {
        const CampoImpreso& c = impreso.hoja(HojaActual).Campos[s];
        return !c.vacio() && c.Accesible;
    };
    if (HojaActual < 1 || HojaActual > impreso.numHojas()) return SlotActual;
    for (int s = std::min(slot, kSlotsVisitados - 1); s >= 0; --s)
        if (accesible(s)) { SituarCampoEdicion(s); return s; }
    pitido();
    int hallado = -1;
    for (int s = 0; s < kSlotsVisitados; ++s)
        if (accesible(s)) { hallado = s; break; }
    if (hallado >= 0) SituarCampoEdicion(hallado);
    else { pitido(); for (QLineEdit* c : Cmp) c->hide(); }
    if (Vs->isVisible()) Vs->setValue(0);
    return hallado >= 0 ? hallado : SlotActual;
}

void ImpresosPan::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Resizes before activation are ignored, since Form_Activate sets the size and lays the areas
    // out itself.
    if (!primeraActivacion_) colocarZonas();
}

// Works in twips and may run at any time, as it derives all positions from the window's present
// size. At a width of 12075 the page area takes 12075 - 255 - 130 = 11690, the scroll bar starts
// at 11690, and 130 stay free at the right.
void ImpresosPan::colocarZonas() {
    // The menu on top, the strip of the code and the help line at the bottom, the
    // page and its scroll bar between them, whatever the window's height.
    const int ancho = std::max(aTwips(width()), kAnchoVs + 130 + 2500);
    const int altoMenu = aTwips(Menu->sizeHint().height());
    Menu->setGeometry(0, 0, width(), aPixeles(altoMenu));
    // The floor leaves at least 300 twips of page area above the help strip, so no height turns
    // negative in a very low window.
    const int altoCuerpo = std::max(aTwips(height()) - altoMenu, kAltoMsg + 300);
    ui::fijarGeometriaTwips(*cuerpo_, 0, altoMenu, ancho, altoCuerpo);
    const int topMsg = altoCuerpo - kAltoMsg;
    ui::fijarGeometriaTwips(*PcMsg, 0, topMsg, ancho, kAltoMsg);
    ui::fijarGeometriaTwips(*PcWin, 0, 0, ancho - kAnchoVs - 130, topMsg);
    ui::fijarGeometriaTwips(*Vs, ancho - kAnchoVs - 130, 0, kAnchoVs, topMsg);
    LbCod->setGeometry(PcMsg->width() - aPixeles(500) - aPixeles(2000), 0, aPixeles(2000), PcMsg->height());
    // The page scrolls over what the area now shows.
    const int diferencia = aTwips(PcFondo->height()) - aTwips(PcWin->height());
    // The scroll position is kept, unlike in PresentarJPG. If the new maximum lies below it, Qt
    // lowers the value and the handler moves the page to match.
    Vs->setMaximum(std::max(0, diferencia));
    if (diferencia > 0) {
        Vs->setPageStep(diferencia / 5);
        Vs->setSingleStep((diferencia + 30) / 20);
    }
}

// Scrolls one step at a time until the lower edge of the edit box is inside the page area, at
// least 250 twips from the top and 100 from the bottom, or the bar reaches its end.
void ImpresosPan::MantenerCampoVisible() {
    if (!Vs->isVisible()) return;
    const int k = cajaVisible();
    if (k < 0) return;
    QLineEdit* caja = Cmp[k];
    // The limit ends the loop if steps up and down should alternate, as they could in an area
    // lower than the two margins need.
    for (int vuelta = 0; vuelta < 10000; ++vuelta) {
        // The page's y is negative once scrolled, so the sum is the edge as seen in the page area.
        // In an area of 10000 with steps of 301, an edge at 10500 goes to 10199 and then 9898,
        // where 9898 + 100 fits and the loop stops.
        const int abajo = aTwips(PcFondo->y()) + aTwips(caja->y()) + aTwips(caja->height());
        // The single step can be 0 when the page fits, and a step of 0 would never move the bar.
        const int paso = std::max(1, Vs->singleStep());
        if (abajo < 250 && Vs->value() > 0) Vs->setValue(std::max(0, Vs->value() - paso));
        else if (abajo + 100 > aTwips(PcWin->height()) && Vs->value() < Vs->maximum())
            Vs->setValue(std::min(Vs->maximum(), Vs->value() + paso));
        else break;
    }
}

// Handles the keys that move between cells, scroll or open a tool. A key it has used up comes back
// as 0, which tells eventFilter to keep it from the edit box; other keys return unchanged. The
// movements store the box before SlotActual changes.
void ImpresosPan::TratarTeclaCampo(int& tecla, Qt::KeyboardModifiers mods) {
    const bool ctrl = mods & Qt::ControlModifier;
    const int k = cajaVisible();
    CampoImpreso* c = celdaActual();
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        grabarCaja();
        SlotActual = IrCampoSiguiente(SlotActual + 1);
        MantenerCampoVisible();
        tecla = 0;
        return;
    case Qt::Key_Up:
        grabarCaja();
        SlotActual = IrCampoAnterior(SlotActual - 1);
        MantenerCampoVisible();
        tecla = 0;
        return;
    case Qt::Key_PageUp:
        grabarCaja();
        // The page keys move by the bar's single step, not its page step, and stop at the ends.
        // The current cell stays the same, so it can scroll out of sight.
        Vs->setValue(Vs->value() > Vs->singleStep() ? Vs->value() - Vs->singleStep() : 0);
        tecla = 0;
        return;
    case Qt::Key_PageDown:
        grabarCaja();
        Vs->setValue(Vs->value() + Vs->singleStep() >= Vs->maximum() ? Vs->maximum() : Vs->value() + Vs->singleStep());
        tecla = 0;
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        grabarCaja();
        // Only with Ctrl do these keys jump, to the first or last accessible cell. Alone, they
        // store the box and go no further.
        if (ctrl && tecla == Qt::Key_Home) {
            SlotActual = IrCampoSiguiente(0);
            Vs->setValue(0);
        } else if (ctrl) {
            SlotActual = IrCampoAnterior(kSlotsVisitados - 1);
            if (Vs->isVisible()) Vs->setValue(Vs->maximum());
        }
        tecla = 0;
        return;
    case Qt::Key_F1:
        shell::MostrarAyuda();
        tecla = 0;
        return;
    case Qt::Key_F4:
        // The calculator opens for amounts and percentages only, types N and P; the second
        // argument tells it which of the two it is.
        if (c && k >= 0 && (c->TipoCampo == QLatin1String("P") || c->TipoCampo == QLatin1String("N")))
            shell::LlamarCalculadora(Cmp[k], c->TipoCampo == QLatin1String("N"));
        tecla = 0;
        return;
    default: break;
    }
    // Only digits, comma, minus and period count as typing over; deleting text does not set the
    // mark. It is set at the key press, before the text change reaches cambioCmp.
    const bool cifra = (tecla >= Qt::Key_0 && tecla <= Qt::Key_9) || tecla == Qt::Key_Comma ||
                       tecla == Qt::Key_Minus || tecla == Qt::Key_Period;
    // Typing over a formula's result marks the cell as the user's.
    if (cifra && c && c->tieneCalculo()) c->ValorAlfa = QStringLiteral("F");
}

// Decides whether a typed character may enter a cell of type `tipo`. True lets the box insert it
// by itself. False means that the key was refused or that the result was already written here, so
// the caller must swallow it.
bool ImpresosPan::FiltrarTeclaCampo(QLineEdit* caja, QChar ch, const QString& tipo) {
    if (ch == QChar(shell::kTeclaIntro)) return false;
    shell::CampoTexto campo{caja->text(), caja->cursorPosition(), caja->hasSelectedText() ? caja->selectionStart() : 0,
                            int(caja->selectedText().size())};
    shell::TeclaFiltrada f{ch, campo};
    const QChar t = tipo.isEmpty() ? QChar() : tipo.at(0);
    // A cell of type L takes no typing at all.
    if (t == QLatin1Char('L')) return false;
    // Case matters: 'n' admits digits, 'N' an amount filtered with its surrounding text, and P, D
    // and X decimals. A type without a filter leaves the character and the text as they came, so
    // the check below returns true.
    if (t == QLatin1Char('n')) f.tecla = shell::FiltrarTeclaDigito(ch);
    else if (t == QLatin1Char('N')) f = shell::FiltrarTeclaImporte(campo, ch, tipo);
    else if (t == QLatin1Char('P') || t == QLatin1Char('D') || t == QLatin1Char('X'))
        f.tecla = shell::FiltrarTeclaDecimal(campo.texto, ch);
    if (f.tecla && *f.tecla == ch && f.campo == campo) return true;  // the box types it itself
    // The filter changed the key or the text, so the result is put together here and written in
    // one go, with the cursor placed to match.
    const shell::CampoTexto nuevo = shell::teclear(f);
    if (!(nuevo == campo)) {
        QString texto = nuevo.texto;
        // setText() would cut a text that is too long; refusing the key keeps what was there.
        if (caja->maxLength() > 0 && texto.size() > caja->maxLength()) return false;
        caja->setText(texto);
        caja->setCursorPosition(nuevo.cursor);
    }
    return false;
}

// Takes a plain left click, in twips on the page picture. The cell's borders count as inside, and
// a click outside the cells changes nothing.
void ImpresosPan::SituarCampoPorClic(Qt::MouseButton boton, Qt::KeyboardModifiers mods, int x, int y) {
    if (boton != Qt::LeftButton || (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) return;
    if (HojaActual < 1 || HojaActual > impreso.numHojas()) return;
    const HojaImpreso& h = impreso.hoja(HojaActual);
    for (int s = 0; s < kSlotsVisitados; ++s) {
        const CampoImpreso& c = h.Campos[s];
        if (c.vacio()) continue;
        if (x < c.PCurrX || x > c.PCurrX + c.PAncho || y < c.PCurrY || y > c.PCurrY + c.PAlto) continue;
        // The search goes on after the beep, so an accessible cell that overlaps a locked one can
        // still take the click.
        if (!c.Accesible) { pitido(); continue; }
        // Stored first, while SlotActual still names the cell being left.
        grabarCaja();
        SituarCampoEdicion(s);
        return;
    }
}

void ImpresosPan::cambioCmp(int k) {
    // The flag is down while SituarCampoEdicion fills the box, so text shown for a new cell is not
    // taken as typed.
    if (!tecleando_[k]) return;
    CampoImpreso* c = celdaActual();
    if (!c) return;
    QLineEdit* caja = Cmp[k];
    if (k == 0 && HojaActual == 1) {
        const int casilla = impreso.MapaInverso[0][SlotActual];
        auto numero = [this](int b) { return Moneda::desdeDouble(impreso.numero(1, b)); };
        // False means that the text was already in place. That ends the recursion: setting "0,00"
        // calls cambioCmp again, the inner call finds the text equal and goes on to store it, and
        // the outer call returns without storing it twice.
        auto poner = [&](const QString& t) {
            if (caja->text() == t) return false;
            caja->setText(t);  // raises the change again, which stores it
            return true;
        };
        // The value is 0 unless base minus resta is positive, and never above 660,14. With base
        // 1000 and resta 200, a typed 700 becomes 660,14 and 500 stays; with base 200 and resta
        // 200 any amount becomes 0,00.
        auto tope = [&](int base, int resta) {
            if ((numero(base) - numero(resta)) <= Moneda()) {
                c->ValorNume = 0;
                return poner(QStringLiteral("0,00"));
            }
            if (texto::valorMoneda(caja->text()) > Moneda::desdeCentimos(66014)) return poner(QStringLiteral("660,14"));
            return false;
        };
        bool repuesto = false;
        // On page 1 of these two models some boxes depend on others. In T130, box 32 is held at
        // 0,00 while box 31 is negative, and box 36 is capped from 31 and 32. T131 does the same
        // with boxes 9 and 44, from 8 and 9.
        if (Tag == QLatin1String("T130")) {
            if (casilla == 32 && numero(31) < Moneda()) repuesto = poner(QStringLiteral("0,00"));
            else if (casilla == 36) repuesto = tope(31, 32);
        } else if (Tag == QLatin1String("T131")) {
            if (casilla == 9 && numero(8) < Moneda()) repuesto = poner(QStringLiteral("0,00"));
            else if (casilla == 44) repuesto = tope(8, 9);
        }
        if (repuesto) return;
    }
    // -1 marks unsaved changes, which OpCambioCodigo looks at before it offers to save.
    Cambios = -1;
    {
        PintarFondo f(PcFondo, puntos_);
        GrabarValorCampo(&f.pintor, *c, caja->text(), 0, 0);
        bool redibujar = true;
        // The cell is stored before the recalculation, so the formulas see the new amount. Both
        // steps share one painter, and the block closes it before the repaint.
        RecalcularModelo(impreso, ctx, HojaActual, SlotActual, redibujar, &f.pintor, 0, 0);
    }
    const QString origen = ObtenerOrigenDato(impreso, *c);
    // The text also goes to the origin of the cell's data, except when that origin contains a '+'.
    if (!origen.isEmpty() && !origen.contains(QLatin1Char('+'))) PropagarValorDato(impreso, origen, caja->text());
    PcFondo->update();
}

// ---- Help -------------------------------------------------------------------------------

void ImpresosPan::PresentarValoresDeAyuda(int caja, const QString& texto) {
    // Without a new text, the last help shown is brought back, if there was one.
    if (texto.isEmpty()) {
        if (!lbInfo->text().isEmpty()) pcAyuda->show();
        return;
    }
    lbInfo->setText(QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const int alto = AlturaAyuda(texto);
    const int y = aTwips(PcWin->y()) + aTwips(Cmp[caja]->y()) + aTwips(PcFondo->y());
    const int altoCaja = aTwips(Cmp[caja]->height());
    const int altoVentana = aTwips(cuerpo_->height());
    int arriba;
    // The help goes below the box unless it would pass the bottom. In a body 9000 high, a box at
    // 7000 of height 250 with a help of 2000 needs 9450, so the help is placed above at 7000 -
    // 2000 - 300 = 4700.
    if (y + altoCaja + alto + 200 > altoVentana) arriba = std::max(0, y - alto - 300);
    else arriba = y + 300;
    const int ancho = aTwips(cuerpo_->width()) - 4000;
    ui::fijarGeometriaTwips(*pcAyuda, 2100, arriba, ancho, alto);
    ui::fijarGeometriaTwips(*shAyuda, 15, 15, ancho - 30, alto - 30);
    ui::fijarGeometriaTwips(*lbInfo, 100, 100, ancho - 210, alto - 200);
    ui::fijarGeometriaTwips(*lbSalirAyuda, 100 + ancho - 210 - 300, 100, 300, 240);
    // The text keeps clear of the closing "X".
    ui::ajustarRotulos(*pcAyuda);
    pcAyuda->raise();
    pcAyuda->show();
}

void ImpresosPan::ocultarAyuda() { pcAyuda->hide(); }

void ImpresosPan::CargarMenuAyudas(const QString& modelo) {
    // All are hidden first, so that documents of an earlier load do not stay listed. The menu
    // itself appears only when at least one document is found.
    for (QAction* a : MnAyuda) a->setVisible(false);
    MnAyudaMenu->menuAction()->setVisible(false);
    for (const DocumentoAyuda& d : DocumentosAyuda(rutaEjercicio(), modelo)) {
        MnAyudaMenu->menuAction()->setVisible(true);
        // Documents are numbered from 1, and the number must fit the seven actions made in the
        // constructor.
        QAction* a = MnAyuda[d.numero - 1];
        a->setText(d.titulo);
        a->setData(d.ruta);
        a->setVisible(true);
    }
}

// ---- Commands -----------------------------------------------------------------------------

void ImpresosPan::comando(const std::function<void()>& f) {
    ocultarAyuda();
    f();
}

bool ImpresosPan::OpAceptarPanel() {
    grabarCaja();
    return OpAceptar(impreso, ctx, ficheros, Cambios);
}

void ImpresosPan::OpEliminarPanel() {
    if (OpEliminar(ctx, ficheros, Cambios)) close();
}

// Clears the current page only, then puts back the defaults that do not come from the user:
// constants, dates, period and taxpayer data. The question defaults to "No".
void ImpresosPan::OpIniCampos() {
    if (!ui::preguntarSiNo(QStringLiteral("¿Inicializar los campos de esta hoja?"), QStringLiteral("Inicializar"),
                           ui::Respuesta::No))
        return;
    Cambios = -1;
    HojaImpreso& h = impreso.hoja(HojaActual);
    const int n = NumeroCeldas(h);
    const QDate hoy = ctx.hoy();
    for (int s = 0; s < n; ++s) {
        CampoImpreso& c = h.Campos[s];
        c.ValorNume = 0;
        c.ValorAlfa.clear();
        const CalculoCompilado* k = impreso.calculo(c);
        if (!k) continue;
        const QString& cuerpo = k->cuerpo;
        // Marks (X) and percentages (%) are left out because their default depends on other cells;
        // textoEdicion works it out when the cell is opened.
        if (k->clase == 'D' && !cuerpo.startsWith(QLatin1Char('X')) && !cuerpo.startsWith(QLatin1Char('%'))) {
            const QChar p = cuerpo.isEmpty() ? QChar() : cuerpo.at(0);
            QString v;
            if (p == QLatin1Char('M')) v = shell::MesEnLetra(hoy.month());
            else if (p == QLatin1Char('D')) v = QString::number(hoy.day());
            else if (p == QLatin1Char('Z')) v = QString::number(hoy.month());
            else if (p == QLatin1Char('T')) v = ctx.Periodo;
            else if (p == QLatin1Char('E')) v = ObtenerAñoDefecto(cuerpo.back(), hoy);
            else if (p == QLatin1Char('1')) v = ctx.Periodo.left(1);
            else if (p == QLatin1Char('2')) v = ctx.Periodo.right(1);
            else v = cuerpo;
            AsignarValorCampo(c, v);
        } else if (k->clase == 'C') {
            AsignarValorCampo(c, CalcularCampoDato(impreso, ctx, c.NumCar, cuerpo));
        }
    }
    bool redibujar = false;
    // Runs with no painter, so nothing is painted during the pass and redibujarHoja draws the page
    // afterwards.
    RecalcularModelo(impreso, ctx, HojaActual + 1, 0, redibujar, nullptr, 0, 0);
    redibujarHoja();
    for (QLineEdit* c : Cmp) c->show();
    SlotActual = IrCampoSiguiente(0);
    MantenerCampoVisible();
}

void ImpresosPan::OpCambioCodigo() {
    grabarCaja();
    if (Cambios == -1 && ui::preguntarSiNo(QStringLiteral("¿Grabar los cambios realizados?"),
                                           QStringLiteral("Cambio de Código")))
        OpAceptar(impreso, ctx, ficheros, Cambios);
    const bool socio = mnt::PideSocio(ctx.Modelo);
    const QString respuesta = seleccionar(mnt::TagSeleccionImpreso(Tag, true), ctx.Modelo, socio);
    // A cancelled selection leaves the return on screen as it was.
    if (respuesta.isEmpty()) return;
    Seleccion = respuesta;
    // aplicarSeleccion overwrites ctx and the labels as it goes, so after a failure the panel no
    // longer matches the return in memory. It therefore closes, and without offering to save.
    if (aplicarSeleccion(respuesta) && cargar()) {
        Cambios = 0;
        ui::cursorNormal();
        return;
    }
    Cambios = kCerrarSinPreguntar;
    ui::cursorNormal();
    close();
}

void ImpresosPan::OpImportar() {
    grabarCaja();
    if (!ui::preguntarSiNo(QStringLiteral("Con la importación se inicializarán todos los campos. ¿Continuar?"),
                           QStringLiteral("Importar Datos")))
        return;
    try {
        const int hojaVista = HojaActual;
        // The import fills a cleared copy; the return on screen is replaced only
        // when an importer ran to its end, so nothing typed is lost otherwise.
        ImpresoAbierto copia = impreso;
        for (int p = 1; p <= copia.numHojas(); ++p) {
            HojaImpreso& h = copia.hoja(p);
            const int n = NumeroCeldas(h);
            // On page 33 of model 347, slots 3 to 7 lose only their number and slot 8 only its
            // text; what they hold in the other member survives the clearing.
            const bool excepcion = ctx.Modelo == QLatin1String("347") && p == 33;
            for (int s = 0; s < n; ++s) {
                CampoImpreso& c = h.Campos[s];
                if (excepcion && s >= 3 && s <= 7) { c.ValorNume = 0; continue; }
                if (excepcion && s == 8) { c.ValorAlfa.clear(); continue; }
                c.ValorNume = 0;
                c.ValorAlfa.clear();
            }
        }
        const QString tipo = PcMsg->property("Tag").toString();
        // A taxpayer takes part with 100 per cent. For a partner the share comes from the column
        // of the quarter, and a period other than 1, 2 or 3 uses the fourth.
        Moneda participacion = Moneda::desdeEntero(100);
        QString nif = codigoEntidad;
        QString hipoteca = ctx.Contribuyente.texto(QStringLiteral("PagoHipoteca"));
        if (tipo == QLatin1String("S")) {
            nif = ctx.Socio.texto(QStringLiteral("Nif"));
            hipoteca = ctx.Socio.texto(QStringLiteral("PagoHipoteca"));
            const QString& p = ctx.Periodo;
            const QString campo = p == QLatin1String("1")   ? QStringLiteral("PorcentajeParticipacion1T")
                                  : p == QLatin1String("2") ? QStringLiteral("PorcentajeParticipacion2T")
                                  : p == QLatin1String("3") ? QStringLiteral("PorcentajeParticipacion3T")
                                                            : QStringLiteral("PorcentajeParticipacion4T");
            // The leading zero makes a blank column read as 0 and leaves a number's value as it
            // is: "25,5" becomes "025,5".
            participacion = texto::valorMoneda(QLatin1Char('0') + ctx.Socio.texto(campo));
        }
        QString codigo = codigoEntidad, periodo = ctx.Periodo, modelo = ctx.Modelo, tipoArg = tipo;
        ArgumentosImportacion a{codigo, periodo, modelo, participacion, copia, tipoArg, nif};
        static const QStringList primero = {"001", "002", "003", "347", "390", "421", "425"};
        static const QStringList segundo = {"008", "180", "184", "190"};
        // The model picks one of three importers; a model in neither list goes to the last, the
        // only one that also takes the mortgage column.
        const FinImportacion fin = primero.contains(modelo)  ? ImportarMod001_002_003_347_390_421_425(a)
                                   : segundo.contains(modelo) ? ImportarMod184_008_180_190(a)
                                                              : ImportarMod110_115_130_131_303_420(a, hipoteca);
        if (fin != FinImportacion::Completa) return;
        bool redibujar = false;
        // The copy is recalculated from its first page, before it takes the place of the return,
        // so an error here leaves the one on screen untouched. After the move, cell pointers taken
        // earlier are no longer valid.
        RecalcularModelo(copia, ctx, 1, 0, redibujar, nullptr, 0, 0);
        impreso = std::move(copia);
        HojaActual = hojaVista;
        redibujarHoja();
        for (QLineEdit* c : Cmp) c->show();
        SlotActual = IrCampoSiguiente(0);
        MantenerCampoVisible();
    } catch (...) {
        shell::TratarError(kPanel, QStringLiteral("OpImportar()"), shell::errorDe(std::current_exception()));
    }
}

void ImpresosPan::OpImprimir() {
    grabarCaja();
    ui::CursorEspera espera;
    PeticionImprimir p;
    static const QStringList fuera = {"001", "002", "003", "007", "008"};
    p.fueraDePantalla = fuera.contains(ctx.Modelo);
    p.tag = ctx.TipoDeclarante + ctx.Clave;
    // The request holds pointers to the panel's own return and context, so what is printed is the
    // state in memory, saved or not.
    p.impreso = &impreso;
    p.contexto = &ctx;
    // The order is period, model, "E", page, NIF date and key: page 1 of model 303 for quarter 2
    // and code 15 gives "2,303,E,1,,15", with the date's place kept when blank.
    p.parametros = ctx.Periodo + QLatin1Char(',') + ctx.Modelo + QStringLiteral(",E,") + QString::number(HojaActual) +
                   QLatin1Char(',') + fechaValidezNif + QLatin1Char(',') + ctx.Clave;
    struct Resultado { const char* modelo; int hoja, casilla; };
    // Page and box of each model's result, whose sign decides tagTipoDec.
    static const Resultado resultados[] = {{"110", 1, 24}, {"115", 1, 6},  {"130", 1, 15}, {"131", 1, 12},
                                           {"303", 4, 34}, {"310", 1, 26}, {"311", 1, 16}, {"370", 1, 67},
                                           {"371", 1, 72}, {"420", 1, 20}, {"421", 1, 17}};
    for (const Resultado& r : resultados) {
        if (ctx.Modelo != QLatin1String(r.modelo)) continue;
        // "False" stands for a result of zero or less, or a page the return lacks. A positive one
        // gives "True", or "1" when the taxpayer's domiciliapago is "Sí". Models outside the table
        // keep the request's default.
        p.tagTipoDec = QStringLiteral("False");
        if (r.hoja <= impreso.numHojas() && impreso.numero(r.hoja, r.casilla) > 0) {
            p.tagTipoDec = QStringLiteral("True");
            if (ctx.Contribuyente.texto(QStringLiteral("domiciliapago")) == QStringLiteral("Sí"))
                p.tagTipoDec = QStringLiteral("1");
        }
    }
    // Model 425 needs a file of its own in the exercise's folder; without it the user is told and
    // nothing is printed.
    if (ctx.Modelo == QLatin1String("425") &&
        sistema::buscarSinDistinguirMayusculas(rutaEjercicio(), QStringLiteral("425a/425.xml")).isEmpty()) {
        ui::cursorNormal();
        ui::informar(QStringLiteral("El Gobierno de Canarias todavia no ha facilitado el módulo de impresión para "
                                    "el ejercicio ") + shell::Ejercicio4() + QStringLiteral(".\r\r"),
                     QStringLiteral("Información"), ui::Icono::Exclamacion);
        return;
    }
    AvisarVolumenOperaciones303(impreso, ctx);
    ui::cursorNormal();
    AbrirImprimir(p);
}

void ImpresosPan::CargaPDF004() {
    grabarCaja();
    RellenarPDFOficial(QStringLiteral("01"), ValoresPDF004(impreso));
}

// ---- Keys, focus and closing ---------------------------------------------------------------

bool ImpresosPan::eventFilter(QObject* o, QEvent* e) {
    // For a key in an edit box the order is page keys, then movement keys, then the character
    // filter. Returning true keeps the key from the box.
    for (int k = 0; k < 2; ++k) {
        if (o != Cmp[k] || e->type() != QEvent::KeyPress) continue;
        auto* ke = static_cast<QKeyEvent*>(e);
        int tecla = ke->key();
        GestionDeHojas(tecla);
        // The page may have changed and left this box hidden, either because the new page has no
        // cell or because its first cell uses the other box. The key then ends here.
        if (Cmp[k]->isHidden() || o != Cmp[k]) return true;
        const int antes = tecla;
        TratarTeclaCampo(tecla, ke->modifiers());
        if (tecla == 0) return true;
        // Already handled above; let through, they would reach keyPressEvent and turn the page
        // twice.
        if (antes == Qt::Key_F5 || antes == Qt::Key_F6 || antes == Qt::Key_F7 || antes == Qt::Key_F8) return true;
        // Swallowed because QDialog closes on Escape.
        if (antes == Qt::Key_Escape) return true;
        const QString texto = ke->text();
        if (texto.size() == 1 && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            (texto.at(0).isPrint() || texto.at(0) == QChar(8))) {
            CampoImpreso* c = celdaActual();
            if (texto.at(0) == QChar(8)) return false;
            // The filter returns true when the box should insert the character, and an event
            // filter returns true to block it, hence the negation. Backspace has been let through
            // just before.
            return !FiltrarTeclaCampo(Cmp[k], texto.at(0), c ? c->TipoCampo : QString());
        }
        return false;
    }
    // The page and its area accept focus by click, which would leave typing without a target, so
    // the focus goes back to the edit box.
    if ((o == PcFondo || o == PcWin) && e->type() == QEvent::FocusIn) {
        const int k = cajaVisible();
        if (k >= 0) Cmp[k]->setFocus();
    } else if (o == Vs && e->type() == QEvent::KeyPress) {
        const int t = static_cast<QKeyEvent*>(e)->key();
        // Enter and Escape on the scroll bar only return to the edit box; they do not reach the
        // dialog.
        if (t == Qt::Key_Return || t == Qt::Key_Enter || t == Qt::Key_Escape) {
            const int k = cajaVisible();
            if (k >= 0) Cmp[k]->setFocus();
            return true;
        }
    } else if (o == lbSalirAyuda && e->type() == QEvent::MouseButtonRelease) {
        pcAyuda->hide();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void ImpresosPan::keyPressEvent(QKeyEvent* e) {
    // Page keys work even where no edit box can be placed; Esc closes nothing.
    if (e->key() >= Qt::Key_F5 && e->key() <= Qt::Key_F8) {
        GestionDeHojas(e->key());
        return;
    }
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

// True lets the window close. The question comes up even when nothing was typed; only
// kCerrarSinPreguntar skips it. Answering "No" closes and drops the changes.
bool ImpresosPan::QueryUnload(const QString& titulo) {
    if (Cambios == kCerrarSinPreguntar) return true;
    grabarCaja();
    Cambios = -1;
    if (!ui::preguntarSiNo(QStringLiteral("¿Grabar los cambios realizados?"), titulo)) return true;
    // A save that did not commit keeps the panel open with the return.
    return OpAceptar(impreso, ctx, ficheros, Cambios);
}

// cerrando_ is raised before done(), which would otherwise put the same question again. If
// QueryUnload refuses, the event is ignored and the window stays open.
void ImpresosPan::closeEvent(QCloseEvent* e) {
    if (!cerrando_ && !QueryUnload(QStringLiteral("Salir"))) {
        e->ignore();
        return;
    }
    cerrando_ = true;
    e->accept();
    done(QDialog::Rejected);
}

// Every way out ends here, whether from closeEvent or from a failed activation, so the files are
// closed and the return released in this one place. Both come after the save that QueryUnload may
// run, which still needs them.
void ImpresosPan::done(int r) {
    if (!cerrando_ && !QueryUnload(QStringLiteral("Salir"))) return;
    cerrando_ = true;
    QDialog::done(r);
    ficheros.cerrar();
    impreso.liberar();
}

void ConectarImpresosPan() {
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::ImpresosPan), [](const shell::PeticionVentana& p) {
        // Tag and Seleccion must be set before exec(), because Form_Activate reads them once the
        // window is shown. The panel lives only for this call.
        ImpresosPan v(QApplication::activeWindow());
        v.Tag = p.tag;
        v.Seleccion = p.textoPublico;
        v.exec();
    });
}

}  // namespace tesmira::forms
