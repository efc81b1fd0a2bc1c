#include "common/regex_matcher.h"

#include <cstdint>
#include <utility>

#include "common/encoding.h"
#include "common/text.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace goods {
namespace {

// Owns one PCRE2 object and frees it with the matching PCRE2 function.
template <typename T, void (*Free)(T*)>
class Pcre2Owner {
public:
    explicit Pcre2Owner(T* object = nullptr) noexcept : object_(object) {}
    ~Pcre2Owner() noexcept {
        if (object_ != nullptr) Free(object_);
    }
    Pcre2Owner(Pcre2Owner&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Pcre2Owner& operator=(Pcre2Owner&& other) noexcept {
        if (this != &other) {
            if (object_ != nullptr) Free(object_);
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    Pcre2Owner(const Pcre2Owner&) = delete;
    Pcre2Owner& operator=(const Pcre2Owner&) = delete;

    T* get() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

private:
    T* object_;
};

using CompiledPattern = Pcre2Owner<pcre2_code, pcre2_code_free>;
using MatchData = Pcre2Owner<pcre2_match_data, pcre2_match_data_free>;
using CompileContext = Pcre2Owner<pcre2_compile_context, pcre2_compile_context_free>;

constexpr std::size_t kUnset = PCRE2_UNSET;

CompiledPattern compile(const std::string& patternUtf8, bool caseSensitive, bool multiline) {
    CompileContext context(pcre2_compile_context_create(nullptr));
    if (!context) return CompiledPattern();
    // "\r", "\n" and "\r\n" end a line, as in the ECMAScript family.
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);

    // ALT_BSUX: "\uHHHH" and "\xHH" as in ECMAScript. NEVER_BACKSLASH_C keeps every match offset
    // on a character boundary, which lets the later calls of a global run skip the UTF check.
    std::uint32_t options =
        PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;
    if (!caseSensitive) options |= PCRE2_CASELESS;
    if (multiline) options |= PCRE2_MULTILINE;

    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    CompiledPattern code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(patternUtf8.data()), patternUtf8.size(), options,
                                       &errorCode, &errorOffset, context.get()));
    // Without JIT support the interpreter runs the same pattern, only slower.
    if (code) pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
    return code;
}

}  // namespace

struct RegexMatcher::Compiled {
    std::string pattern;  // GBK, its quote placeholders already turned into '"'
    bool caseSensitive = false;
    bool multiline = false;
    CompiledPattern code;
    MatchData matchData;
    std::uint32_t captureCount = 0;
};

bool RegexMatcher::execute(std::string_view pattern, std::string_view subject, bool caseSensitive, bool multiline,
                           bool global, bool quotePlaceholder) {
    subjectUtf8_.clear();
    offsets_.clear();
    groupsPerMatch_ = 0;

    std::string patternText =
        quotePlaceholder ? replaceAll(pattern, kQuotePlaceholder, "\"", true) : std::string(pattern);
    if (!compiled_ || compiled_->pattern != patternText || compiled_->caseSensitive != caseSensitive ||
        compiled_->multiline != multiline) {
        compiled_.reset();
        std::unique_ptr<Compiled, void (*)(Compiled*)> compiled(new Compiled, [](Compiled* done) { delete done; });
        compiled->code = compile(localToUtf8(patternText), caseSensitive, multiline);
        if (!compiled->code) return false;
        compiled->matchData = MatchData(pcre2_match_data_create_from_pattern(compiled->code.get(), nullptr));
        if (!compiled->matchData) return false;
        pcre2_pattern_info(compiled->code.get(), PCRE2_INFO_CAPTURECOUNT, &compiled->captureCount);
        compiled->pattern = std::move(patternText);
        compiled->caseSensitive = caseSensitive;
        compiled->multiline = multiline;
        compiled_ = std::move(compiled);
    }
    pcre2_code* const code = compiled_->code.get();
    pcre2_match_data* const matchData = compiled_->matchData.get();
    const std::uint32_t captureCount = compiled_->captureCount;

    std::string subjectUtf8 = localToUtf8(subject);
    const auto* data = reinterpret_cast<PCRE2_SPTR>(subjectUtf8.data());
    const std::size_t length = subjectUtf8.size();
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData);
    std::vector<std::size_t> offsets;

    // The loop of the PCRE2 demonstration program: after an empty match, first try for a non-empty
    // match at the same place; when there is none, move on by one character (a "\r\n" counts as
    // one), so the run always advances.
    PCRE2_SIZE start = 0;
    std::uint32_t checkOption = 0;  // the subject's UTF-8 is checked by the first call only
    bool retryNonEmpty = false;
    for (;;) {
        const std::uint32_t options = checkOption | (retryNonEmpty ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0u);
        const int result = pcre2_match(code, data, length, start, options, matchData, nullptr);
        checkOption = PCRE2_NO_UTF_CHECK;
        if (result == PCRE2_ERROR_NOMATCH) {
            if (!retryNonEmpty) break;
            retryNonEmpty = false;
            if (start + 1 < length && subjectUtf8[start] == '\r' && subjectUtf8[start + 1] == '\n') {
                start += 2;
            } else {
                ++start;
                while (start < length && (static_cast<unsigned char>(subjectUtf8[start]) & 0xC0) == 0x80) {
                    ++start;
                }
            }
            continue;
        }
        // An error (such as the match limit) or a match that ends before it starts (only "\K" in a
        // lookaround can do that) leaves no reliable result.
        if (result < 0 || ovector[0] > ovector[1]) return false;

        for (std::size_t i = 0; i < 2 * (static_cast<std::size_t>(captureCount) + 1); ++i) {
            offsets.push_back(ovector[i]);
        }
        if (!global) break;
        retryNonEmpty = ovector[0] == ovector[1];
        if (retryNonEmpty && ovector[0] == length) break;
        start = ovector[1];
    }

    subjectUtf8_ = std::move(subjectUtf8);
    offsets_ = std::move(offsets);
    groupsPerMatch_ = captureCount;
    return true;
}

int RegexMatcher::matchCount() const { return static_cast<int>(offsets_.size() / (2 * (groupsPerMatch_ + 1))); }

std::string RegexMatcher::matchText(int match) const {
    if (match < 1 || match > matchCount()) return {};
    return rangeText(static_cast<std::size_t>(match - 1), 0);
}

int RegexMatcher::groupCount() const { return matchCount() == 0 ? 0 : static_cast<int>(groupsPerMatch_); }

std::string RegexMatcher::groupText(int match, int group) const {
    if (match < 1 || match > matchCount() || group < 1 || group > groupCount()) return {};
    return rangeText(static_cast<std::size_t>(match - 1), static_cast<std::size_t>(group));
}

std::string RegexMatcher::rangeText(std::size_t match, std::size_t group) const {
    const std::size_t index = match * 2 * (groupsPerMatch_ + 1) + 2 * group;
    const std::size_t begin = offsets_[index];
    const std::size_t end = offsets_[index + 1];
    if (begin == kUnset || end == kUnset) return {};
    return utf8ToLocal(std::string_view(subjectUtf8_).substr(begin, end - begin));
}

}  // namespace goods
