#include "platform/ui/pantalla.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

namespace tesmira::ui {

namespace {

// Title bar and borders of a window the window manager has not framed yet.
constexpr int kMarcoAncho = 8;
constexpr int kMarcoAlto = 34;
// Space kept between a widened caption and its neighbour.
constexpr int kHolgura = 2;
constexpr char kAjustada[] = "tesmiraVentanaAjustada";

QSize marco(const QWidget& ventana) {
    const QSize m = ventana.frameGeometry().size() - ventana.geometry().size();
    return m.isEmpty() || (m.width() == 0 && m.height() == 0) ? QSize(kMarcoAncho, kMarcoAlto) : m;
}

// Keeps the scroll area over the whole window as the window is resized.
class Encaje : public QObject {
public:
    Encaje(QWidget& ventana, QScrollArea* area) : QObject(&ventana), area_(area) { ventana.installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize && area_)
            area_->setGeometry(static_cast<QWidget*>(o)->rect());
        return false;
    }

private:
    QPointer<QScrollArea> area_;
};

// ---- Captions

bool esRotulo(const QLabel& l) {
    if (l.text().isEmpty() || Qt::mightBeRichText(l.text())) return false;
    if (l.textFormat() == Qt::RichText || l.textFormat() == Qt::MarkdownText) return false;
    // Captions placed by a layout are sized by it.
    if (l.parentWidget() && l.parentWidget()->layout()) return false;
    return !l.isHidden();
}

int espacioHorizontal(const QLabel& l, int ancho) {
    const QMargins m = l.contentsMargins();
    int r = ancho - m.left() - m.right() - 2 * l.margin() - 2 * l.frameWidth();
    if (l.indent() > 0) r -= l.indent();
    return r;
}

int espacioVertical(const QLabel& l, int alto) {
    const QMargins m = l.contentsMargins();
    return alto - m.top() - m.bottom() - 2 * l.margin() - 2 * l.frameWidth();
}

// Whether the caption's text, as the label draws it, fits a box of that size.
bool cabe(const QLabel& l, const QFont& fuente, bool ajuste, QSize caja) {
    const QFontMetrics fm(fuente);
    const int ancho = espacioHorizontal(l, caja.width());
    const int alto = espacioVertical(l, caja.height());
    const QStringList lineas = textoDeRotulo(l).split(QLatin1Char('\n'));
    if (!ajuste) {
        for (const QString& linea : lineas)
            if (fm.horizontalAdvance(linea) > ancho) return false;
        // Several lines must also find their height; one line may be clipped a little.
        return lineas.size() == 1 || int(lineas.size()) * fm.lineSpacing() <= alto + 1;
    }
    // Wrapping breaks at blanks only: a word wider than the box stays cut.
    for (const QString& linea : lineas)
        for (const QString& palabra : linea.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (fm.horizontalAdvance(palabra) > ancho) return false;
    const QRect r = fm.boundingRect(QRect(0, 0, ancho, 100000), Qt::TextWordWrap, textoDeRotulo(l));
    return r.height() <= std::max(alto, fm.height()) + 1;
}

// The siblings a caption may not run into: shown, not windows, not the caption.
QList<QRect> vecinos(const QLabel& l) {
    QList<QRect> r;
    QWidget* padre = l.parentWidget();
    if (!padre) return r;
    for (QObject* o : padre->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == &l || w->isWindow() || w->isHidden()) continue;
        r << w->geometry();
    }
    return r;
}

// The widest box the caption may take on its row: to its right when it is
// aligned left, to its left when aligned right, both ways when centred.
QRect filaLibre(const QLabel& l) {
    const QRect g = l.geometry();
    const QWidget* padre = l.parentWidget();
    int izquierda = 0;
    int derecha = padre ? padre->width() : g.right() + 1;
    const Qt::Alignment a = l.alignment();
    for (const QRect& v : vecinos(l)) {
        if (v.bottom() < g.top() || v.top() > g.bottom()) continue;  // another row
        // A neighbour that starts inside the caption's box ends its room too (a
        // box drawn wider than its text, over the next column's title).
        if (v.left() > g.left() && !(a & Qt::AlignRight)) derecha = std::min(derecha, v.left() - kHolgura);
        else if (v.right() < g.right() && (a & Qt::AlignRight)) izquierda = std::max(izquierda, v.right() + 1 + kHolgura);
        else if (v.left() >= g.right()) derecha = std::min(derecha, v.left() - kHolgura);
        else if (v.right() <= g.left()) izquierda = std::max(izquierda, v.right() + 1 + kHolgura);
    }
    if (a & Qt::AlignRight) return QRect(QPoint(izquierda, g.top()), QPoint(g.right(), g.bottom()));
    if (a & Qt::AlignHCenter) return QRect(QPoint(izquierda, g.top()), QPoint(derecha, g.bottom()));
    return QRect(QPoint(g.left(), g.top()), QPoint(derecha, g.bottom()));
}

// The height the caption may take in its column, up and down to its neighbours.
QRect columnaLibre(const QLabel& l, const QRect& g) {
    const QWidget* padre = l.parentWidget();
    int arriba = 0;
    int abajo = padre ? padre->height() - 1 : g.bottom();
    for (const QRect& v : vecinos(l)) {
        if (v.right() < g.left() || v.left() > g.right()) continue;
        if (v.intersects(g)) continue;
        if (v.top() > g.bottom()) abajo = std::min(abajo, v.top() - 1);
        if (v.bottom() < g.top()) arriba = std::max(arriba, v.bottom() + 1);
    }
    return QRect(QPoint(g.left(), arriba), QPoint(g.right(), abajo));
}

// A box of `ancho` within `libre`, placed as the caption is aligned.
QRect colocar(const QLabel& l, const QRect& libre, int ancho) {
    const QRect g = l.geometry();
    ancho = std::min(ancho, libre.width());
    const Qt::Alignment a = l.alignment();
    int x = g.left();
    if (a & Qt::AlignRight) x = g.right() + 1 - ancho;
    else if (a & Qt::AlignHCenter) x = g.center().x() - ancho / 2;
    x = std::clamp(x, libre.left(), libre.right() + 1 - ancho);
    return QRect(x, g.top(), ancho, g.height());
}

int anchoNecesario(const QLabel& l, const QFont& fuente) {
    const QFontMetrics fm(fuente);
    int ancho = 0;
    for (const QString& linea : textoDeRotulo(l).split(QLatin1Char('\n'))) ancho = std::max(ancho, fm.horizontalAdvance(linea));
    return ancho + (l.width() - espacioHorizontal(l, l.width())) + 1;
}

bool ajustarRotulo(QLabel& l) {
    const QRect libre = filaLibre(l);
    // The box as far as its row is free: a box running under its neighbour is cut
    // back to where the neighbour starts.
    const QRect propia(QPoint(std::max(l.x(), libre.left()), l.y()),
                       QPoint(std::min(l.geometry().right(), libre.right()), l.geometry().bottom()));
    if (cabe(l, l.font(), l.wordWrap(), propia.size())) {
        if (propia == l.geometry() || propia.width() <= 0) return false;
        l.setGeometry(propia);
        return true;
    }
    // Wider on its row.
    const QRect ancha = colocar(l, libre, std::max(l.width(), anchoNecesario(l, l.font())));
    if (!l.wordWrap() && cabe(l, l.font(), false, ancha.size())) {
        l.setGeometry(ancha);
        return true;
    }
    // Wrapped over the room of its row, taller into the free space of its column.
    const QRect columna = columnaLibre(l, libre);
    for (QFont f = l.font(); f.pointSizeF() >= 6; f.setPointSizeF(f.pointSizeF() - 1)) {
        const QRect fila = colocar(l, libre, std::max(l.width(), anchoNecesario(l, f)));
        if (cabe(l, f, false, fila.size())) {
            l.setFont(f);
            l.setGeometry(fila);
            return true;
        }
        const QFontMetrics fm(f);
        const int necesario =
            fm.boundingRect(QRect(0, 0, espacioHorizontal(l, fila.width()), 100000), Qt::TextWordWrap, textoDeRotulo(l))
                .height() +
            (l.height() - espacioVertical(l, l.height()));
        QRect alta = fila;
        if (necesario > alta.height()) {
            const int extra = necesario - alta.height();
            alta.setTop(std::max(columna.top(), alta.top() - extra / 2));
            alta.setBottom(std::min(columna.bottom(), alta.top() + necesario - 1));
        }
        if (cabe(l, f, true, alta.size())) {
            l.setFont(f);
            l.setWordWrap(true);
            l.setGeometry(alta);
            return true;
        }
        if (f.pointSizeF() <= 0) break;
    }
    return false;
}

// Column titles and contents cut in grids: the column takes what it needs.
int ajustarColumnas(QAbstractItemView& vista) {
    auto* tabla = qobject_cast<QTableView*>(&vista);
    auto* arbol = qobject_cast<QTreeView*>(&vista);
    QHeaderView* cabecera = tabla ? tabla->horizontalHeader() : arbol ? arbol->header() : nullptr;
    if (!cabecera || !vista.model()) return 0;
    int cambiadas = 0;
    for (int c = 0; c < cabecera->count(); ++c) {
        if (cabecera->isSectionHidden(c) || cabecera->sectionSize(c) == 0) continue;
        if (cabecera->sectionResizeMode(c) == QHeaderView::Stretch) continue;
        const int titulo = cabecera->sectionSizeHint(c);
        const int contenido = vista.sizeHintForColumn(c);
        const int necesario = std::max(titulo, contenido);
        if (cabecera->sectionSize(c) >= necesario) continue;
        cabecera->resizeSection(c, necesario);
        ++cambiadas;
    }
    return cambiadas;
}

void ajustarVentana(QWidget& ventana) {
    ajustarRotulos(ventana);
    encajarEnPantalla(ventana);
}

// Fits every window on its first showing, and once more when the code that
// fills it at activation has run.
class AjusteVentanas : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || w->property(kAjustada).toBool()) return false;
        const Qt::WindowType tipo = w->windowType();
        if (tipo == Qt::Popup || tipo == Qt::ToolTip || tipo == Qt::SplashScreen || tipo == Qt::Desktop) return false;
        w->setProperty(kAjustada, true);
        ajustarVentana(*w);
        QTimer::singleShot(0, w, [v = QPointer<QWidget>(w)] {
            if (v) ajustarVentana(*v);
        });
        return false;
    }
};

}  // namespace

QString textoDeRotulo(const QLabel& l) {
    QString t = l.text();
    if (l.buddy()) {
        // The mnemonic marker is not drawn; "&&" is one ampersand.
        t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        t.remove(QLatin1Char('&'));
        t.replace(QChar(1), QLatin1Char('&'));
    }
    return t;
}

QSize tamanoDisponible(const QWidget& ventana) {
    const QScreen* pantalla = ventana.screen() ? ventana.screen() : QGuiApplication::primaryScreen();
    if (!pantalla) return {};
    return pantalla->availableGeometry().size() - marco(ventana);
}

bool encajarEnZona(QWidget& ventana, const QSize& zona) {
    if (zona.isEmpty()) return false;
    const QSize actual = ventana.size();
    if (actual.width() <= zona.width() && actual.height() <= zona.height()) return false;
    const QSize nuevo = actual.boundedTo(zona);
    if (ventana.property(kEncajePropio).toBool() || ventana.findChild<QScrollArea*>(QStringLiteral("AreaEncaje"), Qt::FindDirectChildrenOnly)) {
        ventana.setMinimumSize(0, 0);
        ventana.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        ventana.resize(nuevo);
        return true;
    }
    auto* contenido = new QWidget;
    contenido->setObjectName(QStringLiteral("ContenidoEncaje"));
    contenido->setAutoFillBackground(ventana.autoFillBackground());
    contenido->setPalette(ventana.palette());
    contenido->setFont(ventana.font());
    if (QLayout* l = ventana.layout()) contenido->setLayout(l);
    for (QObject* o : ventana.children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow()) continue;
        const QRect g = w->geometry();
        const bool oculto = w->isHidden();
        w->setParent(contenido);
        w->setGeometry(g);
        w->setHidden(oculto);
    }
    contenido->setFixedSize(actual);
    auto* area = new QScrollArea(&ventana);
    area->setObjectName(QStringLiteral("AreaEncaje"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(false);
    area->setWidget(contenido);
    area->setGeometry(0, 0, nuevo.width(), nuevo.height());
    area->show();
    new Encaje(ventana, area);
    ventana.setMinimumSize(0, 0);
    ventana.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    ventana.resize(nuevo);
    return true;
}

bool encajarEnPantalla(QWidget& ventana) {
    if (!encajarEnZona(ventana, tamanoDisponible(ventana))) return false;
    const QScreen* pantalla = ventana.screen() ? ventana.screen() : QGuiApplication::primaryScreen();
    if (!pantalla) return true;
    // Placed where its frame is whole on the screen.
    const QRect zona = pantalla->availableGeometry();
    const QSize m = marco(ventana);
    QRect g(ventana.pos(), ventana.size() + m);
    if (g.right() > zona.right()) g.moveRight(zona.right());
    if (g.bottom() > zona.bottom()) g.moveBottom(zona.bottom());
    if (g.left() < zona.left()) g.moveLeft(zona.left());
    if (g.top() < zona.top()) g.moveTop(zona.top());
    ventana.move(g.topLeft());
    return true;
}

int ajustarRotulos(QWidget& ventana) {
    int cambiados = 0;
    for (QLabel* l : ventana.findChildren<QLabel*>()) {
        if (l->window() != ventana.window() || !esRotulo(*l)) continue;
        if (ajustarRotulo(*l)) ++cambiados;
    }
    for (QAbstractItemView* v : ventana.findChildren<QAbstractItemView*>())
        if (v->window() == ventana.window()) cambiados += ajustarColumnas(*v);
    return cambiados;
}

namespace {
QPointer<AjusteVentanas>& ajusteInstalado() {
    static QPointer<AjusteVentanas> instalado;
    return instalado;
}
}  // namespace

void InstalarAjusteVentanas() {
    if (ajusteInstalado() || !QCoreApplication::instance()) return;
    ajusteInstalado() = new AjusteVentanas(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(ajusteInstalado());
}

void QuitarAjusteVentanas() { delete ajusteInstalado(); }

}  // namespace tesmira::ui
