/*
 * Formats doubles and hundredths as text and reads a leading decimal number back, using
 * std::to_chars, std::from_chars and digit arithmetic, none of which consult the locale. The
 * reader finds where the number ends by its own scan and hands just that range to from_chars.
 */
#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace goods {
namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string formatReal13(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
    std::string text(buffer, result.ptr);
    const std::size_t exponent = text.find('e');
    if (exponent != std::string::npos) {
        // "1e+20" -> "1e+020": the sign stays, the digits are padded to three.
        const std::size_t digits = exponent + 2;
        // For 1.5e-07 the digits start at 5 of 7 characters, so count is 2 and one zero goes in;
        // 1e+100 stays as it is.
        const std::size_t count = text.size() - digits;
        if (count < 3) text.insert(digits, 3 - count, '0');
    }
    return text;
}

std::string formatHundredths(std::int32_t hundredths) {
    const bool negative = hundredths < 0;
    // Negated as unsigned, because -2147483648 has no positive counterpart in 32 signed bits.
    const std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(hundredths) : static_cast<std::uint32_t>(hundredths);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 100);
    const std::uint32_t cents = magnitude % 100;
    // 1250 gives 12.5, 1205 gives 12.05 and -5 gives -0.05; whole amounts get no point.
    if (cents != 0) {
        text += '.';
        text += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
    }
    return text;
}

double leadingDecimalReal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    // The sign stays out of the range parsed below, since from_chars rejects a leading plus.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t mantissa = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    std::size_t end = i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
        // An exponent counts only once a digit follows: "2e+" ends before the e and reads as 2.
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            end = j;
        }
    }
    double value = 0;
    const auto result = std::from_chars(text.data() + mantissa, text.data() + end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // As strtod: too large gives infinity, too small gives zero.
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

}  // namespace goods
