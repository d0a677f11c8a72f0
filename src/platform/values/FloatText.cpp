#include "platform/values/FloatText.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/values/Text.h"

namespace helmsor {

namespace {

// The scientific form of value with the given number of significant digits,
// always with '.' whatever the host's locale.
std::string Scientific(double value, int digits) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string FloatText(double value, int precision) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // Shortest round-trip within the precision: try fewer digits first.
  int digitsUsed = precision;
  for (int p = 1; p <= precision; ++p) {
    std::string text = Scientific(value, p);
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    bool same = precision >= 15 ? back == value : static_cast<float>(back) == static_cast<float>(value);
    if (same) {
      digitsUsed = p;
      break;
    }
  }
  std::string s = Scientific(value, digitsUsed);
  // buf is [-]d[.ddd]e[+-]xx
  bool negative = s[0] == '-';
  size_t e = s.find('e');
  size_t expStart = e + 1 + (s[e + 1] == '+');
  int exponent = 0;
  std::from_chars(s.data() + expStart, s.data() + s.size(), exponent);
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i)
    if (s[i] != '.') digits += s[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  int intDigits = exponent + 1;  // digits in front of the decimal point
  if (intDigits > precision || intDigits < -3) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (intDigits <= 0) {
    out += "0." + std::string(static_cast<size_t>(-intDigits), '0') + digits;
  } else if (static_cast<size_t>(intDigits) >= digits.size()) {
    out += digits + std::string(intDigits - digits.size(), '0');
  } else {
    out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
  }
  return out;
}

std::string CurrencyText(int64_t scaled) {
  bool negative = scaled < 0;
  uint64_t u = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string out = (negative ? "-" : "") + std::to_string(u / 10000);
  unsigned frac = static_cast<unsigned>(u % 10000);
  if (frac) {
    std::string f = std::to_string(10000 + frac).substr(1);
    while (f.back() == '0') f.pop_back();
    out += "." + f;
  }
  return out;
}

namespace {

// Whether a checked decimal text that is out of range is so because it is
// tiny: its order of magnitude (digits before the point, less the zeros after
// it, plus the exponent) is negative.
bool Underflows(std::string_view t) {
  size_t i = t[0] == '-' ? 1 : 0;
  while (i < t.size() && t[i] == '0') ++i;
  long magnitude = 0;
  bool seenDigit = false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++magnitude, seenDigit = true;
  if (!seenDigit && i < t.size() && t[i] == '.')
    for (++i; i < t.size() && t[i] == '0'; ++i) --magnitude;
  size_t e = t.find_first_of("eE");
  if (e != std::string_view::npos) {
    long exponent = 0;
    size_t at = e + 1 + (t[e + 1] == '+');
    if (std::from_chars(t.data() + at, t.data() + t.size(), exponent).ec != std::errc())
      return t[e + 1] == '-';  // an exponent beyond a long: its sign decides
    magnitude += exponent;
  }
  return magnitude < 0;
}

}  // namespace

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
  // from_chars reads the C form whatever the host's locale; it takes no '+'.
  std::string_view digits(t);
  if (digits[0] == '+') digits.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold reads as zero, as the C library's reading does; too
    // large is no number.
    if (!Underflows(digits)) return false;
    v = digits[0] == '-' ? -0.0 : 0.0;
  } else if (ec != std::errc()) {
    return false;
  }
  *value = v;
  return true;
}

}  // namespace helmsor
