/*
 * Builds a record maintenance dialog out of a list of field definitions and a layout, and runs it
 * from loading to unloading. Field text lives in a model, the boxes mirror it, and an open
 * recordset supplies the rows that the shared maintenance functions work on. Showing the window
 * loads it if needed and then queues its activation, which closes it again if the tables could not
 * be opened. After that one event filter receives clicks, keys and focus changes from the child
 * widgets and turns them into calls such as Cmp_GotFocus or LbOp_Click. Operations first finish
 * the field being edited, tracked by enFoco_, and resume it afterwards. Many of these calls may
 * unload or even delete the window, which is why its pointer and descargada_ are checked again
 * after them.
 */
#include "maintenance/ventana_mnt.h"

#include <algorithm>
#include <functional>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include "maintenance/carpetas_mnt.h"
#include "maintenance/ciclo_registro.h"
#include "maintenance/consultas.h"
#include "maintenance/diccionario.h"
#include "maintenance/formato_mnt.h"
#include "maintenance/teclas_mnt.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/errores.h"
#include "shell/teclas.h"
#include "shell/temas.h"

namespace tesmira::mnt {

namespace {

// Holds the window whose name is "EntradaDatos", or null while there is none. The constructor sets
// it and the destructor clears it; other windows read their default code from it in Cargar().
VentanaMnt*& entradaDatos() {
    static VentanaMnt* v = nullptr;
    return v;
}

// Indexed by operation number, the same number that LbOp_Click() receives, so the order of the
// captions cannot change on its own.
const char* const kTitulosOperacion[VentanaMnt::kOperaciones] = {
    "SALIR", "Eliminar", "Grabar", "Nuevo", "Listar", "Regularizar", "V.Previa", "Anotar", "Exportar",
};
const char* const kTitulosNavegacion[VentanaMnt::kNavegaciones] = {
    "Primero", "Anterior", "Buscar", "Siguiente", "Ultimo",
};

// Top (twips) of the row of a field caption in the default layout.
constexpr const char* kPropFila = "filaTwips";

// nombreIndice("LbCmp", 3) gives "LbCmp_3". Captions are not kept in an array: ponerTituloCampo()
// and colocarCampo() find them again by this name, so both sides must build it here.
QString nombreIndice(const char* base, int i) { return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(i); }

void ponerTextoWidget(QWidget* w, const QString& t) {
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
        // Setting an equal text again would still move the caret and drop the selection, so
        // nothing is touched.
        if (le->text() == t) return;
        le->setText(t);
        // A text longer than its box is shown from its start (a key before its
        // description); the box being typed in keeps its caret.
        if (!le->hasFocus()) le->setCursorPosition(0);
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(w)) {
        // setPlainText() replaces the whole document, with its caret and undo history, so it is
        // only called for a real change.
        if (pt->toPlainText() != t) pt->setPlainText(t);
    }
}

// Width of a field box in the default layout (twips), from its type code.
int anchoPorTipo(const DefinicionCampo& d) {
    const QChar l = d.tipo.letra();
    int caracteres = d.tipo.longitud();
    // Numeric types get four characters beyond their digits: length 10 with 2 decimals counts as
    // 16 characters, which gives 16 * 110 + 150 = 1910 twips.
    if (l == QLatin1Char('D') || l == QLatin1Char('S') || l == QLatin1Char('B'))
        caracteres = d.tipo.longitud() + d.tipo.decimales() + 4;
    if (l == QLatin1Char('L') || l == QLatin1Char('M')) caracteres = 20;
    if (l == QLatin1Char('F')) caracteres = 10;
    // Four characters would give 590 and are raised to 600; 22 would give 2570 and are cut to
    // 2500. The upper limit keeps a box inside its column: it starts 1600 twips into a column
    // pitch of 4150.
    return std::clamp(caracteres * 110 + 150, 600, 2500);
}

// When this returns false the FocusOut is ignored and enFoco_ keeps its field, so the FocusIn on
// return finds the same index and does not count as a new entry.
bool motivoDeFoco(Qt::FocusReason r) {
    // A box that opens over the window, or another window, is no move between fields.
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

}  // namespace

VentanaMnt* EntradaDatos() { return entradaDatos(); }

// One set of eight strings shared by the whole process; DatoPrevio() reads it with a bounds check.
std::array<QString, 8>& DatosPrevios() {
    static std::array<QString, 8> d;
    return d;
}

VentanaMnt::VentanaMnt(const QString& nombre, QWidget* padre, const DisenoMnt& diseno)
    : VentanaMnt(nombre, DefineCamposMnt(nombre), padre, diseno) {}

VentanaMnt::VentanaMnt(const QString& nombre, const QList<DefinicionCampo>& campos, QWidget* padre,
                       const DisenoMnt& diseno)
    : QDialog(padre), modelo_(nombre, campos) {
    setObjectName(nombre);
    construir(diseno, campos);
    // The latest window built under this name takes the place of any earlier one.
    if (nombre == QLatin1String("EntradaDatos")) entradaDatos() = this;
}

VentanaMnt::~VentanaMnt() {
    // A newer window may have registered itself meanwhile; its entry must survive the end of this
    // one.
    if (entradaDatos() == this) entradaDatos() = nullptr;
    // An exception leaving a destructor would end the program, so a failed close is swallowed.
    try {
        rs_.close();
    } catch (...) {
    }
}

void VentanaMnt::construir(const DisenoMnt& diseno, const QList<DefinicionCampo>& campos) {
    setModal(true);
    imOpActivos_ = diseno.imOpActivos;
    imMovActivos_ = diseno.imMovActivos;
    // The layouts are drawn in twips for a narrow 8-point face; the desktop's
    // default face is wider and would clip the captions.
    setFont(QFont(QStringLiteral("Arial"), 8));
    int alto = diseno.alto;
    // The default layout: three columns of caption and box under the tabs.
    const int filas = int((campos.size() + 2) / 3);
    // Adding 2 before dividing rounds the rows up: 7 fields need 3 rows. The window grows to hold
    // the 1250 twips above the grid, 345 per row and 1800 below; 30 fields make 10 rows and at
    // least 6500 twips. The buttons start 1550 above the bottom edge, which leaves 250 free under
    // the last row.
    alto = std::max(alto, 1250 + filas * 345 + 1800);
    ui::fijarTamanoTwips(*this, diseno.ancho, alto);

    // The tabs share the window's width (960 twips each at the default width).
    const int paso = std::max(960, (diseno.ancho - 120) / kCarpetas / ui::kTwipsPorPixel * ui::kTwipsPorPixel);
    // The integer division and multiplication cut the tab pitch to whole pixels, so the tabs do
    // not drift against each other by rounding.
    for (int i = 0; i < kCarpetas; ++i) {
        auto* forma = new QFrame(this);
        forma->setObjectName(nombreIndice("Carpeta", i));
        forma->setFrameShape(QFrame::Box);
        ui::fijarGeometriaTwips(*forma, 60 + i * paso, 60, paso - 20, 560);
        Carpeta[i] = forma;
        // Created after its frame, so it lies above it and receives the mouse; only the label has
        // the event filter.
        auto* lb = new QLabel(QStringLiteral("Carpeta"), this);
        lb->setObjectName(nombreIndice("LbMnt", i));
        lb->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        lb->setWordWrap(true);
        ui::fijarGeometriaTwips(*lb, 60 + i * paso, 140, paso - 20, 480);
        lb->installEventFilter(this);
        LbMnt[i] = lb;
    }
    if (diseno.lbCod) {
        LbCod = new QLabel(this);
        LbCod->setObjectName(QStringLiteral("LbCod"));
        ui::fijarGeometriaTwips(*LbCod, 120, 720, 6500, 330);
    }
    if (diseno.lbCodigo) {
        LbCodigo = new QLabel(this);
        LbCodigo->setObjectName(QStringLiteral("LbCodigo"));
        ui::fijarGeometriaTwips(*LbCodigo, 120, 720, 2500, 330);
    }
    LbZeb = new QLabel(this);
    LbZeb->setObjectName(QStringLiteral("LbZeb"));
    ui::fijarGeometriaTwips(*LbZeb, 7200, 750, 2400, 300);
    LbZeb->installEventFilter(this);
    if (diseno.chInterviene) {
        // This array is used from index 1 to 4, matching the object names; only the first box
        // carries a caption.
        for (int k = 1; k <= 4; ++k) {
            auto* ch = new QCheckBox(k == 1 ? QStringLiteral("QOR") : QString(), this);
            ch->setObjectName(nombreIndice("ChInterviene", k));
            ui::fijarGeometriaTwips(*ch, 9560 + (k - 1) * 780, 1000, 765, 300);
            ChInterviene[k] = ch;
        }
    }
    if (diseno.imAeat) {
        ImAeat = new QLabel(this);
        ImAeat->setObjectName(QStringLiteral("ImAeat"));
        ui::fijarGeometriaTwips(*ImAeat, diseno.ancho - 500, 700, 360, 360);
    }

    if (diseno.imBrw) {
        ImBrw = new QLabel(this);
        ImBrw->setObjectName(QStringLiteral("ImBrw"));
        ImBrw->setToolTip(QStringLiteral(" Ctrl+L  Lista de Códigos "));
        ImBrw->setCursor(Qt::PointingHandCursor);
        ui::fijarGeometriaTwips(*ImBrw, 0, 0, 315, 315);
        // Stays hidden until situarImBrw() places it beside a field that offers a picker.
        ImBrw->hide();
        ImBrw->installEventFilter(this);
    }

    // Fields, created in index order so that Tab follows the indexes.
    QList<DefinicionCampo> ordenados = campos;
    std::sort(ordenados.begin(), ordenados.end(),
              [](const DefinicionCampo& a, const DefinicionCampo& b) { return a.indice < b.indice; });
    int n = 0;
    for (const DefinicionCampo& d : ordenados) {
        // Indexes outside the array and repeated indexes are skipped before n advances, so they
        // leave no hole in the grid. Of several definitions with one index only the first reached
        // gets a box.
        if (d.indice < 0 || d.indice > kUltimoCampo || cmp_[d.indice]) continue;
        const int i = d.indice;
        QWidget* w = nullptr;
        const QChar letra = d.tipo.letra();
        if (letra == QLatin1Char('M')) {
            auto* pt = new QPlainTextEdit(this);
            pt->setTabChangesFocus(true);
            connect(pt, &QPlainTextEdit::textChanged, this, [this, i, pt] {
                // While sincronizando_ is set the text came from the model, so it is not written
                // back. Cmp_Change() runs in both cases.
                if (!sincronizando_) modelo_.ponerTexto(i, pt->toPlainText());
                Cmp_Change(i);
            });
            w = pt;
        } else {
            auto* le = new QLineEdit(this);
            // The list is the only way to set a coded field.
            if (letra == QLatin1Char('L')) le->setReadOnly(true);
            auto* filtro = new shell::FiltroTeclasCampo(d.tipo.codigo(), le);
            filtro->instalar(le);
            connect(le, &QLineEdit::textChanged, this, [this, i](const QString& t) {
                if (!sincronizando_) modelo_.ponerTexto(i, t);
                Cmp_Change(i);
            });
            w = le;
        }
        w->setObjectName(nombreIndice("Cmp", i));
        w->setProperty("DataField", d.columna);
        w->setProperty("Tag", d.tag());
        w->setProperty("HelpContextID", d.ayuda);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Text, shell::ColorTexto2);
        pal.setColor(QPalette::Base, shell::ColorFondo3);
        w->setPalette(pal);
        // Qt calls the filter installed last first, so this window sees a key before any filter
        // attached to the box earlier.
        w->installEventFilter(this);
        cmp_[i] = w;

        // Fields fill the grid row by row. The fifth one has n = 4, so column 1 and row 1, which
        // puts its caption at x = 4270 and its row at y = 1595.
        const int col = n % 3;
        const int fila = n / 3;
        ++n;
        const int x = 120 + col * 4150;
        const int y = 1250 + fila * 345;
        auto* titulo = new QLabel(this);
        titulo->setObjectName(nombreIndice("LbCmp", i));
        // ponerTituloCampo() works from this row top and from the caption's present x and width,
        // so the property and the geometry must both be set before it is called below. A caption
        // without the property only gets its text changed.
        titulo->setProperty(kPropFila, y);
        ui::fijarGeometriaTwips(*titulo, x, y + 30, 1550, 270);
        ui::fijarGeometriaTwips(*w, x + 1600, y, anchoPorTipo(d), 300);
        ponerTituloCampo(i, d.columna);
    }

    LsCmp = new QListWidget(this);
    LsCmp->setObjectName(QStringLiteral("LsCmp"));
    LsCmp->hide();
    LsCmp->installEventFilter(this);
    connect(LsCmp, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { elegirDeLista(LsCmp->row(it)); });
    ShCmp = new QFrame(this);
    ShCmp->setObjectName(QStringLiteral("ShCmp"));
    ShCmp->setFrameShape(QFrame::Box);
    // The frame is drawn on top of other widgets; without this attribute it would take the clicks
    // meant for what lies under it.
    ShCmp->setAttribute(Qt::WA_TransparentForMouseEvents);
    ShCmp->hide();
    ShOp = new QFrame(this);
    ShOp->setObjectName(QStringLiteral("ShOp"));
    ShOp->setFrameShape(QFrame::Box);
    ShOp->setAttribute(Qt::WA_TransparentForMouseEvents);
    ShOp->hide();

    const int pie = alto - 1550;
    int k = 0;
    for (int i : diseno.operaciones) {
        // Unknown and repeated operation numbers are skipped. k counts only the buttons made, so
        // they stand side by side in the order of the layout, whatever their numbers are.
        if (i < 0 || i >= kOperaciones || LbOp[i]) continue;
        auto* im = new QLabel(this);
        im->setObjectName(nombreIndice("ImOp", i));
        ui::fijarGeometriaTwips(*im, 120 + k * 1380, pie, 360, 360);
        // Without tracking, Qt sends mouse moves only while a button is held, and the highlight
        // frame could not follow the pointer.
        im->setMouseTracking(true);
        im->installEventFilter(this);
        ImOp[i] = im;
        auto* lb = new QLabel(QString::fromLatin1(kTitulosOperacion[i]), this);
        lb->setObjectName(nombreIndice("LbOp", i));
        ui::fijarGeometriaTwips(*lb, 120 + k * 1380 + 400, pie + 45, 950, 300);
        lb->installEventFilter(this);
        LbOp[i] = lb;
        ++k;
    }
    for (int i = 0; i < kNavegaciones; ++i) {
        auto* im = new QLabel(this);
        im->setObjectName(nombreIndice("ImMov", i));
        ui::fijarGeometriaTwips(*im, 120 + i * 1380, pie + 450, 360, 360);
        im->setMouseTracking(true);
        im->installEventFilter(this);
        ImMov[i] = im;
        auto* lb = new QLabel(QString::fromLatin1(kTitulosNavegacion[i]), this);
        lb->setObjectName(nombreIndice("LbMov", i));
        ui::fijarGeometriaTwips(*lb, 120 + i * 1380 + 400, pie + 495, 950, 300);
        lb->installEventFilter(this);
        LbMov[i] = lb;
    }
    ImInfo = new QLabel(this);
    ImInfo->setObjectName(QStringLiteral("ImInfo"));
    ui::fijarGeometriaTwips(*ImInfo, 120, alto - 560, 330, 330);
    ImInfo->hide();
    LbAyuda = new QLabel(this);
    LbAyuda->setObjectName(QStringLiteral("LbAyuda"));
    LbAyuda->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::fijarGeometriaTwips(*LbAyuda, 120, alto - 510, diseno.ancho - 240, 450);
    // Moving over the help text hides the highlight frame, which also needs moves without a
    // pressed button.
    LbAyuda->setMouseTracking(true);
    LbAyuda->installEventFilter(this);
}

// Surrounds the icon with a margin of 15 twips on each side: an icon of 360 gets a frame of 390. A
// single frame serves all the icons, so moving it to one takes it off the previous one.
void VentanaMnt::SiruarShOp(QWidget* icono) {
    if (!ShOp || !icono) return;
    const QRect g = ui::aTwips(icono->geometry());
    ui::fijarGeometriaTwips(*ShOp, g.left() - 15, g.top() - 15, g.width() + 30, g.height() + 30);
    ShOp->show();
    ShOp->raise();
}

// Gives null both for an index out of range and for one that has no field, so callers need a
// single check.
QWidget* VentanaMnt::Cmp(int i) const { return i >= 0 && i <= kUltimoCampo ? cmp_[i] : nullptr; }

// The default caption belongs to the place in the grid, so it is hidden once the box is moved away
// from there.
void VentanaMnt::colocarCampo(int i, int izquierda, int arriba, int ancho, int alto) {
    if (QWidget* w = Cmp(i)) ui::fijarGeometriaTwips(*w, izquierda, arriba, ancho, alto);
    if (auto* t = findChild<QLabel*>(nombreIndice("LbCmp", i))) t->hide();
}

void VentanaMnt::ponerTituloCampo(int i, const QString& texto) {
    auto* t = findChild<QLabel*>(nombreIndice("LbCmp", i));
    if (!t) return;
    t->setText(texto);
    const QVariant fila = t->property(kPropFila);
    if (!fila.isValid()) return;
    const int x = ui::aTwips(t->x());
    const int y = fila.toInt();
    // An empty QFont makes the label inherit the window's face again. Otherwise a short caption
    // set after a long one would be measured in the 7-point face left from before.
    t->setFont(QFont());
    if (QFontMetrics(t->font()).horizontalAdvance(texto) <= t->width()) {
        t->setWordWrap(false);
        t->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        ui::fijarGeometriaTwips(*t, x, y + 30, 1550, 270);
        return;
    }
    // A long caption takes two lines of a smaller face over the whole height
    // of its row, clear of the rows above and below.
    t->setFont(QFont(QStringLiteral("Arial"), 7));
    t->setWordWrap(true);
    t->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The caption covers y - 15 to y + 330, exactly where the area of the next row's caption
    // begins, since the rows are 345 apart.
    ui::fijarGeometriaTwips(*t, x, y - 15, 1550, 345);
}

void VentanaMnt::ocultarCarpetasYNavegacion() {
    for (int i = 0; i < kCarpetas; ++i) {
        if (Carpeta[i]) Carpeta[i]->hide();
        if (LbMnt[i]) LbMnt[i]->hide();
    }
    for (int i = 0; i < kNavegaciones; ++i) {
        if (LbMov[i]) LbMov[i]->hide();
        if (ImMov[i]) ImMov[i]->hide();
    }
}

// Applies two limits in turn: the model's own adjustment, then the size of the text column in the
// open recordset. The second is skipped when the recordset is closed, lacks the column, or reports
// no size.
QString VentanaMnt::ajustarAlCampo(int i, const QString& t) const {
    QString r = modelo_.ajustado(i, t);
    const DefinicionCampo* d = modelo_.definicion(i);
    if (!d || d->columna.isEmpty() || !rs_.isOpen() || rs_.fieldIndex(d->columna) < 0) return r;
    const db::FieldInfo& f = rs_.field(d->columna);
    if (f.type == db::FieldType::Text && f.size > 0) r.truncate(f.size);
    return r;
}

// The model is written first and the box then shows what the model holds, which may differ from t.
// The flag stops the resulting textChanged from writing to the model a second time.
void VentanaMnt::ponerTexto(int i, const QString& t) {
    modelo_.ponerTexto(i, t);
    QWidget* w = Cmp(i);
    if (!w) return;
    sincronizando_ = true;
    ponerTextoWidget(w, modelo_.texto(i));
    sincronizando_ = false;
}

void VentanaMnt::refrescarCampos() {
    sincronizando_ = true;
    for (int i : modelo_.indices())
        if (QWidget* w = cmp_[i]) ponerTextoWidget(w, modelo_.texto(i));
    sincronizando_ = false;
}

// Does nothing for a missing or disabled field. A hidden one is refused only when soloVisible is
// set.
void VentanaMnt::focoCampo(int i, bool soloVisible) {
    QWidget* w = Cmp(i);
    if (!w || !w->isEnabled() || (soloVisible && w->isHidden())) return;
    if (w->hasFocus() && enFoco_ != i) {
        // No focus event comes for a field that already has the focus.
        if (const int anterior = enFoco_; anterior >= 0) {
            // Cleared before the call so that code run while leaving the field finds no field in
            // edit and cannot leave it twice.
            enFoco_ = -1;
            Cmp_LostFocus(anterior);
        }
        enFoco_ = i;
        Cmp_GotFocus(i);
    }
    w->setFocus(Qt::OtherFocusReason);
}

void VentanaMnt::focoPrimerCampo() {
    QList<int> indices = modelo_.indices();
    std::sort(indices.begin(), indices.end());
    for (int i : indices) {
        QWidget* w = cmp_[i];
        if (w && !w->isHidden() && w->isEnabled()) {
            focoCampo(i, true);
            return;
        }
    }
}

// Clearing the mark also retakes valorEntrada_ from the model for the current field, so the entry
// value agrees with what the field holds at that moment.
void VentanaMnt::ponerMarcaCambios(bool v) {
    modelo_.ponerMarcaCambios(v);
    if (v) return;
    int i = enFoco_;
    // During an operation TerminarCampo() has already set enFoco_ to -1 although the box still has
    // the keyboard focus, so the field is looked up from the focus itself. focusWidget() alone is
    // not enough: it also names a widget when the window is inactive.
    if (i < 0)
        if (QWidget* f = focusWidget(); f && f->hasFocus()) i = indiceDe(f);
    if (i >= 0) valorEntrada_ = modelo_.texto(i);
}

// Leaves the field in edit as if the focus had moved on, because a click on a label takes no focus
// and brings no FocusOut. False means the caller must stop: the value does not convert, or the
// window was unloaded or deleted on the way.
bool VentanaMnt::TerminarCampo() {
    const int i = enFoco_;
    if (i < 0 || descargada_) return true;
    enFoco_ = -1;
    QPointer<VentanaMnt> yo(this);
    Cmp_LostFocus(i);
    if (!yo || descargada_) return false;
    // Checked only after Cmp_LostFocus(), so the conversion sees the value as leaving the field
    // has left it.
    const ValorAGrabar valor = ConversionCampo(i);
    if (valor.ok()) return true;
    ui::informar(valor.mensaje);
    // The box usually still has the keyboard focus while enFoco_ is -1, so focoCampo() takes its
    // branch without a focus event and enters the field again.
    if (yo && !descargada_) focoCampo(i);
    return false;
}

// Counterpart of TerminarCampo(): enters the field that still holds the keyboard focus. It does
// nothing if the operation has already entered a field, or if the focus is on something that is
// not a visible field.
void VentanaMnt::ReanudarCampo() {
    if (descargada_ || enFoco_ >= 0) return;
    QWidget* f = focusWidget();
    if (!f || !f->hasFocus()) return;
    const int i = indiceDe(f);
    if (i < 0 || f->isHidden()) return;
    enFoco_ = i;
    Cmp_GotFocus(i);
}

// Wraps every operation that needs the current field finished. f is not run when the field refuses
// to end, and false is returned. f may delete the window, so the field is resumed only if the
// window still exists.
bool VentanaMnt::operacion(const std::function<void()>& f) {
    if (!TerminarCampo()) return false;
    QPointer<VentanaMnt> yo(this);
    f();
    if (yo) ReanudarCampo();
    return true;
}

// An empty ultimoCampo_ becomes "1"; a text that is not a number leaves the focus where it is.
void VentanaMnt::focoUltimoCampo() {
    if (ultimoCampo_.isEmpty()) ultimoCampo_ = QStringLiteral("1");
    bool ok = false;
    const int i = ultimoCampo_.toInt(&ok);
    if (ok) focoCampo(i);
}

// The state is kept even for a hidden list, because elegirDeLista() and the key handling read
// lista_ later, not the widget.
void VentanaMnt::mostrarLista(const EstadoLista& lista) {
    lista_ = lista;
    if (!LsCmp) return;
    if (!lista.visible) {
        LsCmp->hide();
        return;
    }
    LsCmp->clear();
    LsCmp->addItems(lista.textos);
    LsCmp->setCurrentRow(lista.seleccion);
    LsCmp->setProperty("Tag", QString::number(lista.indiceCampo));
    ui::fijarGeometriaTwips(*LsCmp, lista.izquierda, lista.arriba, lista.ancho, lista.alto);
    LsCmp->show();
    LsCmp->raise();
}

void VentanaMnt::ocultarLista() {
    lista_.visible = false;
    if (LsCmp) LsCmp->hide();
}

// The choice goes into the model first, and all boxes are then redrawn from it. A negative row,
// such as a list with no current item, or a negative field index changes nothing here.
void VentanaMnt::elegirDeLista(int fila) {
    if (fila < 0) return;
    const int campo = SeleccionarDeLista(modelo_, lista_, fila);
    if (campo < 0) return;
    refrescarCampos();
    QWidget* w = Cmp(campo);
    if (!w) return;
    w->setFocus(Qt::OtherFocusReason);
    LsCmp_Elegido(campo);
}

// The Tab is posted, not sent, so it arrives once the present key or double click has been dealt
// with; the event filter then moves the focus. Qt owns and deletes a posted event.
void VentanaMnt::LsCmp_Elegido(int i) {
    // On to the next field, as after a confirmed entry.
    if (QWidget* w = Cmp(i)) QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

// Takes over the recordset but keeps only the address of the database, which must therefore
// outlive the window.
void VentanaMnt::ponerRecordset(db::Recordset rs, db::Database& bd) {
    rs_ = std::move(rs);
    bd_ = &bd;
}

db::Database* VentanaMnt::baseEjercicio() const {
    if (db::Database* apl = basesDatosMnt().apl) return apl;
    return bd_;
}

// Runs once: later calls return the first outcome, so a failed opening is not tried again.
bool VentanaMnt::Cargar() {
    if (cargada_) return abierta_;
    cargada_ = true;
    // Must come before AbrirFicheros(), which filters by codigo_. A code given explicitly wins;
    // otherwise field 0 of the "EntradaDatos" window supplies it.
    if (!codigoDado_)
        if (VentanaMnt* e = EntradaDatos(); e && e != this) codigo_ = e->texto(0).trimmed();
    abierta_ = AbrirFicheros();
    if (!abierta_) return false;
    FormatoMantenimiento(*this);
    if (ImBrw) ImBrw->setPixmap(shell::MenuConIconos::instancia().imagen(shell::ImagenTema::ImBuscar));
    alCargar();
    return true;
}

bool VentanaMnt::abrirTablaPrincipal(db::Database& bd, const QString& tabla) {
    // Filled locally and handed over only on success, so a failed opening leaves the window's
    // present recordset alone.
    db::Recordset rs;
    if (shell::Reintentando(Name(), QStringLiteral("AbrirFicheros%()"), tabla, [&] {
            rs = bd.openTable(tabla, QStringLiteral("Principal"));
            if (!rs.eof()) {
                rs.moveLast();
                rs.moveFirst();
            }
        }) != shell::kHecho)
        return false;
    ponerRecordset(std::move(rs), bd);
    return true;
}

// Follows one of three routes: the general database for "EntradaDatos", the whole table for
// "Conceptos", and for other windows only the rows with the current code. False means nothing was
// opened, and Cargar() then stops before formatting the window.
bool VentanaMnt::AbrirFicheros() {
    const QString tabla = TablaDelFormulario(*this);
    const QString modulo = Name();
    const QString rutina = QStringLiteral("AbrirFicheros%()");
    if (Name() == QLatin1String("EntradaDatos")) {
        const BasesDatosMnt& b = basesDatosMnt();
        if (!b.gen) return false;
        if (!b.rsContribuyentes) return abrirTablaPrincipal(*b.gen, tabla);
        // Its own position over the shared taxpayer recordset.
        db::Recordset rs;
        if (shell::Reintentando(modulo, rutina, tabla, [&] {
                rs = b.rsContribuyentes->clone();
                rs.setIndex(QStringLiteral("Principal"));
            }) != shell::kHecho)
            return false;
        ponerRecordset(std::move(rs), *b.gen);
        return true;
    }
    db::Database* bd = baseEjercicio();
    if (tabla.isEmpty() || !bd) return false;
    if (Name() == QLatin1String("Conceptos")) return abrirTablaPrincipal(*bd, tabla);
    QString sql;
    // The order follows the primary index. An index on Codigo and then Numero descending gives
    // ORDER BY Codigo, Numero DESC, with the names quoted; a table without a primary index is read
    // without an order.
    if (shell::Reintentando(modulo, rutina, tabla, [&] {
            QString orden;
            const db::TableDef def = bd->tableDef(tabla);
            if (const db::IndexDef* p = def.primaryIndex()) {
                for (const db::IndexField& f : p->fields)
                    orden += (orden.isEmpty() ? QStringLiteral(" ORDER BY ") : QStringLiteral(", ")) +
                             db::Database::quote(f.name) + (f.descending ? QStringLiteral(" DESC") : QString());
            }
            sql = QStringLiteral("SELECT * FROM ") + bd->table(tabla) + QStringLiteral(" WHERE Codigo = ?") + orden;
        }) != shell::kHecho)
        return false;
    db::Recordset rs;
    // The code travels as a parameter and is not pasted into the SQL, so quotes inside it cannot
    // change the statement.
    if (shell::Reintentando(modulo, rutina, sql, [&] {
            rs = bd->openRecordset(sql, {codigo_}, db::RecordsetType::Dynaset);
            if (!rs.eof()) {
                rs.moveLast();
                rs.moveFirst();
            }
        }) != shell::kHecho)
        return false;
    ponerRecordset(std::move(rs), *bd);
    return true;
}

void VentanaMnt::Descargar() {
    if (descargada_) return;
    // Set before Form_Unload() runs, so a nested call returns at once and handlers still waiting
    // see that the window is finished. Errors in either step below are swallowed so that the
    // dialog closes in any case.
    descargada_ = true;
    porPrograma_ = true;
    try {
        Form_Unload();
    } catch (...) {
    }
    try {
        rs_.close();
    } catch (...) {
    }
    QDialog::done(QDialog::Rejected);
}

// Escape and the title bar's close button arrive here through QDialog. Unless the program itself
// is closing the window, the current field must end properly and SalirDelDialogo() may still keep
// it open by returning true.
void VentanaMnt::reject() {
    if (porPrograma_) {
        QDialog::reject();
        return;
    }
    operacion([this] {
        if (!SalirDelDialogo(*this, rs())) Descargar();
    });
}

void VentanaMnt::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (activada_) return;
    activada_ = true;
    if (!cargada_) Cargar();
    QPointer<VentanaMnt> yo(this);
    // Queued so that activation runs after the show event has finished; by then the window may be
    // gone or unloaded, hence the check.
    QMetaObject::invokeMethod(
        this, [yo] {
            if (yo && !yo->descargada_) yo->Form_Activate();
        },
        Qt::QueuedConnection);
}

// Has no guard of its own against a second run, and each run adds the suffix to the title again.
// showEvent() is what limits its own call to the first showing.
void VentanaMnt::Form_Activate() {
    activada_ = true;
    if (!abierta_) {
        Descargar();
        return;
    }
    update();
    setWindowTitle(windowTitle() + QStringLiteral(" - Registros"));
    if (LbCod) LbCod->setText(TituloContribuyente());
    if (!MntActivar(*this, rs())) Descargar();
}

// Hides the button when the field is missing or offers no picker. The field index is left in the
// Tag property, from which the click handler reads it back.
void VentanaMnt::situarImBrw(int i) {
    if (!ImBrw) return;
    QWidget* w = Cmp(i);
    if (!w || !ofrecePicker(i)) {
        ImBrw->hide();
        return;
    }
    // 45 twips to the right of the field and 15 above it.
    const QRect g = ui::aTwips(w->geometry());
    const QSize t = ui::aTwips(ImBrw->size());
    ui::fijarGeometriaTwips(*ImBrw, g.left() + g.width() + 45, g.top() - 15, t.width(), t.height());
    ImBrw->setProperty("Tag", QString::number(i));
    ImBrw->show();
    ImBrw->raise();
}

// The event filter calls this through operacion(), so the field in edit has been left and its
// value accepted by then.
void VentanaMnt::LbOp_Click(int i) { RegOperacion(*this, i, codigo_, rs()); }
void VentanaMnt::LbMov_Click(int i) { RegNavegar(*this, i, rs()); }
void VentanaMnt::ImVista_Click() { MostrarVistaPrevia(*this, rs()); }
void VentanaMnt::Cmp_GotFocus(int i) { EntrarCampo(*this, i); }
void VentanaMnt::Cmp_LostFocus(int i) { SalirCampo(*this, i); }
// tecla is passed by reference: whoever consumes the key sets it to 0, and the event filter then
// stops the key from reaching the box.
void VentanaMnt::Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) {
    ProcesarTeclaMnt(*this, i, tecla, mods, rs());
}
void VentanaMnt::LbMnt_MouseDown(int i, Qt::MouseButton boton) { CambiarCarpeta(*this, i, rs(), boton); }
void VentanaMnt::LbZeb_Click() { MostrarCalculadora(); }
void VentanaMnt::Form_KeyDown(int& tecla, Qt::KeyboardModifiers mods) {
    if (MntOperacion(*this, tecla, mods)) tecla = 0;
}

QString VentanaMnt::DatoPrevio(int item) const {
    if (item < 0 || item >= int(DatosPrevios().size())) return {};
    return DatosPrevios()[std::size_t(item)];
}

// Receives keys that no child has taken. A key set to 0 is accepted here, so QDialog does not also
// apply its own meaning of Enter or Escape.
void VentanaMnt::keyPressEvent(QKeyEvent* e) {
    int tecla = e->key();
    QPointer<VentanaMnt> yo(this);
    Form_KeyDown(tecla, e->modifiers());
    if (!yo) return;
    if (tecla == 0) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

int VentanaMnt::indiceDe(QObject* o) const {
    for (int i : modelo_.indices())
        if (cmp_[i] == o) return i;
    return -1;
}

// Returning true ends the event here; false lets the widget handle it as usual. Labels, icons and
// the list are tested first, and what remains is looked up as a field.
bool VentanaMnt::eventFilter(QObject* objeto, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    // A click counts when the left button is released; the tabs below react to the press instead,
    // with any button, and pass the button on.
    auto clic = [&] {
        return tipo == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton;
    };
    for (int i = 0; i < kCarpetas; ++i) {
        if (objeto != LbMnt[i]) continue;
        if (tipo == QEvent::MouseButtonPress) {
            const Qt::MouseButton boton = static_cast<QMouseEvent*>(evento)->button();
            operacion([this, i, boton] { LbMnt_MouseDown(i, boton); });
            return true;
        }
        return false;
    }
    if (tipo == QEvent::MouseMove) {
        if (objeto == LbAyuda && ShOp) ShOp->hide();
        for (QLabel* im : ImOp)
            if (im && objeto == im && imOpActivos_) SiruarShOp(im);
        for (QLabel* im : ImMov)
            if (im && objeto == im && imMovActivos_) SiruarShOp(im);
        if (objeto == LbAyuda) return false;
    }
    for (int i = 0; i < kOperaciones; ++i) {
        if (objeto != LbOp[i] && objeto != ImOp[i]) continue;
        // An inactive icon ignores clicks while its caption goes on working.
        if (objeto == ImOp[i] && !imOpActivos_) return false;
        if (clic()) {
            operacion([this, i] { LbOp_Click(i); });
            return true;
        }
        return false;
    }
    for (int i = 0; i < kNavegaciones; ++i) {
        if (objeto != LbMov[i] && objeto != ImMov[i]) continue;
        if (objeto == ImMov[i] && !imMovActivos_) return false;
        if (clic()) {
            operacion([this, i] { LbMov_Click(i); });
            return true;
        }
        return false;
    }
    if (objeto == LbZeb) {
        if (clic()) {
            // Called without operacion(), so the current field is neither checked nor left.
            LbZeb_Click();
            return true;
        }
        return false;
    }
    if (ImBrw && objeto == ImBrw) {
        if (clic()) {
            bool ok = false;
            const int campo = ImBrw->property("Tag").toString().toInt(&ok);
            // The offer is tested again because it may have changed since the button was placed.
            if (ok && ofrecePicker(campo)) operacion([this, campo] { ImBrw_Click(campo); });
            return true;
        }
        return false;
    }
    if (objeto == LsCmp && tipo == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        int tecla = k->key();
        QPointer<VentanaMnt> yo(this);
        Form_KeyDown(tecla, k->modifiers());
        // The window gets the key before the list does. The pointer must be tested first, as the
        // lines below use members.
        if (!yo || tecla == 0) return true;
        switch (TeclasLista(tecla, k->modifiers())) {
        case AccionTeclaLista::Elegir:
            elegirDeLista(LsCmp->currentRow());
            return true;
        case AccionTeclaLista::VolverAlCampo:
            focoCampo(lista_.indiceCampo);
            return true;
        case AccionTeclaLista::Ninguna:
            return false;
        }
        return false;
    }
    const int i = indiceDe(objeto);
    if (i < 0) return QDialog::eventFilter(objeto, evento);
    switch (tipo) {
    case QEvent::FocusIn:
        // Coming back from a box over the window is no new entry into the field;
        // a field left while the window was not active is left now.
        if (i != enFoco_) {
            if (const int anterior = enFoco_; anterior >= 0) {
                enFoco_ = -1;
                Cmp_LostFocus(anterior);
            }
            // Set before Cmp_GotFocus() so that code run on entry already finds this field as the
            // current one.
            enFoco_ = i;
            Cmp_GotFocus(i);
            situarImBrw(i);
            // A click places the caret after the focus has selected the text: select it again
            // once the click is through, so typing replaces the value as it does after Enter.
            auto* le = qobject_cast<QLineEdit*>(objeto);
            if (le && static_cast<QFocusEvent*>(evento)->reason() == Qt::MouseFocusReason &&
                !le->text().isEmpty() && le->selectedText() == le->text()) {
                // The box is the timer's context, so the call is dropped if the box is deleted
                // first. A part selected by dragging is left as it is.
                QTimer::singleShot(0, le, [le] {
                    if (le->hasFocus() && !le->hasSelectedText()) shell::SeleccionarTexto(le);
                });
            }
        }
        return false;
    case QEvent::FocusOut:
        if (!motivoDeFoco(static_cast<QFocusEvent*>(evento)->reason())) return false;
        if (enFoco_ == i) enFoco_ = -1;
        Cmp_LostFocus(i);
        return false;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(evento);
        const Qt::KeyboardModifiers mods = k->modifiers();
        // A field that is not shown takes no keys (the code box of the taxpayer
        // window once its row exists): the key is dropped and the focus moves on.
        if (static_cast<QWidget*>(objeto)->isHidden()) {
            focoPrimerCampo();
            return true;
        }
        // Tab moves between fields before any field sees it, as the designed tab order does.
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
            !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            // Shift+Tab may come as Backtab or as Tab with Shift; both move backwards.
            focusNextPrevChild(k->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
            return true;
        }
        int tecla = k->key();
        QPointer<VentanaMnt> yo(this);
        const QString escrito = k->text();
        auto* le = qobject_cast<QLineEdit*>(objeto);
        if (!reenviando_ && tecla == Qt::Key_L && (mods & ~Qt::KeypadModifier) == Qt::ControlModifier && ImBrw &&
            atajoPicker(i)) {
            operacion([this, i] { ImBrw_Click(i); });
            return true;
        }
        // The window has the first say, then the field. After each call the window may be gone,
        // and a key of 0 is finished. A key resent below skips both, since they have already seen
        // it.
        if (!reenviando_) {
            Form_KeyDown(tecla, mods);
            if (!yo) return true;
            if (tecla == 0) return true;
            Cmp_KeyDown(i, tecla, mods);
            if (!yo || descargada_) return true;
            if (tecla == 0) return true;
        }
        if (!reenviando_ && !escrito.isEmpty() && escrito.at(0).isPrint() &&
            !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            const QChar original = escrito.at(0);
            QChar c = original;
            // The hook may alter the character: null drops it, and a different one replaces it.
            // Control characters such as Backspace are not printable and never get this far.
            Cmp_KeyPress(i, c);
            if (!yo || descargada_) return true;
            if (c.isNull()) return true;
            if (c != original) {
                // Typed as that character, through the same filters.
                QKeyEvent otra(QEvent::KeyPress, c.toUpper().unicode() < 128 ? c.toUpper().unicode() : int(Qt::Key_unknown),
                               mods, QString(c));
                // If "." becomes ",", an event with the text "," is sent to the same box. The flag
                // keeps the window, the field hooks and the picker key from seeing it twice, while
                // the length check below still applies. It is cleared only if the window survived.
                reenviando_ = true;
                QCoreApplication::sendEvent(objeto, &otra);
                if (yo) reenviando_ = false;
                return true;
            }
        }
        // MaxLength holds for typing only: a value shown at rest may be longer.
        const std::optional<int> maximo = modelo_.definicion(i) ? modelo_.definicion(i)->tipo.maxLength() : std::nullopt;
        // Selected text will be replaced, so it does not count. With a limit of 5 and "12345" in
        // the box, a new character is dropped, but with two characters selected 5 - 2 = 3 and it
        // goes through.
        if (le && maximo && *maximo > 0 && !escrito.isEmpty() && escrito.at(0).isPrint() &&
            !(mods & (Qt::ControlModifier | Qt::AltModifier)) &&
            le->text().size() - le->selectedText().size() >= *maximo)
            return true;
        return false;
    }
    default:
        return false;
    }
}

}  // namespace tesmira::mnt
