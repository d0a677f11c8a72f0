// Reading a job's condition values and turning them into SQL condition text.
//
// A condition value is one element of a job's parameter array: nothing
// (unassigned or null), a plain value, a range [tag \x04, from, to] or a list
// [tag \x05, value, ...]; an array whose element 0 is not a tag is read by
// position. The builders write the condition for one column into Cond and
// append it to Where ("Where " + Cond, or Where + " and " + Cond); they read
// Where for nothing else. Values reach the text only as quoted string
// literals (quotes doubled) or, for the unquoted options, as checked numbers.
// A failure leaves Where unchanged. FieldName is written as given: callers
// pass fixed column references, never outside input.
#pragma once

#include <cstdint>
#include <string>

#include "helmsor/Variant.h"

namespace helmsor {

inline constexpr char kRangeTag[] = "\x04";
inline constexpr char kListTag[] = "\x05";

// Element Index of Params. SubIndex -1: the element unchanged, whatever it
// holds. SubIndex >= 0: one value of it; a tagged list or range is clamped
// to its values (0 gives the first, beyond the end the last), an untagged
// array is read by plain position, nothing gives the empty text. ItemPart -1
// keeps the value; otherwise a value that is itself an array gives its
// element ItemPart, clamped to its bounds. Raises EVariantError when Params
// is not an array, an index does not exist, or a tag element is null.
Variant GetParamValue(const Variant& Params, uint16_t Index, int SubIndex, int ItemPart);

// 1 for a tagged list, 0 for a tagged range, -1 for anything else. Raises
// EVariantError for an array without element 0 or with a null element 0.
int GetConditionKind(const Variant& Value);

// Option 1 writes bounds as quoted text; 2 and 3 write them trimmed and
// unquoted, and raise EConvertError for a bound that is not a number; any
// other option writes nothing. A list takes no option.
void BuildCondition(std::string& Where, const std::string& FieldName, const Variant& Value, int Option,
                    std::string& Cond);
// Bounds are read from index 0 (1 with SkipTag) and 1 (2); a single value is a
// lower bound. A bound that cannot be read is open.
void BuildRangeCondition(std::string& Where, const std::string& FieldName, const Variant& Value,
                         bool SkipTag, int Option, std::string& Cond);
// Elements 1.. of an array (element 0 is never read; an element that is
// itself an array gives its element 0), or a single value; empty values are
// left out.
void BuildListCondition(std::string& Where, const std::string& FieldName, const Variant& Value,
                        std::string& Cond);

}  // namespace helmsor
