// Condition values of a job's parameters, from their JSON shapes.
//
// The variant a job receives is the batch server's: nothing, a plain value, a
// range (tag character 4, low, high) or a list (tag character 5, values). Its
// reading is full of traps for a person writing JSON by hand (an empty list is
// no filter, a plain value is a lower bound, a plain array is read by
// position), so the shapes here say what they mean ({"all": true},
// {"eq": X}, {"from": X}, ...) and every shape that would quietly select more
// or less than it says is refused with a ParamsError naming the element and
// what to write instead. Nothing here raises anything else.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "JsonParams.h"
#include "helmsor/Variant.h"

namespace btsvr {

// The condition shapes, for messages.
extern const char kShapes[];

// One element of a job's positional array: plain values as they are (the
// batch server's meaning), condition objects as their variants; a plain
// array is refused (write {"array": [...]} when the job reads one by position).
helmsor::Variant JobElement(const nlohmann::json& j, const std::string& where);

// The one key of a condition object (refused unless there is exactly one).
const std::string& ShapeKey(const nlohmann::json& j, const std::string& where);
// The variant of the condition shape key with value v; textsOnly refuses
// numbers. Raises ParamsError for an unknown key or a shape that would
// select something else than it says.
helmsor::Variant ConditionShape(const std::string& key, const nlohmann::json& v, const std::string& where,
                                bool textsOnly);

// A number as a variant; refused when it cannot be held exactly.
helmsor::Variant NumberVariant(const nlohmann::json& j, const std::string& where);

}  // namespace btsvr
