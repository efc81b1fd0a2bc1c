// libFuzzer target: the link paste. The first byte gives the length of the link prefix that
// follows it; the rest is the clipboard text. The rows appended must be the goods ids of the lines
// that hold the prefix, in order and numbered from 1, with the lines cut here the plain way; every
// goods id is the digits that end its line after "?id=". Texts are GBK, so markers are only found
// on character boundaries: the byte-wise reading below must agree on ASCII lines only.

#include "common/text.h"
#include "linkclient/core/link_list.h"
#include "linkclient/core/link_paste.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool property) {
    if (!property) std::abort();
}

// Lines end at "\r\n", "\n" or "\r"; an empty rest after the last end is no line.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        result.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) result.push_back(text.substr(start));
    return result;
}

std::string_view afterLastMarker(std::string_view line) {
    const std::size_t marker = line.rfind("?id=");
    return marker == std::string_view::npos ? std::string_view() : line.substr(marker + 4);
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t prefixLength = std::min<std::size_t>(data[0] % 64u, input.size());
    const std::string_view prefix = input.substr(0, prefixLength);
    const std::string_view clipboard = input.substr(prefixLength);

    std::vector<std::string> expectedIds;
    bool anyLink = false;
    bool lastLinkHadNoId = false;
    for (const std::string_view line : lines(clipboard)) {
        const std::optional<std::string> id = goods::linkclient::goodsIdFromLine(line);
        const std::string_view rest = afterLastMarker(line);
        if (id) check(allDigits(*id) && line.ends_with("?id=" + *id));
        if (isAscii(line)) {
            check(id.has_value() == allDigits(rest));
            if (id) check(*id == rest);
        }
        if (goods::findText(line, prefix) < 0) continue;
        anyLink = true;
        lastLinkHadNoId = goods::textRightOf(line, "?id=").empty();
        if (id) expectedIds.push_back(*id);
    }

    goods::linkclient::MemoryLinkList list;
    const goods::linkclient::PasteOutcome outcome = goods::linkclient::pasteLinks(clipboard, prefix, list);
    const std::vector<goods::linkclient::LinkRow> rows = list.rows();
    check(outcome.rowsAdded == rows.size() && rows.size() == expectedIds.size());
    check(outcome.formatMessageDue == (!anyLink || lastLinkHadNoId));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        check(rows[i].goodsId == expectedIds[i]);
        check(rows[i].serial == std::to_string(i + 1));
        check(rows[i].status.empty());
    }
    return 0;
}
