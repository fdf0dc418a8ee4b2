/*
 * Writes a laid-out report to disk as a workbook or as plain text, and picks the writer for a
 * format key. The workbook is built from `doc.detail`, the values the layout gathers beside its
 * pages; the text comes from the runs placed on the pages, so page and group headings appear only
 * there. Each Report member lays the report out anew, which reads its data source again.
 */
#include "platform/report/export.h"

#include <algorithm>
#include <map>

#include <QDate>
#include <QDateTime>
#include <QSaveFile>

#include <xlsxwriter.h>

#include "platform/report/render.h"
#include "platform/text/moneda.h"

namespace tesmira::report {

namespace {

constexpr int kTwipsPorColumna = 100;  // text export: about 14 characters per inch
constexpr int kMaxTextoCelda = 32767;

[[noreturn]] void noGrabado(const QString& path) {
    throw ReportError(QStringLiteral("No se ha podido grabar el fichero %1").arg(path).toStdString());
}

// Excel refuses these characters in a sheet name, and names over 31 characters: "Ventas: 1/2"
// becomes "Ventas 12". A caption with nothing left gives "Informe".
QString nombreHoja(const QString& caption) {
    QString s;
    for (QChar c : caption)
        if (!QStringLiteral("[]:*?/\\").contains(c))
            s += c;
    s = s.trimmed();
    while (s.startsWith(u'\''))
        s.remove(0, 1);
    while (s.endsWith(u'\''))
        s.chop(1);
    s = s.left(31);
    return s.isEmpty() ? QStringLiteral("Informe") : s;
}

bool esPatronFecha(const QString& p) {
    return p.contains(u'd', Qt::CaseInsensitive) || p.contains(u'y', Qt::CaseInsensitive);
}

}  // namespace

// Cells gather in the workbook and workbook_close() writes the file, so a bad path may show only
// at the end. Headers, widths and formats are parallel lists; `formats` must reach as far as the
// longest row.
void writeSpreadsheet(const Document& doc, const QString& path) {
    const QByteArray ruta = path.toUtf8();
    lxw_workbook* wb = workbook_new(ruta.constData());
    if (!wb)
        noGrabado(path);
    const QByteArray hoja = nombreHoja(doc.caption).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, hoja.constData());
    lxw_format* negrita = workbook_add_format(wb);
    format_set_bold(negrita);

    std::map<QString, lxw_format*> formatos;
    // One format per distinct pattern, owned by the workbook and shared by its cells, instead of a
    // new one for each cell. An empty pattern gives nullptr, the default format.
    auto formato = [&](const QString& patron) -> lxw_format* {
        if (patron.isEmpty())
            return nullptr;
        auto it = formatos.find(patron);
        if (it != formatos.end())
            return it->second;
        lxw_format* f = workbook_add_format(wb);
        const QByteArray p = (esPatronFecha(patron) ? patron.toLower() : patron).toUtf8();
        format_set_num_format(f, p.constData());
        formatos.emplace(patron, f);
        return f;
    };
    auto texto = [&](lxw_row_t r, lxw_col_t c, const QString& s, lxw_format* f) {
        const QByteArray b = s.left(kMaxTextoCelda).toUtf8();
        worksheet_write_string(ws, r, c, b.constData(), f);
    };

    const DetailTable& t = doc.detail;
    for (int c = 0; c < t.headers.size(); ++c) {
        texto(0, static_cast<lxw_col_t>(c), t.headers[c], negrita);
        // A 2100-twip column becomes 20 characters wide; one of 525 twips would get 5 and is
        // raised to 8.
        const double ancho = std::max(8.0, t.widths[c] / 105.0);  // Excel's character ≈ 105 twips
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), ancho, nullptr);
    }
    lxw_row_t fila = 1;
    for (const QVariantList& valores : t.rows) {
        for (int c = 0; c < valores.size(); ++c) {
            const QVariant& v = valores[c];
            const auto col = static_cast<lxw_col_t>(c);
            // A null leaves its cell blank while the column index moves on, so later values stay
            // under their headings.
            if (v.isNull() || !v.isValid())
                continue;
            const QString& patron = t.formats[c];
            // Moneda has no constant type id to serve as a case label, so it is tested before the
            // switch, where it would fall to the default and be written as text.
            if (v.metaType() == QMetaType::fromType<Moneda>()) {
                worksheet_write_number(ws, fila, col, v.value<Moneda>().aDouble(), formato(patron));
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
            case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
            case QMetaType::UChar: case QMetaType::Char: case QMetaType::SChar: case QMetaType::Long:
            case QMetaType::ULong:
                worksheet_write_number(ws, fila, col, v.toDouble(), formato(patron));
                break;
            case QMetaType::Bool:
                worksheet_write_boolean(ws, fila, col, v.toBool(), nullptr);
                break;
            case QMetaType::QDate:
            case QMetaType::QDateTime: {
                const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                                   : v.toDateTime();
                if (!dt.isValid())
                    break;
                lxw_datetime d{dt.date().year(), static_cast<uint8_t>(dt.date().month()),
                               static_cast<uint8_t>(dt.date().day()), static_cast<uint8_t>(dt.time().hour()),
                               static_cast<uint8_t>(dt.time().minute()), static_cast<double>(dt.time().second())};
                // A date cell is a day number to Excel and needs a date format to read as one:
                // without it 1 January 2024 would show as 45292.
                worksheet_write_datetime(ws, fila, col, &d,
                                         formato(patron.isEmpty() ? QStringLiteral("dd/mm/yyyy") : patron));
                break;
            }
            default:
                texto(fila, col, v.toString(), nullptr);
                break;
            }
        }
        ++fila;
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        noGrabado(path);
}

// Rebuilds lines from positions: runs sorted by top are cut into lines, each line is sorted again
// by left edge because its tops may differ slightly, and blanks pad each text to its column on a
// character grid.
QString plainText(const Document& doc) {
    QStringList paginas;
    for (const Page& page : doc.pages) {
        std::vector<const TextItem*> runs = page.texts();
        std::stable_sort(runs.begin(), runs.end(), [](const TextItem* a, const TextItem* b) {
            return a->rect.y() != b->rect.y() ? a->rect.y() < b->rect.y() : a->rect.x() < b->rect.x();
        });
        QStringList lineas;
        std::size_t i = 0;
        while (i < runs.size()) {
            // Runs whose tops are close enough make one line.
            const int y0 = runs[i]->rect.y();
            // Half the font size of the line's first run: 100 twips at 10 points. Tops are
            // compared with that run, not the previous one, so 0, 80 and 160 give two lines
            // instead of chaining into one.
            const int tolerancia = std::max(20, static_cast<int>(runs[i]->font.size * 10));
            std::size_t j = i;
            while (j < runs.size() && runs[j]->rect.y() - y0 <= tolerancia)
                ++j;
            std::vector<const TextItem*> linea(runs.begin() + static_cast<std::ptrdiff_t>(i),
                                               runs.begin() + static_cast<std::ptrdiff_t>(j));
            std::stable_sort(linea.begin(), linea.end(),
                             [](const TextItem* a, const TextItem* b) { return a->rect.x() < b->rect.x(); });
            QString s;
            for (const TextItem* t : linea) {
                QString txt = t->text;
                txt.replace(u'\n', u' ');
                const int len = static_cast<int>(txt.size());
                // In a box at 1000 twips and 1000 wide, "12,50" starts at column 10, at 15 when
                // right-aligned and at 13 when centred.
                int col = t->rect.x() / kTwipsPorColumna;
                if (t->alignment == Alignment::Right)
                    col = (t->rect.x() + t->rect.width()) / kTwipsPorColumna - len;
                else if (t->alignment == Alignment::Center)
                    col = (t->rect.x() + t->rect.width() / 2) / kTwipsPorColumna - len / 2;
                // At least one blank parts a text from the one before, even where their columns
                // would overlap; this also keeps the padding count from going negative.
                const int minimo = s.isEmpty() ? 0 : static_cast<int>(s.size()) + 1;
                col = std::max(col, minimo);
                s += QString(col - s.size(), u' ');
                s += txt;
            }
            lineas << s;
            i = j;
        }
        paginas << lineas.join(u'\n');
    }
    return paginas.join(QStringLiteral("\n\f"));
}

void writeText(const Document& doc, const QString& path) {
    QString s = plainText(doc);
    s.replace(u'\n', QStringLiteral("\r\n"));
    // QSaveFile writes to a temporary file that replaces `path` only in commit(). A failed write
    // makes commit() fail too, so one check there covers them all, and an existing file survives
    // the failure.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        noGrabado(path);
    f.write("\xEF\xBB\xBF");
    f.write(s.toUtf8());
    f.write("\r\n");
    if (!f.commit())
        noGrabado(path);
}

// ---------------------------------------------------------------- report members

void Report::exportPdf(const QString& path) const { writePdf(layOut(*this), path); }

void Report::exportSpreadsheet(const QString& path) const { writeSpreadsheet(layOut(*this), path); }

void Report::exportText(const QString& path) const { writeText(layOut(*this), path); }

// PDF works even when the report does not list it; other keys must match an entry of
// exportFormats_, case ignored, or a ReportError is thrown.
void Report::exportTo(const QString& key, const QString& path) const {
    if (key.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0) {
        exportPdf(path);
        return;
    }
    for (const ExportFormat& f : exportFormats_) {
        if (f.key.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        switch (f.kind) {
        case ExportKind::Pdf: exportPdf(path); return;
        case ExportKind::Spreadsheet: exportSpreadsheet(path); return;
        case ExportKind::Text: exportText(path); return;
        }
    }
    throw ReportError(QStringLiteral("No existe el formato de exportación '%1'").arg(key).toStdString());
}

}  // namespace tesmira::report
