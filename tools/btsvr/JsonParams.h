// The JSON form of a run's parameter array.
//
// Either an object {"queue", "company", "user", "job", "connection",
// "logName"} or a plain six-element array. The job is either the voucher
// job's named object (JobObject.h) or the job's positional array, whose
// elements are plain values or condition objects (JsonConditions.h); beside a
// positional array, "mode": "void" or "delete" gives the cancel mode.
// "btsvr help params" documents every shape (ParamsHelp).
//
// The reader never recurses deeper than kMaxNesting levels: a deeper document
// is refused while it is parsed, before any value is built.
#pragma once

#include <stdexcept>
#include <string>

#include "helmsor/Variant.h"

namespace btsvr {

struct ParamsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr int kMaxNesting = 64;

// Raises ParamsError saying what is wrong and where; nothing else.
helmsor::Variant ParamsFromJson(const std::string& text);

// The text of "btsvr help params".
const char* ParamsHelpText();

}  // namespace btsvr
