// The run's record: the results file (ResultsFile.h) and the HTML log,
// proved writable before the first unit, and the run's outcome handed to the
// host when the run closes (also when it raised before its main phase).
//
// No record, no work: when no results file can be created and its run line
// written, beside the log or in the user's private fallback folder
// (PrivateStateFolder("results")), the run does no unit and says why. A run
// holds a lock on its log name (<name>.lock beside the log) from then until
// its record is closed; a run that finds the name held names its files with
// its run id instead. An earlier run's log and results file of the same name
// (or links planted there) are moved aside with their time stamp, never
// overwritten or written through; a device, pipe or socket there (a results
// file asked for at /dev/null) is left alone and the record goes to the
// fallback folder. A results line that cannot be written in
// the middle of the run stops it after the unit in hand; the record goes on
// in the fallback folder, or the summary on standard error.
#include <cstdio>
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

// File names are at most 255 bytes on the file systems a log folder lives
// on; a run adds up to this much to its log name (a run id, a time stamp
// when an earlier record is moved aside, the extension).
constexpr size_t kNameMax = 255;
constexpr size_t kAddedToName = 64;

std::string RunIdText(const std::string& runId) {
  return ReplaceAll(ReplaceAll(runId, "{", "", true), "}", "", true);
}

}  // namespace

bool IsPlainFileNamePart(const std::string& part) {
  if (part.find("..") != std::string::npos) return false;
  for (char c : part) {
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < ' ' || c == '\x7f') return false;
  }
  return true;
}

bool TdmBatch::LogBaseName(std::string* base) const {
  if (!FLedger.recordBase.empty()) {
    *base = FLedger.recordBase;
    return true;
  }
  if (FLogPath.empty() || !IsPlainFileNamePart(FQueueID) || !IsPlainFileNamePart(FLogName)) return false;
  *base = FLogPath + FQueueID + FLogName;
  return true;
}

void TdmBatch::KeepEarlierRecord(const std::string& stem, const std::vector<std::string>& exts) {
  Env* env = CurrentEnv();
  // lstat, not stat: a link that leads nowhere is moved aside like a file;
  // a device is no record, and moving /dev/null would take it from everyone.
  auto earlier = [&](const std::string& path) { return env->PathExists(path) && !env->SpecialFileAt(path); };
  std::string stamp;
  for (const std::string& ext : exts)
    if (stamp.empty() && earlier(stem + ext))
      stamp = FormatTimestamp(env->FileExists(stem + ext) ? env->FileModifiedTime(stem + ext) : env->Now())
                  .substr(0, 14);
  if (stamp.empty()) return;
  // Both files of the earlier run keep one name, free for both.
  auto taken = [&](const std::string& aside) {
    for (const std::string& ext : exts)
      if (env->PathExists(aside + ext)) return true;
    return false;
  };
  std::string aside = stem + "-" + stamp;
  for (int n = 2; taken(aside); ++n) aside = stem + "-" + stamp + "_" + std::to_string(n);
  for (const std::string& ext : exts)
    if (earlier(stem + ext)) env->RenameFile(stem + ext, aside + ext);
}

nlohmann::ordered_json TdmBatch::RunFields() const {
  std::string log;
  if (FWriteLog && LogBaseName(&log)) log += ".htm";
  nlohmann::ordered_json fields = {{"queue", ToUtf8(FQueueID)},         {"company", ToUtf8(FCompanyID)},
                                   {"user", ToUtf8(FUserID)},           {"batch", ToUtf8(FBatchID)},
                                   {"connection", ToUtf8(FConnection)}, {"log_name", ToUtf8(FLogName)},
                                   {"job_params", JsonOf(FJobParams)},  {"dry_run", FLedger.DryRun()},
                                   {"log", ToUtf8(log)}};
  if (!FLedger.logSaveError.empty()) fields["log_error"] = ToUtf8(FLedger.logSaveError);
  if (!FLedger.recordNote.empty()) fields["note"] = ToUtf8(FLedger.recordNote);
  if (!FLedger.resultsError.empty()) fields["results_error"] = ToUtf8(FLedger.resultsError);
  return fields;
}

bool TdmBatch::StartResults(const std::string& path, const nlohmann::ordered_json& fields, std::string* why) {
  Env* env = CurrentEnv();
  try {
    std::string dir = ExtractFilePath(path);
    if (!dir.empty() && !env->DirExists(dir)) env->CreateDirs(dir);
    auto results = std::make_unique<TResultsFile>(env->NewAppendableFile(path));
    results->WriteRun(FLedger.RunId(), fields, env->Now());
    FLedger.results = std::move(results);
    return true;
  } catch (const std::exception& e) {
    *why = e.what();
    return false;
  }
}

void TdmBatch::OpenRecord() {
  if (FLedger.resultsTried || !FLedger.KeepsRecord()) return;
  FLedger.resultsTried = true;
  Env* env = CurrentEnv();
  const std::string name = FQueueID + FLogName;
  // The name first: one the file system refuses would be found only when
  // the run ends, after every unit.
  if (!IsPlainFileNamePart(FQueueID) || !IsPlainFileNamePart(FLogName)) {
    FLedger.noRecord = "the log name " + name + " is not a plain file name (it holds a folder separator, \"..\", a colon "
                "or a control character)";
  } else if (name.size() + kAddedToName > kNameMax) {
    FLedger.noRecord = "the log name " + name.substr(0, 40) + "... is " + std::to_string(name.size()) +
                " bytes long; the record's file names take at most " + std::to_string(kNameMax - kAddedToName);
  }
  if (!FLedger.noRecord.empty()) {
    AddError("The run is refused: no record can be kept: " + FLedger.noRecord);
    return;
  }

  // The lock on the name, then the earlier record moved aside: no other run
  // is writing this name's files while they move.
  std::string besideLog;
  if (!FLogPath.empty()) {
    std::string base = FLogPath + name;
    try {
      if (!env->DirExists(FLogPath)) env->CreateDirs(FLogPath);
      FLedger.logLock = env->LockFile(base + ".lock");
      if (!FLedger.logLock) {
        FLedger.recordBase = base + "-" + RunIdText(FLedger.RunId());
        FLedger.recordNote = "another run holds the log name " + name + " (" + base +
                      ".lock): this run's log and results file carry its run id";
        WriteLog(FLedger.recordNote);
      } else {
        FLedger.recordBase = base;
        std::vector<std::string> exts = {".jsonl"};
        if (FWriteLog) exts.push_back(".htm");
        KeepEarlierRecord(base, exts);
      }
      besideLog = FLedger.recordBase + ".jsonl";
    } catch (const std::exception& e) {
      FLedger.resultsError = e.what();
    }
  } else {
    FLedger.resultsError = "no log folder (BATCHPath) is configured";
  }

  // The HTML log is proved writable by writing its head now.
  if (FWriteLog && FLogLines) {
    std::string base;
    if (!LogBaseName(&base)) {
      FLedger.logSaveError = "no folder for the run log (BATCHPath is not set)";
    } else {
      try {
        env->WriteFileAtomic(base + ".htm", std::string(FLogLines->Text()) + "</PRE>\r\n</BODY>\r\n</HTML>\r\n",
                             FileAccess::Private);
      } catch (const std::exception& e) {
        FLedger.logSaveError = base + ".htm: " + e.what();
      }
    }
  }

  std::string path = FLedger.Options().resultsFile.empty() ? besideLog : FLedger.Options().resultsFile;
  std::string why = FLedger.resultsError;
  if (!path.empty() && env->SpecialFileAt(path)) {
    why = path + ": a device, a pipe or a socket is there, not a file";
  } else if (!path.empty()) {
    if (!FLedger.Options().resultsFile.empty()) {
      // A file at the asked-for path is an earlier record too, unless a run
      // that is still going on holds it (then this run's goes to the fallback).
      std::string file = ExtractFileName(path);
      size_t dot = file.rfind('.');
      std::string ext = dot == std::string::npos || dot == 0 ? std::string() : file.substr(dot);
      try {
        std::string dir = ExtractFilePath(path);
        if (!dir.empty() && !env->DirExists(dir)) env->CreateDirs(dir);
        FLedger.resultsLock = env->LockFile(path + ".lock");
        if (FLedger.resultsLock) KeepEarlierRecord(path.substr(0, path.size() - ext.size()), {ext});
      } catch (const std::exception& e) {
        why = e.what();
      }
    }
    FLedger.resultsError.clear();
    if (StartResults(path, RunFields(), &why)) return;
    why = path + ": " + why;
  }
  FLedger.resultsError = why;
  std::string fallback;
  try {
    fallback = PrivateStateFolder("results") + name + "-" + RunIdText(FLedger.RunId()) + ".jsonl";
  } catch (const std::exception& e) {
    FLedger.noRecord = "the results file cannot be written (" + why + "), nor in the fallback folder: " + e.what();
  }
  std::string fallbackWhy;
  if (FLedger.noRecord.empty() && !StartResults(fallback, RunFields(), &fallbackWhy))
    FLedger.noRecord = "the results file cannot be written (" + why + "), nor in the fallback folder: " + fallback + ": " +
                fallbackWhy;
  if (!FLedger.noRecord.empty()) AddError("The run is refused: no record can be kept: " + FLedger.noRecord);
}

void TdmBatch::LoseRecord(const std::string& why) {
  Env* env = CurrentEnv();
  std::string lost = FLedger.results ? FLedger.results->Path() : std::string();
  FLedger.results.reset();
  FLedger.recordLost = why;
  AddError("The results file cannot be written: " + why + "; the run stops after the unit in hand");
  // The rest of the record goes to the user's fallback folder, which names
  // the file it continues.
  std::string fallbackWhy;
  try {
    std::string name = FQueueID + FLogName + "-" + RunIdText(FLedger.RunId());
    std::string path = PrivateStateFolder("results") + name + ".jsonl";
    for (int n = 2; env->PathExists(path) || path == lost; ++n)
      path = ExtractFilePath(path) + name + "_" + std::to_string(n) + ".jsonl";
    nlohmann::ordered_json fields = RunFields();
    fields["continues"] = ToUtf8(lost);
    fields["record_lost"] = ToUtf8(why);
    if (StartResults(path, fields, &fallbackWhy)) {
      FLedger.recordLost += "; the rest of the record is in " + path;
      return;
    }
  } catch (const std::exception& e) {
    fallbackWhy = e.what();
  }
  FLedger.recordLost += "; the fallback folder cannot take the rest either (" + fallbackWhy + ")";
}

void TdmBatch::CloseRecord(bool closed, const std::exception_ptr& failure) {
  // A run refused before its preparation still leaves its record.
  OpenRecord();
  RunLedger::Closing c;
  c.closed = closed;
  c.failure = failure;
  c.resultCode = FResultCode;
  c.resultMessage = FResultMessage;
  c.summaryRecorded = FInitialized;
  FLedger.Close(c);
}

}  // namespace helmsor
