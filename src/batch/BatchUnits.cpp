// Every unit of work (a selected row) is reported through one point,
// ReportUnit: its tally, its lines in the HTML log (a unit that did not
// commit is named with the reason), its line in the results file and the
// host's observer. A job or a later stage that holds reports back (until a
// group of units commits) has this one place to do it.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "batch/BaseBatchSD.h"
#include "batch/ResultsFile.h"
#include "platform/components/Dialogs.h"
#include "platform/os/Env.h"
#include "platform/os/EnvDefaults.h"
#include "platform/values/CodePage.h"

namespace helmsor {

namespace {

std::string_view OutcomeName(UnitOutcome o) {
  switch (o) {
    case UnitOutcome::Committed: return "committed";
    case UnitOutcome::WouldCommit: return "would_commit";
    case UnitOutcome::RolledBack: return "rolled_back";
    case UnitOutcome::InDoubt: return "in_doubt";
    case UnitOutcome::Skipped: return "skipped";
    case UnitOutcome::FailedBefore: return "failed_before";
  }
  return "";
}

using Keys = std::vector<std::pair<std::string, std::string>>;

const TLogFormat kCommitLine("Commit !!");
const TLogFormat kRehearsedLine("Commit !! (dry run: rolled back)");
// A unit in doubt: the head line and the label of the line naming it.
const char kInDoubtHead[] = "In doubt ??";
const char kInDoubtLabel[] = "In doubt";

// to := text in UTF-8; plain ASCII (what keys nearly always are) goes in as
// it is, without a conversion.
void AssignUtf8(std::string& to, const std::string& text) {
  if (IsAscii(text))
    to.assign(text);
  else
    to = ToUtf8(text);
}

// "label: row n name=value name=value: reason", one log line naming the
// unit (a unit outside the row loop has no row number).
std::string UnitLine(const char* label, int64_t row, const Keys& keys, const std::string& reason) {
  std::string unit = row > 0 ? "row " + std::to_string(row) : std::string();
  for (const auto& [name, value] : keys) unit.append(unit.empty() ? "" : " ").append(name).append("=").append(value);
  return std::string(label) + ": " + (unit.empty() ? unit : unit + ": ") + reason;
}

}  // namespace

void TdmBatch::DescribeUnit(Keys& /*keys*/, std::string& /*action*/) {}

void TdmBatch::SkipUnit(const std::string& reason) {
  FLedger.skipReason = reason;
  FRollbackRequested = true;
}

void TdmBatch::ReportUnit(UnitOutcome outcome, const std::string& reason, bool counted) {
  FLedger.unitReported = true;
  const bool failed = outcome != UnitOutcome::Committed && outcome != UnitOutcome::WouldCommit;
  // A commit is described only for the results file or the host; a unit that
  // did not commit always names itself in the log.
  // A described unit is described straight into its held report (whose
  // storage an earlier unit's report leaves), else into the module's list:
  // either way a unit reuses storage instead of growing a new list.
  const bool described = FLedger.WantsUnits();
  UnitReport* held = FLedger.Hold(outcome, counted, described);
  Keys& keys = held != nullptr ? held->keys : FLedger.unitKeys;
  keys.clear();
  std::string unheldAction;
  std::string& action = held != nullptr ? held->action : unheldAction;
  action.clear();
  if (failed || described) {
    try {
      DescribeUnit(keys, action);
    } catch (const std::exception&) {
      // A row that cannot be described is still reported, by its number.
    }
  }
  if (held != nullptr) {
    held->row = FLedger.rowNo;
    if (!IsAscii(action)) action = ToUtf8(action);
    held->outcome.assign(OutcomeName(outcome));
    AssignUtf8(held->reason, reason);
  }
  // The log lines go in now (a group's are taken back if it is redone); the
  // tally, the results-file line and the observer wait in the ledger.
  switch (outcome) {
    case UnitOutcome::Committed:
    case UnitOutcome::WouldCommit:
      if (counted) {
        const int line = FLogLines ? FLogLines->Count() : 0;
        WriteLog(outcome == UnitOutcome::Committed ? kCommitLine : kRehearsedLine);
        if (FLedger.GroupOpen() && FLogLines && FLogLines->Count() > line) FLedger.HeldLogLine(line);
      }
      break;
    case UnitOutcome::RolledBack:
      WriteFailedUnitToLog("RollBack !!", UnitLine("RollBack reason", FLedger.rowNo, keys, reason));
      break;
    case UnitOutcome::InDoubt:
      WriteFailedUnitToLog(kInDoubtHead, UnitLine(kInDoubtLabel, FLedger.rowNo, keys, reason));
      break;
    case UnitOutcome::Skipped:
      // A bare rollback request (no reason given) stays out of the log.
      if (!reason.empty()) WriteLog(UnitLine("Skipped", FLedger.rowNo, keys, reason));
      break;
    case UnitOutcome::FailedBefore:
      WriteFailureToLog(UnitLine("Failed before", FLedger.rowNo, keys, reason));
      break;
  }
  // A row reported while a group is open is one of the group's, also when
  // it ended before a unit of its own (its key, its preparation): a redone
  // group walks it again, and the group's reports stay one per row.
  FLedger.JoinGroup(qryMain.RecNo());
  // The log has the keys as the database gave them; the report has them in
  // UTF-8.
  if (held != nullptr)
    for (auto& key : held->keys)
      if (!IsAscii(key.second)) key.second = ToUtf8(key.second);
  FLedger.Settle();
}

// Each doubted voucher's "Commit !!" line becomes the lines a voucher alone
// in doubt has, naming it; the group's other lines stay as they are. The
// vouchers are described afresh from their rows (qryMain is left on the
// last one), since a report holds its keys only for the results file.
void TdmBatch::LogHeldCommitsInDoubt(const std::vector<RunLedger::DoubtedCommit>& doubted, const std::string& reason) {
  if (!(FWriteLog && FLogStarted && FLogLines)) return;
  auto next = std::find_if(doubted.begin(), doubted.end(), [](const auto& d) { return d.logLine >= 0; });
  if (next == doubted.end()) return;
  const int from = next->logLine;
  std::vector<std::string> later;
  later.reserve(static_cast<size_t>(FLogLines->Count() - from));
  for (int i = from; i < FLogLines->Count(); ++i) later.emplace_back((*FLogLines)[i]);
  FLogLines->TakeBack(from);
  Keys& keys = FLedger.unitKeys;
  std::string action;
  for (size_t i = 0; i < later.size(); ++i) {
    if (next == doubted.end() || next->logLine != from + static_cast<int>(i)) {
      FLogLines->Add(later[i]);
      continue;
    }
    qryMain.SetRecNo(next->row.first);
    keys.clear();
    try {
      DescribeUnit(keys, action);
    } catch (const std::exception&) {
      // Named by its row number, as in ReportUnit.
    }
    WriteFailedUnitToLog(kInDoubtHead, UnitLine(kInDoubtLabel, next->row.second, keys, reason));
    do ++next;
    while (next != doubted.end() && next->logLine < 0);
  }
}

}  // namespace helmsor
