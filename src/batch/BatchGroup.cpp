// Grouped commits: with a commit interval K above 1 the row loop keeps K
// vouchers in one database transaction, each inside a savepoint of its own.
//
// A voucher that fails, or asks for its rollback, is rolled back to its
// savepoint alone and reported as it would be alone. What a voucher reports
// waits for the commit that makes it durable: its log lines go into the run
// log from the group's mark on and its tallies wait in the ledger; the commit
// makes both final (the ledger's Flush, with the results-file lines and the
// host's observer). When the database rolls the whole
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

void TdmBatch::GroupedOneBatch() {
  // The product's savepoint statements as the connection takes them, made
  // once rather than for every voucher.
  const Savepoints& forms = *ProductFor(FDBType).savepoints;
  if (FSavepoints.of != &forms) FSavepoints = {&forms, forms.set, forms.rollbackTo, forms.release};
  const SavepointTexts& sp = FSavepoints;
  FLedger.skipReason.clear();
  if (!FLedger.GroupOpen()) {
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
    FLedger.OpenGroup(FLogLines ? FLogLines->Count() : 0);
  }
  FLedger.AddToGroup(qryMain.RecNo());
  try {
    // Sent with the voucher's first statement where the backend can.
    dbBatch.ExecLater(sp.set);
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
      failure = FLedger.skipReason;
    }
    dbBatch.SendHeld();
    // Sent with the next voucher's first statement, or with the commit.
    dbBatch.ExecLater(sp.release);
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
  FLedger.LoseGroup(reason);
}

void TdmBatch::CommitGroup() {
  if (FLedger.GroupOpen()) {
    try {
      dbBatch.Commit();  // a failed commit leaves no transaction open
    } catch (const std::exception& e) {
      if (dbBatch.Lost()) {
        FLostReason = EngineReason(e);
        ResolveGroupInDoubt(e.what());
        return;
      }
      FLedger.LoseGroup(e.what());
    }
    if (!FLedger.GroupLost()) {
      FLedger.GroupCommitted();
      return;
    }
  }
  if (FLedger.GroupLost()) RedoGroup();
}

void TdmBatch::RedoGroup() {
  RunLedger::LostGroup lost = FLedger.TakeLostGroup();
  if (FLogLines) FLogLines->TakeBack(lost.logMark);
  // Marked as a failed unit's lines are: the redo that follows may commit
  // every voucher, and this line is then all the log shows of the failure.
  WriteFailureToLog("The database rolled back the transaction of " + std::to_string(lost.rows.size()) +
                    " vouchers (" + lost.reason + "); they are done again one by one");
  // The walk goes on where it was once the group's vouchers are redone.
  const int64_t resume = qryMain.RecNo(), resumeNo = FLedger.rowNo;
  const bool wasEof = qryMain.Eof();
  const bool moveNext = FMoveNext;
  FLedger.redoing = true;
  try {
    for (size_t i = 0; i < lost.rows.size(); ++i) {
      // A connection that cannot be made again leaves the rest unreached.
      if (FLedger.connectionLost) {
        FLedger.rowsDone -= static_cast<int64_t>(lost.rows.size() - i);
        break;
      }
      qryMain.SetRecNo(lost.rows[i].first);
      FLedger.rowNo = lost.rows[i].second;
      FLedger.unitReported = false;
      if (!SkippedForEmptyKey()) RunRow();
    }
  } catch (...) {
    FLedger.redoing = false;
    throw;
  }
  FLedger.redoing = false;
  qryMain.SetRecNo(resume);
  if (wasEof) qryMain.Next();
  FLedger.rowNo = resumeNo;
  FMoveNext = moveNext;
  FLedger.KeepGroupStorage(std::move(lost.rows));
}

// The group's commit was sent and its answer lost. Its vouchers are one
// transaction: the database holds all of them or none, which every voucher
// it committed is asked about. None: the group is done again one by one, as
// after a rollback.
void TdmBatch::ResolveGroupInDoubt(const std::string& why) {
  FLedger.CloseGroup();
  const std::vector<RunLedger::GroupRow> committed = FLedger.HeldCommits();
  // Asking and logging visit the group's rows; the walk goes on where it was.
  const int64_t resume = qryMain.RecNo(), resumeNo = FLedger.rowNo;
  const bool wasEof = qryMain.Eof();
  const auto backToTheWalk = [&] {
    qryMain.SetRecNo(resume);
    if (wasEof) qryMain.Next();
    FLedger.rowNo = resumeNo;
  };
  UnitCheck held = UnitCheck::Unknown;
  bool askingLost = false;
  if (RestoreConnection(why) && !committed.empty()) {
    // The group is one transaction, but another run may have done some of its
    // vouchers since: every one is asked. One not done means the commit did
    // not take effect; all done means it did (or the database holds them so).
    held = UnitCheck::TookEffect;
    for (size_t i = 0; i < committed.size() && held != UnitCheck::NoEffect && !askingLost; ++i) {
      qryMain.SetRecNo(committed[i].first);
      FLedger.rowNo = committed[i].second;
      UnitCheck one = UnitCheck::Unknown;
      try {
        one = UnitTookEffect();
      } catch (const std::exception& e) {
        WriteLog(std::string("Whether the vouchers took effect cannot be read: ") + e.what());
        // Lost again while asking: the rest cannot be asked either.
        askingLost = dbBatch.Lost();
      }
      if (one != UnitCheck::TookEffect) held = one;
    }
    backToTheWalk();
  } else if (committed.empty()) {
    held = UnitCheck::TookEffect;  // nothing of the group was to commit
  }
  if (held == UnitCheck::NoEffect) {
    FLedger.LoseGroup(why);
    if (!FLedger.connectionLost) RedoGroup();
    return;
  }
  if (held == UnitCheck::TookEffect) {
    WriteLog("The commit's answer was lost (" + why + "); the database holds the vouchers committed");
  } else {
    const bool unasked = FLedger.connectionLost || askingLost;
    const std::string reason = "the commit was sent but its answer was lost with the connection (" + why +
                               "); the database " + (unasked ? "could not be asked" : "cannot tell") +
                               " whether it took effect";
    LogHeldCommitsInDoubt(FLedger.HeldCommitsInDoubt(reason), reason);
    backToTheWalk();
    WriteFailureToLog("In doubt: " + reason);
  }
  FLedger.GroupCommitted();
}

void TdmBatch::AbandonGroup() {
  // The walk ends with a group open: the connection's closing rolls it back,
  // and nothing of it was durable, so nothing of it is reported.
  FLedger.AbandonGroup();
}

}  // namespace helmsor
