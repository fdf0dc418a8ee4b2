#pragma once
// The rows of one run, read once from the data source; columns found by name
// without regard to case. Rows already held in memory (a RowList) are read where
// they are, not copied: the source outlives the run.
#include <vector>

#include <QHash>
#include <QStringList>
#include <QVariant>

namespace tesmira::report {

class DataSource;

class Table {
public:
    Table() = default;
    Table(Table&& o) noexcept { *this = std::move(o); }
    Table& operator=(Table&& o) noexcept;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    static Table read(DataSource* source);

    const QStringList& columns() const { return columns_; }
    // -1 when the table has no such column.
    int columnIndex(const QString& name) const { return index_.value(name.toCaseFolded(), -1); }
    int rowCount() const { return static_cast<int>(rows_->size()); }
    const QVariant& at(int row, int column) const { return (*rows_)[row][column]; }

private:
    QStringList columns_;
    QHash<QString, int> index_;
    std::vector<QVariantList> own_;
    const std::vector<QVariantList>* rows_ = &own_;
};

}  // namespace tesmira::report
