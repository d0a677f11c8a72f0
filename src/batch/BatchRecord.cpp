// The run's record beside the HTML log: the results file (ResultsFile.h)
// opened when the preparation is accepted, and the run's outcome handed to
// the host when the run closes (also when it raised before its main phase).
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
#include "platform/values/DateTime.h"
#include "platform/os/Env.h"
#include "platform/os/EnvDefaults.h"
#include "platform/os/Paths.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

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
  if (FLedger.resultsTried || !FLedger.KeepsRecord()) return;
  FLedger.resultsTried = true;
  Env* env = CurrentEnv();
  std::string base, path, why;
  const bool besideLog = LogBaseName(&base);
  if (!FLedger.Options().resultsFile.empty())
    path = FLedger.Options().resultsFile;
  else if (besideLog)
    path = base + ".jsonl";
  else
    why = FLogPath.empty() ? "no log folder (BATCHPath) is configured"
                           : "the log file name " + FQueueID + FLogName + " is not a plain name";
  auto open = [&](const std::string& file) {
    std::string dir = ExtractFilePath(file);
    if (!dir.empty() && !env->DirExists(dir)) env->CreateDirs(dir);
    FLedger.results = std::make_unique<TResultsFile>(env->NewAppendableFile(file));
  };
  if (!path.empty()) {
    try {
      // The earlier run's log is kept wherever this run's results file goes.
      if (besideLog) KeepEarlierRecord(base);
      open(path);
    } catch (const std::exception& e) {
      why = e.what();
    }
  }
  if (!FLedger.results) {
    std::string name = IsPlainFileNamePart(FQueueID + FLogName) ? FQueueID + FLogName : std::string();
    std::string id = ReplaceAll(ReplaceAll(FLedger.RunId(), "{", "", true), "}", "", true);
    try {
      open(ResultsFallbackFolder() + (name.empty() ? "run" : name) + "-" + id + ".jsonl");
      FLedger.resultsError = why;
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
                           {"job_params", JsonOf(FJobParams)},   {"dry_run", FLedger.DryRun()},
                           {"log", ToUtf8(log)}};
  try {
    FLedger.results->WriteRun(FLedger.RunId(), std::move(fields), env->Now());
  } catch (const std::exception& e) {
    FLedger.results.reset();
    AddError(std::string("The results file cannot be written: ") + e.what());
  }
}

void TdmBatch::LoseResults(const std::string& why) {
  FLedger.results.reset();
  AddError("The results file cannot be written: " + why);
}

void TdmBatch::CloseRecord(bool closed, const std::exception_ptr& failure) {
  // A run refused before its preparation still leaves its record.
  OpenResults();
  RunLedger::Closing c;
  c.closed = closed;
  c.failure = failure;
  c.resultCode = FResultCode;
  c.resultMessage = FResultMessage;
  c.summaryRecorded = FInitialized;
  FLedger.Close(c);
}

}  // namespace helmsor
