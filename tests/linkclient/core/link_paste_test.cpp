/*
 * These tests feed clipboard text to the paste code and check which goods ids end up in the list.
 * A line is first tried alone through goodsIdFromLine, then whole clipboards go through
 * pasteLinks, and last pasteFromClipboard runs with a recording window whose status line, message
 * boxes, clipboard and buttons are compared. Each table case builds its own list and window, so no
 * case sees rows or messages of another. The stop test watches the batches through the hook of a
 * HookedList and asks for the stop from inside it.
 */
#include "linkclient/core/link_paste.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "linkclient/core/client_settings.h"
#include "linkclient/core/link_list.h"
#include "tests/linkclient/core/hooked_list.h"
#include "tests/linkclient/core/recording_window.h"

namespace goods::linkclient {
namespace {

// Must stay above kLink: namespace-scope strings of one file are initialised in the order they are
// defined, and kLink is built from this one.
const std::string kPrefix(kDefaultLinkPrefix);
const std::string kLink = kPrefix + "/page/kwaishop-goods-detail-h5-vue/detail?id=";

// Reads the ids straight from the stored rows, in list order and with duplicates kept, so
// comparing the result checks order and count at once.
std::vector<std::string> goodsIds(const MemoryLinkList& list) {
    std::vector<std::string> result;
    for (const LinkRow& row : list.rows()) result.push_back(row.goodsId);
    return result;
}

// The id is what follows the last "?id=" to the end of the line, and it counts only if it is one
// or more ASCII digits. In "1&ref=x?id=22" the second marker wins and gives "22", while
// "123456&from=share" has one marker and a non-digit in the rest, so it gives nothing. Blanks are
// not trimmed and "?ID=" is no marker. The prefix is not looked at here, as "?id=7" shows;
// pasteLinks checks it.
TEST(GoodsIdFromLine, DigitsAfterTheLastIdMarkerOnly) {
    const struct {
        std::string line;
        std::optional<std::string> id;
    } cases[] = {
        {kLink + "123456", "123456"},
        {kLink + "1&ref=x?id=22", "22"},
        {kLink + "123456&from=share", std::nullopt},
        {kLink + "12a", std::nullopt},
        {kLink, std::nullopt},
        {kLink + " 123", std::nullopt},
        {kLink + "\xA3\xB1", std::nullopt},  // a full-width digit is no ASCII digit
        {kPrefix + "/detail?ID=123", std::nullopt},
        {"no marker at all", std::nullopt},
        {"?id=7", "7"},
    };
    for (const auto& c : cases) EXPECT_EQ(goodsIdFromLine(c.line), c.id) << c.line;
}

// Only lines with the prefix count as links, so a stray line after good links changes nothing. The
// message is due when there is no link at all, or when the last one has nothing after "?id=" or no
// "?id=" at all. A last link ending in "12a" is counted as skipped but calls for no message.
TEST(PasteLinks, AcceptsLinesOneByOneAndJudgesTheMessageByTheLastLink) {
    const struct {
        const char* what;
        std::string clipboard;
        std::vector<std::string> ids;
        bool messageDue;
        std::size_t skipped;  // lines with the prefix but no goods id
        std::string firstSkipped;
    } cases[] = {
        {"one link", kLink + "123456", {"123456"}, false, 0, ""},
        {"three links then a line without the prefix",
         kLink + "1\r\n" + kLink + "2\r\n" + kLink + "3\r\nsomething else",
         {"1", "2", "3"},
         false,
         0,
         ""},
        {"the same link twice", kLink + "5\r\n" + kLink + "5", {"5", "5"}, false, 0, ""},
        {"last link with nothing after ?id=", kLink + "1\r\n" + kLink + "2\r\n" + kLink, {"1", "2"}, true, 1, kLink},
        {"last link with non-digits: no row, no message",
         kLink + "1\r\n" + kLink + "12a",
         {"1"},
         false,
         1,
         kLink + "12a"},
        {"last link without any ?id=",
         kLink + "1\r\n" + kPrefix + "/somewhere",
         {"1"},
         true,
         1,
         kPrefix + "/somewhere"},
        {"empty clipboard", "", {}, true, 0, ""},
        {"no line with the prefix", "https://elsewhere.example/detail?id=1\r\nhello", {}, true, 0, ""},
        {"the prefix is matched with case", "HTTPS://APP.KWAIXIAODIAN.COM/detail?id=1", {}, true, 0, ""},
        // Shared links carry parameters after the id: skipped, counted, the first one kept.
        {"links copied with extra parameters",
         kLink + "1\r\n" + kLink + "123456&from=share\r\nhello\r\n" + kLink + "2\r\n" + kLink + "9&x=1",
         {"1", "2"},
         false,
         2,
         kLink + "123456&from=share"},
        // Line ends of every platform, also mixed and with empty lines between.
        {"bare line feeds", kLink + "1\n" + kLink + "2\n", {"1", "2"}, false, 0, ""},
        {"bare carriage returns", kLink + "1\r" + kLink + "2", {"1", "2"}, false, 0, ""},
        {"mixed line ends", kLink + "1\r\n\r\n" + kLink + "2\n\n" + kLink + "3\r", {"1", "2", "3"}, false, 0, ""},
    };
    for (const auto& c : cases) {
        MemoryLinkList list;
        // With this row in place, rowsAdded has to differ from the list's length. Three pasted
        // links give rowsAdded 3 and four rows, the last with serial "4".
        appendLink(list, "0");  // rows already there stay and are counted on from
        const PasteOutcome outcome = pasteLinks(c.clipboard, kPrefix, list);
        std::vector<std::string> expected = {"0"};
        expected.insert(expected.end(), c.ids.begin(), c.ids.end());
        EXPECT_EQ(goodsIds(list), expected) << c.what;
        EXPECT_EQ(outcome.rowsAdded, c.ids.size()) << c.what;
        EXPECT_EQ(outcome.formatMessageDue, c.messageDue) << c.what;
        EXPECT_EQ(outcome.linesSkipped, c.skipped) << c.what;
        EXPECT_EQ(outcome.firstSkipped, c.firstSkipped) << c.what;
        EXPECT_EQ(list.rows().back().serial, std::to_string(list.rowCount())) << c.what;
    }
}

// A paste that brings up the format message writes no status, and one that writes a status brings
// up no message. In the first case one row is added and two links are skipped, but only the first
// skipped one is quoted.
TEST(PasteFromClipboard, SaysInTheStatusLineWhatItAddedAndSkipped) {
    const std::string share = kLink + "123456&from=share";
    const struct {
        const char* what;
        std::string clipboard;
        std::vector<std::string> statuses;
        std::size_t messages;  // the format message only: skipped links get none
    } cases[] = {
        {"links with extra parameters",
         kLink + "1\r\n" + share + "\r\n" + kLink + "2&from=share",
         {utf8ToLocal("已加入 1 行，跳过 2 行（id 后不是纯数字）：") + share},
         0},
        {"only good links", kLink + "1\r\n" + kLink + "2", {utf8ToLocal("已加入 2 行")}, 0},
        // The format message tells what is wrong; the status line is left as it was.
        {"no link at all", "hello", {}, 1},
    };
    for (const auto& c : cases) {
        test::RecordingWindow window;
        MemoryLinkList list;
        window.setClipboardText(c.clipboard);
        pasteFromClipboard(window, list, kPrefix);
        EXPECT_EQ(window.statuses(), c.statuses) << c.what;
        EXPECT_EQ(window.messages().size(), c.messages) << c.what;
    }
}

TEST(PasteFromClipboard, ShowsTheFormatMessageAndCopiesTheExample) {
    test::RecordingWindow window;
    MemoryLinkList list;
    // The good first line still becomes a row; the bare link after it is the last one and makes
    // the message due.
    window.setClipboardText(kLink + "77\r\n" + kLink);

    const PasteOutcome outcome = pasteFromClipboard(window, list, kPrefix);

    EXPECT_EQ(outcome.rowsAdded, 1u);
    EXPECT_EQ(goodsIds(list), (std::vector<std::string>{"77"}));
    const std::string example = kPrefix + "/page/kwaishop-goods-detail-h5-vue/detail?id=XXXXXXXXXX";
    // The example replaces what was pasted from, so the clipboard can no longer be compared with
    // the text set above.
    EXPECT_EQ(window.clipboard(), utf8ToLocal("ks格式：") + example);
    ASSERT_EQ(window.messages().size(), 1u);
    EXPECT_EQ(window.messages()[0].first, utf8ToLocal("信息："));
    EXPECT_EQ(window.messages()[0].second,
              utf8ToLocal("格式错误\r\nks格式：") + example + utf8ToLocal("\r\n已自动复制格式"));
    // Both buttons are off while the paste runs and on again at its end, even when it ends with a
    // message.
    EXPECT_EQ(window.startEnabled(), (std::vector<bool>{false, true}));
    EXPECT_EQ(window.stopEnabled(), (std::vector<bool>{false, true}));
}

TEST(PasteFromClipboard, GoodPasteLeavesTheClipboardAlone) {
    test::RecordingWindow window;
    MemoryLinkList list;
    const std::string clipboard = kLink + "1\r\n" + kLink + "2";
    window.setClipboardText(clipboard);
    pasteFromClipboard(window, list, kPrefix);
    EXPECT_EQ(goodsIds(list), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(window.clipboard(), clipboard);
    EXPECT_TRUE(window.messages().empty());
    EXPECT_EQ(window.startEnabled(), (std::vector<bool>{false, true}));
}

// A stop requested while a batch is appended (as closing the window does) ends the paste before
// the next batch: the rows appended so far stay, in order, and no message comes.
TEST(PasteFromClipboard, StopsBetweenBatchesWhenAsked) {
    const struct {
        const char* what;
        std::size_t stopAfterBatches;  // 0: stopped before the paste began
    } cases[] = {
        {"stopped before the paste", 0},
        {"stopped during the first batch", 1},
        {"stopped during the second batch", 2},
    };
    // Three batches and a bit; the last line would call for the format message.
    const std::size_t links = 3 * kPasteBatchRows + 7;
    std::string clipboard;
    std::vector<std::string> allIds;
    for (std::size_t i = 0; i < links; ++i) {
        allIds.push_back(std::to_string(1000 + i));
        clipboard += kLink + allIds.back() + "\r\n";
    }
    // Without the stop this bare link would make the message due, which gives the check for no
    // messages its meaning.
    clipboard += kLink;
    for (const auto& c : cases) {
        test::RecordingWindow window;
        window.setClipboardText(clipboard);
        test::HookedList list;
        std::stop_source stop;
        if (c.stopAfterBatches == 0) stop.request_stop();
        std::size_t batches = 0;
        // The hook runs after the rows are in the list, so the batch that brings the stop is kept.
        // The count goes up before it is compared; with stopAfterBatches 0 it never matches, and
        // the stop comes from the line above.
        list.afterAppend = [&](std::span<const std::string>) {
            if (++batches == c.stopAfterBatches) stop.request_stop();
        };

        const PasteOutcome outcome = pasteFromClipboard(window, list, kPrefix, stop.get_token());

        // Whole batches only: a stop in the second one leaves 2 * kPasteBatchRows rows, and the 7
        // odd links are never reached.
        const std::size_t expected = c.stopAfterBatches * kPasteBatchRows;
        EXPECT_EQ(batches, c.stopAfterBatches) << c.what;
        EXPECT_EQ(outcome.rowsAdded, expected) << c.what;
        EXPECT_EQ(goodsIds(list.rows), std::vector<std::string>(allIds.begin(), allIds.begin() + expected)) << c.what;
        EXPECT_TRUE(window.messages().empty()) << c.what;
        // The example is not copied either, and the buttons still come back on.
        EXPECT_EQ(window.clipboard(), clipboard) << c.what;
        EXPECT_EQ(window.startEnabled(), (std::vector<bool>{false, true})) << c.what;
    }
}

}  // namespace
}  // namespace goods::linkclient
