/*
 * Builds the texts of the job's refusals, reads numbers and look-up answers out of variants, and
 * fills the log formats. The two readers report a value of the wrong shape by returning false, so
 * a caller must test the result before it uses what out holds. The log side has two routes that
 * put in the same texts: FormatS and FormatSTo write the whole line, while ValueTexts only gathers
 * the pieces for a TLogFormat.
 */
#include "job/Vchx12Text.h"

#include <exception>

#include "platform/values/FloatText.h"
#include "platform/values/Text.h"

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

// Kinds without a text of their own are answered before the conversion; a conversion that still
// raises gives the type's name.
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

bool VariantNumber(const Variant& v, double* out) {
  if (v.IsNumeric()) {
    *out = v.AsFloat();
    return true;
  }
  if (v.Type() != VarType::String && v.Type() != VarType::WideString) return false;
  return ParseDecimal(v.AsString(), out);
}

bool FirstValue(const Variant& answer, std::string* out) {
  // The bounds are compared before the first element is read, because an empty array has its high
  // bound below its low one (0 and -1).
  if (!answer.IsArray() || answer.DimCount() != 1 || answer.HighBound() < answer.LowBound()) return false;
  const Variant& row = answer[answer.LowBound()];
  const Variant* value = &row;
  // A row that is no array counts as the value itself, so a flat answer ('Y') reads the same as a
  // nested one (('Y')).
  if (row.IsArray()) {
    if (row.DimCount() != 1 || row.HighBound() < row.LowBound()) return false;
    value = &row[row.LowBound()];
  }
  *out = value->IsNull() ? std::string() : value->AsString();
  return true;
}

void FormatSTo(std::string& out, std::string_view format, const Variant& values) {
  out.clear();
  const bool array = values.IsArray();
  int32_t next = array ? values.LowBound() : 0;
  // For a value that is no array, -1 lies below next from the start, so each mark is removed and
  // nothing put in.
  const int32_t high = array ? values.HighBound() : -1;
  size_t pos = 0;
  for (size_t at = format.find("%S"); at != std::string_view::npos; at = format.find("%S", pos)) {
    out.append(format.substr(pos, at - pos));
    // With fewer values than marks the rest become empty: "a %S b %S" with the one value x gives
    // "a x b ". Surplus values are ignored.
    if (next <= high) {
      const Variant& v = values[next++];
      if (const std::string* text = v.TextPtr())
        out += *text;
      else if (!v.IsNull())
        out += v.AsString();
    }
    pos = at + 2;
  }
  out.append(format.substr(pos));
}

void ValueTexts(const Variant& values, std::vector<std::string_view>& views, std::vector<std::string>& held) {
  auto fill = [&](size_t count, auto&& at) {
    // Sized first, so that no view into held moves.
    if (held.size() < count) held.resize(count);
    views.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const Variant& v = at(i);
      if (const std::string* text = v.TextPtr())
        views[i] = *text;
      else if (v.IsNull())
        views[i] = {};
      else
        views[i] = held[i] = v.AsString();
    }
  };
  // A job's value arrays are indexed from 0: their elements are read directly.
  if (const std::vector<Variant>* items = values.ItemsFromZero()) {
    fill(items->size(), [&](size_t i) -> const Variant& { return (*items)[i]; });
    return;
  }
  size_t count = 0;
  int32_t low = 0;
  if (values.IsArray() && values.HighBound() >= values.LowBound()) {
    low = values.LowBound();
    // Both bounds are inclusive: 1 to 3 gives 3 elements, read at low + 0 to low + 2.
    count = static_cast<size_t>(values.HighBound() - low) + 1;
  }
  fill(count, [&](size_t i) -> const Variant& { return values[low + static_cast<int32_t>(i)]; });
}

std::string FormatS(std::string_view format, const Variant& values) {
  std::string out;
  out.reserve(format.size() + 32);
  FormatSTo(out, format, values);
  return out;
}

}  // namespace helmsor
