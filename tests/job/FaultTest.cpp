// A disk or lock failure in the middle of a run, through the fault-injecting
// VFS: the voucher it hits is rolled back whole and tallied, the run goes on,
// and nothing committed before is lost; a second run finishes the rest.
#include <algorithm>

#include "Conformance.h"
#include "support/FaultVfs.h"

namespace helmsor::test {

TEST_P(Conformance, FailedWriteSyncOrLockRollsOneVoucherBackAndKeepsTheCommitted) {
  // A WAL takes no lock during a commit: its write lock is taken when the
  // voucher's transaction begins, and a transaction that cannot begin is a
  // failed unit like a failed commit.
  struct Case {
    const char* name;
    Fault fault;
  } cases[] = {
      {"a write of a voucher's commit", {FaultOp::Write, "DEMO.db-wal"}},
      {"the sync of the second voucher's commit", {FaultOp::Sync, "DEMO.db-wal", 1}},
      {"the write lock of the third voucher", {FaultOp::Lock, "DEMO.db", 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inst = GetParam().make();
    if (!inst->RouteThroughFaultVfs()) GTEST_SKIP() << "no fault-injecting layer for " << GetParam().name;
    std::vector<Doc> docs = {D("J1", "0001"), D("J1", "0002", "NP"), D("J1", "0003", "84"), D("J1", "0004")};
    Seed(*inst, docs);
    Outcome o;
    {
      ScopedFault fault(c.fault);
      o = Run({});
      EXPECT_EQ(FaultFailures(), 1);
    }
    EXPECT_EQ(o.commits, 3) << o.message << o.error;
    EXPECT_EQ(o.rollbacks, 1) << o.message;
    std::vector<std::string> body = LogBody(o.logFile);
    EXPECT_NE(std::find(body.begin(), body.end(), "RollBack !!"), body.end());
    int cancelled = 0, untouched = 0;
    for (const Doc& d : docs) {
      std::string state = Describe(StateOf(*inst, d));
      cancelled += state == Describe(Cancelled(d, true));
      untouched += state == Describe(Untouched(d));
    }
    EXPECT_EQ(cancelled, 3);
    EXPECT_EQ(untouched, 1) << "the voucher the failure hit is whole";
    Outcome again = Run({}, "0002");
    EXPECT_EQ(again.commits, 1) << again.message;
    for (const Doc& d : docs) ExpectState(d, Cancelled(d, true));
  }
}

}  // namespace helmsor::test

namespace helmsor::test {

// With a hundred vouchers per transaction, a failed sync of a group's commit
// rolls the whole group back: its vouchers are done again one by one, the
// groups before stay committed, and every voucher ends cancelled once.
TEST_P(Conformance, FailedSyncOfAGroupsCommitRedoesTheGroupAndKeepsTheCommitted) {
  if (!inst->RouteThroughFaultVfs()) GTEST_SKIP() << "no fault-injecting layer for " << GetParam().name;
  const int n = 250;
  std::vector<Doc> docs = SeedMany(*inst, n);
  inst->AddBatchSetting("CommitInterval=100");
  Outcome o;
  {
    ScopedFault fault({FaultOp::Sync, "DEMO.db-wal", 1});
    o = Run({});
    EXPECT_EQ(FaultFailures(), 1);
  }
  EXPECT_EQ(o.rollbacks, 0) << o.message;
  EXPECT_EQ(o.commits, n) << o.message;
  std::vector<std::string> body = LogBody(o.logFile);
  EXPECT_EQ(std::count_if(body.begin(), body.end(), IsGroupRolledBackLine), 1);
  EXPECT_EQ(std::count(body.begin(), body.end(), "Commit !!"), n);
  for (const Doc& d : docs) ExpectState(d, Cancelled(d, true));
}

}  // namespace helmsor::test
