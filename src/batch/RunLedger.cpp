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
// makes it durable (at once for a unit in a transaction of its own). A
// group's lines go to the results file together, in one write once its
// commit has returned, and the host hears of its units after that.
void RunLedger::Flush() {
  const bool together = results && held_ > 1;
  if (together) results->Gather();
  // The held reports became final together, at the commit just made: their
  // lines say so with one time.
  double now = 0;
  bool timed = false;
  auto commitTime = [&] {
    if (!timed) {
      now = CurrentEnv()->Now();
      timed = true;
    }
    return now;
  };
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
    if (!p.hasUnit) continue;
    if (results)
      WriteRecord([&] { results->WriteUnit(runId_, p.unit, commitTime()); },
                  [&] { results->WriteUnit(runId_, p.unit, commitTime()); });
    if (observer_ && !together) observer_->UnitEnded(p.unit);
  }
  if (together) {
    std::string lines;
    WriteRecord([&] { results->Deliver(); }, [&] { results->WriteLines(lines); },
                [&] { lines = results->TakeGathered(); });
    if (observer_)
      for (size_t i = 0; i < held_; ++i)
        if (pending_[i].hasUnit) observer_->UnitEnded(pending_[i].unit);
  }
  held_ = 0;
}

// The units are done in the database: what cannot be written to the results
// file goes on where the handler says (once), or nowhere without one.
template <class Write, class Again, class Keep>
void RunLedger::WriteRecord(Write write, Again again, Keep keep) {
  try {
    write();
  } catch (const std::exception& e) {
    keep();
    if (lose_)
      lose_(e.what());
    else
      results.reset();
    if (results) {
      try {
        again();
      } catch (const std::exception&) {
        results.reset();
      }
    }
  }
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
