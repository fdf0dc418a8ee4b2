#pragma once
// Band-report engine: the program's listings, record cards and summaries.
//
// A Report is a set of named sections (report header and footer, page header and
// footer, any number of group levels with a header and a footer each, and the
// detail) holding named controls: labels, fields bound to a column of the data,
// computed fields (a C++ function of the row), functions (Sum/Count of a column
// over the group, the page or the report), lines, boxes and pictures. Positions and
// sizes are twips (1440 per inch) from the top left corner of the section.
//
// Sections and controls are found by name without regard to case, so listings set
// captions, visibility, formats and colours at run time exactly as they are named
// in the layouts. section()/control() throw ReportError when the name is missing;
// findSection()/findControl() answer nullptr instead (for the helpers that ignore
// missing names).
//
// Label captions may hold "%p" (page number), "%P" (page count), "%D" (print date,
// dd/mm/yyyy) and "%T" (print time, hh:mm). Field formats are the program's Spanish
// patterns: "#,##0.00", "0.00", with optional ";" sections for negative and zero
// values ("#,##0.00;(#,##0.00)", "#,##0.00;-#,##0.00;#"), and dates "dd/MM/yyyy",
// "dd-MM-yyyy".
//
// Rows come from a DataSource (rows × named columns of QVariant); RowList holds rows
// in memory. Every output (preview, printer, PDF, spreadsheet, text) works from one
// device-independent layout, layOut() in layout.h.
//
// Example:
//
//   using namespace tesmira::report;
//   auto datos = std::make_shared<RowList>(QStringList{"Nif", "Nombre", "Importe"});
//   datos->add({"12345678Z", "García", QVariant::fromValue(Moneda::desdeEntero(10))});
//
//   Report r;
//   r.setCaption("Facturas Emitidas");
//   r.setOrientation(Orientation::Landscape);
//   r.setDataSource(datos);
//   Section& cab = r.pageHeader();          // named "Pagina"
//   cab.setHeight(900);
//   cab.addLabel("LbTitulo", "", {0, 0, 6000, 300}).setFont({"Arial", 12, true});
//   r.detail().setHeight(250);              // named "Detalle"
//   r.detail().addField("Texto5", "Nif", {0, 0, 1200, 250});
//   r.detail().addField("Importe", "Importe", {5000, 0, 1400, 250}, "#,##0.00")
//       .setAlignment(Alignment::Right);
//   r.pageFooter().addLabel("LbPag", "Página %p de %P", {8000, 0, 2000, 250});
//   r.reportFooter().addSum("Función1", "Importe", {5000, 0, 1400, 250}, "#,##0.00");
//
//   r.section("Pagina").control("LbTitulo").setCaption("Facturas Emitidas");
//   r.section("Detalle").control("Texto5").setVisible(false);
//   r.addExportFormat({"RptXls", "Documento Excel (*.xlsx)", "*.xlsx", ExportKind::Spreadsheet});
//   r.show();                               // modal preview (print, export, zoom)
//   r.printOut(false);                      // straight to the default printer
//   r.exportTo("RptXls", "/tmp/libro.xlsx"); // or exportPdf(), exportText()
//
// A database recordset becomes a DataSource by forwarding columns() to its field
// names and moveFirst/eof/moveNext/value to the recordset's own.
// Groups: Group& g = r.addGroup("Actividad", "CabAct", "PieAct"); g.header() and
// g.footer() are ordinary sections; a Sum in a group section adds up the group's
// rows, in the page header or footer the rows printed on that page, elsewhere
// (report header and footer, detail) the whole report.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPrinter;
class QWidget;

namespace tesmira::report {

inline constexpr int kTwipsPorPulgada = 1440;

class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- data

// Rows × named columns. The engine reads every row once, at the start of a run.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual QStringList columns() const = 0;
    virtual void moveFirst() = 0;
    virtual bool eof() const = 0;
    virtual void moveNext() = 0;
    virtual QVariant value(int column) const = 0;
};

class Table;

// Rows kept in memory.
class RowList final : public DataSource {
public:
    explicit RowList(QStringList columns);
    // A row with one value per column; a short row is padded with nulls, a long
    // one is an error (ReportError).
    void add(const QVariantList& values);
    int rowCount() const { return static_cast<int>(rows_.size()); }

    QStringList columns() const override { return columns_; }
    void moveFirst() override { pos_ = 0; }
    bool eof() const override { return pos_ >= rows_.size(); }
    void moveNext() override { if (pos_ < rows_.size()) ++pos_; }
    QVariant value(int column) const override;

private:
    friend class Table;
    QStringList columns_;
    std::vector<QVariantList> rows_;
    std::size_t pos_ = 0;
};

// One row of a run, as seen by computed fields and group keys.
class Row {
public:
    Row(const Table& table, int index) : table_(&table), index_(index) {}
    // By column name, without regard to case; ReportError for an unknown column.
    QVariant value(const QString& column) const;
    QVariant value(int column) const;
    int index() const { return index_; }

private:
    const Table* table_;
    int index_;
};

using RowFunction = std::function<QVariant(const Row&)>;

// ---------------------------------------------------------------- controls

enum class ControlKind { Label, Field, Computed, Function, Line, Box, Picture };
enum class FunctionKind { Sum, Count };
enum class Alignment { Left, Right, Center };
enum class BackStyle { Transparent, Opaque };
enum class BorderStyle { None, Solid, Dash, Dot };

struct Font {
    QString family = QStringLiteral("Arial");
    double size = 8;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const Font&) const = default;
};

class Control {
public:
    Control(QString name, ControlKind kind, QRect geometry);

    const QString& name() const { return name_; }
    ControlKind kind() const { return kind_; }

    QRect geometry() const { return geometry_; }
    int left() const { return geometry_.left(); }
    int top() const { return geometry_.top(); }
    int width() const { return geometry_.width(); }
    int height() const { return geometry_.height(); }
    Control& setGeometry(QRect g) { geometry_ = g; return *this; }
    Control& setLeft(int v) { geometry_.moveLeft(v); return *this; }
    Control& setTop(int v) { geometry_.moveTop(v); return *this; }
    Control& setWidth(int v) { geometry_.setWidth(v); return *this; }
    Control& setHeight(int v) { geometry_.setHeight(v); return *this; }

    const QString& caption() const { return caption_; }
    Control& setCaption(const QString& c) { caption_ = c; return *this; }
    const QString& dataField() const { return dataField_; }
    Control& setDataField(const QString& f) { dataField_ = f; return *this; }
    const QString& dataFormat() const { return dataFormat_; }
    Control& setDataFormat(const QString& f) { dataFormat_ = f; return *this; }
    FunctionKind function() const { return function_; }
    Control& setFunction(FunctionKind f) { function_ = f; return *this; }
    const RowFunction& computation() const { return computation_; }
    Control& setComputation(RowFunction f) { computation_ = std::move(f); return *this; }

    const Font& font() const { return font_; }
    Control& setFont(const Font& f) { font_ = f; return *this; }
    Control& setBold(bool b) { font_.bold = b; return *this; }
    Control& setFontSize(double pt) { font_.size = pt; return *this; }
    Alignment alignment() const { return alignment_; }
    Control& setAlignment(Alignment a) { alignment_ = a; return *this; }

    QColor foreColor() const { return foreColor_; }
    Control& setForeColor(QColor c) { foreColor_ = c; return *this; }
    QColor backColor() const { return backColor_; }
    Control& setBackColor(QColor c) { backColor_ = c; return *this; }
    BackStyle backStyle() const { return backStyle_; }
    Control& setBackStyle(BackStyle s) { backStyle_ = s; return *this; }
    BorderStyle borderStyle() const { return borderStyle_; }
    Control& setBorderStyle(BorderStyle s) { borderStyle_ = s; return *this; }
    QColor borderColor() const { return borderColor_; }
    Control& setBorderColor(QColor c) { borderColor_ = c; return *this; }
    int borderWidth() const { return borderWidth_; }  // twips
    Control& setBorderWidth(int twips) { borderWidth_ = twips; return *this; }

    bool visible() const { return visible_; }
    Control& setVisible(bool v) { visible_ = v; return *this; }
    // Text is wrapped at the control's width; with canGrow the control (and its
    // section) grows to show every line, and controls below it move down.
    bool wordWrap() const { return wordWrap_; }
    Control& setWordWrap(bool w) { wordWrap_ = w; return *this; }
    bool canGrow() const { return canGrow_; }
    Control& setCanGrow(bool g) { canGrow_ = g; if (g) wordWrap_ = true; return *this; }

    const QImage& picture() const { return picture_; }
    Control& setPicture(const QImage& i) { picture_ = i; return *this; }

    const QVariant& tag() const { return tag_; }
    Control& setTag(const QVariant& t) { tag_ = t; return *this; }

private:
    QString name_;
    ControlKind kind_;
    QRect geometry_;
    QString caption_;
    QString dataField_;
    QString dataFormat_;
    FunctionKind function_ = FunctionKind::Sum;
    RowFunction computation_;
    Font font_;
    Alignment alignment_ = Alignment::Left;
    QColor foreColor_ = Qt::black;
    QColor backColor_ = Qt::white;
    BackStyle backStyle_ = BackStyle::Transparent;
    BorderStyle borderStyle_ = BorderStyle::None;
    QColor borderColor_ = Qt::black;
    int borderWidth_ = 15;
    bool visible_ = true;
    bool wordWrap_ = false;
    bool canGrow_ = false;
    QImage picture_;
    QVariant tag_;
};

// ---------------------------------------------------------------- sections

enum class SectionKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };
enum class NewPage { None, Before, After, BeforeAndAfter };

class Section {
public:
    Section(QString name, SectionKind kind, int groupLevel = -1);
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    const QString& name() const { return name_; }
    Section& setName(const QString& n) { name_ = n; return *this; }
    SectionKind kind() const { return kind_; }
    // Group level of a group header or footer (0 = outermost), else -1.
    int groupLevel() const { return groupLevel_; }

    int height() const { return height_; }
    Section& setHeight(int twips) { height_ = twips; return *this; }
    bool visible() const { return visible_; }
    Section& setVisible(bool v) { visible_ = v; return *this; }
    // A band that does not fit on the rest of the page goes whole to the next page;
    // without keepTogether it is split between the controls.
    bool keepTogether() const { return keepTogether_; }
    Section& setKeepTogether(bool k) { keepTogether_ = k; return *this; }
    NewPage forceNewPage() const { return forceNewPage_; }
    Section& setForceNewPage(NewPage n) { forceNewPage_ = n; return *this; }
    QColor backColor() const { return backColor_; }  // invalid = none
    Section& setBackColor(QColor c) { backColor_ = c; return *this; }

    Control& addLabel(const QString& name, const QString& caption, QRect g);
    Control& addField(const QString& name, const QString& dataField, QRect g, const QString& format = {});
    Control& addComputed(const QString& name, RowFunction f, QRect g, const QString& format = {});
    Control& addFunction(const QString& name, FunctionKind k, const QString& dataField, QRect g,
                         const QString& format = {});
    Control& addSum(const QString& name, const QString& dataField, QRect g, const QString& format = {}) {
        return addFunction(name, FunctionKind::Sum, dataField, g, format);
    }
    // A line from the top left to the bottom right corner of g (a zero height or
    // width gives a horizontal or vertical line).
    Control& addLine(const QString& name, QRect g);
    Control& addBox(const QString& name, QRect g);
    Control& addPicture(const QString& name, const QImage& image, QRect g);

    // Without regard to case; ReportError when missing.
    Control& control(const QString& name);
    const Control& control(const QString& name) const;
    Control* findControl(const QString& name);
    const Control* findControl(const QString& name) const;
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

private:
    Control& add(std::unique_ptr<Control> c);

    QString name_;
    SectionKind kind_;
    int groupLevel_;
    int height_ = 300;
    bool visible_ = true;
    bool keepTogether_ = true;
    NewPage forceNewPage_ = NewPage::None;
    QColor backColor_;
    std::vector<std::unique_ptr<Control>> controls_;
};

class Group {
public:
    Group(int level, QString headerName, QString footerName);
    Section& header() { return header_; }
    Section& footer() { return footer_; }
    const Section& header() const { return header_; }
    const Section& footer() const { return footer_; }
    // The break: a new group starts whenever the key of a row differs from the
    // previous row's. Either a column or a function of the row.
    const QString& keyColumn() const { return keyColumn_; }
    const RowFunction& keyFunction() const { return keyFunction_; }
    Group& setKey(const QString& column) { keyColumn_ = column; keyFunction_ = nullptr; return *this; }
    Group& setKey(RowFunction f) { keyFunction_ = std::move(f); keyColumn_.clear(); return *this; }

private:
    Section header_;
    Section footer_;
    QString keyColumn_;
    RowFunction keyFunction_;
};

// ---------------------------------------------------------------- report

enum class Orientation { Portrait, Landscape };
enum class ExportKind { Pdf, Spreadsheet, Text };

struct ExportFormat {
    QString key;      // "RptXls"
    QString caption;  // offered in the save dialog: "Documento Excel (*.xlsx)"
    QString filter;   // "*.xlsx"
    ExportKind kind = ExportKind::Pdf;
};

// Size and place of the preview window, in twips.
struct PreviewPlacement {
    bool maximized = true;
    std::optional<int> left, top;  // unset = where the window system puts it
    int width = 0, height = 0;
};

class Report {
public:
    Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    ~Report();

    const QString& caption() const { return caption_; }  // window title, file names
    Report& setCaption(const QString& c) { caption_ = c; return *this; }
    const QString& title() const { return title_; }
    Report& setTitle(const QString& t) { title_ = t; return *this; }
    const QVariant& tag() const { return tag_; }
    Report& setTag(const QVariant& t) { tag_ = t; return *this; }

    QPageSize pageSize() const { return pageSize_; }
    Report& setPageSize(const QPageSize& s) { pageSize_ = s; return *this; }
    Orientation orientation() const { return orientation_; }
    Report& setOrientation(Orientation o) { orientation_ = o; return *this; }
    // Margins in twips (left, top, right, bottom).
    QMargins margins() const { return margins_; }
    Report& setMargins(QMargins m) { margins_ = m; return *this; }
    // The paper in twips, turned for landscape.
    QSize paperTwips() const;

    Section& reportHeader() { return *reportHeader_; }
    Section& pageHeader() { return *pageHeader_; }
    Section& detail() { return *detail_; }
    Section& pageFooter() { return *pageFooter_; }
    Section& reportFooter() { return *reportFooter_; }
    const Section& reportHeader() const { return *reportHeader_; }
    const Section& pageHeader() const { return *pageHeader_; }
    const Section& detail() const { return *detail_; }
    const Section& pageFooter() const { return *pageFooter_; }
    const Section& reportFooter() const { return *reportFooter_; }

    // A group level inside the ones already added (the first one is outermost).
    Group& addGroup(const QString& keyColumn, const QString& headerName, const QString& footerName);
    Group& addGroup(RowFunction key, const QString& headerName, const QString& footerName);
    int groupCount() const { return static_cast<int>(groups_.size()); }
    Group& group(int level) { return *groups_.at(level); }
    const Group& group(int level) const { return *groups_.at(level); }

    // Sections in printing order: report header, page header, group headers,
    // detail, group footers (innermost first), page footer, report footer.
    std::vector<const Section*> sections() const;
    Section& section(const QString& name);
    const Section& section(const QString& name) const;
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    Control& control(const QString& section, const QString& control) {
        return this->section(section).control(control);
    }

    void setDataSource(std::shared_ptr<DataSource> ds) { data_ = std::move(ds); }
    DataSource* dataSource() const { return data_.get(); }

    // The columns the fields and functions of every section are bound to, each
    // once, in section order (what a data source needs to hold).
    QStringList boundColumns() const;

    void addExportFormat(const ExportFormat& f);
    const std::vector<ExportFormat>& exportFormats() const { return exportFormats_; }

    PreviewPlacement& previewPlacement() { return preview_; }
    const PreviewPlacement& previewPlacement() const { return preview_; }

    // Outputs (each lays the report out afresh from the data source).
    // Modal preview window with page navigation, zoom, print and export.
    void show(QWidget* parent = nullptr);
    // Prints every page on the default printer, or on the one chosen in the
    // printer dialog; false when the dialog was cancelled.
    bool printOut(bool showPrinterDialog, QWidget* parent = nullptr);
    bool printOut(QPrinter& printer, bool showPrinterDialog, QWidget* parent = nullptr);
    void exportPdf(const QString& path) const;
    void exportSpreadsheet(const QString& path) const;
    void exportText(const QString& path) const;
    // By the key of an export format ("PDF" is always known); ReportError for an
    // unknown key or a file that cannot be written.
    void exportTo(const QString& key, const QString& path) const;

private:
    QString caption_, title_;
    QVariant tag_;
    QPageSize pageSize_{QPageSize::A4};
    Orientation orientation_ = Orientation::Portrait;
    QMargins margins_{567, 567, 567, 567};  // 1 cm
    std::unique_ptr<Section> reportHeader_, pageHeader_, detail_, pageFooter_, reportFooter_;
    std::vector<std::unique_ptr<Group>> groups_;
    std::shared_ptr<DataSource> data_;
    std::vector<ExportFormat> exportFormats_;
    PreviewPlacement preview_;
};

}  // namespace tesmira::report
