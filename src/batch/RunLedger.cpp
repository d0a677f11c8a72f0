// The run's ledger: the held reports, the open group and the outcome.
#include "batch/RunLedger.h"

#include <cstdio>

#include "platform/os/Env.h"
#include "platform/os/EnvDefaults.h"
#include "platform/values/Text.h"

namespace helmsor {

RunLedger::RunLedger(const HostHooks* hooks, std::string runId, RecordLoss lose)
    : runId_(std::move(runId)), lose_(std::move(lose)) {
  if (hooks == nullptr) return;
  if (hooks->runOptions != nullptr) options_ = *hooks->runOptions;
  stopRequest_ = hooks->stopRequest;
  observer_ = hooks->runObserver;
}

void RunLedger::SetCommitInterval(int32_t setting) {
  commitInterval_ = options_.commitInterval > 0 ? options_.commitInterval : setting;
}

void RunLedger::OpenGroup(int logMark) {
  group_.open = true;
  group_.logMark = logMark;
}

void RunLedger::LoseGroup(const std::string& reason) {
  group_.open = false;
  group_.lost = true;
  group_.reason = reason;
}

void RunLedger::GroupCommitted() {
  group_.open = false;
  Flush();
  group_.rows.clear();
}

RunLedger::LostGroup RunLedger::TakeLostGroup() {
  LostGroup lost;
  lost.rows.swap(group_.rows);
  lost.logMark = group_.logMark;
  lost.reason = group_.reason;
  group_.lost = false;
  held_ = 0;
  return lost;
}

std::vector<RunLedger::GroupRow> RunLedger::HeldCommits() const {
  std::vector<GroupRow> rows;
  for (size_t i = 0; i < held_ && i < group_.rows.size(); ++i)
    if (pending_[i].outcome == UnitOutcome::Committed) rows.push_back(group_.rows[i]);
  return rows;
}

std::vector<RunLedger::DoubtedCommit> RunLedger::HeldCommitsInDoubt(const std::string& reason) {
  std::vector<DoubtedCommit> doubted;
  for (size_t i = 0; i < held_; ++i) {
    PendingReport& p = pending_[i];
    if (p.outcome != UnitOutcome::Committed) continue;
    p.outcome = UnitOutcome::InDoubt;
    if (p.hasUnit) {
      p.unit.outcome = "in_doubt";
      p.unit.reason = reason;
    }
    doubted.push_back({i < group_.rows.size() ? group_.rows[i] : GroupRow{}, p.logLine});
  }
  return doubted;
}

void RunLedger::AbandonGroup() {
  if (!group_.open && !group_.lost) return;
  group_ = Group{};
  held_ = 0;
  redoing = false;
}

UnitReport* RunLedger::Hold(UnitOutcome outcome, bool counted, bool described) {
  if (held_ == pending_.size()) pending_.emplace_back();
  PendingReport& p = pending_[held_++];
  p.outcome = outcome;
  p.counted = counted;
  p.hasUnit = described;
  p.logLine = -1;
  return described ? &p.unit : nullptr;
}

// The one place where a unit's report becomes final: after the commit that
// makes it durable (at once for a unit in a transaction of its own). The
// lines of a group's units go to the results file in one write, before the
// host hears of any of them.
void RunLedger::Flush() {
  for (size_t i = 0; i < held_; ++i) {
    PendingReport& p = pending_[i];
    switch (p.outcome) {
      case UnitOutcome::Committed:
      case UnitOutcome::WouldCommit:
        if (p.counted) ++commits;
        break;
      case UnitOutcome::RolledBack: ++rollbacks; break;
      case UnitOutcome::InDoubt: ++inDoubt; break;
      case UnitOutcome::Skipped: ++skipped; break;
      case UnitOutcome::FailedBefore: ++failedBefore; break;
    }
    if (p.hasUnit && results) results->WriteUnit(runId_, p.unit, CurrentEnv()->Now());
  }
  if (results && results->HasHeld()) {
    try {
      results->WriteHeld();
    } catch (const std::exception& e) {
      // The units are done in the database: their lines go on where the
      // handler says.
      std::string lines = results->TakeHeld();
      if (lose_)
        lose_(e.what());
      else
        results.reset();
      if (results) {
        try {
          results->Hold(std::move(lines));
          results->WriteHeld();
        } catch (const std::exception&) {
          results.reset();
        }
      }
    }
  }
  if (observer_)
    for (size_t i = 0; i < held_; ++i)
      if (pending_[i].hasUnit) observer_->UnitEnded(pending_[i].unit);
  held_ = 0;
}

const RunOutcome& RunLedger::Close(const Closing& c) {
  RunOutcome& o = outcome_;
  o = RunOutcome{};
  o.closed = c.closed;
  o.preview = options_.preview;
  o.dryRun = options_.dryRun;
  o.noRows = noRows;
  o.stopped = stopped;
  o.selected = selected;
  o.committed = commits;
  o.rolledBack = rollbacks;
  o.skipped = skipped;
  o.failedBefore = failedBefore;
  o.inDoubt = inDoubt;
  o.notReached = stopped || connectionLost ? selected - rowsDone : 0;
  if (o.notReached > 0)
    o.notReachedReason = connectionLost ? "connection lost" : !recordLost.empty() ? "record lost" : "stopped";
  o.unreachable = ToUtf8(unreachable);
  o.errors = errors - (c.summaryRecorded ? 1 : 0);
  if (o.errors < 0) o.errors = 0;
  o.note = ToUtf8(Trim(summaryNote));
  o.runId = runId_;
  o.logFile = ToUtf8(logFile);
  o.logError = ToUtf8(logSaveError);
  o.resultsError = ToUtf8(resultsError);
  o.noRecord = ToUtf8(noRecord);
  o.recordLost = ToUtf8(recordLost);
  o.recordNote = ToUtf8(recordNote);
  o.resultCode = ToUtf8(c.resultCode);
  o.resultMessage = ToUtf8(c.resultMessage);
  if (c.failure) {
    // The result strings do not hold the exception: the record must.
    try {
      std::rethrow_exception(c.failure);
    } catch (const std::exception& e) {
      o.raised = ToUtf8(e.what());
    } catch (...) {
      o.raised = "unknown exception";
    }
  }
  bool summaryLost = !recordLost.empty();
  if (results) {
    o.resultsFile = ToUtf8(results->Path());
    try {
      results->WriteSummary(runId_, o, CurrentEnv()->Now());
      summaryLost = false;
    } catch (const std::exception& e) {
      // Too late to record in the result: the host hears of it.
      o.resultsError = e.what();
      o.resultsFile.clear();
      summaryLost = true;
    }
    results.reset();
  }
  if (summaryLost) {
    // Neither the results file nor the fallback takes the summary: the
    // process's standard error is the last place left for it.
    std::string line = TResultsFile::SummaryLine(runId_, o, CurrentEnv()->Now());
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
  if (observer_) observer_->RunClosed(o);
  // The name is free for the next run only once its record is closed.
  logLock.reset();
  resultsLock.reset();
  return o;
}

}  // namespace helmsor
