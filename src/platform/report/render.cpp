/*
 * Turns the pages of a laid-out document into drawing calls on an image, a PDF or a printer.
 * paintPage() does the drawing for all three and counts in twips from the corner of the paper, so
 * each caller first brings its device to that unit: renderPage() and printDocument() scale the
 * painter, writePdf() sets the resolution of the file to 1440. Margins are set to zero on PDF and
 * printer because the positions in the document are measured on the whole paper.
 */
#include "platform/report/render.h"

#include <algorithm>

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace tesmira::report {

namespace {

Qt::PenStyle estilo(BorderStyle s) {
    switch (s) {
    case BorderStyle::None: return Qt::NoPen;
    case BorderStyle::Dash: return Qt::DashLine;
    case BorderStyle::Dot: return Qt::DotLine;
    case BorderStyle::Solid: break;
    }
    return Qt::SolidLine;
}

int alineacion(const TextItem& t) {
    int f = Qt::AlignTop;
    switch (t.alignment) {
    case Alignment::Left: f |= Qt::AlignLeft; break;
    case Alignment::Right: f |= Qt::AlignRight; break;
    case Alignment::Center: f |= Qt::AlignHCenter; break;
    }
    // Single-line text was already cut to its box when it was laid out.
    f |= t.wrap ? Qt::TextWordWrap : Qt::TextDontClip;
    return f;
}

QPageLayout layoutDe(const Document& doc) {
    return QPageLayout(doc.pageSize, doc.orientation, QMarginsF(0, 0, 0, 0));
}

}  // namespace

// Items are painted in list order, so a later one covers an earlier one. Fonts already converted
// are kept in a small list for the page, and font and pen are set again just when they change. The
// current font is remembered by its address in the page, which must therefore stay unchanged while
// it is painted.
void paintPage(QPainter& painter, const Page& page) {
    std::vector<std::pair<Font, QFont>> fuentes;
    const Font* actual = nullptr;
    QColor color;
    bool penDeTexto = false;  // boxes and lines change the pen
    for (const PageItem& item : page.items) {
        if (const auto* t = std::get_if<TextItem>(&item)) {
            if (!actual || !(*actual == t->font)) {
                auto it = std::find_if(fuentes.begin(), fuentes.end(),
                                       [&](const auto& f) { return f.first == t->font; });
                if (it == fuentes.end()) {
                    fuentes.emplace_back(t->font, toQFont(t->font));
                    // Adding to the list may move its storage, so the iterator is taken afresh.
                    it = fuentes.end() - 1;
                }
                painter.setFont(it->second);
                actual = &t->font;
            }
            if (!penDeTexto || t->color != color) {
                painter.setPen(t->color);
                color = t->color;
                penDeTexto = true;
            }
            if (t->wrap) {
                // The clip must not outlast this text. restore() also brings back the font and pen
                // set above, so the remembered values still match the painter.
                painter.save();
                painter.setClipRect(t->rect);
                painter.drawText(t->rect, alineacion(*t), t->text);
                painter.restore();
            } else {
                painter.drawText(t->rect, alineacion(*t), t->text);
            }
            continue;
        }
        penDeTexto = false;
        if (const auto* b = std::get_if<BoxItem>(&item)) {
            // The painter keeps its brush from one box to the next, so a box without a fill has to
            // clear it.
            painter.setBrush(b->fill.isValid() ? QBrush(b->fill) : QBrush(Qt::NoBrush));
            if (b->border.isValid() && b->style != BorderStyle::None) {
                QPen pen(b->border, b->borderWidth, estilo(b->style));
                // Mitred joins keep the corners of thick borders square.
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
            } else {
                painter.setPen(Qt::NoPen);
            }
            painter.drawRect(b->rect);
        } else if (const auto* l = std::get_if<LineItem>(&item)) {
            if (l->style == BorderStyle::None)
                continue;
            painter.setPen(QPen(l->color, l->width, estilo(l->style)));
            painter.drawLine(l->from, l->to);
        } else if (const auto* p = std::get_if<PictureItem>(&item)) {
            // The image is stretched to fill the rectangle, whatever its own proportions.
            painter.drawImage(QRectF(p->rect), p->image);
        }
    }
}

QImage renderPage(const Document& doc, int page, double dpi) {
    // Pixels per twip: at 96 dpi it is 96 / 1440, so a paper 11906 twips wide gives 794 pixels.
    // The size is held to at least one pixel, since a painter cannot work on an empty image.
    const double escala = dpi / kTwipsPorPulgada;
    QImage img(std::max(1, qRound(doc.paper.width() * escala)), std::max(1, qRound(doc.paper.height() * escala)),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    // A page number outside the document gives blank paper, not an error.
    if (page < 0 || page >= static_cast<int>(doc.pages.size()))
        return img;
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(escala, escala);
    paintPage(painter, doc.pages[page]);
    return img;
}

QString textDump(const Document& doc) {
    QString s;
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        s += QStringLiteral("Página %1\n").arg(p + 1);
        for (const TextItem* t : doc.pages[p].texts())
            s += QStringLiteral("%1 %2 %3\n").arg(t->rect.x()).arg(t->rect.y()).arg(t->text);
    }
    return s;
}

void writePdf(const Document& doc, const QString& path) {
    QPdfWriter pdf(path);
    pdf.setResolution(kTwipsPorPulgada);  // device units are twips
    pdf.setPageLayout(layoutDe(doc));
    pdf.setTitle(doc.title.isEmpty() ? doc.caption : doc.title);
    pdf.setCreator(QStringLiteral("Tesmira"));
    QPainter painter;
    if (!painter.begin(&pdf))
        throw ReportError(QStringLiteral("No se ha podido grabar el fichero %1").arg(path).toStdString());
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        // The first page is already open once the painter has begun; a break here before it would
        // leave a blank sheet in front.
        if (p > 0)
            pdf.newPage();
        paintPage(painter, doc.pages[p]);
    }
    painter.end();
    if (!QFile::exists(path))
        throw ReportError(QStringLiteral("No se ha podido grabar el fichero %1").arg(path).toStdString());
}

void preparePrinter(const Document& doc, QPrinter& printer) {
    printer.setFullPage(true);
    printer.setPageLayout(layoutDe(doc));
    printer.setDocName(doc.title.isEmpty() ? doc.caption : doc.title);
}

void printDocument(const Document& doc, QPrinter& printer) {
    // Repeated here so that the origin is the corner of the paper even for a printer that did not
    // go through preparePrinter().
    printer.setFullPage(true);
    if (doc.pages.empty())
        return;
    // Pages count from 1 and both ends are included. With 5 pages, a range of 3 to 9 prints 3 to
    // 5, and a range from 3 with no last page also runs to 5.
    int desde = 1, hasta = static_cast<int>(doc.pages.size());
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        desde = std::max(desde, printer.fromPage());
        hasta = std::min(hasta, printer.toPage() > 0 ? printer.toPage() : hasta);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError("No se ha podido iniciar la impresión");
    const double escala = printer.resolution() / static_cast<double>(kTwipsPorPulgada);
    for (int p = desde; p <= hasta; ++p) {
        if (p > desde)
            printer.newPage();
        // Without save and restore the scale would multiply from page to page: at 600 dpi, 0.417
        // on the first and 0.174 on the second.
        painter.save();
        painter.scale(escala, escala);
        paintPage(painter, doc.pages[p - 1]);
        painter.restore();
    }
    painter.end();
}

}  // namespace tesmira::report
