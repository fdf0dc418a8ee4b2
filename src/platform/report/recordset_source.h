#pragma once
// A database recordset as the rows of a report: the recordset's field names are
// the columns, its rows in its own order the rows. The source owns the recordset
// and closes it with close() or when it is destroyed.
#include "platform/db/basedatos.h"
#include "platform/report/report.h"

namespace tesmira::report {

class RecordsetSource : public DataSource {
public:
    explicit RecordsetSource(db::Recordset rs);
    ~RecordsetSource() override;

    db::Recordset& recordset() { return rs_; }
    bool isOpen() const { return rs_.isOpen(); }
    void close();

    QStringList columns() const override;
    void moveFirst() override;
    bool eof() const override;
    void moveNext() override;
    QVariant value(int column) const override;

private:
    db::Recordset rs_;
    QStringList columns_;
};

}  // namespace tesmira::report
