#include "JobObject.h"

#include "JsonConditions.h"

namespace btsvr {

using helmsor::Variant;
using nlohmann::json;

namespace {

// The source types of the job, by the names the notes module gives them.
const char* const kSourceNames[] = {"all", "NR", "NP", "81/82", "84/85", "86/87", "88"};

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

Variant SourceType(const json& j) {
  std::string names;
  for (int i = 0; i < 7; ++i) {
    if (j.is_string() && j.get<std::string>() == kSourceNames[i]) return Variant(int32_t{i});
    if (j.is_number_integer() && j.get<int64_t>() == i) return Variant(int32_t{i});
    names += std::string(i ? ", " : "") + "\"" + kSourceNames[i] + "\"";
  }
  if (j.is_null()) throw ParamsError("job.source: missing; write \"all\" for every source type, or one of " + names);
  throw ParamsError("job.source: " + j.dump() + " is not a source type; write one of " + names + " (or 0 to 6)");
}

Variant LogSwitch(const json& j) {
  if (j.is_null() || j == true || j == "Y") return Variant("Y");
  if (j == false || j == "N") return Variant("N");
  throw ParamsError("job.log: " + j.dump() + " is not a log switch; write \"Y\" or \"N\" (or true or false)");
}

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
  for (auto it = job.begin(); it != job.end(); ++it)
    if (!KnownField(it.key()))
      throw ParamsError("job: unknown field \"" + it.key() +
                        "\"; the fields are cancel, source, journalType, journalNumber, created, creator and log");
  auto field = [&job](const char* name) { return job.contains(name) ? job[name] : json(); };
  std::vector<Variant> out{Variant("VCHX12"), CancelMode(field("cancel"), "job.cancel"), SourceType(field("source"))};
  for (const Field& f : kConditions) out.push_back(NamedCondition(field(f.name), std::string("job.") + f.name, f.rule));
  out.push_back(LogSwitch(field("log")));
  out.emplace_back("");
  return Variant::ArrayOf(std::move(out));
}

}  // namespace btsvr
