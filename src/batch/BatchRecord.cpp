// The run's record beyond the HTML log: every unit of work reported through
// one point (tally, log lines with the reason, results file, the host's
// observer), the results file beside the log, and the run's outcome handed to
// the host when the run closes.
//
// An earlier run's log and results file of the same name are moved aside
// with their time stamp, never overwritten. When the log folder cannot take
// the results file, it goes to the fallback folder (TempDir()/helmsor-results/);
// only when that fails too is an error recorded.
#include <string>

#include "batch/BaseBatchSD.h"
#include "batch/BaseBatchSDU.h"
#include "batch/ResultsFile.h"
#include "lib/StrUtils.h"
#include "platform/CodePage.h"
#include "platform/ComObj.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Env.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace helmsor {

namespace {

const char* OutcomeName(UnitOutcome o) {
  switch (o) {
    case UnitOutcome::Committed: return "committed";
    case UnitOutcome::WouldCommit: return "would_commit";
    case UnitOutcome::RolledBack: return "rolled_back";
    case UnitOutcome::Skipped: return "skipped";
    case UnitOutcome::FailedBefore: return "failed_before";
  }
  return "";
}

using Keys = std::vector<std::pair<std::string, std::string>>;

// "label: row n name=value name=value: reason", one log line naming the
// unit (a unit outside the row loop has no row number).
std::string UnitLine(const char* label, int64_t row, const Keys& keys, const std::string& reason) {
  std::string unit = row > 0 ? "row " + std::to_string(row) : std::string();
  for (const auto& [name, value] : keys) unit.append(unit.empty() ? "" : " ").append(name).append("=").append(value);
  return std::string(label) + ": " + (unit.empty() ? unit : unit + ": ") + reason;
}

// The variant as JSON, for the results file's record of the job's parameters.
nlohmann::ordered_json JsonOf(const Variant& v) {
  if (v.IsEmpty()) return nullptr;
  if (v.IsArray()) {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (int32_t i = v.LowBound(); i <= v.HighBound(); ++i) items.push_back(JsonOf(v[i]));
    return items;
  }
  try {
    return ToUtf8(v.AsString());
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::string ResultsFallbackFolder() { return CurrentEnv()->TempDir() + "helmsor-results" + kPathSep; }

}  // namespace

bool IsPlainFileNamePart(const std::string& part) {
  if (part.find("..") != std::string::npos) return false;
  for (char c : part) {
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < ' ' || c == '\x7f') return false;
  }
  return true;
}

bool TdmBatch::LogBaseName(std::string* base) const {
  if (FLogPath.empty() || !IsPlainFileNamePart(FQueueID) || !IsPlainFileNamePart(FLogName)) return false;
  *base = FLogPath + FQueueID + FLogName;
  return true;
}

void TdmBatch::DescribeUnit(Keys& /*keys*/, std::string& /*action*/) {}

void TdmBatch::TakeHostRunHooks() {
  const HostHooks* h = HostRunHooks();
  FRunOptions = h != nullptr && h->runOptions != nullptr ? *h->runOptions : RunOptions{};
  FStopRequest = h != nullptr ? h->stopRequest : nullptr;
  FRunObserver = h != nullptr ? h->runObserver : nullptr;
}

void TdmBatch::SkipUnit(const std::string& reason) {
  FSkipReason = reason;
  FRollbackRequested = true;
}

void TdmBatch::ReportUnit(UnitOutcome outcome, const std::string& reason, bool counted) {
  FUnitReported = true;
  const bool failed = outcome != UnitOutcome::Committed && outcome != UnitOutcome::WouldCommit;
  // A commit is described only for the results file or the host; a unit that
  // did not commit always names itself in the log.
  Keys keys;
  std::string action;
  if (failed || FResults || FRunObserver) {
    try {
      DescribeUnit(keys, action);
    } catch (const std::exception&) {
      // A row that cannot be described is still reported, by its number.
    }
  }
  switch (outcome) {
    case UnitOutcome::Committed:
    case UnitOutcome::WouldCommit:
      if (counted) {
        ++FCommitCount;
        WriteLog(outcome == UnitOutcome::Committed ? "Commit !!" : "Commit !! (dry run: rolled back)");
      }
      break;
    case UnitOutcome::RolledBack:
      ++FRollbackCount;
      WriteLog("RollBack !!");
      WriteLog(UnitLine("RollBack reason", FRowNo, keys, reason));
      break;
    case UnitOutcome::Skipped:
      // A bare rollback request (no reason given) stays out of the log.
      ++FSkippedCount;
      if (!reason.empty()) WriteLog(UnitLine("Skipped", FRowNo, keys, reason));
      break;
    case UnitOutcome::FailedBefore:
      ++FFailedBeforeCount;
      WriteLog(UnitLine("Not started", FRowNo, keys, reason));
      break;
  }
  if (!FResults && !FRunObserver) return;
  UnitReport u;
  u.row = FRowNo;
  for (auto& [name, value] : keys) u.keys.emplace_back(name, ToUtf8(value));
  u.action = ToUtf8(action);
  u.outcome = OutcomeName(outcome);
  u.reason = ToUtf8(reason);
  if (FResults) {
    try {
      FResults->WriteUnit(FRunID, u, CurrentEnv()->Now());
    } catch (const std::exception& e) {
      FResults.reset();
      AddError(std::string("The results file cannot be written: ") + e.what());
    }
  }
  if (FRunObserver) FRunObserver->UnitEnded(u);
}

void TdmBatch::KeepEarlierRecord(const std::string& base) {
  Env* env = CurrentEnv();
  std::vector<std::string> exts = {".jsonl"};
  if (FWriteLog) exts.push_back(".htm");
  std::string stamp;
  for (const std::string& ext : exts)
    if (stamp.empty() && env->FileExists(base + ext))
      stamp = FormatTimestamp(env->FileModifiedTime(base + ext)).substr(0, 14);
  if (stamp.empty()) return;
  // Both files of the earlier run keep one name, free for both.
  std::string aside = base + "-" + stamp;
  for (int n = 2; env->FileExists(aside + ".htm") || env->FileExists(aside + ".jsonl"); ++n)
    aside = base + "-" + stamp + "_" + std::to_string(n);
  for (const std::string& ext : exts)
    if (env->FileExists(base + ext)) env->RenameFile(base + ext, aside + ext);
}

void TdmBatch::OpenResults() {
  if (FResultsTried || FRunOptions.preview) return;
  FResultsTried = true;
  Env* env = CurrentEnv();
  std::string base, path, why;
  if (!FRunOptions.resultsFile.empty())
    path = FRunOptions.resultsFile;
  else if (LogBaseName(&base))
    path = base + ".jsonl";
  else
    why = FLogPath.empty() ? "no log folder (BATCHPath) is configured"
                           : "the log file name " + FQueueID + FLogName + " is not a plain name";
  auto open = [&](const std::string& file, bool keepEarlier) {
    std::string dir = ExtractFilePath(file);
    if (!dir.empty() && !env->DirExists(dir)) env->CreateDirs(dir);
    if (keepEarlier) KeepEarlierRecord(base);
    FResults = std::make_unique<TResultsFile>(env->NewAppendableFile(file));
  };
  if (!path.empty()) {
    try {
      open(path, FRunOptions.resultsFile.empty());
    } catch (const std::exception& e) {
      why = e.what();
    }
  }
  if (!FResults) {
    std::string name = IsPlainFileNamePart(FQueueID + FLogName) ? FQueueID + FLogName : std::string();
    std::string id = ReplaceAll(ReplaceAll(FRunID, "{", "", true), "}", "", true);
    try {
      open(ResultsFallbackFolder() + (name.empty() ? "run" : name) + "-" + id + ".jsonl", false);
      FResultsError = why;
    } catch (const std::exception& e) {
      AddError("The results file cannot be written: " + why + "; " + e.what());
      return;
    }
  }
  std::string log;
  if (FWriteLog && LogBaseName(&base)) log = base + ".htm";
  nlohmann::ordered_json fields = {{"queue", ToUtf8(FQueueID)},          {"company", ToUtf8(FCompanyID)},
                           {"user", ToUtf8(FUserID)},            {"batch", ToUtf8(FBatchID)},
                           {"connection", ToUtf8(FConnection)},  {"log_name", ToUtf8(FLogName)},
                           {"job_params", JsonOf(FJobParams)},   {"dry_run", FRunOptions.dryRun},
                           {"log", ToUtf8(log)}};
  try {
    FResults->WriteRun(FRunID, std::move(fields), env->Now());
  } catch (const std::exception& e) {
    FResults.reset();
    AddError(std::string("The results file cannot be written: ") + e.what());
  }
}

void TdmBatch::CloseRecord(bool closed) {
  // A run refused before its preparation still leaves its record.
  OpenResults();
  RunOutcome& o = FOutcome;
  o = RunOutcome{};
  o.closed = closed;
  o.preview = FRunOptions.preview;
  o.dryRun = FRunOptions.dryRun;
  o.noRows = FNoRows;
  o.stopped = FStopped;
  o.selected = FSelectedCount;
  o.commits = FCommitCount;
  o.rollbacks = FRollbackCount;
  o.skipped = FSkippedCount;
  o.failedBefore = FFailedBeforeCount;
  o.notStarted = FStopped ? FSelectedCount - FRowsDone : 0;
  o.errors = FErrorCount - (FInitialized ? 1 : 0);
  if (o.errors < 0) o.errors = 0;
  o.note = ToUtf8(Trim(FSummaryNote));
  o.runId = FRunID;
  o.logFile = ToUtf8(FLogFile);
  o.logError = ToUtf8(FLogSaveError);
  o.resultsError = ToUtf8(FResultsError);
  o.resultCode = ToUtf8(FResultCode);
  o.resultMessage = ToUtf8(FResultMessage);
  if (FResults) {
    o.resultsFile = ToUtf8(FResults->Path());
    try {
      FResults->WriteSummary(FRunID, o, CurrentEnv()->Now());
    } catch (const std::exception& e) {
      // Too late to record in the result: the host hears of it.
      o.resultsError = e.what();
    }
    FResults.reset();
  }
  if (FRunObserver) FRunObserver->RunClosed(o);
}

}  // namespace helmsor
