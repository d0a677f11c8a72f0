/*
 * Reads single values out of a job's parameter array and writes one column's filter as SQL text.
 * BuildCondition looks at the tag and hands the value to the list or the range builder; each
 * assembles its text locally and touches Where only as its last step, through Append. The two
 * halves treat bad input differently: GetParamValue raises for an element that does not exist,
 * while the builders take an unreadable bound or list value as absent.
 */
#include "lib/Conditions.h"

#include "platform/values/Text.h"

namespace helmsor {

namespace {

// Element i of a one-dimensional array, with the platform's variant errors
// for a value that is not an array and for an index outside its bounds.
const Variant& Element(const Variant& a, int64_t i) {
  if (!a.IsArray()) throw EVariantError("Variant is not an array (" + std::string(VarTypeName(a.Type())) + ")");
  const int32_t lo = a.LowBound(1), hi = a.HighBound(1);
  if (i < lo || i > hi)
    throw EVariantError("Variant array index " + std::to_string(i) + " out of bounds " + std::to_string(lo) +
                        ".." + std::to_string(hi));
  return a[static_cast<int32_t>(i)];
}

bool IsNothing(const Variant& v) { return v.IsEmpty() || v.IsNull(); }

// Text of element i, or the empty text when it does not exist or has no text
// (null, nested array): the builders treat an unreadable value as absent.
std::string TextOrEmpty(const Variant& v) {
  if (IsNothing(v)) return {};
  try {
    return v.AsString();
  } catch (const EVariantError&) {
    return {};
  }
}

std::string ElementTextOrEmpty(const Variant& a, int64_t i) {
  if (!a.IsArray() || i < a.LowBound(1) || i > a.HighBound(1)) return {};
  return TextOrEmpty(a[static_cast<int32_t>(i)]);
}

// A part beyond the end gives the last element and one below -1 gives element 0, so part 7 of a
// three-element array counted from 0 reads element 2. For a value that is no array the part has no
// effect.
Variant ItemPick(const Variant& x, int part) {
  if (part == -1) return x;
  if (x.IsArray()) {
    int64_t p = part < 0 ? 0 : part;
    if (p > x.HighBound(1)) p = x.HighBound(1);
    return Element(x, p);
  }
  return IsNothing(x) ? Variant(std::string()) : x;
}

// Optional sign, digits, optionally a point followed by digits.
bool IsPlainNumber(const std::string& s) {
  // Accepts "-12.50" but refuses ".5", "5.", "1e3" and "5 kg". Bounds that pass go into the SQL
  // text without quotes, so loosening this check changes what can reach the statement.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  auto digits = [&] {
    size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > start;
  };
  if (!digits()) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  return i == s.size();
}

void Append(std::string& where, const std::string& cond) {
  // An empty condition must not leave a dangling "Where" or "and" behind.
  if (cond.empty()) return;
  where = where.empty() ? "Where " + cond : where + " and " + cond;
}

}  // namespace

Variant GetParamValue(const Variant& Params, uint16_t Index, int SubIndex, int ItemPart) {
  const Variant& e = Element(Params, Index);
  if (SubIndex == -1) return e;
  if (!e.IsArray()) return IsNothing(e) ? Variant(std::string()) : e;

  const std::string tag = Element(e, 0).AsString();
  const int32_t high = e.HighBound(1);
  int64_t sub = SubIndex;
  const bool isList = tag == kListTag, isRange = tag == kRangeTag;
  // Element 0 holds the tag, so values start at 1: for a list of A and B, SubIndex 0 and 1 both
  // give A, while 2 and 9 both give B.
  if (isList || isRange) {
    if (sub == 0)
      sub = 1;
    else if (sub > high)
      sub = high;
  }
  if (isRange) return Element(e, sub);
  return ItemPick(Element(e, sub), ItemPart);
}

int GetConditionKind(const Variant& Value) {
  if (!Value.IsArray()) return -1;
  const std::string tag = Element(Value, 0).AsString();
  if (tag == kListTag) return 1;
  if (tag == kRangeTag) return 0;
  return -1;
}

void BuildCondition(std::string& Where, const std::string& FieldName, const Variant& Value, int Option,
                    std::string& Cond) {
  Cond.clear();
  switch (GetConditionKind(Value)) {
    case 1:
      BuildListCondition(Where, FieldName, Value, Cond);
      break;
    case 0:
      BuildRangeCondition(Where, FieldName, Value, true, Option, Cond);
      break;
    // Plain values and untagged arrays land here: a two-element array is read as from and to,
    // starting at index 0.
    default:
      BuildRangeCondition(Where, FieldName, Value, false, Option, Cond);
  }
}

void BuildRangeCondition(std::string& Where, const std::string& FieldName, const Variant& Value,
                         bool SkipTag, int Option, std::string& Cond) {
  Cond.clear();
  if (Option < 1 || Option > 3) return;
  const bool quoted = Option == 1;

  std::string lo, hi;
  if (Value.IsArray()) {
    const int s = SkipTag ? 1 : 0;
    lo = ElementTextOrEmpty(Value, s);
    hi = ElementTextOrEmpty(Value, s + 1);
  } else {
    lo = TextOrEmpty(Value);
  }
  // Only unquoted bounds are trimmed, so a bound of blanks is open for options 2 and 3 but a real
  // text value for option 1.
  if (!quoted) {
    lo = Trim(lo);
    hi = Trim(hi);
    for (const std::string* b : {&lo, &hi})
      if (!b->empty() && !IsPlainNumber(*b))
        throw EConvertError("'" + *b + "' is not a valid number for the condition on " + FieldName);
  }

  const std::string& f = FieldName;
  auto v = [&](const std::string& b) { return quoted ? QuotedStr(b) : b; };
  const std::string gap = quoted ? " " : "";  // option 1 writes a blank after >= and <=
  std::string cond;
  // Bounds are compared as text: "5" and "5" give an equality, "5" and "5.0" a Between. An upper
  // bound alone also admits NULL, since in SQL a NULL column never satisfies <= by itself. With
  // both bounds open the condition stays empty and Where is not extended.
  if (!lo.empty() && !hi.empty() && lo == hi)
    cond = " (" + f + "=" + v(lo) + ") ";
  else if (!lo.empty() && !hi.empty())
    cond = " (" + f + " Between " + v(lo) + " and " + v(hi) + ") ";
  else if (!lo.empty())
    cond = " (" + f + ">=" + gap + v(lo) + ")";
  else if (!hi.empty())
    cond = " (" + f + "<=" + gap + v(hi) + " OR " + f + " IS NULL )";
  Append(Where, cond);
  Cond = cond;
}

void BuildListCondition(std::string& Where, const std::string& FieldName, const Variant& Value,
                        std::string& Cond) {
  Cond.clear();
  std::string values;
  auto add = [&](const std::string& s) {
    if (s.empty()) return;
    values += values.empty() ? QuotedStr(s) : ", " + QuotedStr(s);
  };
  if (Value.IsArray()) {
    const int32_t high = Value.HighBound(1);
    for (int32_t i = 1; i <= high; ++i) {
      // An array may start above 1; the positions before its low bound are passed over.
      if (i < Value.LowBound(1)) continue;
      const Variant& item = Value[i];
      add(item.IsArray() ? ElementTextOrEmpty(item, 0) : TextOrEmpty(item));
    }
  } else {
    add(TextOrEmpty(Value));
  }
  // With no usable value the column stays unfiltered, as "IN ()" is not valid standard SQL.
  if (values.empty()) return;
  std::string cond = "(" + FieldName + " IN (" + values + "))";
  Append(Where, cond);
  Cond = cond;
}

}  // namespace helmsor
