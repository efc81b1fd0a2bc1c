#pragma once
// Number texts as the programs write and read them, independent of the C locale (a window toolkit
// may switch the process to a locale with a decimal comma).

#include <cstdint>
#include <string>
#include <string_view>

namespace goods {

// As the C format "%.13g" writes it, with the exponent in at least three digits: 1.5, 100, 0.3,
// 1e+020, 1.5e-007.
std::string formatReal13(double value);

// formatReal13(hundredths / 100.0) for a 32-bit count of hundredths (a price in fen as yuan),
// written from its digits: such a quotient has at most ten significant digits, so "%.13g" gives
// its exact decimal, without an exponent.
std::string formatHundredths(std::int32_t hundredths);

// The leading decimal number of a text: blanks (0x20), a sign, digits, a fraction, an exponent;
// reading stops at the first character that does not fit. No digits give 0.
double leadingDecimalReal(std::string_view text);

}  // namespace goods
