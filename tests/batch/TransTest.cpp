// The per-row and single-step transaction wrappers on a real SQLite database.
#include <gtest/gtest.h>

#include <stdexcept>

#include "BatchFixture.h"
#include "batch/BaseBatchSDU.h"
#include "platform/os/IniFile.h"
#include "support/TestSupport.h"

namespace helmsor::test {
namespace {

// ConnectedProbe supplies the installation and a probe connected to it. Each test assigns a lambda
// to probe.work, which the wrapper under test runs inside its transaction. The results are then
// read from three places: the ITEMS table, the probe's counters and the log lines held in memory.
class Trans : public ::testing::Test, public ConnectedProbe {
 protected:
  // Logging is on because the tests read the wrappers' log lines. Auditing is off so that Insert's
  // statement runs without added audit columns.
  Trans() {
    probe.FWriteLog = true;
    probe.StartLog();
    probe.FAutoAudit = false;
  }
  std::string Count() { return inst.QueryCompany("SELECT count(*) FROM ITEMS"); }
  // Counts from the end: with 10 lines, back = 1 reads index 9 and back = 2 reads index 8. The log
  // must already hold at least that many lines.
  std::string LastLog(int back = 1) { return std::string((*probe.LogLines())[probe.LogLines()->Count() - back]); }
  int LogCount() { return probe.LogLines()->Count(); }
  void Insert(int id) { probe.Run(" INSERT INTO $$ITEMS (ID) VALUES (:ID) ", Variant::ArrayOf({Variant(id)})); }
};

TEST_F(Trans, CommitIsCountedAndLoggedOnlyWhenAsked) {
  probe.work = [&] { Insert(1); };
  probe.FCountCommit = true;
  probe.TransOneBatch();
  EXPECT_EQ(probe.FCommitCount, 1);
  EXPECT_EQ(LastLog(), "Commit !!");

  int lines = LogCount();
  // The second row is committed like the first, as the count of 2 shows. With FCountCommit off,
  // only the tally and the log line are left out.
  probe.work = [&] { Insert(2); };
  probe.FCountCommit = false;
  probe.TransOneBatch();
  EXPECT_EQ(Count(), "2");
  EXPECT_EQ(probe.FCommitCount, 1);
  EXPECT_EQ(LogCount(), lines);
}

// The first insert succeeds, and the second fails on a missing table. An empty ITEMS afterwards
// shows that both shared one transaction.
TEST_F(Trans, FailingSecondStatementLeavesNothingOfTheFirst) {
  probe.work = [&] {
    Insert(1);
    probe.Run(" INSERT INTO $$NO_SUCH_TABLE (ID) VALUES (1) ");
  };
  probe.TransOneBatch();
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(probe.FRollbackCount, 1);
  EXPECT_EQ(probe.FCommitCount, 0);
  // The rollback is followed by the database's reason.
  EXPECT_EQ(LastLog(2), "RollBack !!");
  // Searching backwards from position 0 can match only at position 0, so this checks that the line
  // starts with the prefix.
  EXPECT_EQ(LastLog().rfind("RollBack reason: ", 0), 0u) << LastLog();
  EXPECT_NE(LastLog().find("no such table"), std::string::npos) << LastLog();
  // TransOneBatch reports the failure through the tally and the log, and adds nothing to the
  // result message.
  EXPECT_EQ(probe.FResultMessage, "");
  EXPECT_FALSE(probe.dbBatch.InTransaction());
}

TEST_F(Trans, FailingCommitIsATalliedRollback) {
  // The work ends the transaction behind the wrapper's back, so its commit fails.
  probe.work = [&] {
    Insert(1);
    probe.Run(" COMMIT ");
  };
  probe.FCountCommit = true;
  probe.TransOneBatch();
  EXPECT_EQ(probe.FRollbackCount, 1);
  EXPECT_EQ(probe.FCommitCount, 0);
  EXPECT_EQ(LastLog(2), "RollBack !!");
  EXPECT_NE(LastLog().find("cannot commit"), std::string::npos) << LastLog();
  // The wrapper can start the next unit of work.
  probe.work = [&] { Insert(2); };
  // FCountCommit is still true, so this unit takes the count from 0 to 1. It could not if the
  // failed commit had left the wrapper stuck.
  probe.TransOneBatch();
  EXPECT_EQ(probe.FCommitCount, 1);
}

// Asking for a rollback is not a failure: the row is undone, but neither counter moves and no line
// is logged, even with FCountCommit on. The wrapper also clears the flag, so the request holds for
// one unit only.
TEST_F(Trans, RequestedRollbackIsNeitherTalliedNorLogged) {
  int lines = LogCount();
  probe.work = [&] {
    Insert(1);
    probe.FRollbackRequested = true;
  };
  probe.FCountCommit = true;
  probe.TransOneBatch();
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(probe.FCommitCount + probe.FRollbackCount, 0);
  EXPECT_EQ(LogCount(), lines);
  EXPECT_FALSE(probe.FRollbackRequested);
}

TEST_F(Trans, SingleBatchAlwaysCountsAndReportsFailure) {
  probe.FCountCommit = false;
  probe.work = [&] { Insert(1); };
  // FCountCommit is off, yet the commit is counted and logged: unlike TransOneBatch, this wrapper
  // does not depend on the flag.
  EXPECT_TRUE(probe.TransSingleBatch());
  EXPECT_EQ(probe.FCommitCount, 1);
  EXPECT_EQ(LastLog(), "Commit !!");

  probe.work = [&] { throw std::runtime_error("work failed"); };
  EXPECT_FALSE(probe.TransSingleBatch());
  EXPECT_EQ(probe.FRollbackCount, 1);

  probe.work = [&] {
    Insert(2);
    probe.FRollbackRequested = true;
  };
  // A requested rollback still returns true, since only failed work gives false. Row 2 is undone
  // and both tallies stay at 1.
  EXPECT_TRUE(probe.TransSingleBatch());
  EXPECT_EQ(Count(), "1");
  EXPECT_EQ(probe.FCommitCount, 1);
  EXPECT_EQ(probe.FRollbackCount, 1);
}

TEST_F(Trans, RollbackRequestOfFailedWorkDoesNotReachTheNextUnit) {
  for (bool single : {false, true}) {
    // The cast to void drops TransSingleBatch's bool, so that both arms of the conditional have
    // the same type.
    auto run = [&] { single ? (void)probe.TransSingleBatch() : probe.TransOneBatch(); };
    probe.FCountCommit = true;
    probe.work = [&] {
      probe.FRollbackRequested = true;
      throw std::runtime_error("work failed after asking for a rollback");
    };
    run();
    EXPECT_FALSE(probe.FRollbackRequested) << (single ? "TransSingleBatch" : "TransOneBatch");
    // If the flag had survived the throw, this insert would be rolled back without being counted.
    // The IDs differ because both rounds write to the same table.
    probe.work = [&, single] { Insert(single ? 20 : 10); };
    int commits = probe.FCommitCount;
    run();
    EXPECT_EQ(probe.FCommitCount, commits + 1) << (single ? "TransSingleBatch" : "TransOneBatch");
  }
  // Each wrapper commits one row and rolls back one failed unit, which makes two of each over the
  // loop.
  EXPECT_EQ(Count(), "2");
  EXPECT_EQ(probe.FRollbackCount, 2);
}

// Spaces around the number are accepted, so " 25 " gives 25. Anything that is not wholly a decimal
// number falls back to 1: "12abc" is not read as 12, nor "0x10" as 16. So do values below 1, and
// 99999999999, which does not fit in an int32_t.
TEST(CommitInterval, OnlyAWholeNumberOfAtLeastOneGroupsVouchers) {
  struct Case {
    const char* value;
    int32_t interval;
  } cases[] = {{"", 1},     {"1", 1},   {"100", 100}, {" 25 ", 25}, {"0", 1},   {"-5", 1},
               {"12abc", 1}, {"0x10", 1}, {"1e3", 1},   {"abc", 1},   {"99999999999", 1}};
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir.Path() + "HelmsorS.ini", std::string("[BATCH Setting]\r\nCommitInterval=") + c.value + "\r\n");
    EXPECT_EQ(CommitIntervalSetting(TIniFile(dir.Path() + "HelmsorS.ini")), c.interval) << "'" << c.value << "'";
  }
}

// SkipUnit undoes the insert made before it and is tallied in the ledger, apart from commits and
// rollbacks.
TEST_F(Trans, SkippedUnitIsCountedApartAndLoggedWithItsReason) {
  probe.work = [&] {
    Insert(1);
    probe.SkipUnit("already handled by another run");
  };
  probe.TransOneBatch();
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(probe.FCommitCount + probe.FRollbackCount, 0);
  EXPECT_EQ(probe.Ledger().skipped, 1);
  EXPECT_EQ(LastLog(), "Skipped: already handled by another run");
}

// A unit whose transaction cannot begin is not lost: it is a tallied
// rollback with the cause, and the work never runs.
TEST(TransNoConnection, FailingStartIsATalliedRollbackWithItsCause) {
  // A bare probe, without the connection that ConnectedProbe sets up, so beginning the transaction
  // fails before the work is called.
  TdmProbe probe;
  bool ran = false;
  probe.work = [&] { ran = true; };
  probe.FWriteLog = true;
  probe.StartLog();
  EXPECT_NO_THROW(probe.TransOneBatch());
  EXPECT_FALSE(ran);
  EXPECT_EQ(probe.FRollbackCount, 1);
  std::string last((*probe.LogLines())[probe.LogLines()->Count() - 1]);
  EXPECT_NE(last.find("the transaction could not begin: "), std::string::npos) << last;
}

}  // namespace
}  // namespace helmsor::test
