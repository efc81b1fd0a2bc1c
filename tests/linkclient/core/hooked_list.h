// The link list as a window serves it: every call may wait for the window thread, which is where
// the hooks step in. The rows themselves are a MemoryLinkList.
#pragma once

#include <functional>

#include "linkclient/core/link_list.h"

namespace goods::test {

class HookedList : public linkclient::LinkList {
public:
    std::function<void(std::size_t row, int column)> beforeRead;
    std::function<void(std::size_t row, int column, std::string_view text)> beforeWrite;
    std::function<void(std::size_t row, int column, std::string_view text)> afterWrite;
    std::function<void(std::span<const std::string> goodsIds)> afterAppend;

    using linkclient::LinkList::writeCell;
    std::size_t rowCount() override { return rows.rowCount(); }
    void appendLinks(std::span<const std::string> goodsIds) override {
        rows.appendLinks(goodsIds);
        if (afterAppend) afterAppend(goodsIds);
    }
    std::string readCell(std::size_t row, int column) override {
        if (beforeRead) beforeRead(row, column);
        return rows.readCell(row, column);
    }
    void writeCell(std::size_t row, int column, std::string_view text, const std::stop_token& stop) override {
        if (beforeWrite) beforeWrite(row, column, text);
        rows.writeCell(row, column, text, stop);
        if (afterWrite) afterWrite(row, column, text);
    }
    void showRow(std::size_t row) override { rows.showRow(row); }
    void deleteRow(std::size_t row) override { rows.deleteRow(row); }
    void deleteAllRows() override { rows.deleteAllRows(); }
    std::optional<std::size_t> selectedRow() override { return rows.selectedRow(); }

    linkclient::MemoryLinkList rows;
};

}  // namespace goods::test
