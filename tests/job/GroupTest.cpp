// Grouped commits: a hundred vouchers per transaction end with the same
// database, tallies and log as one transaction per voucher, also when
// vouchers fail inside a group and when the database rolls a whole group
// back.
#include <algorithm>

#include "Conformance.h"

namespace helmsor::test {

namespace {

constexpr int kVouchers = 250;

struct GroupRun {
  Outcome outcome;
  std::vector<DocState> states;
  std::vector<std::string> log;
};

// One run over a fresh installation with the vouchers seeded, prepared by
// fail, at commit interval k (in HelmsorS.ini).
GroupRun RunAt(const Backend& b, int k, const char* mode, const std::function<void(Installation&, const std::vector<Doc>&)>& fail) {
  std::unique_ptr<Installation> inst = b.make();
  std::vector<Doc> docs = SeedMany(*inst, kVouchers);
  fail(*inst, docs);
  inst->AddBatchSetting("CommitInterval=" + std::to_string(k));
  JobArgs a;
  a.mode = Variant(mode);
  GroupRun r;
  r.outcome = RunJob(*inst, JobParams(a));
  for (const Doc& d : docs) r.states.push_back(StateOf(*inst, d));
  // Each installation has a database of its own, which failure texts name.
  for (std::string& line : LogBody(r.outcome.logFile)) {
    size_t at = line.find(" on database '");
    if (at != std::string::npos) line.erase(at, line.find('\'', at + 14) + 1 - at);
    r.log.push_back(line);
  }
  return r;
}

// The first line where two logs part, for the failure message.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return "line " + std::to_string(i) + ": '" + a[i] + "' / '" + b[i] + "'";
  return a.size() == b.size() ? "none" : "one log is longer";
}

int Count(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}

}  // namespace

TEST_P(Conformance, VouchersFailingInsideGroupsEndAsWithOneCommitEach) {
  // Failures at the start, the middle and the end of groups, one group with
  // two; every statement kind of the voucher fails somewhere.
  auto fail = [](Installation& inst, const std::vector<Doc>& docs) {
    for (int i : {0, 57, 58, 99, 100, 249}) inst.FailUpdatesOf("AJSTA", "TA002", docs[i].journalNo);
    inst.FailUpdatesOf("ACTTA", "TA002", docs[130].VoucherNo());
  };
  for (const char* mode : {"1", "0"}) {
    SCOPED_TRACE(std::string("cancel mode ") + mode);
    GroupRun alone = RunAt(GetParam(), 1, mode, fail), grouped = RunAt(GetParam(), 100, mode, fail);
    const int failing = std::string(mode) == "1" ? 7 : 6;  // no update of ACTTA when deleting
    EXPECT_EQ(alone.outcome.commits, kVouchers - failing) << alone.outcome.message;
    EXPECT_EQ(alone.outcome.rollbacks, failing);
    EXPECT_EQ(grouped.outcome.commits, alone.outcome.commits) << grouped.outcome.message;
    EXPECT_EQ(grouped.outcome.rollbacks, alone.outcome.rollbacks);
    for (size_t i = 0; i < alone.states.size(); ++i)
      EXPECT_EQ(Describe(grouped.states[i]), Describe(alone.states[i])) << "voucher " << i;
    EXPECT_TRUE(grouped.log == alone.log) << FirstDifference(grouped.log, alone.log);
  }
}

TEST_P(Conformance, GroupTheDatabaseRollsBackIsRedoneOneByOne) {
  auto fail = [](Installation& inst, const std::vector<Doc>& docs) {
    inst.FailTransactionsUpdating("AJSTA", "TA002", docs[150].journalNo);
  };
  GroupRun alone = RunAt(GetParam(), 1, "1", fail), grouped = RunAt(GetParam(), 100, "1", fail);
  EXPECT_EQ(alone.outcome.commits, kVouchers - 1) << alone.outcome.message;
  EXPECT_EQ(alone.outcome.rollbacks, 1);
  // The first group stays committed; the second is redone, its failing
  // voucher rolled back alone; the third is grouped again.
  EXPECT_EQ(grouped.outcome.commits, kVouchers - 1) << grouped.outcome.message;
  EXPECT_EQ(grouped.outcome.rollbacks, 1);
  for (size_t i = 0; i < alone.states.size(); ++i)
    EXPECT_EQ(Describe(grouped.states[i]), Describe(alone.states[i])) << "voucher " << i;
  // The log says so once, and holds each voucher's lines once.
  // It stands out, though every voucher of the group may commit when redone.
  auto redone = std::find_if(grouped.log.begin(), grouped.log.end(), IsGroupRolledBackLine);
  ASSERT_NE(redone, grouped.log.end()) << FirstDifference(grouped.log, alone.log);
  EXPECT_NE(redone->find("transaction refused by the test"), std::string::npos) << *redone;
  std::vector<std::string> log = grouped.log;
  log.erase(log.begin() + (redone - grouped.log.begin()));
  EXPECT_TRUE(log == alone.log) << FirstDifference(log, alone.log);
  EXPECT_EQ(Count(grouped.log, "Commit !!"), kVouchers - 1);
}

}  // namespace helmsor::test
