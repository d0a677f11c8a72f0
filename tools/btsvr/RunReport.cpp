/*
 * Turns the raw result of a run into a RunReport and renders that report as a sentence, as lines
 * for the failed units or as a JSON object. Assess copies the counts and texts, takes the verdict
 * from Judge and then refines it for a lost connection or an empty selection; Refused builds the
 * report when no run took place. The renderers read nothing but the report, and LeadSentence
 * chooses its wording by the status string, so a new status needs a branch there too. The caller
 * fills in the noun and the elapsed time between Assess and rendering.
 */
#include "RunReport.h"

#include <nlohmann/json.hpp>

#include "ExitStatus.h"
#include "platform/values/Text.h"

namespace btsvr {

namespace {

const char* StatusName(Outcome o) {
  switch (o) {
    case Outcome::Clean: return "ok";
    case Outcome::Errors: return "errors";
    case Outcome::Rollbacks: return "rolled_back";
    case Outcome::Raised: return "raised";
    case Outcome::Stopped: return "stopped";
    case Outcome::Unreachable: return "unreachable";
    case Outcome::NoRecord: return "no_record";
    case Outcome::RecordLost: return "record_lost";
  }
  // Reached only by a value outside the enumerators; the switch has no default, which lets a
  // compiler warn when a new enumerator lacks a name.
  return "errors";
}

}  // namespace

bool FoundNothing(const RunResult& r) {
  // The selection's no-rows text is the one entry besides the summary.
  const helmsor::RunOutcome& o = r.outcome;
  // The one entry for the empty selection counts as an error, so Judge alone would answer Errors
  // here; Assess uses this test to override that. A second error makes it false.
  return !r.raised && o.closed && o.noRows && o.errors == 1 && o.committed == 0 && o.rolledBack == 0;
}

RunReport Assess(const RunResult& r) {
  const helmsor::RunOutcome& o = r.outcome;
  RunReport rep;
  rep.resultCode = r.code;
  rep.resultMessage = r.message;
  rep.error = r.error;
  // When the run did not close, the counts stay unset, and ReportJson writes null instead of a
  // zero that would look like a real count.
  if (o.closed) {
    rep.selected = o.selected;
    rep.committed = o.committed;
    rep.rolledBack = o.rolledBack;
    rep.inDoubt = o.inDoubt;
    rep.skipped = o.skipped;
    rep.failedBefore = o.failedBefore;
    rep.notReached = o.notReached;
    rep.notReachedReason = o.notReachedReason;
  }
  rep.preview = o.preview;
  rep.dryRun = o.dryRun;
  rep.failedUnits = r.failedUnits;
  rep.previewRows = r.previewRows;
  rep.logFile = o.logFile;
  rep.resultsFile = o.resultsFile;
  // The same precedence as in Judge: a record that could not be started outranks one lost later.
  rep.recordError = !o.noRecord.empty() ? o.noRecord : o.recordLost;
  rep.recordNote = o.recordNote;
  Outcome judged = Judge(r);
  rep.status = StatusName(judged);
  // Lost in the middle of the run rather than out of reach from the start.
  if (judged == Outcome::Unreachable && o.closed) rep.status = "connection_lost";
  rep.unreachable = o.unreachable;
  // A message from a raised run takes precedence; the unreachable database fills the field when
  // there is none.
  if (rep.error.empty()) rep.error = o.unreachable;
  // The enumerators' values are the exit statuses, so connection_lost still exits with 69, as
  // unreachable does.
  rep.exitStatus = static_cast<int>(judged);
  // Must come after the verdict has been stored, because it replaces both the status and the exit
  // status.
  if (FoundNothing(r)) {
    rep.status = "nothing_to_do";
    rep.exitStatus = kExitNothingToDo;
  }
  return rep;
}

RunReport Refused(int exitStatus, const std::string& why) {
  RunReport rep;
  rep.status = "refused";
  rep.exitStatus = exitStatus;
  rep.error = why;
  return rep;
}

// The first matching branch wins. Preview and dry run are tested before the plain "ok" branch
// because they share that status and would otherwise be reported as committed work; with other
// statuses they fall through to the general sentences.
std::string LeadSentence(const RunReport& r) {
  bool vouchers = r.noun == "vouchers";
  std::string see = r.logFile.empty() ? "." : ": see " + r.logFile;
  long long n = r.committed.value_or(0);
  // Makes the singular by dropping the last letter, "vouchers" to "voucher", so the noun must be a
  // plural formed with a plain s.
  std::string noun = n == 1 ? r.noun.substr(0, r.noun.size() - 1) : r.noun;
  std::string done = std::string(vouchers ? "Cancelled " : "Committed ") + std::to_string(n) + " " + noun;
  // Carries its own leading comma and is empty for zero, so it can be appended anywhere. A
  // non-zero value_or(0) also proves that the dereference has a value.
  std::string back = r.rolledBack.value_or(0) ? ", " + std::to_string(*r.rolledBack) + " rolled back" : "";
  if (r.preview && r.status == "ok")
    return "Preview: " + std::to_string(r.selected.value_or(0)) + " " + r.noun + " would be handled; nothing changed";
  if (r.dryRun && (r.status == "ok" || r.status == "rolled_back"))
    return "Dry run: " + std::to_string(n) + " " + noun + " would commit" +
           (r.rolledBack.value_or(0) ? ", " + std::to_string(*r.rolledBack) + " would fail" : "") +
           "; everything was rolled back" + see;
  if (r.status == "ok" || r.status == "rolled_back") {
    // With 1 record committed, 2 in doubt and no log file this yields "Committed 1 record, 2 in
    // doubt."
    long long before = r.failedBefore.value_or(0), doubt = r.inDoubt.value_or(0);
    return done + back + (doubt ? ", " + std::to_string(doubt) + " in doubt" : "") +
           (before ? ", " + std::to_string(before) + " failed before" : "") + see;
  }
  if (r.status == "nothing_to_do")
    return std::string("Nothing to ") + (vouchers ? "cancel: no voucher" : "do: no record") + " matches the parameters" + see;
  if (r.status == "unreachable") return r.unreachable;
  if (r.status == "connection_lost")
    return r.unreachable + ": " + done + back +
           (r.inDoubt.value_or(0) ? ", " + std::to_string(*r.inDoubt) + " in doubt" : "") + ", " +
           std::to_string(r.notReached.value_or(0)) + " not reached" + see;
  if (r.status == "raised") return "The run failed: " + r.error;
  if (r.status == "refused") return "Refused: " + r.error;
  if (r.status == "no_record") return "Nothing was done: no record can be kept: " + r.recordError;
  if (r.status == "record_lost")
    return "Stopped, the record was lost: " + done + back + ", " + std::to_string(r.notReached.value_or(0)) +
           " not reached (record lost): " + r.recordError;
  if (r.status == "stopped")
    return "Stopped on request: " + done + back + ", " + std::to_string(r.notReached.value_or(0)) + " not reached" + see;
  // Serves "errors" and any status without a branch above. "Below" relies on RunCommand printing
  // the result message after this sentence.
  return "The run recorded errors (" + std::to_string(r.committed.value_or(0)) + " committed" + back +
         "): see the result message below" + (r.logFile.empty() ? "" : " and " + r.logFile);
}

namespace {

// A text on one line of the terminal: its line breaks and other control
// characters written as the run log writes them.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Scratch space for VisibleControl; its result is appended before the buffer goes out of
    // scope.
    char buffer[5];
    if (helmsor::IsControlChar(c))
      out += helmsor::VisibleControl(c, buffer);
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string FailedUnitLines(const RunReport& r) {
  std::string lines;
  for (const helmsor::UnitReport& u : r.failedUnits) {
    // Any outcome other than these two counts as a rollback, which in a dry run is worded as a
    // forecast.
    const char* how = u.outcome == "failed_before" ? "failed before"
                      : u.outcome == "in_doubt"    ? "in doubt"
                      : r.dryRun                   ? "would fail"
                                                   : "rolled back";
    // Row 7 with key NO=12 and reason "locked" becomes "  row 7 NO=12: rolled back: locked".
    lines += "  row " + std::to_string(u.row);
    for (const auto& [name, value] : u.keys) lines += " " + name + "=" + OneLine(value);
    lines += ": " + std::string(how) + (u.reason.empty() ? "" : ": " + OneLine(u.reason)) + "\n";
  }
  // The counts cover the whole run while failedUnits holds just the first units: 25 failed with 20
  // held gives "and 5 more".
  const long long failed = r.rolledBack.value_or(0) + r.failedBefore.value_or(0) + r.inDoubt.value_or(0);
  const long long more = failed - static_cast<long long>(r.failedUnits.size());
  if (more > 0 && !r.failedUnits.empty())
    lines += "  and " + std::to_string(more) + " more: see the results file" +
             (r.resultsFile.empty() ? "" : " " + r.resultsFile) + "\n";
  return lines;
}

std::string ReportJson(const RunReport& r) {
  using json = nlohmann::ordered_json;
  // An unset count becomes null, so a script can tell "not known" from 0; empty texts become null
  // likewise. ordered_json keeps the keys in the order written here.
  auto opt = [](const std::optional<long long>& v) { return v ? json(*v) : json(); };
  auto text = [](const std::string& s) { return s.empty() ? json() : json(s); };
  json j = {{"status", r.status},
            {"exitStatus", r.exitStatus},
            {"preview", r.preview},
            {"dryRun", r.dryRun},
            {"selected", opt(r.selected)},
            {"committed", opt(r.committed)},
            {"rolledBack", opt(r.rolledBack)},
            {"inDoubt", opt(r.inDoubt)},
            {"skipped", opt(r.skipped)},
            {"failedBefore", opt(r.failedBefore)},
            {"notReached", opt(r.notReached)},
            {"notReachedReason", text(r.notReachedReason)},
            {"resultCode", text(r.resultCode)},
            {"resultMessage", text(r.resultMessage)},
            {"error", text(r.error)},
            {"log", text(r.logFile)},
            {"results", text(r.resultsFile)},
            {"recordError", text(r.recordError)},
            {"recordNote", text(r.recordNote)},
            {"elapsedSeconds", r.elapsedSeconds}};
  // A preview's rows go inside the one object, so the output stays one JSON
  // document.
  if (r.preview) {
    // Starting from an array makes a preview without rows give [] rather than null.
    json rows = json::array();
    for (const helmsor::UnitReport& u : r.previewRows) {
      json keys = json::object();
      for (const auto& [name, value] : u.keys) keys[name] = value;
      json row = {{"row", u.row}, {"keys", keys}, {"action", u.action}};
      // The outcome is written only when it departs from the normal "previewed", so its presence
      // marks a row that needs attention.
      if (u.outcome != "previewed") row["outcome"] = u.outcome;
      if (!u.reason.empty()) row["reason"] = u.reason;
      rows.push_back(std::move(row));
    }
    j["rows"] = std::move(rows);
  }
  // Texts from the database or a file may hold bytes that are not UTF-8.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace btsvr
