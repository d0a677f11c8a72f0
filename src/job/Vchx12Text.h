// Small pieces of the voucher-cancellation job that need no data module: the
// texts of its refusals, reading numbers and service answers out of variants,
// and the "%S" log formats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "helmsor/Variant.h"

namespace helmsor {

// "Invalid job parameter 2 (source type): <reason>"
std::string InvalidParamText(int index, const std::string& what, const std::string& reason);
std::string NoPeriodStartText(const std::string& year, const std::string& period);
std::string NoStatementsText(uint8_t dbType);

// A value as it is shown in a message: its text, "null", or the kind of an
// array or object; never raises.
std::string ShownValue(const Variant& v);

// A number, or a text that is one (blanks around it allowed); false for
// anything else (empty text, unassigned, null, Boolean, arrays).
bool VariantNumber(const Variant& v, double* out);

// The first value of the first row of a "SimpleSQL" answer (an array of rows,
// each an array of values). False for an answer without rows: unassigned,
// null, or an empty array. A null value reads as the empty text.
bool FirstValue(const Variant& answer, std::string* out);

// The log format with its "%S" marks filled, in order, from the elements of a
// value array; the inserted values are not scanned again.
std::string FormatS(std::string_view format, const Variant& values);
// The same into out, which keeps its buffer from one line to the next.
void FormatSTo(std::string& out, std::string_view format, const Variant& values);
// The elements of a value array as FormatS puts them in, for a TLogFormat:
// views of the texts where they are, a value that is no text converted into
// held (whose storage serves the next line). The views stay valid while the
// values and held are left alone.
void ValueTexts(const Variant& values, std::vector<std::string_view>& views, std::vector<std::string>& held);

}  // namespace helmsor
