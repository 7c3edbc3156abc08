#pragma once
// The search page's result list: rows are collected as they are found and handed to the view in
// batches, so a search with a hundred thousand matches keeps the window responsive.

#include "tools/RegistrySearch.h"

#include <QAbstractTableModel>
#include <vector>

namespace lx::tools::ui {

class SearchResultModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Keeps the row for the next Flush.
    void Append(search_result row);
    // Shows the rows kept since the last Flush.
    void Flush();
    void Clear();
    void RemoveRow(int row);
    // Rows shown and kept.
    int Total() const { return static_cast<int>(rows_.size() + pending_.size()); }
    const search_result& Row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    // The text of a cell: the path for column 0, else the matching field.
    std::string CellText(int row, int column) const;

private:
    std::vector<search_result> rows_;
    std::vector<search_result> pending_;
};

} // namespace lx::tools::ui
