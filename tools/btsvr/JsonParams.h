// The JSON form of a run's parameter array.
//
// Either an object {"queue", "company", "user", "job", "connection",
// "logName"} or a plain six-element array. Inside the job array: strings,
// numbers, true/false, null (unassigned), {"null": true} (a null variant),
// {"range": [lo, hi]} and {"list": [v, ...]} (tagged condition values: the tag
// element is added here), nested arrays as arrays.
#pragma once

#include <stdexcept>
#include <string>

#include "helmsor/Variant.h"

namespace btsvr {

struct ParamsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Raises ParamsError saying what is wrong and where.
helmsor::Variant ParamsFromJson(const std::string& text);

}  // namespace btsvr
