/*
 * Builds the model of a report and reads the rows it runs over. Table::read() takes the data
 * source into a table with its columns indexed by name, and Row looks up values in it for computed
 * fields and group keys. A Report owns five fixed sections plus a header and footer per group, and
 * sections own their controls. The typed add methods of a section prepare a control and hand it to
 * the private add(), which refuses a repeated name. Searches for sections, controls and export
 * formats ignore case.
 */
#include "platform/report/report.h"

#include "platform/report/table.h"

namespace tesmira::report {

namespace {

bool mismoNombre(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

// ---------------------------------------------------------------- data

RowList::RowList(QStringList columns) : columns_(std::move(columns)) {}

void RowList::add(const QVariantList& values) {
    if (values.size() > columns_.size())
        throw ReportError("La fila tiene más valores que columnas el origen de datos");
    QVariantList fila = values;
    // Every stored row gets the full width, which Table::read() relies on when it uses these rows
    // directly.
    while (fila.size() < columns_.size())
        fila.append(QVariant());
    rows_.push_back(std::move(fila));
}

// Outside the rows or columns the answer is a null value, whereas Row::value() throws for a bad
// column.
QVariant RowList::value(int column) const {
    if (pos_ >= rows_.size() || column < 0 || column >= columns_.size())
        return {};
    return rows_[pos_][column];
}

// rows_ points either to the table's own rows or to those of a RowList. A pointer to own rows
// cannot simply be copied, as it would still lead into the other table, so it is turned to this
// one's; a borrowed pointer is taken over as it is. The other table is left with no rows.
Table& Table::operator=(Table&& o) noexcept {
    columns_ = std::move(o.columns_);
    index_ = std::move(o.index_);
    const bool propias = o.rows_ == &o.own_;
    own_ = std::move(o.own_);
    rows_ = propias ? &own_ : o.rows_;
    o.own_.clear();
    o.rows_ = &o.own_;
    return *this;
}

// Without a source the table is empty and has no columns. Other sources than a RowList are read
// from first row to last into the table's own storage, so this moves the source's position.
Table Table::read(DataSource* source) {
    Table t;
    if (!source)
        return t;
    t.columns_ = source->columns();
    for (int i = 0; i < t.columns_.size(); ++i)
        t.index_.insert(t.columns_[i].toCaseFolded(), i);
    // Its rows are already padded to the columns.
    if (const auto* lista = dynamic_cast<const RowList*>(source)) {
        // The rows are borrowed, not copied: the list must outlive the table, and rows added to it
        // later would show through. The list's own position is not touched.
        t.rows_ = &lista->rows_;
        return t;
    }
    const int n = static_cast<int>(t.columns_.size());
    for (source->moveFirst(); !source->eof(); source->moveNext()) {
        QVariantList fila;
        fila.reserve(n);
        for (int c = 0; c < n; ++c)
            fila.push_back(source->value(c));
        t.own_.push_back(std::move(fila));
    }
    return t;
}

QVariant Row::value(const QString& column) const {
    const int c = table_->columnIndex(column);
    // An unknown name is an error and not a null, so a misspelt field does not print as an empty
    // one.
    if (c < 0)
        throw ReportError(QStringLiteral("No existe el campo '%1' en el origen de datos").arg(column).toStdString());
    return table_->at(index_, c);
}

QVariant Row::value(int column) const {
    if (column < 0 || column >= table_->columns().size())
        throw ReportError("Columna fuera del origen de datos");
    return table_->at(index_, column);
}

// ---------------------------------------------------------------- controls and sections

Control::Control(QString name, ControlKind kind, QRect geometry)
    : name_(std::move(name)), kind_(kind), geometry_(geometry) {}

Section::Section(QString name, SectionKind kind, int groupLevel)
    : name_(std::move(name)), kind_(kind), groupLevel_(groupLevel) {}

// The name is checked before anything is stored, so a refused control leaves the section as it
// was. The reference returned stays good when more controls are added, because the list holds
// pointers and the control itself does not move.
Control& Section::add(std::unique_ptr<Control> c) {
    if (findControl(c->name()))
        throw ReportError(QStringLiteral("El control '%1' ya existe en la sección '%2'")
                              .arg(c->name(), name_).toStdString());
    controls_.push_back(std::move(c));
    return *controls_.back();
}

Control& Section::addLabel(const QString& name, const QString& caption, QRect g) {
    auto c = std::make_unique<Control>(name, ControlKind::Label, g);
    c->setCaption(caption);
    return add(std::move(c));
}

Control& Section::addField(const QString& name, const QString& dataField, QRect g, const QString& format) {
    auto c = std::make_unique<Control>(name, ControlKind::Field, g);
    c->setDataField(dataField).setDataFormat(format);
    return add(std::move(c));
}

Control& Section::addComputed(const QString& name, RowFunction f, QRect g, const QString& format) {
    auto c = std::make_unique<Control>(name, ControlKind::Computed, g);
    c->setComputation(std::move(f)).setDataFormat(format);
    return add(std::move(c));
}

Control& Section::addFunction(const QString& name, FunctionKind k, const QString& dataField, QRect g,
                              const QString& format) {
    auto c = std::make_unique<Control>(name, ControlKind::Function, g);
    c->setFunction(k).setDataField(dataField).setDataFormat(format);
    return add(std::move(c));
}

Control& Section::addLine(const QString& name, QRect g) {
    auto c = std::make_unique<Control>(name, ControlKind::Line, g);
    // A new control starts with BorderStyle::None, so the line needs a style of its own to have a
    // stroke.
    c->setBorderStyle(BorderStyle::Solid);
    return add(std::move(c));
}

Control& Section::addBox(const QString& name, QRect g) {
    auto c = std::make_unique<Control>(name, ControlKind::Box, g);
    c->setBorderStyle(BorderStyle::Solid);
    return add(std::move(c));
}

Control& Section::addPicture(const QString& name, const QImage& image, QRect g) {
    auto c = std::make_unique<Control>(name, ControlKind::Picture, g);
    c->setPicture(image);
    return add(std::move(c));
}

Control* Section::findControl(const QString& name) {
    for (auto& c : controls_)
        if (mismoNombre(c->name(), name))
            return c.get();
    return nullptr;
}

const Control* Section::findControl(const QString& name) const {
    // The cast lets both versions share one search, which changes nothing in the section.
    return const_cast<Section*>(this)->findControl(name);
}

Control& Section::control(const QString& name) {
    if (Control* c = findControl(name))
        return *c;
    throw ReportError(QStringLiteral("No existe el control '%1' en la sección '%2'").arg(name, name_).toStdString());
}

const Control& Section::control(const QString& name) const {
    return const_cast<Section*>(this)->control(name);
}

// Header and footer share the level and start with no height, so an unused one takes no room.
// Whoever adds controls to them must also set the height, as adding does not raise it.
Group::Group(int level, QString headerName, QString footerName)
    : header_(std::move(headerName), SectionKind::GroupHeader, level),
      footer_(std::move(footerName), SectionKind::GroupFooter, level) {
    header_.setHeight(0);
    footer_.setHeight(0);
}

// ---------------------------------------------------------------- report

Report::Report()
    : reportHeader_(std::make_unique<Section>(QStringLiteral("Informe"), SectionKind::ReportHeader)),
      pageHeader_(std::make_unique<Section>(QStringLiteral("Pagina"), SectionKind::PageHeader)),
      detail_(std::make_unique<Section>(QStringLiteral("Detalle"), SectionKind::Detail)),
      pageFooter_(std::make_unique<Section>(QStringLiteral("PiePagina"), SectionKind::PageFooter)),
      reportFooter_(std::make_unique<Section>(QStringLiteral("PieInforme"), SectionKind::ReportFooter)) {
    // Empty bands take no room until something is put in them.
    reportHeader_->setHeight(0);
    // The detail is not in this list: it keeps the section's default height of 300 twips.
    pageHeader_->setHeight(0);
    pageFooter_->setHeight(0);
    reportFooter_->setHeight(0);
}

Report::~Report() = default;

QSize Report::paperTwips() const {
    // From the size as defined (A4 in millimetres), not from Qt's rounded inches.
    QSizeF d = pageSize_.definitionSize();
    // Twips per millimetre, about 56.69: A4, 210 by 297 mm, becomes 11906 by 16838 twips, and
    // landscape swaps the two.
    double porUnidad = kTwipsPorPulgada / 25.4;
    switch (pageSize_.definitionUnits()) {
    case QPageSize::Inch: porUnidad = kTwipsPorPulgada; break;
    // A point is 1/72 inch, and 1440 / 72 = 20.
    case QPageSize::Point: porUnidad = 20; break;
    case QPageSize::Millimeter: break;
    // Sizes defined in other units are asked for in millimetres, which fits the factor already
    // set.
    default: d = pageSize_.size(QPageSize::Millimeter); break;
    }
    QSize t(qRound(d.width() * porUnidad), qRound(d.height() * porUnidad));
    if (orientation_ == Orientation::Landscape)
        t.transpose();
    return t;
}

// The level is the number of groups before this one, so it has to be taken before the group is
// stored: 0 for the first, 1 for the next. The reference stays good when further groups are added.
Group& Report::addGroup(const QString& keyColumn, const QString& headerName, const QString& footerName) {
    auto g = std::make_unique<Group>(static_cast<int>(groups_.size()), headerName, footerName);
    g->setKey(keyColumn);
    groups_.push_back(std::move(g));
    return *groups_.back();
}

Group& Report::addGroup(RowFunction key, const QString& headerName, const QString& footerName) {
    auto g = std::make_unique<Group>(static_cast<int>(groups_.size()), headerName, footerName);
    g->setKey(std::move(key));
    groups_.push_back(std::move(g));
    return *groups_.back();
}

// Of names that differ just in case, the first spelling met is kept. Columns read inside computed
// controls or used as group keys are not collected here.
QStringList Report::boundColumns() const {
    QStringList columnas;
    for (const Section* s : sections())
        for (const auto& c : s->controls())
            if ((c->kind() == ControlKind::Field || c->kind() == ControlKind::Function) && !c->dataField().isEmpty() &&
                !columnas.contains(c->dataField(), Qt::CaseInsensitive))
                columnas << c->dataField();
    return columnas;
}

std::vector<const Section*> Report::sections() const {
    std::vector<const Section*> v{reportHeader_.get(), pageHeader_.get()};
    for (const auto& g : groups_)
        v.push_back(&g->header());
    v.push_back(detail_.get());
    // Footers close in the reverse order of the headers: with two groups the order is header 0,
    // header 1, detail, footer 1, footer 0.
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
        v.push_back(&(*it)->footer());
    v.push_back(pageFooter_.get());
    v.push_back(reportFooter_.get());
    return v;
}

// Section names are not checked for repeats; when two are equal, the first in printing order is
// found.
const Section* Report::findSection(const QString& name) const {
    for (const Section* s : sections())
        if (mismoNombre(s->name(), name))
            return s;
    return nullptr;
}

Section* Report::findSection(const QString& name) {
    // as_const picks the const version; without it this method would call itself without end.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

Section& Report::section(const QString& name) {
    if (Section* s = findSection(name))
        return *s;
    throw ReportError(QStringLiteral("No existe la sección '%1'").arg(name).toStdString());
}

const Section& Report::section(const QString& name) const {
    // Goes through the version above, which ends in the const search, so the two do not call each
    // other in a circle.
    return const_cast<Report*>(this)->section(name);
}

// A key is held once: adding "rptxls" after "RptXls" replaces that format, spelling included, and
// keeps its place in the list.
void Report::addExportFormat(const ExportFormat& f) {
    for (auto& e : exportFormats_)
        if (mismoNombre(e.key, f.key)) {
            e = f;
            return;
        }
    exportFormats_.push_back(f);
}

}  // namespace tesmira::report
