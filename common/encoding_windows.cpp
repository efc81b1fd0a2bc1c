// The encoding seam's conversions on Windows (no iconv there): code page 936 as the system's
// MultiByteToWideChar knows it, read once into tables. Per character, so that the results match
// the iconv build: one "?" for each character GBK lacks and for each broken input sequence.
#include "common/encoding_conversion.h"
#include "common/encoding.h"
#include "common/gbk.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace goods::encoding_detail {
namespace {

constexpr UINT kGbkCodePage = 936;
constexpr unsigned kFirstLead = 0x81;
constexpr unsigned kFirstTrail = 0x40;
constexpr std::size_t kTrailCount = 0xFE - kFirstTrail + 1;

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

// Both directions of code page 936 for the Basic Multilingual Plane (GBK has nothing beyond).
// Trivially destructible, built once in place.
struct GbkTables {
    // UTF-16 unit to GBK: 0 = missing, below 0x100 one byte, else lead << 8 | trail.
    std::array<std::uint16_t, 0x10000> gbkOfUnit{};
    // GBK pair to UTF-16 unit, by (lead - 0x81) * kTrailCount + (trail - 0x40): 0 = missing.
    std::array<char16_t, (0xFE - kFirstLead + 1) * kTrailCount> unitOfPair{};
    // A byte of 0x80 or above standing alone (the euro sign's 0x80): 0 = missing.
    std::array<char16_t, 0x80> unitOfHighByte{};

    GbkTables() {
        for (unsigned byte = 0; byte < 0x80; ++byte) gbkOfUnit[byte] = static_cast<std::uint16_t>(byte);
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            const char single = static_cast<char>(byte);
            const char16_t unit = decodeOne(&single, 1);
            unitOfHighByte[byte - 0x80] = unit;
            if (unit != 0 && gbkOfUnit[unit] == 0) gbkOfUnit[unit] = static_cast<std::uint16_t>(byte);
        }
        for (unsigned lead = kFirstLead; lead <= 0xFE; ++lead) {
            for (unsigned trail = kFirstTrail; trail <= 0xFE; ++trail) {
                if (!gbk::isTrailByte(static_cast<unsigned char>(trail))) continue;
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const char16_t unit = decodeOne(pair, 2);
                unitOfPair[(lead - kFirstLead) * kTrailCount + (trail - kFirstTrail)] = unit;
                // The encoder's choice where several pairs decode to one character; with none the
                // first pair wins.
                if (unit != 0 && gbkOfUnit[unit] == 0) gbkOfUnit[unit] = encodedByTheSystem(unit, lead << 8 | trail);
            }
        }
    }

private:
    static std::uint16_t encodedByTheSystem(char16_t unit, unsigned fallback) {
        const wchar_t wide = static_cast<wchar_t>(unit);
        char bytes[4] = {};
        BOOL usedDefault = FALSE;
        const int count =
            WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, 4, nullptr, &usedDefault);
        if (usedDefault || count != 2 || decodeOne(bytes, 2) != unit) return static_cast<std::uint16_t>(fallback);
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]));
    }
};

const GbkTables& gbkTables() {
    static const GbkTables tables;
    return tables;
}

void appendGbkOf(std::string& out, unsigned codePoint, const GbkTables& tables) {
    const std::uint16_t gbk = codePoint <= 0xFFFF ? tables.gbkOfUnit[codePoint] : 0;
    if (gbk == 0) {
        out += '?';
    } else if (gbk < 0x100) {
        out += static_cast<char>(gbk);
    } else {
        out += static_cast<char>(gbk >> 8);
        out += static_cast<char>(gbk & 0xFF);
    }
}

void appendUtf8Of(std::string& out, char16_t unit) {
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | unit >> 6);
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | unit >> 12);
        out += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

std::string utf8ToGbk(std::string_view input) {
    const GbkTables& tables = gbkTables();
    std::string out;
    out.reserve(input.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    for (std::size_t i = 0; i < input.size();) {
        if (bytes[i] < 0x80) {
            out += static_cast<char>(bytes[i++]);
            continue;
        }
        const std::size_t length = inputCharacterLength(Direction::Utf8ToLocal, input.data() + i, input.size() - i);
        if (length < 2 || !isValidUtf8(input.substr(i, length))) {
            out += '?';
        } else {
            unsigned codePoint = bytes[i] & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k) codePoint = codePoint << 6 | (bytes[i + k] & 0x3F);
            appendGbkOf(out, codePoint, tables);
        }
        i += length;
    }
    return out;
}

std::string gbkToUtf8(std::string_view input) {
    const GbkTables& tables = gbkTables();
    std::string out;
    out.reserve(input.size() + input.size() / 2);
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    for (std::size_t i = 0; i < input.size();) {
        if (bytes[i] < 0x80) {
            out += static_cast<char>(bytes[i++]);
            continue;
        }
        const std::size_t length = inputCharacterLength(Direction::LocalToUtf8, input.data() + i, input.size() - i);
        const char16_t unit = length == 2
                                  ? tables.unitOfPair[(bytes[i] - kFirstLead) * kTrailCount + (bytes[i + 1] - kFirstTrail)]
                                  : tables.unitOfHighByte[bytes[i] - 0x80];
        if (unit == 0) {
            out += '?';
        } else {
            appendUtf8Of(out, unit);
        }
        i += length;
    }
    return out;
}

std::string utf16ToGbk(std::string_view input, bool bigEndian) {
    const GbkTables& tables = gbkTables();
    std::string out;
    out.reserve(input.size() / 2 + 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    const Direction direction = bigEndian ? Direction::Utf16BeToLocal : Direction::Utf16LeToLocal;
    for (std::size_t i = 0; i < input.size();) {
        const std::size_t length = inputCharacterLength(direction, input.data() + i, input.size() - i);
        const unsigned unit = length < 2   ? 0xD800u  // an odd byte at the end: broken
                              : bigEndian ? static_cast<unsigned>(bytes[i] << 8 | bytes[i + 1])
                                          : static_cast<unsigned>(bytes[i + 1] << 8 | bytes[i]);
        // A surrogate pair stands for a character beyond the plane GBK covers; a lone surrogate
        // is broken. Either becomes one "?".
        if (length != 2 || (unit >= 0xD800 && unit <= 0xDFFF)) {
            out += '?';
        } else {
            appendGbkOf(out, unit, tables);
        }
        i += length;
    }
    return out;
}

}  // namespace

std::string convert(Direction direction, std::string_view input) {
    switch (direction) {
        case Direction::Utf8ToLocal:
            return utf8ToGbk(input);
        case Direction::LocalToUtf8:
            return gbkToUtf8(input);
        case Direction::Utf16LeToLocal:
            return utf16ToGbk(input, false);
        case Direction::Utf16BeToLocal:
            return utf16ToGbk(input, true);
    }
    return {};
}

}  // namespace goods::encoding_detail
