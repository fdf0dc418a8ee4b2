#pragma once
// The laid-out report: pages of positioned text runs, boxes, lines and pictures in
// twips from the paper's top left corner. Preview, printer, PDF and the exports
// all draw or read this one list.
#include <variant>
#include <vector>

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/report/report.h"

namespace tesmira::report {

struct TextItem {
    QRect rect;  // the control's box; the text starts at its top
    QString text;
    Font font;
    QColor color;
    Alignment alignment = Alignment::Left;
    bool wrap = false;
    QString section;
    QString control;
};

struct BoxItem {
    QRect rect;
    QColor fill;    // invalid = not filled
    QColor border;  // invalid = no border
    int borderWidth = 15;
    BorderStyle style = BorderStyle::Solid;
};

struct LineItem {
    QPoint from, to;
    QColor color;
    int width = 15;
    BorderStyle style = BorderStyle::Solid;
};

struct PictureItem {
    QRect rect;
    QImage image;
};

using PageItem = std::variant<BoxItem, LineItem, PictureItem, TextItem>;

struct Page {
    std::vector<PageItem> items;  // in painting order
    std::vector<const TextItem*> texts() const;
};

// The detail rows as printed, for the spreadsheet export: one column per visible
// field of the detail, left to right.
struct DetailTable {
    QStringList headers;
    QStringList formats;
    std::vector<int> widths;  // twips
    std::vector<QVariantList> rows;
};

struct Document {
    QString caption;
    QString title;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSize paper;  // twips
    std::vector<Page> pages;
    DetailTable detail;
};

struct LayoutOptions {
    QDateTime printTime = QDateTime::currentDateTime();  // for "%D" and "%T"
};

// A control's font for painting in twips (its pixel size is in twips).
QFont toQFont(const Font& f);

// Reads the report's data source and lays the report out.
Document layOut(const Report& report, const LayoutOptions& options = {});

}  // namespace tesmira::report
