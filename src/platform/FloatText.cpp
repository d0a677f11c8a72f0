/*
 * Converts doubles and integers scaled by 10000 to decimal text, and parses decimal text back to a
 * double. FloatText lets snprintf and strtod find the digits, then places the point itself, in
 * plain or exponent form. CurrencyText stays in integer arithmetic, so no rounding enters.
 * ParseDecimal checks the whole grammar by hand before strtod converts the value.
 */
#include "platform/FloatText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/Text.h"

namespace helmsor {

std::string FloatText(double value, int precision) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Negative zero also compares equal to 0, so it never prints as "-0".
  if (value == 0) return "0";
  // Shortest round-trip within the precision: try fewer digits first.
  char buf[64];
  int digitsUsed = precision;
  for (int p = 1; p <= precision; ++p) {
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, value);
    double back = std::strtod(buf, nullptr);
    // Below 15 digits it is enough to match as a float: 0.1f widened to double, asked for with
    // precision 7, gives "0.1" at the first try.
    bool same = precision >= 15 ? back == value : static_cast<float>(back) == static_cast<float>(value);
    if (same) {
      digitsUsed = p;
      break;
    }
  }
  std::snprintf(buf, sizeof buf, "%.*e", digitsUsed - 1, value);
  // buf is [-]d[.ddd]e[+-]xx
  std::string s(buf);
  bool negative = s[0] == '-';
  size_t e = s.find('e');
  // 1234.5 arrives as "1.2345e+03": digits "12345", exponent 3, so four digits stand before the
  // point.
  int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i)
    if (s[i] != '.') digits += s[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  int intDigits = exponent + 1;  // digits in front of the decimal point
  // With precision 15, 0.0001 has intDigits -3 and stays plain, while 0.00001 has -4 and becomes
  // "1E-5"; 1e15 has 16 and becomes "1E15".
  if (intDigits > precision || intDigits < -3) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (intDigits <= 0) {
    out += "0." + std::string(static_cast<size_t>(-intDigits), '0') + digits;
  } else if (static_cast<size_t>(intDigits) >= digits.size()) {
    // The exponent form dropped trailing zeros; 1200 has digits "12" and gets two back.
    out += digits + std::string(intDigits - digits.size(), '0');
  } else {
    out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
  }
  return out;
}

std::string CurrencyText(int64_t scaled) {
  bool negative = scaled < 0;
  // Negating as unsigned keeps INT64_MIN defined; its magnitude does not fit in int64_t.
  uint64_t u = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string out = (negative ? "-" : "") + std::to_string(u / 10000);
  unsigned frac = static_cast<unsigned>(u % 10000);
  if (frac) {
    char buf[8];
    // The leading zeros carry place value: 10500 has frac 500, padded to "0500", and ends as
    // "1.05".
    std::snprintf(buf, sizeof buf, "%04u", frac);
    std::string f(buf);
    while (f.back() == '0') f.pop_back();
    out += "." + f;
  }
  return out;
}

bool ParseDecimal(const std::string& text, double* value) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  // Only sign, digits, one point and an exponent: strtod alone would also take
  // hex, "inf" and "nan".
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') ++i;
  size_t mantissaDigits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++mantissaDigits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != t.size()) return false;
  errno = 0;
  double v = std::strtod(t.c_str(), nullptr);
  // Only overflow is refused. Underflow may set ERANGE too, but its tiny or zero result is
  // accepted.
  if (errno == ERANGE && std::isinf(v)) return false;
  *value = v;
  return true;
}

}  // namespace helmsor
