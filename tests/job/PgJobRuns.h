// A run of the voucher job by btsvr on a PostgreSQL installation, and what
// its results file records: shared by the PostgreSQL job tests.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "job/JobRunner.h"
#include "job/PgJobInstallation.h"

namespace helmsor::test {

struct RunOutcome {
  int status = -1;
  std::string output;
};

inline RunOutcome RunJob(PgJobInstallation& inst, const std::string& mode, const std::string& logName) {
  Finished f = inst.Btsvr(mode, logName);
  return {f.status, f.out};
}

// The outcomes of a results file's unit lines, and its summary.
struct Record {
  std::map<std::string, int> outcomes;
  nlohmann::json summary;
};
inline Record ReadRecord(const std::string& file) {
  Record r;
  for (const nlohmann::json& line : ReadResults(file)) {
    if (line["type"] == "unit") ++r.outcomes[line["outcome"].get<std::string>()];
    if (line["type"] == "summary") r.summary = line;
  }
  return r;
}

}  // namespace helmsor::test
