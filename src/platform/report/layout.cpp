#include "platform/report/layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_map>

#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include "platform/report/format.h"
#include "platform/report/table.h"
#include "platform/text/formato.h"

namespace tesmira::report {

std::vector<const TextItem*> Page::texts() const {
    std::vector<const TextItem*> v;
    for (const auto& item : items)
        if (const auto* t = std::get_if<TextItem>(&item))
            v.push_back(t);
    return v;
}

QFont toQFont(const Font& f) {
    QFont q(f.family);
    // Painting happens in twips, so the font is sized in twips too.
    q.setPixelSize(std::max(1, static_cast<int>(std::lround(f.size * 20))));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}

namespace {

int itemTop(const PageItem& item) {
    return std::visit([](const auto& i) -> int {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, LineItem>)
            return std::min(i.from.y(), i.to.y());
        else
            return i.rect.y();
    }, item);
}

int itemBottom(const PageItem& item) {
    return std::visit([](const auto& i) -> int {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, LineItem>)
            return std::max(i.from.y(), i.to.y());
        else
            return i.rect.y() + i.rect.height();
    }, item);
}

void translate(PageItem& item, int dx, int dy) {
    std::visit([&](auto& i) {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, LineItem>) {
            i.from += QPoint(dx, dy);
            i.to += QPoint(dx, dy);
        } else {
            i.rect.translate(dx, dy);
        }
    }, item);
}

// Captions are made smaller down to this size (points) to read whole.
constexpr double kRotuloMinimo = 5;
// Twips a wrapped caption's widest word leaves clear in its box.
constexpr int kAireRotulo = 20;

bool tieneCodigosPagina(const QString& s) {
    return s.contains(QLatin1String("%p")) || s.contains(QLatin1String("%P"));
}

// The same value of the same type, for the kinds a column repeats row after row
// (dates, zero amounts, rates, flags); false for any other kind.
bool mismoValor(const QVariant& a, const QVariant& b) {
    const QMetaType t = a.metaType();
    if (t != b.metaType())
        return false;
    switch (t.id()) {
    case QMetaType::QString:
        return *static_cast<const QString*>(a.constData()) == *static_cast<const QString*>(b.constData());
    case QMetaType::QDate:
        return *static_cast<const QDate*>(a.constData()) == *static_cast<const QDate*>(b.constData());
    case QMetaType::Int:
        return *static_cast<const int*>(a.constData()) == *static_cast<const int*>(b.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(a.constData()) == *static_cast<const qlonglong*>(b.constData());
    case QMetaType::Bool:
        return *static_cast<const bool*>(a.constData()) == *static_cast<const bool*>(b.constData());
    case QMetaType::Double:
        // Bit for bit: 0.0 and -0.0 may read differently.
        return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
    default:
        if (t == QMetaType::fromType<Moneda>())
            return static_cast<const Moneda*>(a.constData())->diezmilesimas() ==
                   static_cast<const Moneda*>(b.constData())->diezmilesimas();
        return false;
    }
}

// A band laid out from its section's top left corner.
struct Band {
    std::vector<PageItem> items;
    std::vector<char> codes;  // item holds "%p"/"%P" to resolve at the end
    int height = 0;
};

// The rows a function adds up: a range, or the rows printed on a page.
struct Scope {
    int first = 0;
    int last = 0;
    const std::vector<int>* rows = nullptr;
    bool report = false;
};

class Layouter {
public:
    Layouter(const Report& r, const LayoutOptions& o) : r_(r), o_(o) {}

    Document run();

private:
    struct PageState {
        int headerY = 0;  // -1: no page header on this page
        int firstRow = -1;
        int lastRow = -1;
        std::vector<int> rows;
        std::vector<std::size_t> codeItems;
    };

    void resolveColumns();
    int column(const QString& name, bool required) const;
    std::size_t fontIndex(const Font& f);
    QFontMetricsF& metrics(const Font& f) { return *metrics_[fontIndex(f)].second; }
    QString fit(const QString& s, int width, const Font& f) { return fit(s, width, fontIndex(f)); }
    QString fit(const QString& s, int width, std::size_t font);
    QString labelText(const QString& caption, bool* codes) const;
    void aggregate(const std::vector<const Control*>& cs, const Scope& s, QVariant* out);
    // Asks the memory for a row's values of these columns ahead of their use.
    void prefetchRow(int row, const std::vector<int>& cols) const {
        for (int c : cols)
            if (c >= 0)
                __builtin_prefetch(&t_.at(row, c));
    }
    // Into out, which keeps its capacity from band to band; detailValues gets
    // where each column of the detail table finds the row's value.
    void build(const Section& s, int row, const Scope& scope, bool allowGrow,
               std::vector<const QVariant*>* detailValues, Band& out);
    std::vector<QVariant> calculadosDetalle_;  // the detail's values not in the table
    void startPage();
    void emitBand(Band& b, std::size_t from, std::size_t to, int dy);
    int place(Band& b, const Section& s);
    void placeSection(const Section& s, int row, const Scope& scope);
    void finish();
    std::size_t headerItemsGuess() const;
    std::size_t reservaCabecera_ = 0;

    const Report& r_;
    const LayoutOptions& o_;
    Table t_;
    Document doc_;
    // What every run of a bound control needs, worked out once per control.
    struct Bound {
        int column = -1;
        int detail = -1;  // its column in the detail table
        std::size_t font = 0;
        ValueFormat format;
        // The value a field showed last (where the table holds it) and its text
        // as fitted: a column often repeats its value row after row.
        const QVariant* ultimo = nullptr;
        QString ultimoTexto;
        explicit Bound(const QString& pattern) : format(pattern) {}
    };
    Bound& bound(const Control& c);
    // A section's visible controls, each with its Bound when it shows a value.
    struct Entrada {
        const Control* c;
        Bound* b;
    };
    struct Plan {
        std::vector<Entrada> entradas;
        std::vector<const Control*> funciones;  // its functions, in order
    };
    const Plan& plan(const Section& s);
    std::unordered_map<const Section*, Plan> planes_;
    // The values of the functions of a section over a scope, into valoresFuncion_.
    void functionValues(const Plan& pl, const Scope& s);
    std::vector<QVariant> valoresFuncion_;
    // A control's text on its way into a band.
    struct Pieza {
        const Control* c = nullptr;
        QString text;
        double size = 0;  // the face's, made smaller for some captions
        bool codes = false;
        int grow = 0;
        int shift = 0;
    };
    std::vector<Pieza> piezas_;  // build()'s, kept for their capacity
    Band banda_;
    std::unordered_map<const Control*, int> columns_;
    std::unordered_map<const Control*, int> detailIndex_;
    std::unordered_map<const Control*, std::unique_ptr<Bound>> bound_;
    std::unordered_map<const Control*, QVariant> reportTotals_;
    bool totalesHechos_ = false;
    std::vector<std::pair<Font, std::unique_ptr<QFontMetricsF>>> metrics_;
    // Advances of the Latin-1 characters of each font of metrics_, for the quick
    // fit test (-1: not measured yet).
    std::vector<std::array<float, 256>> advances_;
    // Texts that needed shaping, with what was kept of them: the same name or
    // caption comes back on many rows and pages.
    struct Shaped {
        QString text;
        int width;
        std::size_t font;
        bool operator==(const Shaped&) const = default;
        friend std::size_t qHash(const Shaped& k, std::size_t seed = 0) {
            return qHash(k.text, seed ^ (static_cast<std::size_t>(k.width) * 31 + k.font));
        }
    };
    // QHash keeps its entries together: far fewer cache misses per look-up
    // than the nodes of an unordered_map.
    QHash<Shaped, QString> shaped_;
    // A caption's face and text as last worked out for its control.
    struct Rotulo {
        QString caption;
        QString text;
        double size = 0;
        bool hecho = false;
    };
    std::unordered_map<const Control*, Rotulo> rotulos_;
    std::vector<PageState> pages_;
    int left_ = 0, top_ = 0, bodyBottom_ = 0, pageHeaderH_ = 0, pageFooterH_ = 0;
    int y_ = 0;
    bool pageHasBody_ = false;
    bool pendingNewPage_ = false;
    int currentRow_ = -1;
    QString fecha_, hora_;
};

int Layouter::column(const QString& name, bool required) const {
    if (name.isEmpty())
        return -1;
    const int c = t_.columnIndex(name);
    if (c < 0 && required)
        throw ReportError(QStringLiteral("No existe el campo '%1' en el origen de datos").arg(name).toStdString());
    return c;
}

void Layouter::resolveColumns() {
    // A field bound to a column the data lacks is a layout fault; say so at once.
    const bool hayDatos = r_.dataSource() != nullptr;
    for (const Section* s : r_.sections())
        for (const auto& c : s->controls())
            if (c->kind() == ControlKind::Field || c->kind() == ControlKind::Function)
                columns_[c.get()] = column(c->dataField(), hayDatos);
}

std::size_t Layouter::fontIndex(const Font& f) {
    for (std::size_t k = 0; k < metrics_.size(); ++k)
        if (metrics_[k].first == f)
            return k;
    metrics_.emplace_back(f, std::make_unique<QFontMetricsF>(toQFont(f)));
    advances_.emplace_back();
    advances_.back().fill(-1.f);
    return metrics_.size() - 1;
}

Layouter::Bound& Layouter::bound(const Control& c) {
    auto it = bound_.find(&c);
    if (it != bound_.end())
        return *it->second;
    auto b = std::make_unique<Bound>(c.dataFormat());
    if (auto col = columns_.find(&c); col != columns_.end())
        b->column = col->second;
    if (auto d = detailIndex_.find(&c); d != detailIndex_.end())
        b->detail = d->second;
    b->font = fontIndex(c.font());
    return *bound_.emplace(&c, std::move(b)).first->second;
}

const Layouter::Plan& Layouter::plan(const Section& s) {
    auto it = planes_.find(&s);
    if (it != planes_.end())
        return it->second;
    Plan pl;
    std::vector<Entrada>& v = pl.entradas;
    v.reserve(s.controls().size());
    for (const auto& up : s.controls()) {
        const Control& c = *up;
        if (!c.visible())
            continue;
        const bool valor = c.kind() == ControlKind::Field || c.kind() == ControlKind::Computed ||
                           c.kind() == ControlKind::Function;
        v.push_back({&c, valor ? &bound(c) : nullptr});
        if (c.kind() == ControlKind::Function)
            pl.funciones.push_back(&c);
    }
    return planes_.emplace(&s, std::move(pl)).first->second;
}

// Text wider than its control is cut, as the control clips it on paper.
QString Layouter::fit(const QString& s, int width, std::size_t k) {
    if (s.isEmpty())
        return s;
    QFontMetricsF& fm = *metrics_[k].second;
    // Shaping is the costly part of a layout. The characters' own advances added
    // up, with a margin for kerning, tell most texts that surely fit without it.
    std::array<float, 256>& adv = advances_[k];
    double suma = 0;
    bool latin = true;
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u >= 256) {
            latin = false;
            break;
        }
        if (adv[u] < 0)
            adv[u] = static_cast<float>(fm.horizontalAdvance(ch));
        suma += adv[u];
    }
    if (latin && suma * 1.05 + 1 <= width)
        return s;
    Shaped clave{s, width, k};
    if (auto it = shaped_.constFind(clave); it != shaped_.cend())
        return *it;
    QString r = s;
    if (fm.horizontalAdvance(s) > width) {
        int lo = 0, hi = static_cast<int>(s.size());
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (fm.horizontalAdvance(s.left(mid)) <= width)
                lo = mid;
            else
                hi = mid - 1;
        }
        r = s.left(lo);
    }
    shaped_.insert(std::move(clave), r);
    return r;
}

QString Layouter::labelText(const QString& caption, bool* codes) const {
    if (!caption.contains(u'%'))
        return caption;
    QString s = caption;
    s.replace(QLatin1String("%D"), fecha_);
    s.replace(QLatin1String("%T"), hora_);
    *codes = tieneCodigosPagina(s);
    return s;
}

void Layouter::aggregate(const std::vector<const Control*>& cs, const Scope& s, QVariant* out) {
    // One pass over the rows for every function: each row is read once.
    const std::size_t n = cs.size();
    std::vector<int> cols(n);
    for (std::size_t k = 0; k < n; ++k)
        cols[k] = bound(*cs[k]).column;
    std::vector<Accumulator> acc(n);
    std::int64_t filas = 0;
    auto visita = [&](int i) {
        ++filas;
        for (std::size_t k = 0; k < n; ++k)
            if (cols[k] >= 0)
                acc[k].add(t_.at(i, cols[k]));
    };
    // Rows are apart in memory: the ones a few steps ahead are asked for early.
    constexpr int kAdelanto = 4;
    if (s.rows) {
        const std::vector<int>& filasPagina = *s.rows;
        for (std::size_t j = 0; j < filasPagina.size(); ++j) {
            if (j + kAdelanto < filasPagina.size())
                prefetchRow(filasPagina[j + kAdelanto], cols);
            visita(filasPagina[j]);
        }
    } else {
        for (int i = s.first; i < s.last; ++i) {
            if (i + kAdelanto < s.last)
                prefetchRow(i + kAdelanto, cols);
            visita(i);
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (cs[k]->function() == FunctionKind::Count)
            out[k] = QVariant::fromValue<qlonglong>(cols[k] >= 0 ? acc[k].count() : filas);
        else
            out[k] = acc[k].sum();
    }
}

void Layouter::functionValues(const Plan& pl, const Scope& s) {
    valoresFuncion_.assign(pl.funciones.size(), QVariant());
    if (!s.report) {
        aggregate(pl.funciones, s, valoresFuncion_.data());
        return;
    }
    if (!totalesHechos_) {
        // The sections that add up the whole report, all at once.
        std::vector<const Control*> cs;
        for (const Section* sec : {&r_.reportHeader(), &r_.detail(), &r_.reportFooter()})
            for (const Control* c : plan(*sec).funciones)
                cs.push_back(c);
        std::vector<QVariant> v(cs.size());
        aggregate(cs, s, v.data());
        for (std::size_t k = 0; k < cs.size(); ++k)
            reportTotals_.emplace(cs[k], std::move(v[k]));
        totalesHechos_ = true;
    }
    for (std::size_t k = 0; k < pl.funciones.size(); ++k)
        valoresFuncion_[k] = reportTotals_.at(pl.funciones[k]);
}

void Layouter::build(const Section& s, int row, const Scope& scope, bool allowGrow,
                     std::vector<const QVariant*>* detailValues, Band& out) {
    std::vector<Pieza>& piezas = piezas_;
    piezas.clear();
    bool hayCrecimiento = false;
    const Plan& pl = plan(s);
    if (!pl.funciones.empty())
        functionValues(pl, scope);
    std::size_t funcion = 0;
    for (const Entrada& e : pl.entradas) {
        const Control& c = *e.c;
        Pieza p{};
        p.c = &c;
        p.size = c.font().size;
        bool hecho = false;  // text final as it stands
        switch (c.kind()) {
        case ControlKind::Label:
            p.text = labelText(c.caption(), &p.codes);
            break;
        case ControlKind::Field:
        case ControlKind::Computed:
        case ControlKind::Function: {
            Bound& b = *e.b;
            // A field's value is read where the table holds it, not copied.
            QVariant calculado;
            const QVariant* v = &calculado;
            const bool enTabla = c.kind() == ControlKind::Field && row >= 0 && b.column >= 0;
            if (enTabla)
                v = &t_.at(row, b.column);
            else if (c.kind() == ControlKind::Computed && row >= 0 && c.computation())
                calculado = c.computation()(Row(t_, row));
            else if (c.kind() == ControlKind::Function)
                calculado = std::move(valoresFuncion_[funcion++]);
            if (enTabla && !c.wordWrap()) {
                // Formatted and fitted once for a run of rows with the same value.
                if (b.ultimo && !v->isNull() && mismoValor(*b.ultimo, *v)) {
                    p.text = b.ultimoTexto;
                } else {
                    p.text = fit(b.format(*v), c.width(), b.font);
                    b.ultimo = v->isNull() ? nullptr : v;
                    b.ultimoTexto = p.text;
                }
                hecho = true;
            } else {
                p.text = b.format(*v);
            }
            if (detailValues && b.detail >= 0) {
                if (v == &calculado) {
                    calculadosDetalle_[b.detail] = std::move(calculado);
                    v = &calculadosDetalle_[b.detail];
                }
                (*detailValues)[b.detail] = v;
            }
            break;
        }
        default:
            break;
        }
        if (hecho) {
            piezas.push_back(std::move(p));
            continue;
        }
        // A caption comes back unchanged on every page: its face and its text
        // are worked out once.
        Rotulo* rotulo = nullptr;
        if (!p.text.isEmpty() && c.kind() == ControlKind::Label && !(c.wordWrap() && c.canGrow() && allowGrow)) {
            Rotulo& r = rotulos_[&c];
            if (r.hecho && r.caption == p.text) {
                p.text = r.text;
                p.size = r.size;
                piezas.push_back(std::move(p));
                continue;
            }
            r.caption = p.text;
            rotulo = &r;
        }
        if (!p.text.isEmpty()) {
            if (c.wordWrap()) {
                if (c.canGrow() && allowGrow) {
                    const QRectF br = metrics(c.font()).boundingRect(
                        QRectF(0, 0, c.width(), 1e9), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, p.text);
                    const int need = static_cast<int>(std::ceil(br.height()));
                    if (need > c.height()) {
                        p.grow = need - c.height();
                        hayCrecimiento = true;
                    }
                } else if (c.kind() == ControlKind::Label) {
                    // A wrapped caption cannot break inside a word: the face is made
                    // smaller until its widest word fits, leaving a little air in the
                    // box so that captions side by side do not read as one word.
                    static const QRegularExpression blancos(QStringLiteral("\\s+"));
                    const QStringList palabras = p.text.split(blancos, Qt::SkipEmptyParts);
                    Font f = c.font();
                    auto masAncha = [&] {
                        qreal ancho = 0;
                        for (const QString& w : palabras)
                            ancho = std::max(ancho, metrics(f).horizontalAdvance(w));
                        return ancho;
                    };
                    while (f.size > kRotuloMinimo && masAncha() > c.width() - kAireRotulo)
                        f.size = std::max(kRotuloMinimo, f.size - 0.5);
                    p.size = f.size;
                }
            } else if (c.kind() == ControlKind::Label) {
                // A caption reads whole: a smaller face where the printer's font
                // is wider than the one the layout was drawn for, cut only below 5 points.
                Font f = c.font();
                while (f.size > kRotuloMinimo && fit(p.text, c.width(), f) != p.text)
                    f.size = std::max(kRotuloMinimo, f.size - 0.5);
                p.text = fit(p.text, c.width(), f);
                p.size = f.size;
            } else {
                p.text = fit(p.text, c.width(), e.b->font);
            }
        }
        if (rotulo) {
            rotulo->text = p.text;
            rotulo->size = p.size;
            rotulo->hecho = true;
        }
        piezas.push_back(std::move(p));
    }

    int extra = 0;
    if (hayCrecimiento) {
        // A control that grows pushes down everything that starts below it.
        std::vector<Pieza*> orden;
        for (auto& p : piezas)
            orden.push_back(&p);
        std::stable_sort(orden.begin(), orden.end(),
                         [](const Pieza* a, const Pieza* b) { return a->c->top() < b->c->top(); });
        for (std::size_t i = 0; i < orden.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                const Pieza* q = orden[j];
                if (q->grow > 0 && q->c->top() + q->c->height() <= orden[i]->c->top())
                    orden[i]->shift = std::max(orden[i]->shift, q->shift + q->grow);
            }
            extra = std::max(extra, orden[i]->shift + orden[i]->grow);
        }
        for (auto* p : orden)
            if (p->grow == 0)
                extra = std::max(extra, p->shift);
    }

    Band& b = out;
    b.items.clear();
    b.codes.clear();
    b.height = s.height() + extra;
    b.items.reserve(piezas.size() + 1);
    b.codes.reserve(piezas.size() + 1);
    if (s.backColor().isValid()) {
        const int ancho = doc_.paper.width() - r_.margins().left() - r_.margins().right();
        b.items.push_back(BoxItem{QRect(0, 0, ancho, b.height), s.backColor(), QColor(), 0, BorderStyle::None});
        b.codes.push_back(0);
    }
    for (Pieza& p : piezas) {
        const Control& c = *p.c;
        const QRect g(c.left(), c.top() + p.shift, c.width(), c.height() + p.grow);
        const QColor relleno = c.backStyle() == BackStyle::Opaque ? c.backColor() : QColor();
        const QColor borde = c.borderStyle() != BorderStyle::None ? c.borderColor() : QColor();
        switch (c.kind()) {
        case ControlKind::Line:
            b.items.push_back(LineItem{g.topLeft(), QPoint(g.x() + g.width(), g.y() + g.height()),
                                       c.borderColor(), c.borderWidth(), c.borderStyle()});
            b.codes.push_back(0);
            break;
        case ControlKind::Box:
            b.items.push_back(BoxItem{g, relleno, borde, c.borderWidth(), c.borderStyle()});
            b.codes.push_back(0);
            break;
        case ControlKind::Picture:
            if (!c.picture().isNull()) {
                b.items.push_back(PictureItem{g, c.picture()});
                b.codes.push_back(0);
            }
            break;
        default:
            if (relleno.isValid() || borde.isValid()) {
                b.items.push_back(BoxItem{g, relleno, borde, c.borderWidth(), c.borderStyle()});
                b.codes.push_back(0);
            }
            if (!p.text.isEmpty()) {
                Font f = c.font();
                f.size = p.size;
                b.items.push_back(TextItem{g, std::move(p.text), std::move(f), c.foreColor(), c.alignment(),
                                           c.wordWrap(), s.name(), c.name()});
                b.codes.push_back(p.codes ? 1 : 0);
            }
            break;
        }
    }
}

void Layouter::startPage() {
    doc_.pages.emplace_back();
    // A page holds about as many items as the one before it, and its footer's
    // (each control gives at most a box and a text, a section one box more).
    if (doc_.pages.size() > 1)
        doc_.pages.back().items.reserve(doc_.pages[doc_.pages.size() - 2].items.size() +
                                        2 * r_.pageFooter().controls().size() + 1);
    // Room for the page header, made last, ahead of the body.
    doc_.pages.back().items.resize(reservaCabecera_);
    PageState ps;
    ps.headerY = top_;
    ps.firstRow = currentRow_;
    ps.lastRow = currentRow_;
    pages_.push_back(std::move(ps));
    y_ = top_ + pageHeaderH_;
    pageHasBody_ = false;
}

void Layouter::emitBand(Band& b, std::size_t from, std::size_t to, int dy) {
    Page& page = doc_.pages.back();
    for (std::size_t i = from; i < to; ++i) {
        translate(b.items[i], left_, dy);
        if (b.codes[i])
            pages_.back().codeItems.push_back(page.items.size());
        page.items.push_back(std::move(b.items[i]));
    }
}

int Layouter::place(Band& b, const Section& s) {
    if (b.height <= 0 && b.items.empty())
        return static_cast<int>(pages_.size()) - 1;  // an empty band takes no room and starts nothing
    const NewPage np = s.forceNewPage();
    if ((np == NewPage::Before || np == NewPage::BeforeAndAfter) && pageHasBody_)
        pendingNewPage_ = true;
    if (pendingNewPage_) {
        startPage();
        pendingNewPage_ = false;
    }
    const int alto = bodyBottom_ - (top_ + pageHeaderH_);
    int primera = -1;
    auto anotar = [&] { if (primera < 0) primera = static_cast<int>(pages_.size()) - 1; };
    while (true) {
        const int sitio = bodyBottom_ - y_;
        if (b.height <= sitio) {
            anotar();
            emitBand(b, 0, b.items.size(), y_);
            y_ += b.height;
            break;
        }
        if (s.keepTogether() && pageHasBody_ && b.height <= alto) {
            startPage();
            continue;
        }
        // Split: what ends within the room stays, the rest goes to the next page.
        std::vector<std::size_t> quedan, pasan;
        for (std::size_t i = 0; i < b.items.size(); ++i)
            (itemBottom(b.items[i]) <= sitio ? quedan : pasan).push_back(i);
        if (quedan.empty() || pasan.empty()) {
            if (pageHasBody_) {
                startPage();
                continue;
            }
            // Taller than a whole page: printed as it is, the paper cuts it.
            anotar();
            emitBand(b, 0, b.items.size(), y_);
            y_ = bodyBottom_;
            break;
        }
        Band resto;
        int corte = b.height;
        for (std::size_t i : pasan)
            corte = std::min(corte, itemTop(b.items[i]));
        Band aqui;
        for (std::size_t i : quedan) {
            aqui.items.push_back(std::move(b.items[i]));
            aqui.codes.push_back(b.codes[i]);
        }
        for (std::size_t i : pasan) {
            PageItem item = std::move(b.items[i]);
            translate(item, 0, -corte);
            resto.items.push_back(std::move(item));
            resto.codes.push_back(b.codes[i]);
        }
        resto.height = b.height - corte;
        anotar();
        emitBand(aqui, 0, aqui.items.size(), y_);
        pageHasBody_ = true;
        b = std::move(resto);
        startPage();
    }
    pageHasBody_ = true;
    pages_.back().lastRow = currentRow_;
    if (np == NewPage::After || np == NewPage::BeforeAndAfter)
        pendingNewPage_ = true;
    return primera;
}

void Layouter::placeSection(const Section& s, int row, const Scope& scope) {
    if (!s.visible())
        return;
    build(s, row, scope, true, nullptr, banda_);
    place(banda_, s);
}

// The items the page header gives when each of its controls shows something.
std::size_t Layouter::headerItemsGuess() const {
    const Section& cab = r_.pageHeader();
    if (!cab.visible() || pageHeaderH_ <= 0)
        return 0;
    std::size_t n = cab.backColor().isValid() ? 1 : 0;
    for (const auto& up : cab.controls()) {
        const Control& c = *up;
        if (!c.visible())
            continue;
        switch (c.kind()) {
        case ControlKind::Line:
        case ControlKind::Box:
            ++n;
            break;
        case ControlKind::Picture:
            if (!c.picture().isNull())
                ++n;
            break;
        default:
            if ((c.backStyle() == BackStyle::Opaque && c.backColor().isValid()) ||
                (c.borderStyle() != BorderStyle::None && c.borderColor().isValid()))
                ++n;
            if (c.kind() != ControlKind::Label || !c.caption().isEmpty())
                ++n;
            break;
        }
    }
    return n;
}

void Layouter::finish() {
    const int total = static_cast<int>(doc_.pages.size());
    const Section& cab = r_.pageHeader();
    const Section& pie = r_.pageFooter();
    const std::size_t reserva = reservaCabecera_;
    for (int p = 0; p < total; ++p) {
        PageState& ps = pages_[p];
        Page& page = doc_.pages[p];
        Scope scope;
        scope.rows = &ps.rows;
        // Painting order: page header, body, page footer.
        std::vector<std::size_t> codigos;
        auto poner = [&](std::vector<PageItem>& items, const Section& s, int row, int y) {
            Band& b = banda_;
            build(s, row, scope, false, nullptr, b);
            for (std::size_t i = 0; i < b.items.size(); ++i) {
                translate(b.items[i], left_, y);
                if (b.codes[i])
                    codigos.push_back(items.size());
                items.push_back(std::move(b.items[i]));
            }
        };
        const int primera = ps.rows.empty() ? ps.firstRow : ps.rows.front();
        const int ultima = ps.rows.empty() ? ps.lastRow : ps.rows.back();
        std::vector<PageItem> cabecera;
        if (cab.visible() && pageHeaderH_ > 0 && ps.headerY >= 0)
            poner(cabecera, cab, primera, ps.headerY);
        if (cabecera.size() == reserva) {
            // The header fills the room kept for it: the body stays where it is.
            std::move(cabecera.begin(), cabecera.end(), page.items.begin());
            for (std::size_t i : ps.codeItems)
                codigos.push_back(i);
        } else {
            std::vector<PageItem> items;
            // Each control gives at most a box and a text, a section one box more.
            items.reserve(page.items.size() - reserva + cabecera.size() + 2 * pie.controls().size() + 1);
            std::move(cabecera.begin(), cabecera.end(), std::back_inserter(items));
            for (std::size_t i : ps.codeItems)
                codigos.push_back(i - reserva + cabecera.size());
            std::move(page.items.begin() + static_cast<std::ptrdiff_t>(reserva), page.items.end(),
                      std::back_inserter(items));
            page.items = std::move(items);
        }
        if (pie.visible() && pageFooterH_ > 0)
            poner(page.items, pie, ultima, bodyBottom_);
        for (std::size_t i : codigos) {
            auto& t = std::get<TextItem>(page.items[i]);
            t.text.replace(QLatin1String("%p"), QString::number(p + 1));
            t.text.replace(QLatin1String("%P"), QString::number(total));
        }
    }
}

Document Layouter::run() {
    t_ = Table::read(r_.dataSource());
    resolveColumns();
    fecha_ = texto::formatearFecha(o_.printTime.date(), QStringLiteral("dd/mm/yyyy"));
    hora_ = o_.printTime.time().toString(QStringLiteral("hh:mm"));

    doc_.caption = r_.caption();
    doc_.title = r_.title();
    doc_.pageSize = r_.pageSize();
    doc_.orientation = r_.orientation() == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    doc_.paper = r_.paperTwips();
    const QMargins m = r_.margins();
    left_ = m.left();
    top_ = m.top();
    pageHeaderH_ = r_.pageHeader().visible() ? r_.pageHeader().height() : 0;
    pageFooterH_ = r_.pageFooter().visible() ? r_.pageFooter().height() : 0;
    bodyBottom_ = doc_.paper.height() - m.bottom() - pageFooterH_;
    reservaCabecera_ = headerItemsGuess();

    // The detail's visible fields, left to right, are the spreadsheet's columns.
    {
        std::vector<const Control*> campos;
        for (const auto& c : r_.detail().controls())
            if (c->visible() && (c->kind() == ControlKind::Field || c->kind() == ControlKind::Computed ||
                                 c->kind() == ControlKind::Function))
                campos.push_back(c.get());
        std::stable_sort(campos.begin(), campos.end(), [](const Control* a, const Control* b) {
            return a->left() != b->left() ? a->left() < b->left() : a->top() < b->top();
        });
        for (const Control* c : campos) {
            detailIndex_[c] = static_cast<int>(doc_.detail.headers.size());
            doc_.detail.headers << (c->kind() == ControlKind::Field ? c->dataField() : c->name());
            doc_.detail.formats << c->dataFormat();
            doc_.detail.widths.push_back(c->width());
        }
    }

    const int n = t_.rowCount();
    const int G = r_.groupCount();
    // Group keys and, for each row that starts a group, where that group ends.
    std::vector<std::vector<QVariant>> claves(G, std::vector<QVariant>(n));
    for (int L = 0; L < G; ++L) {
        const Group& g = r_.group(L);
        const int col = g.keyFunction() ? -1 : column(g.keyColumn(), true);
        for (int i = 0; i < n; ++i)
            claves[L][i] = g.keyFunction() ? g.keyFunction()(Row(t_, i)) : (col >= 0 ? t_.at(i, col) : QVariant());
    }
    std::vector<int> corte(n, G);  // outermost level that breaks before row i
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            corte[i] = 0;
            continue;
        }
        for (int L = 0; L < G; ++L)
            if (claves[L][i] != claves[L][i - 1]) {
                corte[i] = L;
                break;
            }
    }
    std::vector<std::vector<int>> fin(G, std::vector<int>(n, n));
    for (int L = 0; L < G; ++L) {
        int siguiente = n;
        for (int i = n - 1; i >= 0; --i) {
            fin[L][i] = siguiente;
            if (corte[i] <= L)
                siguiente = i;
        }
    }

    Scope informe;
    informe.first = 0;
    informe.last = n;
    informe.report = true;

    currentRow_ = n > 0 ? 0 : -1;
    startPage();
    y_ = top_;  // on the first page the report header comes above the page header
    placeSection(r_.reportHeader(), currentRow_, informe);
    if (doc_.pages.size() == 1) {
        pages_[0].headerY = y_;
        y_ += pageHeaderH_;
    } else {
        pages_[0].headerY = -1;
    }

    std::vector<int> inicio(G, 0);
    const Section& detalle = r_.detail();
    const qsizetype ndet = doc_.detail.headers.size();
    const QVariant nulo;
    std::vector<const QVariant*> fuentes(static_cast<std::size_t>(ndet), &nulo);
    std::vector<int> columnasDetalle;
    for (const Entrada& e : plan(detalle).entradas)
        if (e.b && e.c->kind() == ControlKind::Field)
            columnasDetalle.push_back(e.b->column);
    calculadosDetalle_.resize(static_cast<std::size_t>(ndet));
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            currentRow_ = i - 1;
            for (int L = G - 1; L >= corte[i]; --L)
                placeSection(r_.group(L).footer(), i - 1, Scope{inicio[L], i});
        }
        currentRow_ = i;
        for (int L = corte[i]; L < G; ++L) {
            inicio[L] = i;
            placeSection(r_.group(L).header(), i, Scope{i, fin[L][i]});
        }
        if (detalle.visible()) {
            std::fill(fuentes.begin(), fuentes.end(), &nulo);
            if (i + 1 < n)
                prefetchRow(i + 1, columnasDetalle);
            build(detalle, i, informe, true, &fuentes, banda_);
            // Copied, not assigned over nulls: far cheaper per value.
            QVariantList valores;
            valores.reserve(ndet);
            for (const QVariant* v : fuentes)
                valores.append(*v);
            // The row counts on the page where its band begins.
            const int pagina = place(banda_, detalle);
            pages_[pagina].rows.push_back(i);
            doc_.detail.rows.push_back(std::move(valores));
        }
    }
    if (n > 0) {
        currentRow_ = n - 1;
        for (int L = G - 1; L >= 0; --L)
            placeSection(r_.group(L).footer(), n - 1, Scope{inicio[L], n});
    }
    placeSection(r_.reportFooter(), currentRow_, informe);
    finish();
    return std::move(doc_);
}

}  // namespace

Document layOut(const Report& report, const LayoutOptions& options) {
    Layouter l(report, options);
    return l.run();
}

}  // namespace tesmira::report
