#pragma once
// The rows of one run, read once from the data source; columns found by name
// without regard to case.
#include <vector>

#include <QHash>
#include <QStringList>
#include <QVariant>

namespace tesmira::report {

class DataSource;

class Table {
public:
    Table() = default;
    static Table read(DataSource* source);

    const QStringList& columns() const { return columns_; }
    // -1 when the table has no such column.
    int columnIndex(const QString& name) const { return index_.value(name.toCaseFolded(), -1); }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    const QVariant& at(int row, int column) const { return rows_[row][column]; }

private:
    QStringList columns_;
    QHash<QString, int> index_;
    std::vector<std::vector<QVariant>> rows_;
};

}  // namespace tesmira::report
