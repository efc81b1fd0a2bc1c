#include "linkclient/core/link_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "linkclient/core/link_paste.h"
#include "tests/support/thread_gate.h"

namespace goods::linkclient {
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

TEST(LinkList, WriteAfterAStopDoesNothing) {
    MemoryLinkList list;
    appendLink(list, "1");
    std::stop_source running;
    std::stop_source stopped;
    stopped.request_stop();

    list.writeCell(0, kStatusColumn, "written", running.get_token());
    list.writeCell(0, kStatusColumn, "too late", stopped.get_token());
    list.writeCell(0, kSerialColumn, "9", stopped.get_token());

    EXPECT_EQ(list.rows(), (std::vector<LinkRow>{{"1", "1", "written"}}));
}

const std::string kPrefix = "https://shop.example";

// A paste's goods ids are its tag followed by its line number, so that the rows of each paste can
// be told apart and their order read back.
std::string pasteId(char tag, std::size_t line) { return std::string(1, tag) + std::to_string(100000 + line); }

std::string clipboardOf(char tag, std::size_t lines) {
    std::string text;
    for (std::size_t line = 0; line < lines; ++line) text += kPrefix + "/detail?id=" + pasteId(tag, line) + "\r\n";
    return text;
}

// Several batches per paste, the last one partial, so that the pastes interleave.
constexpr std::size_t kLinesPerPaste = 20 * kPasteBatchRows + 17;
constexpr char kPasteTags[] = {'1', '2', '3'};

void expectSerialsOneToN(const MemoryLinkList& list) {
    const std::vector<std::string> shown = serials(list);
    std::set<std::string> distinct(shown.begin(), shown.end());
    EXPECT_EQ(distinct.size(), shown.size()) << "two rows share a serial number";
    for (std::size_t row = 0; row < shown.size(); ++row) {
        ASSERT_EQ(shown[row], std::to_string(row + 1)) << "row " << row;
    }
}

// Every paste's rows that are left stand in the order of its lines, and no id appears twice.
void expectEachPasteInItsOwnOrder(const MemoryLinkList& list) {
    const std::vector<std::string> ids = goodsIds(list);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    for (const char tag : kPasteTags) {
        std::string previous;
        for (const std::string& id : ids) {
            if (id.front() != tag) continue;
            EXPECT_LT(previous, id) << "paste " << tag << " out of order";
            previous = id;
        }
    }
}

// Starts one paste per tag, all at once, beside the extra work; waits for all of them.
void pasteAtOnce(MemoryLinkList& list, const std::function<void(test::StartLine&)>& besideThePastes) {
    test::StartLine begin(std::size(kPasteTags) + 1);
    std::vector<std::jthread> pastes;
    for (const char tag : kPasteTags) {
        pastes.emplace_back([&list, &begin, tag] {
            const std::string clipboard = clipboardOf(tag, kLinesPerPaste);
            begin.arriveAndWait();
            pasteLinks(clipboard, kPrefix, list);
        });
    }
    besideThePastes(begin);
}

TEST(LinkList, ConcurrentPastesNumberEveryRowOnce) {
    MemoryLinkList list;
    pasteAtOnce(list, [](test::StartLine& begin) { begin.arriveAndWait(); });

    ASSERT_EQ(list.rowCount(), std::size(kPasteTags) * kLinesPerPaste);
    expectSerialsOneToN(list);
    expectEachPasteInItsOwnOrder(list);
    const std::vector<std::string> ids = goodsIds(list);
    for (const char tag : kPasteTags) {
        EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [tag](const std::string& id) { return id.front() == tag; }),
                  static_cast<std::ptrdiff_t>(kLinesPerPaste))
            << "paste " << tag;
    }
}

TEST(LinkList, PastesBesideDeletionsLeaveSerialsOneToN) {
    constexpr std::size_t kDeletions = 300;
    MemoryLinkList list;
    pasteAtOnce(list, [&list](test::StartLine& begin) {
        begin.arriveAndWait();
        // "删除本行" on a middle row, again and again while the pastes append: every row after it
        // is numbered anew each time.
        for (std::size_t deleted = 0; deleted < kDeletions;) {
            const std::size_t count = list.rowCount();
            if (count == 0) {
                std::this_thread::yield();
                continue;
            }
            list.select(count / 2);
            deleteSelectedRow(list);
            ++deleted;
        }
    });

    ASSERT_EQ(list.rowCount(), std::size(kPasteTags) * kLinesPerPaste - kDeletions);
    expectSerialsOneToN(list);
    expectEachPasteInItsOwnOrder(list);
}

}  // namespace
}  // namespace goods::linkclient
