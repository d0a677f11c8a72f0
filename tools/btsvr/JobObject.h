// The voucher job's parameters by name: the job object of the parameter file.
//
//   {"cancel": "void", "source": "NR", "journalType": {"all": true},
//    "journalNumber": {"eq": "20240500001"}, "created": {"all": true},
//    "creator": {"list": ["DS"]}, "log": "Y"}
//
// becomes the job's positional array ["VCHX12", 1, 1, c3, c4, c5, c6, "Y", ""].
// Every field but "log" must be given: a destructive job's selection is spelt
// out, never left to a default. Raises ParamsError naming the field.
#pragma once

#include <nlohmann/json.hpp>

#include "helmsor/Variant.h"

namespace btsvr {

helmsor::Variant JobFromObject(const nlohmann::json& job);

// The cancel mode of "void" or "delete" (1 or 2), for the top-level "mode".
helmsor::Variant CancelMode(const nlohmann::json& j, const std::string& where);

}  // namespace btsvr
