// Helpers over program texts: GBK (code page 936) byte strings.
//
// Characters are as common/gbk.h says: a lead byte with its trail byte is one character, every
// other byte stands alone. Every search below advances one character at a time, so a match never
// begins on the second byte of a double-byte character. Positions are 1-based.
// Where case is ignored, only the single-byte ASCII letters fold; every other byte must be equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace goods {

// "#引号" in GBK. Callers write it in patterns and markers held as plain text constants where a
// double quote is meant; textBetween and RegexMatcher::execute turn it into '"'.
inline constexpr std::string_view kQuotePlaceholder = "#\xD2\xFD\xBA\xC5";

// The byte as a small letter when it is an ASCII capital; any other byte as it is.
constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with its single-byte ASCII capitals made small; double-byte characters stay whole,
// even where their second byte looks like a capital.
std::string lowerAscii(std::string_view text);

// The text without the blank bytes (any of blanks) at either end.
std::string_view trimmedText(std::string_view text, std::string_view blanks = " \t\r\n");

// Cuts the text at every occurrence of the separator. Pieces between two separators (or before a
// leading one) may be empty; the rest after the last separator becomes a piece only when it is not
// empty. An empty text gives no pieces; an empty separator gives the whole text as one piece.
std::vector<std::string> splitText(std::string_view text, std::string_view separator = ",");
// The same pieces as views into text, appended to pieces (valid while text is).
void splitTextInto(std::string_view text, std::string_view separator, std::vector<std::string_view>& pieces);

// 1-based position of the first match at or after `start` (below 1 counts as 1), or -1.
// An empty search text gives 1 for a non-empty text and -1 for an empty one.
std::ptrdiff_t findText(std::string_view text, std::string_view search, std::ptrdiff_t start = 1,
                        bool ignoreCase = false);

// Replaces every non-overlapping match, left to right; a replacement is never searched again.
// An empty text or an empty search text leaves the text unchanged.
std::string replaceAll(std::string_view text, std::string_view search, std::string_view replacement,
                       bool caseSensitive);
// The same, case-sensitive, into out (reusing its memory); text must not lie inside out.
void replaceAllInto(std::string_view text, std::string_view search, std::string_view replacement, std::string& out);

struct TextReplacement {
    std::string_view search;
    std::string_view replacement;
};

// Applies replaceAll with case ignored for each pair in order, each over the result of the one
// before. Callers pass one to five pairs; more are applied the same way.
std::string replaceMany(std::string_view text, std::span<const TextReplacement> pairs);
std::string replaceMany(std::string_view text, std::initializer_list<TextReplacement> pairs);

// The three marker cuts below match markers case-sensitively; an empty marker never occurs.

// The bytes before the first occurrence of the marker; "" when it does not occur.
std::string textLeftOf(std::string_view text, std::string_view marker);

// The bytes after the last occurrence of the marker; "" when it does not occur.
std::string textRightOf(std::string_view text, std::string_view marker);

// The bytes between the first left marker and the first right marker after it; "" when either is
// missing. kQuotePlaceholder in either marker stands for '"'.
std::string textBetween(std::string_view text, std::string_view leftMarker, std::string_view rightMarker);

// The three cuts as views into text (valid while text is); these take both markers as they are.
std::string_view textLeftOfView(std::string_view text, std::string_view marker);
std::string_view textRightOfView(std::string_view text, std::string_view marker);
std::string_view textBetweenView(std::string_view text, std::string_view leftMarker, std::string_view rightMarker);

// Keeps the first of every set of equal entries, in order of first appearance; returns how many
// entries are left.
std::size_t distinctTexts(std::vector<std::string>& texts);
std::size_t distinctTexts(std::vector<std::string_view>& texts);

// Random numbers come from a std::mt19937 of the calling thread, seeded from the system the first
// time that thread draws. seedRandom gives the calling thread's generator a fixed seed, so that
// its following draws repeat from run to run: for tests and reproducible runs, never called by the
// programs themselves. Other threads keep their own generators.
void seedRandom(std::uint32_t seed);

// A number from a 15-bit draw r (0..32767): lowest + (r mod (highest - lowest + 1)), the divisor
// taken as an unsigned 32-bit number. A highest of 0 counts as 2147483647, so ranges wider than
// 32768 values reach only their lowest 32768.
int randomInt(int lowest, int highest);

// A random integer between the two bounds in either order (the bound itself when both are equal),
// as decimal text.
std::string randomIntText(int first, int second);

}  // namespace goods
