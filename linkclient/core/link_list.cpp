/*
 * Holds the link rows in memory behind a mutex and supplies the list operations that work on any
 * LinkList. linkRowCell maps a column number to a row's field, and both cell access methods go
 * through it. appendLink and deleteSelectedRow use only the list's interface, so they take no lock
 * themselves; each MemoryLinkList method locks for its own duration.
 */
#include "linkclient/core/link_list.h"

namespace goods::linkclient {

std::string* linkRowCell(LinkRow& row, int column) {
    switch (column) {
        case kSerialColumn:
            return &row.serial;
        case kGoodsIdColumn:
            return &row.goodsId;
        case kStatusColumn:
            return &row.status;
        default:
            return nullptr;
    }
}

const std::string* linkRowCell(const LinkRow& row, int column) {
    // The same choice as for a row that may be written; nothing is written through it.
    return linkRowCell(const_cast<LinkRow&>(row), column);
}

void appendLink(LinkList& list, std::string_view goodsId) {
    // The span below points at this local string, so it must live until appendLinks returns.
    const std::string id(goodsId);
    list.appendLinks(std::span<const std::string>(&id, 1));
}

void deleteSelectedRow(LinkList& list) {
    const std::optional<std::size_t> selected = list.selectedRow();
    if (!selected) return;
    list.deleteRow(*selected);
    const std::size_t count = list.rowCount();
    // Serials are stored text and do not follow the position by themselves: deleting the second of
    // four rows leaves 1, 3, 4, rewritten here as 1, 2, 3.
    for (std::size_t row = 0; row < count; ++row) list.writeCell(row, kSerialColumn, std::to_string(row + 1));
}

std::size_t MemoryLinkList::rowCount() {
    std::lock_guard lock(mutex_);
    return rows_.size();
}

void MemoryLinkList::appendLinks(std::span<const std::string> goodsIds) {
    std::lock_guard lock(mutex_);
    // The size is read before the row is added, so the first row of an empty list gets "1". One
    // lock covers the whole batch, keeping its rows together.
    for (const std::string& goodsId : goodsIds) rows_.push_back({std::to_string(rows_.size() + 1), goodsId, ""});
}

std::string MemoryLinkList::readCell(std::size_t row, int column) {
    std::lock_guard lock(mutex_);
    if (row >= rows_.size()) return {};
    const std::string* cell = linkRowCell(rows_[row], column);
    return cell == nullptr ? std::string() : *cell;
}

void MemoryLinkList::writeCell(std::size_t row, int column, std::string_view text, const std::stop_token& stop) {
    std::lock_guard lock(mutex_);
    // The stop is tested under the lock, so a write that waited for the mutex is dropped if the
    // stop came meanwhile.
    if (row >= rows_.size() || stop.stop_requested()) return;
    if (std::string* cell = linkRowCell(rows_[row], column)) cell->assign(text);
}

void MemoryLinkList::showRow(std::size_t row) {
    std::lock_guard lock(mutex_);
    // Only records the request: the row is not checked against the list, and repeats are kept in
    // call order.
    shown_.push_back(row);
}

void MemoryLinkList::deleteRow(std::size_t row) {
    std::lock_guard lock(mutex_);
    if (row >= rows_.size()) return;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    // The list view drops the selection of a deleted row.
    if (selected_ == row) selected_.reset();
}

void MemoryLinkList::deleteAllRows() {
    std::lock_guard lock(mutex_);
    rows_.clear();
    selected_.reset();
}

std::optional<std::size_t> MemoryLinkList::selectedRow() {
    std::lock_guard lock(mutex_);
    return selected_;
}

void MemoryLinkList::select(std::optional<std::size_t> row) {
    std::lock_guard lock(mutex_);
    selected_ = row;
}

std::vector<LinkRow> MemoryLinkList::rows() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, which the caller can read while other threads change the
    // list.
    return rows_;
}

std::vector<std::size_t> MemoryLinkList::shownRows() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

}  // namespace goods::linkclient
