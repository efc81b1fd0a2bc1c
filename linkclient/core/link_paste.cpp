#include "linkclient/core/link_paste.h"

#include <algorithm>
#include <vector>

#include "common/text.h"
#include "linkclient/core/client_texts.h"
#include "linkclient/core/client_window_view.h"
#include "linkclient/core/link_list.h"

namespace goods::linkclient {
namespace {

constexpr std::string_view kIdMarker = "?id=";

std::vector<std::string> clipboardLines(std::string_view text) {
    // "\r" and "\n" are never the second byte of a GBK character, so the bytes can be replaced as
    // they are.
    return splitText(replaceAll(replaceAll(text, "\r\n", "\n", true), "\r", "\n", true), "\n");
}

}  // namespace

std::optional<std::string> goodsIdFromLine(std::string_view line) {
    std::string idText = textRightOf(line, kIdMarker);
    const bool allDigits =
        !idText.empty() && std::all_of(idText.begin(), idText.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!allDigits) return std::nullopt;
    return idText;
}

std::string exampleLink(std::string_view linkPrefix) {
    return std::string(linkPrefix) + "/page/kwaishop-goods-detail-h5-vue/detail?id=XXXXXXXXXX";
}

PasteOutcome pasteLinks(std::string_view clipboardText, std::string_view linkPrefix, LinkList& list,
                        const std::stop_token& stop) {
    PasteOutcome outcome;
    bool anyLink = false;
    bool lastLinkHadNoId = false;
    // Rows go to the list in batches: each append is one call to the window thread, so a paste of
    // many thousand links neither floods it with calls nor holds it for long at a time, and a
    // closing window waits for one batch at the most.
    std::vector<std::string> pending;
    const auto appendPending = [&] {
        if (stop.stop_requested()) return false;
        list.appendLinks(pending);
        outcome.rowsAdded += pending.size();
        pending.clear();
        return true;
    };
    for (const std::string& line : clipboardLines(clipboardText)) {
        if (findText(line, linkPrefix) < 0) continue;
        anyLink = true;
        lastLinkHadNoId = textRightOf(line, kIdMarker).empty();
        if (std::optional<std::string> goodsId = goodsIdFromLine(line)) {
            pending.push_back(std::move(*goodsId));
            if (pending.size() == kPasteBatchRows && !appendPending()) return outcome;
        } else {
            if (outcome.linesSkipped == 0) outcome.firstSkipped = line;
            ++outcome.linesSkipped;
        }
    }
    if (!pending.empty() && !appendPending()) return outcome;
    outcome.formatMessageDue = !anyLink || lastLinkHadNoId;
    return outcome;
}

PasteOutcome pasteFromClipboard(ClientWindowView& window, LinkList& list, std::string_view linkPrefix,
                                const std::stop_token& stop) {
    window.enableStart(false);
    window.enableStop(false);
    const PasteOutcome outcome = pasteLinks(window.clipboardText(), linkPrefix, list, stop);
    if (outcome.formatMessageDue && !stop.stop_requested()) {
        const std::string link = exampleLink(linkPrefix);
        window.setClipboardText(clientTexts().formatLabel + link);
        window.showMessage(clientTexts().pasteCaption, formatMessage(link));
    }
    // Skipped links stay skipped, but not unseen.
    if ((outcome.rowsAdded > 0 || outcome.linesSkipped > 0) && !stop.stop_requested()) {
        window.showStatus(pasteNote(outcome.rowsAdded, outcome.linesSkipped, outcome.firstSkipped));
    }
    window.enableStart(true);
    window.enableStop(true);
    return outcome;
}

}  // namespace goods::linkclient
