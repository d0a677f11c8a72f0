// Number texts as the ERP prints them: the shortest text that reads back as
// the value, with at most `precision` significant digits, no trailing zeros,
// '.' as the decimal point and the scientific form ("1E20", "1.5E-7") only for
// very large or very small values. Texts are the same under every host locale.
#pragma once

#include <cstdint>
#include <string>

namespace helmsor {

// Doubles use 15 significant digits, singles 7.
std::string FloatText(double value, int precision = 15);
// A currency value held in units of 1/10000: up to four decimals, no trailing zeros.
std::string CurrencyText(int64_t scaled);

// Reads a whole trimmed text as a decimal number ("12", "-1.5", "2e3").
// False for anything else, including an empty text, hex and "inf".
bool ParseDecimal(const std::string& text, double* value);

}  // namespace helmsor
