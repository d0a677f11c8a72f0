#include "batch/ResultsFile.h"

#include "platform/DateTime.h"

namespace helmsor {

void TResultsFile::WriteLine(const nlohmann::ordered_json& line) {
  // A text that is not valid UTF-8 (a database message in another code page)
  // is kept readable rather than failing the line.
  file_->Append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

void TResultsFile::WriteRun(const std::string& runId, nlohmann::ordered_json fields, double time) {
  nlohmann::ordered_json line = {{"type", "run"}, {"run", runId}, {"time", FormatIsoDateTime(time, 'T')}};
  line.update(fields);
  WriteLine(line);
}

void TResultsFile::WriteUnit(const std::string& runId, const UnitReport& unit, double time) {
  nlohmann::ordered_json keys = nlohmann::ordered_json::object();
  for (const auto& [name, value] : unit.keys) keys[name] = value;
  nlohmann::ordered_json line = {{"type", "unit"}, {"run", runId},         {"row", unit.row},
                         {"keys", keys},   {"action", unit.action}, {"outcome", unit.outcome}};
  if (!unit.reason.empty()) line["reason"] = unit.reason;
  line["time"] = FormatIsoDateTime(time, 'T');
  WriteLine(line);
}

void TResultsFile::WriteSummary(const std::string& runId, const RunOutcome& o, double time) {
  WriteLine({{"type", "summary"},
             {"run", runId},
             {"dry_run", o.dryRun},
             {"selected", o.selected},
             {"commits", o.commits},
             {"rollbacks", o.rollbacks},
             {"skipped", o.skipped},
             {"failed_before", o.failedBefore},
             {"not_started", o.notStarted},
             {"stopped", o.stopped},
             {"errors", o.errors},
             {"result_code", o.resultCode},
             {"result_message", o.resultMessage},
             {"log", o.logFile},
             {"time", FormatIsoDateTime(time, 'T')}});
}

}  // namespace helmsor
