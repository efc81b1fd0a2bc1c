// libFuzzer target: merging the sent cookie text with the received one. The input is the sent
// text, a zero byte, then the received text (no zero byte: all of it is sent). The merge only
// keeps, drops and reorders items: every item of the result is a piece of one of the two texts,
// none is marked deleted, and none is there twice. (The result may end in "; ": an empty item
// that the removal of repeats leaves last stays, as the merge's own tests say.)

#include "common/text.h"
#include "linkclient/http/web_request.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool property) {
    if (!property) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const std::string_view sent = input.substr(0, zero);
    const std::string_view received = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);

    const std::string merged = goods::linkclient::mergeCookieLists(sent, received);
    const std::vector<std::string> items = goods::splitText(merged, "; ");
    std::set<std::string> seen;
    for (const std::string& item : items) {
        check(!item.ends_with("=deleted"));
        check(seen.insert(item).second);
        if (item.empty()) continue;
        check(sent.find(item) != std::string_view::npos || received.find(item) != std::string_view::npos);
    }
    return 0;
}
