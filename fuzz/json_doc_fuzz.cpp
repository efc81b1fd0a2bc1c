// libFuzzer target: any bytes through the JSON layer in both text modes. What parses must write,
// and what is written must read back to the same text.

#include "json/json_doc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::uint32_t flags : {0u, goods::JSON_ANSI_TEXT}) {
        goods::JsonDoc doc;
        if (!doc.parse(text, flags)) {
            // What a copy refuses, a packed read refuses too.
            goods::JsonDoc packed;
            std::string held = text;
            if (packed.parseInPlace(std::move(held), flags, 0)) std::abort();
            continue;
        }
        // Reads of every kind on the root's first members must not crash.
        const std::uint32_t members = doc.sizeAt("");
        for (std::uint32_t i = 0; i < members && i < 8; ++i) {
            const std::string name = doc.memberNameAt("", i);
            doc.textAt(name);
            doc.realAt(name);
            doc.int64At(name);
            doc.textAt(std::to_string(i));
        }
        goods::JsonDoc copy;
        doc.extractAt("", copy);
        const auto written = doc.toJson();
        if (!written) continue;  // NaN cannot come from a parse, but a store could; nothing to check then
        // Read where it stands, with its unused text given back (short texts into their values), the
        // same text is the same document; so it is read packed as a large text is (its strings moved
        // to its front as they are read), before and after its unused text is given back.
        goods::JsonDoc inPlace;
        std::string held = text;
        if (!inPlace.parseInPlace(std::move(held), flags)) std::abort();
        inPlace.releaseUnusedText(0);
        if (inPlace.toJson() != written) std::abort();
        goods::JsonDoc packed;
        held = text;
        if (!packed.parseInPlace(std::move(held), flags, 0)) std::abort();
        if (packed.toJson() != written) std::abort();
        packed.releaseUnusedText(0);
        if (packed.toJson() != written) std::abort();
        goods::JsonDoc again;
        // Whatever was written reads back, in both modes, and writes the same again.
        if (!again.parse(*written, flags)) std::abort();
        if (again.toJson() != written) std::abort();
    }
    return 0;
}
