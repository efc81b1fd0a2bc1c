#include "linkclient/core/link_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace goods {
namespace {

std::vector<std::string> serials(const MemoryLinkList& list) {
    std::vector<std::string> result;
    for (const LinkRow& row : list.rows()) result.push_back(row.serial);
    return result;
}

std::vector<std::string> goodsIds(const MemoryLinkList& list) {
    std::vector<std::string> result;
    for (const LinkRow& row : list.rows()) result.push_back(row.goodsId);
    return result;
}

TEST(LinkList, AppendedRowsAreNumberedFromOne) {
    MemoryLinkList list;
    appendLink(list, "11");
    appendLink(list, "22");
    appendLink(list, "11");  // duplicates are kept
    EXPECT_EQ(list.rows(), (std::vector<LinkRow>{{"1", "11", ""}, {"2", "22", ""}, {"3", "11", ""}}));
    // Cells past the end read empty and take no writes.
    EXPECT_EQ(list.readCell(3, kGoodsIdColumn), "");
    EXPECT_EQ(list.readCell(0, 7), "");
    list.writeCell(3, kStatusColumn, "x");
    EXPECT_EQ(list.rowCount(), 3u);
}

TEST(LinkList, DeletingTheSelectedRowNumbersTheRestAgain) {
    MemoryLinkList list;
    for (const char* id : {"1", "2", "3", "4"}) appendLink(list, id);
    list.writeCell(3, kStatusColumn, "done");

    list.select(1);
    deleteSelectedRow(list);
    EXPECT_EQ(serials(list), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(goodsIds(list), (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(list.readCell(2, kStatusColumn), "done");

    // Without a selection nothing is deleted.
    deleteSelectedRow(list);
    EXPECT_EQ(list.rowCount(), 3u);

    list.select(2);
    deleteSelectedRow(list);
    EXPECT_EQ(goodsIds(list), (std::vector<std::string>{"1", "3"}));

    list.deleteAllRows();
    EXPECT_EQ(list.rowCount(), 0u);
    appendLink(list, "9");
    EXPECT_EQ(serials(list), (std::vector<std::string>{"1"}));
}

}  // namespace
}  // namespace goods
