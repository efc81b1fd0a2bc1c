// The link list of the main window: one row per pasted goods link.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace goods::linkclient {

inline constexpr int kSerialColumn = 0;   // "序号": the row's 1-based position
inline constexpr int kGoodsIdColumn = 1;  // "商品id"
inline constexpr int kStatusColumn = 2;   // "状态": written by the run

// All cells are GBK text.
struct LinkRow {
    std::string serial{};
    std::string goodsId{};
    std::string status{};

    bool operator==(const LinkRow&) const = default;
};

// A row's cell by its column; nullptr for a column the list does not have.
std::string* linkRowCell(LinkRow& row, int column);
const std::string* linkRowCell(const LinkRow& row, int column);

// The list view's operations, as the list commands and the run use them. The window carries each
// call out on its own thread, so workers may call them while the user edits the list.
class LinkList {
public:
    virtual ~LinkList() = default;
    virtual std::size_t rowCount() = 0;
    // Appends one row per goods id, each numbered by its new position, with an empty status. One
    // call, so rows appended beside a deletion or another paste never share a serial number.
    virtual void appendLinks(std::span<const std::string> goodsIds) = 0;
    // "" for a row or column past the end.
    virtual std::string readCell(std::size_t row, int column) = 0;
    // No effect past the end, nor once stop is requested. The stop is tested where the write
    // happens, so a stop asked for while the write waited for the window thread wins.
    virtual void writeCell(std::size_t row, int column, std::string_view text, const std::stop_token& stop) = 0;
    void writeCell(std::size_t row, int column, std::string_view text) { writeCell(row, column, text, {}); }
    virtual void showRow(std::size_t row) = 0;
    // No effect past the end.
    virtual void deleteRow(std::size_t row) = 0;
    virtual void deleteAllRows() = 0;
    virtual std::optional<std::size_t> selectedRow() = 0;
};

// Appends a row for the goods id, numbered after the rows before it, with an empty status.
void appendLink(LinkList& list, std::string_view goodsId);

// "删除本行": deletes the selected row (nothing without a selection) and numbers the rest from 1.
void deleteSelectedRow(LinkList& list);

// The rows in memory, for the headless commands and the tests. Safe to use from several threads.
class MemoryLinkList final : public LinkList {
public:
    MemoryLinkList() = default;

    using LinkList::writeCell;
    std::size_t rowCount() override;
    void appendLinks(std::span<const std::string> goodsIds) override;
    std::string readCell(std::size_t row, int column) override;
    void writeCell(std::size_t row, int column, std::string_view text, const std::stop_token& stop) override;
    void showRow(std::size_t row) override;
    void deleteRow(std::size_t row) override;
    void deleteAllRows() override;
    std::optional<std::size_t> selectedRow() override;

    void select(std::optional<std::size_t> row);
    std::vector<LinkRow> rows() const;
    // The rows shown by showRow, in order.
    std::vector<std::size_t> shownRows() const;

private:
    mutable std::mutex mutex_;
    std::vector<LinkRow> rows_;
    std::optional<std::size_t> selected_;
    std::vector<std::size_t> shown_;
};

}  // namespace goods::linkclient
