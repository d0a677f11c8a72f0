// Runs in processes of their own (btsvr): two at once over one company
// database, and one killed in the middle.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Conformance.h"
#include "support/TestSupport.h"

namespace helmsor::test {

namespace {

int CommittedSoFar(Installation& inst) {
  return std::stoi(inst.Query("SELECT COUNT(*) FROM AJSTA WHERE TA014='N'")[0][0]);
}

// Every voucher is either fully cancelled or untouched, and no header or
// notes document points at a cancelled voucher. Returns the cancelled count.
int CheckInvariants(Installation& inst, const std::vector<Doc>& docs, bool voided) {
  int cancelled = 0;
  for (const Doc& d : docs) {
    DocState s = StateOf(inst, d);
    if (s == Cancelled(d, voided)) {
      ++cancelled;
    } else {
      EXPECT_EQ(Describe(s), Describe(Untouched(d))) << d.journalType << "-" << d.journalNo;
    }
  }
  EXPECT_EQ(inst.Query("SELECT COUNT(*) FROM AJSTA J JOIN ACTTA C ON J.TA004=C.TA001 AND J.TA005=C.TA002 "
                       "WHERE J.TA014='Y' AND C.TA010<>'N'")[0][0],
            "0");
  EXPECT_EQ(inst.Query("SELECT COUNT(*) FROM NOTTD N JOIN ACTTA C ON N.TD006=C.TA001 AND N.TD007=C.TA002 "
                       "WHERE C.TA010<>'N'")[0][0],
            "0");
  return cancelled;
}

}  // namespace

TEST_P(Conformance, TwoRunsAtOnceCancelEachVoucherOnce) {
  const int n = 400;
  std::vector<Doc> docs = SeedMany(*inst, n);
  JobArgs a;
  pid_t first = StartBtsvr(*inst, a, "A");
  pid_t second = StartBtsvr(*inst, a, "B");
  int statusA = 0, statusB = 0;
  Outcome oa = WaitBtsvr(*inst, first, "A", &statusA);
  Outcome ob = WaitBtsvr(*inst, second, "B", &statusB);
  // Each finishes cleanly; a run that comes too late finds nothing.
  for (const Outcome* o : {&oa, &ob}) {
    EXPECT_GE(o->commits, 0) << o->error;
    EXPECT_EQ(o->rollbacks, 0) << o->error;
  }
  EXPECT_EQ(oa.commits + ob.commits, n) << oa.message << " / " << ob.message;
  // The same state as after one run: every voucher voided once (FLAG 2).
  for (const Doc& d : docs) ExpectState(d, Cancelled(d, true));
}

namespace {

void KillMidRunAndFinish(Installation& inst, int commitInterval) {
  const int n = 6000;
  std::vector<Doc> docs = SeedMany(inst, n);
  JobArgs a;
  a.log = "N";
  a.commitInterval = commitInterval;
  pid_t pid = StartBtsvr(inst, a, "K");
  bool killed = false;
  for (int i = 0; i < 200000 && !killed; ++i) {
    int ws = 0;
    ASSERT_EQ(waitpid(pid, &ws, WNOHANG), 0) << "the run ended before it could be killed";
    if (CommittedSoFar(inst) >= 20) {
      ASSERT_EQ(kill(pid, SIGKILL), 0);
      killed = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ASSERT_TRUE(killed);
  int status = 0;
  WaitBtsvr(inst, pid, "K", &status);
  EXPECT_EQ(status, -1);

  int done = CheckInvariants(inst, docs, true);
  EXPECT_GT(done, 0);
  EXPECT_LT(done, n);

  Outcome rest = RunJob(inst, JobParams(a));
  EXPECT_EQ(rest.commits, n - done) << rest.message;
  EXPECT_EQ(rest.rollbacks, 0);
  EXPECT_EQ(CheckInvariants(inst, docs, true), n);
}

}  // namespace

TEST_P(KilledRun, LeavesEveryVoucherWholeAndTheNextRunFinishes) {
  // One transaction per voucher, and a hundred (killed inside a group).
  for (int k : {0, 100}) {
    SCOPED_TRACE("commit interval " + std::to_string(k));
    inst = GetParam().make();
    KillMidRunAndFinish(*inst, k);
  }
}

// The journal HelmsorS.ini names is the one the databases keep: WAL marks
// the file's header with format version 2, a rollback journal leaves 1.
TEST(JournalMode, TheConfiguredJournalIsTheDatabasesOwn) {
  const std::pair<std::unique_ptr<Installation> (*)(), char> cases[] = {
      {MakeSQLiteInstallation, 2}, {MakeSQLiteRollbackJournalInstallation, 1}};
  for (const auto& [make, version] : cases) {
    std::unique_ptr<Installation> inst = make();
    SeedMany(*inst, 3);
    Outcome o = RunJob(*inst, JobParams(JobArgs{}));
    EXPECT_EQ(o.commits, 3) << o.message << o.error;
    for (const char* file : {"main.db", "DEMO.db"}) {
      std::string header = ReadFile(inst->WorkDir() + file).substr(0, 20);
      ASSERT_EQ(header.size(), 20u) << file;
      EXPECT_EQ(header[18], version) << file;
      EXPECT_EQ(header[19], version) << file;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Products, KilledRun, ::testing::ValuesIn(BackendsWithEveryJournal()),
                         [](const ::testing::TestParamInfo<Backend>& info) { return info.param.name; });

}  // namespace helmsor::test
