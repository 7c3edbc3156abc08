/*
 * Keeps search results in two lists. Append adds to pending_, and Flush moves the whole batch into
 * rows_ under a single insert notice, so the view only ever sees rows_. Total counts both lists,
 * while Row and CellText read only the shown rows.
 */
#include "tools/ui/SearchResultModel.h"

#include "platform/text/Encoding.h"

namespace lx::tools::ui {

// A flat table: any valid parent has no children.
int SearchResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SearchResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

std::string SearchResultModel::CellText(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return {};
    const search_result& r = rows_[static_cast<std::size_t>(row)];
    switch (column) {
    case 0:
        return r.path;
    case 1:
        return r.entryType;
    case 2:
        return r.entryValue;
    case 3:
        return r.data;
    default:
        return {};
    }
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
    // The same text serves as the tooltip so long data can be read in full. Cells are stored as
    // ANSI and turned into UTF-8 for display.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return QString::fromStdString(text::ansiToUtf8(CellText(index.row(), index.column())));
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kTitles[] = {"Path", "Entry Type", "Entry Value", "Data"};
    return section >= 0 && section < 4 ? QVariant(QString(kTitles[section])) : QVariant();
}

void SearchResultModel::Append(search_result row) {
    pending_.push_back(std::move(row));
}

void SearchResultModel::Flush() {
    // An empty batch returns early, since it would give an insert range that ends before it
    // starts.
    if (pending_.empty())
        return;
    const int first = static_cast<int>(rows_.size());
    // With 10 rows shown and 3 pending, rows 10 to 12 are announced.
    beginInsertRows({}, first, first + static_cast<int>(pending_.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(pending_.begin()),
                 std::make_move_iterator(pending_.end()));
    pending_.clear();
    endInsertRows();
}

void SearchResultModel::Clear() {
    beginResetModel();
    rows_.clear();
    // Pending rows are cleared too, so a later Flush cannot bring back rows from a cleared search.
    pending_.clear();
    endResetModel();
}

void SearchResultModel::RemoveRow(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

} // namespace lx::tools::ui
