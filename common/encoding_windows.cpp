// The encoding seam's GBK mapping on Windows (no iconv there): code page 936 as the system's
// MultiByteToWideChar knows it, handed to the shared tables, whose loops make the results match
// the iconv build: one "?" for each character GBK lacks and for each broken input sequence.
#include "common/encoding_conversion.h"
#include "common/gbk.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace goods::encoding_detail {
namespace {

constexpr UINT kGbkCodePage = 936;

bool isPrivateUse(wchar_t unit) { return unit >= 0xE000 && unit <= 0xF8FF; }

// What the system decodes the bytes to, when they are exactly one character of one UTF-16 unit.
// The private use area holds the code page's user-defined pairs (and, for the lone 0xFF, a private
// mapping of Windows), which are no characters of GBK: they count as missing, as with iconv.
char16_t decodeOne(const char* bytes, int count) {
    wchar_t unit[2] = {};
    const int units = MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, bytes, count, unit, 2);
    if (units != 1 || unit[0] == 0 || isPrivateUse(unit[0])) return 0;
    return static_cast<char16_t>(unit[0]);
}

// The encoder's bytes for a character the decoder produces, where they decode back to it; else
// the fallback pair.
std::uint16_t encodedByTheSystem(char16_t unit, unsigned fallback) {
    const wchar_t wide = static_cast<wchar_t>(unit);
    char bytes[4] = {};
    BOOL usedDefault = FALSE;
    const int count =
        WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, 4, nullptr, &usedDefault);
    if (usedDefault || count != 2 || decodeOne(bytes, 2) != unit) return static_cast<std::uint16_t>(fallback);
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]));
}

// Both directions of code page 936 for the Basic Multilingual Plane (GBK has nothing beyond), read
// from the system once: the encoder's choices depend on what the decoder produces, so they are
// worked out together. Trivially destructible, built once in place.
struct SystemTables {
    // Code point to GBK: 0 = missing, below 0x100 one byte, else lead << 8 | trail.
    std::array<std::uint16_t, 0x10000> gbkOfCodePoint{};
    // GBK pair to code point, by pairIndex: 0 = missing.
    std::array<char16_t, kPairCount> codePointOfPair{};
    // A byte of 0x80 or above standing alone (the euro sign's 0x80): 0 = missing.
    std::array<char16_t, 0x80> codePointOfHighByte{};

    SystemTables() {
        for (unsigned byte = 0; byte < 0x80; ++byte) gbkOfCodePoint[byte] = static_cast<std::uint16_t>(byte);
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            const char single = static_cast<char>(byte);
            const char16_t unit = decodeOne(&single, 1);
            codePointOfHighByte[byte - 0x80] = unit;
            if (unit != 0 && gbkOfCodePoint[unit] == 0) gbkOfCodePoint[unit] = static_cast<std::uint16_t>(byte);
        }
        for (unsigned lead = kFirstLeadByte; lead <= 0xFE; ++lead) {
            for (unsigned trail = kFirstTrailByte; trail <= 0xFE; ++trail) {
                if (!gbk::isTrailByte(static_cast<unsigned char>(trail))) continue;
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const char16_t unit = decodeOne(pair, 2);
                codePointOfPair[pairIndex(lead, trail)] = unit;
                // The encoder's choice where several pairs decode to one character; with none the
                // first pair wins.
                if (unit != 0 && gbkOfCodePoint[unit] == 0) gbkOfCodePoint[unit] = encodedByTheSystem(unit, lead << 8 | trail);
            }
        }
    }
};

const SystemTables& systemTables() {
    static const SystemTables tables;
    return tables;
}

}  // namespace

std::uint16_t systemGbkOf(unsigned codePoint) {
    return codePoint <= 0xFFFF ? systemTables().gbkOfCodePoint[codePoint] : 0;
}

void systemGbkOfBlock(unsigned first, std::size_t count, std::uint16_t* gbk) {
    for (std::size_t i = 0; i < count; ++i) gbk[i] = systemGbkOf(first + static_cast<unsigned>(i));
}

void systemCodePointsOfLead(unsigned char lead, std::uint16_t* codePoints) {
    for (unsigned trail = kFirstTrailByte; trail <= 0xFE; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        codePoints[trail - kFirstTrailByte] =
            gbk::isTrailByte(static_cast<unsigned char>(trail)) ? systemCodePointOf(std::string_view(pair, 2)) : 0;
    }
}

std::uint16_t systemCodePointOf(std::string_view gbkCharacter) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(gbkCharacter.data());
    if (gbkCharacter.size() == 1 && bytes[0] >= 0x80) return systemTables().codePointOfHighByte[bytes[0] - 0x80];
    if (gbkCharacter.size() == 2 && gbk::isLeadByte(bytes[0]) && gbk::isTrailByte(bytes[1])) {
        return systemTables().codePointOfPair[pairIndex(bytes[0], bytes[1])];
    }
    return 0;
}

}  // namespace goods::encoding_detail
