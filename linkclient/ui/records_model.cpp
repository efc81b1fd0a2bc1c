/*
 * Stores the records it is given in records_ and the indexes of those passing the filter in
 * shown_; a row of the view is a position in shown_. appendRecords() extends both, while
 * setFilter() rebuilds shown_ alone. Records are never removed or reordered here, which keeps the
 * stored indexes valid.
 */
#include "linkclient/ui/records_model.h"

#include "common/ui/qt_text.h"
#include "linkclient/core/account_queries.h"
#include "linkclient/ui/window_texts.h"

namespace goods::linkclient {
namespace {

constexpr int kColumnCount = 6;

}  // namespace

RecordsModel::RecordsModel(QObject* parent) : QAbstractTableModel(parent) {}

int RecordsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int RecordsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant RecordsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || static_cast<std::size_t>(index.row()) >= shown_.size()) {
        return {};
    }
    // With three records held and only the first and third shown, row 1 finds index 2 in shown_
    // and reads records_[2].
    const Numbered& numbered = records_[shown_[static_cast<std::size_t>(index.row())]];
    const RecordRow& record = numbered.record;
    switch (index.column()) {
        case 0:
            // This is the number given on arrival, not the row, so a filtered list shows gaps in
            // its serials.
            return QString::number(numbered.serial);
        case 1:
            return ui::localToQString(record.id);
        case 2:
            return ui::localToQString(record.type);
        case 3:
            return ui::localToQString(record.nuo);
        case 4:
            return ui::localToQString(record.times);
        case 5:
            return ui::localToQString(record.number);
        default:
            return {};
    }
}

QVariant RecordsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    const WindowTexts& texts = windowTexts();
    // The order must match the cases in data(), or titles stand over the wrong columns.
    const std::string* titles[kColumnCount] = {&texts.serialTitle, &texts.goodsIdTitle, &texts.statusTitle,
                                               &texts.queueTitle,  &texts.timeTitle,    &texts.batchTitle};
    if (section < 0 || section >= kColumnCount) return {};
    return ui::localToQString(*titles[section]);
}

void RecordsModel::appendRecords(std::span<const RecordRow> rows, std::size_t firstSerial) {
    std::vector<std::size_t> added;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Records the filter hides are stored too, so a later filter can find them. The view need
        // not be told yet, since rowCount() looks only at shown_.
        records_.push_back({firstSerial + i, rows[i]});
        if (recordMatchesFilter(rows[i], filter_)) added.push_back(records_.size() - 1);
    }
    if (added.empty()) return;
    const int first = static_cast<int>(shown_.size());
    // With 5 rows shown and 2 of the new records matching, rows 5 to 6 are announced, whatever the
    // size of the batch.
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    shown_.insert(shown_.end(), added.begin(), added.end());
    endInsertRows();
}

void RecordsModel::setFilter(std::string filterTextGbk) {
    // A reset costs the view its selection, so the same text again must not cause one.
    if (filterTextGbk == filter_) return;
    beginResetModel();
    filter_ = std::move(filterTextGbk);
    shown_.clear();
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (recordMatchesFilter(records_[i].record, filter_)) shown_.push_back(i);
    }
    endResetModel();
}

std::optional<RecordRow> RecordsModel::recordAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return std::nullopt;
    // Returned as a copy, so the caller's record does not depend on the model afterwards.
    return records_[shown_[static_cast<std::size_t>(row)]].record;
}

}  // namespace goods::linkclient
