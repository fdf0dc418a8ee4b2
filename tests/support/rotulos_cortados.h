#pragma once
// What a user would read cut in a window as it stands: captions whose text is
// wider (or, wrapped, taller) than their box, column titles and cells of grids
// narrower than their text. Each as "object name: text".
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>

#include "platform/ui/pantalla.h"

namespace tesmira::pruebas {

inline bool rotuloCortado(const QLabel& l) {
    const QString t = ui::textoDeRotulo(l);
    QRect caja = l.contentsRect().adjusted(l.margin(), l.margin(), -l.margin(), -l.margin());
    if (l.indent() > 0) caja.setWidth(caja.width() - l.indent());
    const QFontMetrics fm(l.font());
    if (!l.wordWrap()) {
        for (const QString& linea : t.split(QLatin1Char('\n')))
            if (fm.horizontalAdvance(linea) > caja.width()) return true;
        return false;
    }
    for (const QString& palabra : t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (fm.horizontalAdvance(palabra) > caja.width()) return true;
    return fm.boundingRect(QRect(0, 0, caja.width(), 100000), Qt::TextWordWrap, t).height() >
           std::max(caja.height(), fm.height()) + 1;
}

// Where a caption's text is drawn in its parent: as wide as the text (at most
// the box), placed as the caption is aligned.
inline QRect zonaDelTexto(const QLabel& l) {
    const QRect caja = l.geometry();
    if (l.wordWrap()) return caja;
    int ancho = 0;
    for (const QString& linea : ui::textoDeRotulo(l).split(QLatin1Char('\n')))
        ancho = std::max(ancho, l.fontMetrics().horizontalAdvance(linea));
    ancho = std::min(ancho + 2 * l.margin() + std::max(0, l.indent()), caja.width());
    int x = caja.left();
    if (l.alignment() & Qt::AlignRight) x = caja.right() + 1 - ancho;
    else if (l.alignment() & Qt::AlignHCenter) x = caja.left() + (caja.width() - ancho) / 2;
    return QRect(x, caja.top(), ancho, caja.height());
}

// Windows shown while it lives are adjusted as the program adjusts them.
struct AjusteComoElPrograma {
    AjusteComoElPrograma() { ui::InstalarAjusteVentanas(); }
    ~AjusteComoElPrograma() { ui::QuitarAjusteVentanas(); }
};

inline QStringList RotulosCortados(const QWidget& ventana) {
    QStringList r;
    auto nombre = [](const QObject& o) {
        return o.objectName().isEmpty() ? QString::fromLatin1(o.metaObject()->className()) : o.objectName();
    };
    for (const QLabel* l : ventana.findChildren<QLabel*>()) {
        if (!l->isVisibleTo(&ventana) || l->text().trimmed().isEmpty() || Qt::mightBeRichText(l->text())) continue;
        if (rotuloCortado(*l)) r << nombre(*l) + QStringLiteral(": ") + l->text();
        // Its text over a neighbour's: another caption's text, a field or a button.
        const QRect zona = zonaDelTexto(*l);
        for (QObject* o : l->parentWidget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w == l || !w->isVisibleTo(&ventana) || w->isWindow()) continue;
            QRect otra;
            if (auto* ol = qobject_cast<QLabel*>(w)) {
                if (ol->text().trimmed().isEmpty() || Qt::mightBeRichText(ol->text())) continue;
                otra = zonaDelTexto(*ol);
            } else if (w->inherits("QLineEdit") || w->inherits("QAbstractButton") || w->inherits("QComboBox")) {
                otra = w->geometry();
            } else {
                continue;
            }
            if (zona.intersects(otra) && (!qobject_cast<QLabel*>(w) || l < w))
                r << nombre(*l) + QStringLiteral(": ") + l->text() + QStringLiteral(" sobre ") + nombre(*w);
        }
    }
    for (const QTableView* v : ventana.findChildren<QTableView*>()) {
        if (!v->isVisibleTo(&ventana) || !v->model()) continue;
        const QHeaderView* h = v->horizontalHeader();
        const int margen = 2 * v->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const QFontMetrics fh(h->font());
        const QFontMetrics fc(v->font());
        for (int c = 0; c < v->model()->columnCount(); ++c) {
            if (v->isColumnHidden(c) || v->columnWidth(c) == 0) continue;
            const QString titulo = v->model()->headerData(c, Qt::Horizontal).toString();
            if (h->isVisible() && fh.horizontalAdvance(titulo) + margen > v->columnWidth(c))
                r << nombre(*v) + QStringLiteral(" columna: ") + titulo;
            for (int f = 0; f < std::min(v->model()->rowCount(), 50); ++f) {
                const QString celda = v->model()->index(f, c).data().toString();
                if (fc.horizontalAdvance(celda) + 6 > v->columnWidth(c)) {
                    r << nombre(*v) + QStringLiteral(" celda: ") + celda;
                    break;
                }
            }
        }
    }
    return r;
}

}  // namespace tesmira::pruebas
