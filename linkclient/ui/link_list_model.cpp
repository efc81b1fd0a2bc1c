/*
 * Holds the link rows and pairs each change to them with the notice a Qt view needs. Appends and
 * removals run between begin and end calls, cell edits and renumbering emit dataChanged, and
 * clearing resets the model. Reading and writing a cell both go through linkRowCell, so data() and
 * setCell() agree on what a column is. Serials are stored text, not derived from the position, so
 * a removal leaves a gap until renumber() runs.
 */
#include "linkclient/ui/link_list_model.h"

#include "common/ui/qt_text.h"
#include "linkclient/ui/window_texts.h"

namespace goods::linkclient {
namespace {

constexpr int kColumnCount = 3;

}  // namespace

LinkListModel::LinkListModel(QObject* parent) : QAbstractTableModel(parent) {}

int LinkListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and cells of a table have no children, so only the root reports
    // rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LinkListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant LinkListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return ui::localToQString(cell(static_cast<std::size_t>(index.row()), index.column()));
}

QVariant LinkListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    const WindowTexts& texts = windowTexts();
    switch (section) {
        case kSerialColumn:
            return ui::localToQString(texts.serialTitle);
        case kGoodsIdColumn:
            return ui::localToQString(texts.goodsIdTitle);
        case kStatusColumn:
            return ui::localToQString(texts.statusTitle);
        default:
            return {};
    }
}

void LinkListModel::appendLinks(std::span<const std::string> goodsIds) {
    if (goodsIds.empty()) return;
    const int first = static_cast<int>(rows_.size());
    // The last row is inclusive: with 3 rows held and 2 arriving, rows 3 to 4 are announced. An
    // empty batch would put the last before the first, hence the early return.
    beginInsertRows({}, first, first + static_cast<int>(goodsIds.size()) - 1);
    // The size grows with each push, so those two rows get the serials "4" and "5".
    for (const std::string& goodsId : goodsIds) rows_.push_back({std::to_string(rows_.size() + 1), goodsId, ""});
    endInsertRows();
}

std::string LinkListModel::cell(std::size_t row, int column) const {
    if (row >= rows_.size()) return {};
    const std::string* found = linkRowCell(rows_[row], column);
    return found == nullptr ? std::string() : *found;
}

void LinkListModel::setCell(std::size_t row, int column, std::string_view text) {
    if (row >= rows_.size()) return;
    std::string* found = linkRowCell(rows_[row], column);
    // A column without a cell is ignored, and unchanged text emits nothing, which spares the view
    // a repaint.
    if (found == nullptr || *found == text) return;
    found->assign(text);
    const QModelIndex changed = index(static_cast<int>(row), column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void LinkListModel::removeRowAt(std::size_t row) {
    if (row >= rows_.size()) return;
    const int at = static_cast<int>(row);
    beginRemoveRows({}, at, at);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    endRemoveRows();
}

void LinkListModel::renumber() {
    if (rows_.empty()) return;
    for (std::size_t row = 0; row < rows_.size(); ++row) rows_[row].serial = std::to_string(row + 1);
    emit dataChanged(index(0, kSerialColumn), index(static_cast<int>(rows_.size()) - 1, kSerialColumn), {Qt::DisplayRole});
}

void LinkListModel::clearRows() {
    if (rows_.empty()) return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

}  // namespace goods::linkclient
