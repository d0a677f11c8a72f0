#include "job/Vchx12Text.h"

#include <cstdlib>
#include <exception>

#include "platform/Text.h"

namespace helmsor {

std::string InvalidParamText(int index, const std::string& what, const std::string& reason) {
  return "Invalid job parameter " + std::to_string(index) + " (" + what + "): " + reason;
}

std::string NoPeriodStartText(const std::string& year, const std::string& period) {
  return "The accounting option limits the cancellation to the current period, but period '" + period +
         "' of year '" + year + "' has no start date in ACTMH";
}

std::string NoStatementsText(uint8_t dbType) {
  return "The voucher cancellation has no statements for database type " + std::to_string(dbType);
}

std::string ShownValue(const Variant& v) {
  if (v.IsNull()) return "null";
  if (v.IsArray()) return "array";
  if (v.Type() == VarType::Dispatch) return "object";
  try {
    return v.AsString();
  } catch (const std::exception&) {
    return VarTypeName(v.Type());
  }
}

namespace {

// An optional sign, digits, optionally a point and more digits.
bool ParseDecimal(const std::string& text, double* out) {
  std::string t = Trim(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    size_t frac = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++frac;
    if (frac == 0) return false;
  }
  if (digits == 0 || i != t.size()) return false;
  *out = std::strtod(t.c_str(), nullptr);
  return true;
}

}  // namespace

bool VariantNumber(const Variant& v, double* out) {
  switch (v.Type()) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
      *out = v.AsFloat();
      return true;
    case VarType::String:
    case VarType::WideString:
      return ParseDecimal(v.AsString(), out);
    default:
      return false;
  }
}

bool FirstValue(const Variant& answer, std::string* out) {
  if (!answer.IsArray() || answer.DimCount() != 1 || answer.HighBound() < answer.LowBound()) return false;
  const Variant& row = answer[answer.LowBound()];
  const Variant* value = &row;
  if (row.IsArray()) {
    if (row.DimCount() != 1 || row.HighBound() < row.LowBound()) return false;
    value = &row[row.LowBound()];
  }
  *out = value->IsNull() ? std::string() : value->AsString();
  return true;
}

std::string SqlQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

std::string FormatS(const std::string& format, const Variant& values) {
  std::string out;
  int32_t next = values.IsArray() ? values.LowBound() : 0;
  size_t pos = 0;
  for (size_t at = format.find("%S"); at != std::string::npos; at = format.find("%S", pos)) {
    out.append(format, pos, at - pos);
    if (values.IsArray() && next <= values.HighBound()) {
      const Variant& v = values[next++];
      out += v.IsNull() ? std::string() : v.AsString();
    }
    pos = at + 2;
  }
  out.append(format, pos, std::string::npos);
  return out;
}

}  // namespace helmsor
