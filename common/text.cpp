#include "common/text.h"

#include "common/gbk.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <type_traits>
#include <unordered_set>

namespace goods {
namespace {

constexpr std::size_t npos = std::string_view::npos;

std::size_t charLength(std::string_view text, std::size_t pos) { return gbk::characterLength(text, pos); }

// Compares `search` with the text at a character boundary, folding only single-byte ASCII
// letters: the second byte of a double-byte character may look like a letter but is compared
// exactly.
bool equalsIgnoringCaseAt(std::string_view text, std::size_t pos, std::string_view search) {
    std::size_t i = 0;
    while (i < search.size()) {
        const char c = text[pos + i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            // Bytes of a double-byte character and bytes that stand alone above ASCII are exact.
            const std::size_t length = std::min(charLength(text, pos + i), search.size() - i);
            if (text.substr(pos + i, length) != search.substr(i, length)) return false;
            i += length;
        } else {
            if (lowerAscii(c) != lowerAscii(search[i])) return false;
            ++i;
        }
    }
    return true;
}

// First match of a non-empty `search` at a character boundary at or after `from`, which must be
// a boundary itself. Returns the byte offset or npos.
std::size_t searchForward(std::string_view text, std::string_view search, std::size_t from, bool ignoreCase) {
    if (search.empty() || search.size() > text.size()) return npos;
    const std::size_t last = text.size() - search.size();
    const char first = lowerAscii(search[0]);
    std::size_t pos = from;
    // Let the library find byte matches quickly (ignoring case: bytes that fold to the search's
    // first one); whether a candidate starts a character is told by the bytes just before it.
    // Counting back from the candidate over lead bytes (each of them can also be a trail byte) to
    // the first byte that is none, or to `pos`: the character walk from `pos` pairs those lead
    // bytes up, so an even count ends on a boundary, and an odd count leaves the last lead byte to
    // take the candidate's first byte as its trail, if it can be one. The backward steps never
    // pass `pos`, which only moves forward, so the search stays linear.
    while (pos <= last) {
        std::size_t candidate = pos;
        if (ignoreCase) {
            while (candidate <= last && lowerAscii(text[candidate]) != first) ++candidate;
            if (candidate > last) return npos;
        } else {
            candidate = text.find(search, pos);
            if (candidate == npos) return npos;
        }
        // A byte that can be no trail byte (such as ';' or ',') starts a character wherever it stands.
        if (gbk::isTrailByte(static_cast<unsigned char>(text[candidate]))) {
            std::size_t runStart = candidate;
            while (runStart > pos && gbk::isLeadByte(static_cast<unsigned char>(text[runStart - 1]))) --runStart;
            if ((candidate - runStart) % 2 != 0) {
                // The candidate is the second byte of a character; the next character starts after it.
                pos = candidate + 1;
                continue;
            }
        }
        if (!ignoreCase || equalsIgnoringCaseAt(text, candidate, search)) return candidate;
        pos = candidate + charLength(text, candidate);
    }
    return npos;
}

}  // namespace

std::string lowerAscii(std::string_view text) {
    std::string lowered;
    lowered.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); i += charLength(text, i)) {
        if (charLength(text, i) == 2) {
            lowered += text.substr(i, 2);
        } else {
            lowered += lowerAscii(text[i]);
        }
    }
    return lowered;
}

std::string_view trimmedText(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void splitTextInto(std::string_view text, std::string_view separator, std::vector<std::string_view>& pieces) {
    if (text.empty()) return;
    if (separator.empty()) {
        pieces.push_back(text);
        return;
    }
    std::size_t pieceStart = 0;
    for (std::size_t match = searchForward(text, separator, 0, false); match != npos;
         match = searchForward(text, separator, pieceStart, false)) {
        pieces.push_back(text.substr(pieceStart, match - pieceStart));
        pieceStart = match + separator.size();
    }
    if (pieceStart < text.size()) pieces.push_back(text.substr(pieceStart));
}

std::vector<std::string> splitText(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> views;
    splitTextInto(text, separator, views);
    return {views.begin(), views.end()};
}

std::ptrdiff_t findText(std::string_view text, std::string_view search, std::ptrdiff_t start, bool ignoreCase) {
    if (search.empty()) return text.empty() ? -1 : 1;
    if (start < 1) start = 1;
    const auto from = static_cast<std::size_t>(start - 1);
    if (from >= text.size()) return -1;
    const std::size_t match = searchForward(text, search, from, ignoreCase);
    return match == npos ? -1 : static_cast<std::ptrdiff_t>(match) + 1;
}

namespace {

void replaceAllAppending(std::string_view text, std::string_view search, std::string_view replacement,
                         bool caseSensitive, std::string& result) {
    if (text.empty() || search.empty()) {
        result.append(text);
        return;
    }
    std::size_t pos = 0;
    for (std::size_t match = searchForward(text, search, 0, !caseSensitive); match != npos;
         match = searchForward(text, search, pos, !caseSensitive)) {
        result.append(text, pos, match - pos);
        result.append(replacement);
        pos = match + search.size();
    }
    result.append(text, pos);
}

}  // namespace

std::string replaceAll(std::string_view text, std::string_view search, std::string_view replacement,
                       bool caseSensitive) {
    std::string result;
    result.reserve(text.size());
    replaceAllAppending(text, search, replacement, caseSensitive, result);
    return result;
}

void replaceAllInto(std::string_view text, std::string_view search, std::string_view replacement, std::string& out) {
    out.clear();
    replaceAllAppending(text, search, replacement, true, out);
}

std::string replaceMany(std::string_view text, std::span<const TextReplacement> pairs) {
    std::string result(text);
    for (const TextReplacement& pair : pairs) {
        result = replaceAll(result, pair.search, pair.replacement, false);
    }
    return result;
}

std::string replaceMany(std::string_view text, std::initializer_list<TextReplacement> pairs) {
    return replaceMany(text, std::span<const TextReplacement>(pairs.begin(), pairs.size()));
}

std::string_view textLeftOfView(std::string_view text, std::string_view marker) {
    const std::size_t match = searchForward(text, marker, 0, false);
    return match == npos ? std::string_view() : text.substr(0, match);
}

std::string_view textRightOfView(std::string_view text, std::string_view marker) {
    // Character boundaries are only known reading forwards, so the last occurrence is the last of
    // the forward matches; each next try starts one character on, so overlapping ones count too.
    std::size_t lastMatch = npos;
    for (std::size_t match = searchForward(text, marker, 0, false); match != npos;
         match = searchForward(text, marker, match + charLength(text, match), false)) {
        lastMatch = match;
    }
    return lastMatch == npos ? std::string_view() : text.substr(lastMatch + marker.size());
}

std::string_view textBetweenView(std::string_view text, std::string_view leftMarker, std::string_view rightMarker) {
    const std::size_t leftMatch = searchForward(text, leftMarker, 0, false);
    if (leftMatch == npos) return {};
    const std::size_t inner = leftMatch + leftMarker.size();
    const std::size_t rightMatch = searchForward(text, rightMarker, inner, false);
    if (rightMatch == npos) return {};
    return text.substr(inner, rightMatch - inner);
}

std::string textLeftOf(std::string_view text, std::string_view marker) {
    return std::string(textLeftOfView(text, marker));
}

std::string textRightOf(std::string_view text, std::string_view marker) {
    return std::string(textRightOfView(text, marker));
}

std::string textBetween(std::string_view text, std::string_view leftMarker, std::string_view rightMarker) {
    return std::string(textBetweenView(text, replaceAll(leftMarker, kQuotePlaceholder, "\"", true),
                                       replaceAll(rightMarker, kQuotePlaceholder, "\"", true)));
}

namespace {

template <class Text>
std::size_t keepDistinct(std::vector<Text>& texts) {
    // A few texts (a property path's ids) are compared with the ones kept so far: cheaper than
    // hashing them all.
    constexpr std::size_t kFewTexts = 16;
    if (texts.size() <= kFewTexts) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto keptEnd = texts.begin() + static_cast<std::ptrdiff_t>(kept);
            if (std::find(texts.begin(), keptEnd, texts[i]) != keptEnd) continue;
            if (kept != i) texts[kept] = std::move(texts[i]);
            ++kept;
        }
        texts.resize(kept);
        return kept;
    }
    // Mark first, move afterwards: the views in `seen` point into `texts` and must not move while
    // they are in use.
    std::vector<bool> keep(texts.size());
    {
        std::unordered_set<std::string_view> seen;
        seen.reserve(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) keep[i] = seen.insert(texts[i]).second;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!keep[i]) continue;
        if (kept != i) texts[kept] = std::move(texts[i]);
        ++kept;
    }
    texts.resize(kept);
    return kept;
}

}  // namespace

std::size_t distinctTexts(std::vector<std::string>& texts) { return keepDistinct(texts); }

std::size_t distinctTexts(std::vector<std::string_view>& texts) { return keepDistinct(texts); }

namespace {

// One generator per thread, so parallel workers never share (or lock) one. Seeded from the system
// on first use; seedRandom replaces that seed. It must stay trivially destructible: some C++
// runtimes (mingw-w64's) run thread-local destructors unsoundly when a worker thread ends.
static_assert(std::is_trivially_destructible_v<std::mt19937>);
std::mt19937& threadGenerator() {
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator;
}

}  // namespace

void seedRandom(std::uint32_t seed) { threadGenerator().seed(seed); }

int randomInt(int lowest, int highest) {
    if (highest == 0) highest = 2147483647;
    // The 15-bit draw the callers' ranges rely on.
    const auto draw = static_cast<std::uint32_t>(threadGenerator()() & 0x7FFFu);
    // Unsigned 32-bit arithmetic throughout: highest - lowest + 1 wraps to 0 for the full int
    // range, where "mod 2^32" leaves the draw unchanged, and a reversed range adds past the top
    // with wrap-around instead of signed overflow.
    const std::uint32_t divisor = static_cast<std::uint32_t>(highest) - static_cast<std::uint32_t>(lowest) + 1u;
    const std::uint32_t offset = divisor == 0 ? draw : draw % divisor;
    return static_cast<int>(static_cast<std::uint32_t>(lowest) + offset);
}

std::string randomIntText(int first, int second) {
    if (first == second) return std::to_string(first);
    return first < second ? std::to_string(randomInt(first, second)) : std::to_string(randomInt(second, first));
}

}  // namespace goods
