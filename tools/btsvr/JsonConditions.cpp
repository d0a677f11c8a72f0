/*
 * Turns JSON conditions and values into the Variants the job reads: a tagged array for a range or
 * a list, and an empty Variant for no filter. The named form enters at ConditionShape and admits
 * texts only; the positional form enters at JobElement, which also takes numbers, null and nested
 * arrays. The where argument grows on the way down, so an error names the exact spot. Selections
 * that would filter nothing are refused unless written as {"all": true}.
 */
#include "JsonConditions.h"

#include <cmath>

namespace btsvr {

using helmsor::Variant;
using nlohmann::json;

namespace {

const char kRangeTag[] = "\x04";
const char kListTag[] = "\x05";
// Beyond this a double no longer holds every integer: a number past it would
// reach the job as a different value.
constexpr double kExactLimit = 9007199254740992.0;  // 2^53


// A value inside a condition: a text, or (in the positional form) a number.
// Empty texts are reported by the callers, which know what they would mean.
Variant BoundValue(const json& j, const std::string& where, bool textsOnly) {
  if (j.is_string()) return Variant(j.get<std::string>());
  if (j.is_number() && !textsOnly) return NumberVariant(j, where);
  if (j.is_number())
    throw ParamsError(where + ": " + j.dump() + " is a number; write it as a text, \"" + j.dump() +
                      "\" (values are compared as texts, so leading zeros count)");
  throw ParamsError(where + ": expected a text, not " + std::string(j.type_name()));
}

bool IsEmptyText(const Variant& v) { return v.IsEmpty() || (v.IsString() && v.AsString().empty()); }

// The one layout for every range: tag, low, high. An empty text stands for an open end, so
// {"from": "A"} becomes [tag, "A", ""].
Variant Range(Variant lo, Variant hi) { return Variant::ArrayOf({Variant(kRangeTag), std::move(lo), std::move(hi)}); }

// The single value of {"eq"}, {"from"} and {"to"}.
Variant OneValue(const json& j, const std::string& where, bool textsOnly) {
  Variant v = BoundValue(j, where, textsOnly);
  // In a range an empty text means an open end, so {"from": ""} would otherwise select everything.
  if (IsEmptyText(v)) throw ParamsError(where + ": an empty value selects nothing in particular; write {\"all\": true} for no filter");
  return v;
}

Variant RangeShape(const json& r, const std::string& where, bool textsOnly) {
  if (!r.is_array() || r.size() != 2)
    throw ParamsError(where + ": \"range\" takes [low, high]; write {\"from\": X} or {\"to\": X} for an open end");
  // Null and "" both mean an open end here, so [null, "B"] equals {"to": "B"}, while [null, ""] is
  // refused below.
  Variant lo = r[0].is_null() ? Variant("") : BoundValue(r[0], where + "[0]", textsOnly);
  Variant hi = r[1].is_null() ? Variant("") : BoundValue(r[1], where + "[1]", textsOnly);
  if (IsEmptyText(lo) && IsEmptyText(hi))
    throw ParamsError(where + ": a range with two open ends is no filter; write {\"all\": true} if that is meant");
  return Range(std::move(lo), std::move(hi));
}

Variant ListShape(const json& l, const std::string& where, bool textsOnly) {
  if (!l.is_array()) throw ParamsError(where + ": \"list\" takes an array of values");
  if (l.empty()) throw ParamsError(where + ": an empty list is no filter; write {\"all\": true} if that is meant");
  // The tag takes position 0 and the values follow from 1; messages count from 0, as the user's
  // own array does.
  std::vector<Variant> out{Variant(kListTag)};
  for (size_t i = 0; i < l.size(); ++i) {
    std::string at = where + "[" + std::to_string(i) + "]";
    Variant v = BoundValue(l[i], at, textsOnly);
    if (IsEmptyText(v)) throw ParamsError(at + ": an empty value in a list is skipped by the job; remove it");
    out.push_back(std::move(v));
  }
  return Variant::ArrayOf(std::move(out));
}

}  // namespace

const char kShapes[] =
    "{\"all\": true}, {\"eq\": X}, {\"from\": X}, {\"to\": X}, {\"range\": [low, high]}, {\"list\": [X, ...]}";

// j must be an object, which both callers check first. The returned reference points into j and
// must not outlive it.
const std::string& ShapeKey(const json& j, const std::string& where) {
  if (j.size() != 1)
    throw ParamsError(where + ": a condition object has exactly one key, one of " + std::string(kShapes));
  return j.begin().key();
}

Variant ConditionShape(const std::string& key, const json& v, const std::string& where, bool textsOnly) {
  std::string at = where + "." + key;
  if (key == "all") {
    // Only the literal true passes; false or 1 is an error rather than a guess at what was meant.
    if (v != true) throw ParamsError(at + ": write {\"all\": true} for no filter, or leave the shape out");
    return Variant();
  }
  if (key == "eq") {
    Variant x = OneValue(v, at, textsOnly);
    // An exact match is a range whose two bounds are the same value.
    return Range(x, x);
  }
  if (key == "from") return Range(OneValue(v, at, textsOnly), Variant(""));
  if (key == "to") return Range(Variant(""), OneValue(v, at, textsOnly));
  if (key == "range") return RangeShape(v, at, textsOnly);
  if (key == "list") return ListShape(v, at, textsOnly);
  throw ParamsError(where + ": unknown shape \"" + key + "\"; a condition is one of " + std::string(kShapes));
}

Variant NumberVariant(const json& j, const std::string& where) {
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > kExactLimit)
    throw ParamsError(where + ": the number " + j.dump() + " is out of range; write it as a text");
  // A number written with a fraction stays a double even when it is whole: 3.0 gives a double, 3
  // an int32_t.
  if (j.is_number_float()) return Variant(d);
  // The limit checked above lies far below INT64_MAX, so the cast from unsigned cannot overflow.
  int64_t v = j.is_number_unsigned() ? static_cast<int64_t>(j.get<uint64_t>()) : j.get<int64_t>();
  // Whole numbers take the narrowest type that holds them: 20240500 fits an int32_t, while
  // 20240500001 exceeds 2147483647 and goes out as a double.
  if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
  return Variant(static_cast<double>(v));
}

// Reads one element of the positional form. Plain values pass through unchanged, an empty text
// included, and an object must hold one key: "null", "array" or a condition shape.
Variant JobElement(const json& j, const std::string& where) {
  switch (j.type()) {
    case json::value_t::null:
      // JSON null gives an empty Variant, the same as {"all": true}; a real null value has to be
      // asked for with {"null": true}.
      return Variant();
    case json::value_t::string:
      return Variant(j.get<std::string>());
    case json::value_t::boolean:
      return Variant(j.get<bool>());
    case json::value_t::number_unsigned:
    case json::value_t::number_integer:
    case json::value_t::number_float:
      return NumberVariant(j, where);
    case json::value_t::array:
      throw ParamsError(where + ": a plain array is read by position (its first element taken for a tag or a lower "
                        "bound); write {\"list\": [...]} for any of the values, {\"range\": [low, high]} for a "
                        "range, or {\"array\": [...]} for an array the job reads by position");
    case json::value_t::object: {
      const std::string& key = ShapeKey(j, where);
      const json& v = j.begin().value();
      if (key == "null") {
        if (v != true) throw ParamsError(where + ": write {\"null\": true} for a null value");
        return Variant::Null();
      }
      if (key == "array") {
        if (!v.is_array()) throw ParamsError(where + ".array: takes an array");
        std::vector<Variant> out;
        // Each element may be an object again, so arrays nest to any depth, and the index is added
        // to where at each level.
        for (size_t i = 0; i < v.size(); ++i) out.push_back(JobElement(v[i], where + ".array[" + std::to_string(i) + "]"));
        return Variant::ArrayOf(std::move(out));
      }
      // The other keys are condition shapes; false lets their values be numbers as well as texts.
      return ConditionShape(key, v, where, false);
    }
    default:
      throw ParamsError(where + ": unsupported JSON value");
  }
}

}  // namespace btsvr
