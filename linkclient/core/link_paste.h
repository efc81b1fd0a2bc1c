// "粘贴链接": goods links from the clipboard become rows of the link list.
#pragma once

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace goods::linkclient {

class ClientWindowView;
class LinkList;

// The goods id of a link line: the text after its last "?id=", when that text is one or more
// ASCII digits. Trailing parameters such as "&from=share" make it no goods link.
std::optional<std::string> goodsIdFromLine(std::string_view line);

// The link shown in the format message: linkPrefix + "/page/kwaishop-goods-detail-h5-vue/detail?id=XXXXXXXXXX".
std::string exampleLink(std::string_view linkPrefix);

struct PasteOutcome {
    std::size_t rowsAdded = 0;
    // No line held linkPrefix, or the last line that did had nothing after its "?id=".
    bool formatMessageDue = false;
    // Lines that held linkPrefix but no goods id (such as "...detail?id=123456&from=share"), and
    // the first of them as it was pasted.
    std::size_t linesSkipped = 0;
    std::string firstSkipped;
};

// How many rows a paste appends to the list in one call.
inline constexpr std::size_t kPasteBatchRows = 500;

// Appends a row for every line that holds linkPrefix and a goods id, in order. Lines end at
// "\r\n", "\n" or "\r", whichever the clipboard uses. A stop request is obeyed between batches:
// the rows appended until then stay, the rest is dropped.
PasteOutcome pasteLinks(std::string_view clipboardText, std::string_view linkPrefix, LinkList& list,
                        const std::stop_token& stop = {});

// The whole command: the buttons are disabled, the clipboard pasted, the format message shown (with
// the example copied to the clipboard) when due, and the buttons enabled again. A paste that held
// links says in the status line how many rows it added and, when it skipped link lines, how many
// and the first of them (pasteNote). A stopped paste shows no message and no note.
PasteOutcome pasteFromClipboard(ClientWindowView& window, LinkList& list, std::string_view linkPrefix,
                                const std::stop_token& stop = {});

}  // namespace goods::linkclient
