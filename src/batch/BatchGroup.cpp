// Grouped commits: with a commit interval K above 1 the row loop keeps K
// vouchers in one database transaction, each inside a savepoint of its own.
//
// A voucher that fails, or asks for its rollback, is rolled back to its
// savepoint alone and reported as it would be alone. What a voucher reports
// waits for the commit that makes it durable: its log lines go into the run
// log from the group's mark on and its tallies wait in FPending; the commit
// makes both final (FlushReports, with the results-file lines and the host's
// observer). When the database rolls the whole
// transaction back (the commit fails, or a savepoint can no longer be rolled
// back to: a lock time-out, a full disk, an I/O error, a lost connection),
// the group's log lines and held reports are taken back and its vouchers
// done again one by one, each in its own transaction, so none is reported
// as committed that the database does not hold. A crash loses at most the
// open group, which the next run selects again.
//
// Grouping applies to the row loop's default OneBatch on products whose
// entry in the product table has savepoint forms (SQLite, PostgreSQL); elsewhere, and with K 1,
// every voucher is its own transaction as before.
#include <algorithm>
#include <string>
#include <utility>

#include "batch/BaseBatchSD.h"
#include "batch/BaseBatchSDU.h"
#include "db/Product.h"

namespace helmsor {

// A dry run rolls every voucher back on its own.
bool TdmBatch::Grouping() const {
  return FCommitInterval > 1 && FWalking && !FRedoing && !FRunOptions.dryRun &&
         ProductFor(FDBType).savepoints != nullptr;
}

void TdmBatch::GroupedOneBatch() {
  const Savepoints& sp = *ProductFor(FDBType).savepoints;
  FSkipReason.clear();
  if (!FGroup.open) {
    try {
      dbBatch.StartTransaction();
    } catch (const std::exception& e) {
      // As for a voucher alone: a unit that could not begin.
      FRollbackRequested = false;
      std::string reason = std::string("the transaction could not begin: ") + e.what();
      FLostReason = EngineReason(e);
      UnitEnd end = UnitEnd::Failed;
      if (dbBatch.Lost()) end = AfterConnectionLoss(UnitEnd::Lost, &TdmBatch::DoOneBatch, &reason);
      ReportEnd(end, reason, FCountCommit);
      return;
    }
    FGroup.open = true;
    FGroup.logMark = FLogLines ? FLogLines->Count() : 0;
  }
  FGroup.rows.emplace_back(qryMain.RecNo(), FRowNo);
  try {
    dbBatch.ExecDirect(sp.set);
  } catch (const std::exception& e) {
    LoseGroup(e.what());
    return;
  }
  UnitEnd end = UnitEnd::Committed;
  std::string failure;
  try {
    DoOneBatch();
    if (FRollbackRequested) {
      FRollbackRequested = false;
      dbBatch.ExecDirect(sp.rollbackTo);
      end = UnitEnd::RollbackRequested;
      failure = FSkipReason;
    }
    dbBatch.ExecDirect(sp.release);
  } catch (const std::exception& e) {
    end = UnitEnd::Failed;
    failure = e.what();
  } catch (...) {
    end = UnitEnd::Failed;
    failure = "a failure that is no std::exception";
  }
  if (end == UnitEnd::Failed) {
    FRollbackRequested = false;
    try {
      dbBatch.ExecDirect(sp.rollbackTo);
      dbBatch.ExecDirect(sp.release);
    } catch (const std::exception&) {
      // The savepoint went with the whole transaction: the voucher's own
      // failure is why.
      LoseGroup(failure);
      return;
    }
  }
  ReportEnd(end, failure, FCountCommit);
}

void TdmBatch::LoseGroup(const std::string& reason) {
  FRollbackRequested = false;
  RollbackQuietly(dbBatch);
  FGroup.open = false;
  FGroup.lost = true;
  FGroup.reason = reason;
}

void TdmBatch::CommitGroup() {
  if (FGroup.open) {
    FGroup.open = false;
    try {
      dbBatch.Commit();  // a failed commit leaves no transaction open
      FlushReports();
      FGroup.rows.clear();
      return;
    } catch (const std::exception& e) {
      if (dbBatch.Lost()) {
        FLostReason = EngineReason(e);
        ResolveGroupInDoubt(e.what());
        return;
      }
      FGroup.lost = true;
      FGroup.reason = e.what();
    }
  }
  if (FGroup.lost) RedoGroup();
}

void TdmBatch::RedoGroup() {
  FGroup.lost = false;
  FPending.clear();
  if (FLogLines) FLogLines->TakeBack(FGroup.logMark);
  std::vector<std::pair<int64_t, int64_t>> rows;
  rows.swap(FGroup.rows);
  WriteLog("The database rolled back the transaction of " + std::to_string(rows.size()) +
           " vouchers (" + FGroup.reason + "); they are done again one by one");
  // The walk goes on where it was once the group's vouchers are redone.
  const int64_t resume = qryMain.RecNo(), resumeNo = FRowNo;
  const bool wasEof = qryMain.Eof();
  const bool moveNext = FMoveNext;
  FRedoing = true;
  try {
    for (size_t i = 0; i < rows.size(); ++i) {
      // A connection that cannot be made again leaves the rest unreached.
      if (FConnectionLost) {
        FRowsDone -= static_cast<int64_t>(rows.size() - i);
        break;
      }
      qryMain.SetRecNo(rows[i].first);
      FRowNo = rows[i].second;
      FUnitReported = false;
      if (!SkippedForEmptyKey()) RunRow();
    }
  } catch (...) {
    FRedoing = false;
    throw;
  }
  FRedoing = false;
  qryMain.SetRecNo(resume);
  if (wasEof) qryMain.Next();
  FRowNo = resumeNo;
  FMoveNext = moveNext;
  rows.clear();
  FGroup.rows.swap(rows);  // keeps the storage for the next group
}

// The group's commit was sent and its answer lost. Its vouchers are one
// transaction: the database holds all of them or none, which the first of
// them tells. None: the group is done again one by one, as after a rollback.
void TdmBatch::ResolveGroupInDoubt(const std::string& why) {
  FGroup.open = false;
  const size_t n = std::min(FPending.size(), FGroup.rows.size());
  bool anyToCommit = false;
  for (size_t i = 0; i < n; ++i) anyToCommit |= FPending[i].outcome == UnitOutcome::Committed;
  UnitCheck held = UnitCheck::Unknown;
  if (RestoreConnection(why) && anyToCommit) {
    // The group is one transaction, but another run may have done some of its
    // vouchers since: every one is asked. One not done means the commit did
    // not take effect; all done means it did (or the database holds them so).
    const int64_t resume = qryMain.RecNo(), resumeNo = FRowNo;
    const bool wasEof = qryMain.Eof();
    held = UnitCheck::TookEffect;
    for (size_t i = 0; i < n && held != UnitCheck::NoEffect; ++i) {
      if (FPending[i].outcome != UnitOutcome::Committed) continue;
      qryMain.SetRecNo(FGroup.rows[i].first);
      FRowNo = FGroup.rows[i].second;
      UnitCheck one = UnitCheck::Unknown;
      try {
        one = UnitTookEffect();
      } catch (const std::exception& e) {
        WriteLog(std::string("Whether the vouchers took effect cannot be read: ") + e.what());
      }
      if (one != UnitCheck::TookEffect) held = one;
    }
    qryMain.SetRecNo(resume);
    if (wasEof) qryMain.Next();
    FRowNo = resumeNo;
  } else if (!anyToCommit) {
    held = UnitCheck::TookEffect;  // nothing of the group was to commit
  }
  if (held == UnitCheck::NoEffect) {
    FGroup.lost = true;
    FGroup.reason = why;
    if (!FConnectionLost) RedoGroup();
    return;
  }
  if (held == UnitCheck::TookEffect) {
    WriteLog("The commit's answer was lost (" + why + "); the database holds the vouchers committed");
  } else {
    const std::string reason = "the commit was sent but its answer was lost with the connection (" + why +
                               "); the database " +
                               (FConnectionLost ? "could not be asked" : "cannot tell") + " whether it took effect";
    WriteLog("In doubt: " + reason);
    for (PendingReport& p : FPending) {
      if (p.outcome != UnitOutcome::Committed) continue;
      p.outcome = UnitOutcome::InDoubt;
      if (p.hasUnit) {
        p.unit.outcome = "in_doubt";
        p.unit.reason = reason;
      }
    }
  }
  FlushReports();
  FGroup.rows.clear();
}

void TdmBatch::AbandonGroup() {
  // The walk ends with a group open: the connection's closing rolls it back,
  // and nothing of it was durable, so nothing of it is reported.
  if (!FGroup.open && !FGroup.lost) return;
  FGroup = Group{};
  FPending.clear();
  FRedoing = false;
}

}  // namespace helmsor
