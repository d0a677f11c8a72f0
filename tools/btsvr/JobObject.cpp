/*
 * Translates the job object into the nine positions the job reads, with a message for each way a
 * field can be wrong. JobFromObject refuses unknown names first and then reads the fields in array
 * order, so the first bad one is reported. An absent field reaches its reader as JSON null, and
 * the reader decides what that means. NamedCondition applies the column's rule and leaves the
 * values to ConditionShape.
 */
#include "JobObject.h"

#include "JsonConditions.h"

namespace btsvr {

using helmsor::Variant;
using nlohmann::json;

namespace {

const char kListTag[] = "\x05";

// The source types of the job, by the names the notes module gives them.
const char* const kSourceNames[] = {"all", "NR", "NP", "81/82", "84/85", "86/87", "88"};

// How a named condition field of the job is read.
struct ColumnRule {
  const char* what;     // "journal number": the column's name in messages
  const char* example;  // a typical value for the messages
  bool ranges;          // the job builds a range condition on it (else a list)
};

struct Field {
  const char* name;
  ColumnRule rule;
};

// The four condition fields, in the order of the job's positions 3 to 6.
const Field kConditions[] = {
    {"journalType", {"journal type", "NR01", false}},
    {"journalNumber", {"journal number", "20240500001", true}},
    {"created", {"creation time", "20240510", true}},
    {"creator", {"creator", "DS", false}},
};

const char* const kOtherFields[] = {"cancel", "source", "log"};

// The index in kSourceNames is the number the job gets: "81/82" and 3 both give 3. The text "88"
// gives 6, while the number 88 is refused. Names must match exactly, case included.
Variant SourceType(const json& j) {
  std::string names;
  for (int i = 0; i < 7; ++i) {
    if (j.is_string() && j.get<std::string>() == kSourceNames[i]) return Variant(int32_t{i});
    if (j.is_number_integer() && j.get<int64_t>() == i) return Variant(int32_t{i});
    // Collected while searching, so the list is complete only when nothing matched, which is when
    // the messages use it.
    names += std::string(i ? ", " : "") + "\"" + kSourceNames[i] + "\"";
  }
  if (j.is_null()) throw ParamsError("job.source: missing; write \"all\" for every source type, or one of " + names);
  throw ParamsError("job.source: " + j.dump() + " is not a source type; write one of " + names + " (or 0 to 6)");
}

Variant LogSwitch(const json& j) {
  // Null stands for an absent field here, so leaving "log" out switches the log on.
  if (j.is_null() || j == true || j == "Y") return Variant("Y");
  if (j == false || j == "N") return Variant("N");
  throw ParamsError("job.log: " + j.dump() + " is not a log switch; write \"Y\" or \"N\" (or true or false)");
}

// A named condition field: always an object, values always texts.
Variant NamedCondition(const json& j, const std::string& where, const ColumnRule& rule) {
  // The checks below go from the absent field through the plain forms to the object, so that each
  // mistake gets a message showing the form to write instead.
  std::string ex = std::string("\"") + rule.example + "\"";
  if (j.is_null())
    throw ParamsError(where + ": missing; write {\"all\": true} to select every " + rule.what +
                      ", or {\"eq\": " + ex + "} for one");
  if (j.is_string() && rule.ranges)
    throw ParamsError(where + ": a plain value selects " + j.dump() + " and every " + rule.what +
                      " after it; write {\"eq\": " + j.dump() + "} for exactly that one, or {\"from\": " + j.dump() +
                      "} if every later one is meant");
  if (j.is_string())
    throw ParamsError(where + ": write {\"eq\": " + j.dump() + "} for exactly that " + rule.what +
                      ", or {\"list\": [" + j.dump() + ", ...]} for several");
  if (j.is_array())
    throw ParamsError(where + ": a plain array is not a condition; write {\"list\": " + j.dump() +
                      "} for any of these values" + (rule.ranges ? ", or {\"range\": [low, high]} for a range" : ""));
  if (!j.is_object())
    throw ParamsError(where + ": " + j.dump() + " is a " + j.type_name() + "; write {\"eq\": " + ex + "} or another of " +
                      kShapes);
  // ShapeKey has made sure that there is exactly one entry, so begin() below is that entry.
  const std::string& key = ShapeKey(j, where);
  const json& v = j.begin().value();
  bool rangeShape = key == "from" || key == "to" || key == "range";
  if (rangeShape && !rule.ranges)
    throw ParamsError(where + "." + key + ": the " + rule.what +
                      " is chosen from a list (a range would be read as a list of its two bounds); write {\"list\": "
                      "[...]} or {\"eq\": " + ex + "}");
  // The last argument admits texts only: {"eq": 20240500001} is refused and {"eq": "20240500001"}
  // accepted.
  Variant c = ConditionShape(key, v, where, true);
  // On a list column the job reads a list: the exact value is a list of one.
  if (key == "eq" && !rule.ranges) return Variant::ArrayOf({Variant(kListTag), c[1]});
  return c;
}

// Condition names come from kConditions itself; the remaining fields must be listed in
// kOtherFields, or JobFromObject refuses them.
bool KnownField(const std::string& key) {
  for (const Field& f : kConditions)
    if (key == f.name) return true;
  for (const char* f : kOtherFields)
    if (key == f) return true;
  return false;
}

}  // namespace

Variant CancelMode(const json& j, const std::string& where) {
  if (j == "void") return Variant(int32_t{1});
  if (j == "delete") return Variant(int32_t{2});
  if (j.is_null()) throw ParamsError(where + ": missing; write \"void\" to void the vouchers or \"delete\" to delete them");
  throw ParamsError(where + ": " + j.dump() + " is not a cancel mode; write \"void\" or \"delete\"");
}

Variant JobFromObject(const json& job) {
  // Without this check a misspelt "log" would go unnoticed, and the log would be on even if the
  // file said "N".
  for (auto it = job.begin(); it != job.end(); ++it)
    if (!KnownField(it.key()))
      throw ParamsError("job: unknown field \"" + it.key() +
                        "\"; the fields are cancel, source, journalType, journalNumber, created, creator and log");
  // The contains test is needed because operator[] on a const json must not be used with a missing
  // key.
  auto field = [&job](const char* name) { return job.contains(name) ? job[name] : json(); };
  // The order of these calls is the order of the positions: the conditions land in 3 to 6 because
  // three elements come before them.
  std::vector<Variant> out{Variant("VCHX12"), CancelMode(field("cancel"), "job.cancel"), SourceType(field("source"))};
  for (const Field& f : kConditions) out.push_back(NamedCondition(field(f.name), std::string("job.") + f.name, f.rule));
  out.push_back(LogSwitch(field("log")));
  out.emplace_back("");
  return Variant::ArrayOf(std::move(out));
}

}  // namespace btsvr
