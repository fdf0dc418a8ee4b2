/*
 * Serves an open recordset as report rows; the column names are copied on construction, so
 * columns() still answers after close().
 */
#include "platform/report/recordset_source.h"

namespace tesmira::report {

RecordsetSource::RecordsetSource(db::Recordset rs) : rs_(std::move(rs)) {
    if (rs_.isOpen())
        for (const db::FieldInfo& f : rs_.fields()) columns_ << f.name;
}

RecordsetSource::~RecordsetSource() { close(); }

void RecordsetSource::close() {
    try {
        if (rs_.isOpen()) rs_.close();
    } catch (...) {
        // A recordset that will not close holds nothing the report still needs.
    }
}

QStringList RecordsetSource::columns() const { return columns_; }

void RecordsetSource::moveFirst() {
    if (!rs_.isOpen()) throw ReportError("the report's recordset is closed");
    // An empty recordset is at both ends at once and is left there: eof() is then true from the
    // start.
    if (!(rs_.bof() && rs_.eof())) rs_.moveFirst();
}

// A closed recordset counts as finished, so moveNext() does nothing on it.
bool RecordsetSource::eof() const { return !rs_.isOpen() || rs_.eof(); }

void RecordsetSource::moveNext() {
    if (!eof()) rs_.moveNext();
}

QVariant RecordsetSource::value(int column) const { return db::aVariant(rs_.value(column)); }

}  // namespace tesmira::report
