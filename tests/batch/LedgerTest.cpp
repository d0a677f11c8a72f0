// The run's ledger on its own, without a database: the tallies of the units,
// reports held across a group, a lost group's redo, when a unit joins a
// group, and the outcome handed to the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "batch/RunLedger.h"
#include "helmsor/Exceptions.h"

namespace helmsor::test {
namespace {

// What the host hears.
class Recorder : public RunObserver {
 public:
  void UnitEnded(const UnitReport& unit) override { units.push_back(unit.outcome + "@" + std::to_string(unit.row)); }
  void RunClosed(const RunOutcome& outcome) override {
    closed = outcome;
    ++closes;
  }
  std::vector<std::string> units;
  RunOutcome closed;
  int closes = 0;
};

// A results file in memory that can be made to fail.
class MemFile : public AppendableFile {
 public:
  explicit MemFile(std::string* text, const bool* fail) : text_(text), fail_(fail) {}
  void Append(std::string_view data) override {
    if (*fail_) throw EInOutError("disk full: " + path_, 28);
    text_->append(data);
    ++appends;
  }
  int appends = 0;
  const std::string& Path() const override { return path_; }

 private:
  std::string* text_;
  const bool* fail_;
  std::string path_ = "mem.jsonl";
};

struct Host {
  RunOptions options;
  std::atomic<bool> stop{false};
  Recorder observer;
  HostHooks hooks;
  Host() {
    hooks.runOptions = &options;
    hooks.stopRequest = &stop;
    hooks.runObserver = &observer;
  }
  RunLedger NewLedger() { return RunLedger(&hooks, "run-1"); }
};

// One unit of the walk: the next row, reported with this outcome.
void Report(RunLedger& l, UnitOutcome outcome, bool counted = true) {
  ++l.rowNo;
  if (UnitReport* u = l.Hold(outcome, counted, l.WantsUnits())) {
    u->row = l.rowNo;
    u->outcome = outcome == UnitOutcome::Committed ? "committed" : "other";
  }
}

// The same for a voucher of the open group, on qryMain's row recNo.
void ReportInGroup(RunLedger& l, UnitOutcome outcome, int64_t recNo) {
  Report(l, outcome);
  l.AddToGroup(recNo);
}

TEST(Ledger, TalliesEveryOutcomeAndLeavesAnUncountedCommitOut) {
  RunLedger l(nullptr, "run-1");
  for (UnitOutcome o : {UnitOutcome::Committed, UnitOutcome::WouldCommit, UnitOutcome::RolledBack,
                        UnitOutcome::InDoubt, UnitOutcome::Skipped, UnitOutcome::Skipped,
                        UnitOutcome::FailedBefore})
    Report(l, o);
  Report(l, UnitOutcome::Committed, false);
  l.Settle();
  EXPECT_EQ(l.Held(), 0u);
  EXPECT_EQ(l.commits, 2);  // the dry run's would-commit counts as the commit it stands for
  EXPECT_EQ(l.rollbacks, 1);
  EXPECT_EQ(l.inDoubt, 1);
  EXPECT_EQ(l.skipped, 2);
  EXPECT_EQ(l.failedBefore, 1);
  const RunOutcome& o = l.Close({});
  EXPECT_EQ(o.committed, 2);
  EXPECT_EQ(o.rolledBack, 1);
  EXPECT_EQ(o.inDoubt, 1);
  EXPECT_EQ(o.skipped, 2);
  EXPECT_EQ(o.failedBefore, 1);
}

TEST(Ledger, ReportsWaitForTheGroupsCommitAndTheResultsFileGetsThemThen) {
  Host host;
  RunLedger l = host.NewLedger();
  std::string text;
  bool fail = false;
  l.results = std::make_unique<TResultsFile>(std::make_unique<MemFile>(&text, &fail));
  l.OpenGroup(7);
  for (int i = 0; i < 3; ++i) {
    ReportInGroup(l, UnitOutcome::Committed, 100 + i);
    l.Settle();
  }
  // Held while the group's transaction is open: nothing is final yet.
  EXPECT_EQ(l.Held(), 3u);
  EXPECT_EQ(l.commits, 0);
  EXPECT_TRUE(host.observer.units.empty());
  EXPECT_EQ(text, "");
  l.GroupCommitted();
  EXPECT_FALSE(l.GroupPending());
  EXPECT_EQ(l.commits, 3);
  EXPECT_EQ(host.observer.units, (std::vector<std::string>{"committed@1", "committed@2", "committed@3"}));
  EXPECT_NE(text.find("\"row\":3"), std::string::npos) << text;

  // Without a handler a line that cannot be written closes the file; the
  // tally and the host are told all the same.
  fail = true;
  Report(l, UnitOutcome::RolledBack);
  l.Settle();
  EXPECT_EQ(l.results, nullptr);
  EXPECT_EQ(l.rollbacks, 1);
  EXPECT_EQ(host.observer.units.size(), 4u);
}

// A ledger whose results file can be made to fail and whose handler takes
// the rest of the record to a second file.
struct MovingRecord {
  Host host;
  std::string first, second;
  bool fail = false, never = false;
  std::vector<std::string> lost;
  MemFile* firstFile = nullptr;
  RunLedger l;
  MovingRecord()
      : l(&host.hooks, "run-1", [this](const std::string& why) {
          lost.push_back(why);
          l.results = std::make_unique<TResultsFile>(std::make_unique<MemFile>(&second, &never));
        }) {
    auto file = std::make_unique<MemFile>(&first, &fail);
    firstFile = file.get();
    l.results = std::make_unique<TResultsFile>(std::move(file));
  }
};

TEST(Ledger, ALineThatCannotBeWrittenGoesToTheFileTheHandlerGives) {
  MovingRecord r;
  RunLedger& l = r.l;
  Report(l, UnitOutcome::Committed);
  l.Settle();
  r.fail = true;
  Report(l, UnitOutcome::Committed);
  l.Settle();
  ASSERT_EQ(r.lost.size(), 1u);
  EXPECT_NE(r.lost[0].find("disk full"), std::string::npos);
  EXPECT_NE(r.first.find("\"row\":1"), std::string::npos) << r.first;
  EXPECT_NE(r.second.find("\"row\":2"), std::string::npos) << r.second;
  EXPECT_EQ(l.commits, 2);
}

// After its commit a group's lines reach the file in one write; when that
// write fails, all of them go to the handler's file and none stays behind.
TEST(Ledger, AGroupsLinesAreWrittenTogetherAndMoveTogetherWhenTheWriteFails) {
  MovingRecord r;
  RunLedger& l = r.l;
  auto group = [&](int64_t recNo) {
    l.OpenGroup(3);
    for (int i = 0; i < 3; ++i) {
      ReportInGroup(l, UnitOutcome::Committed, recNo + i);
      l.Settle();
    }
    l.GroupCommitted();
  };
  auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  group(100);
  EXPECT_EQ(r.firstFile->appends, 1);
  EXPECT_EQ(lines(r.first), 3) << r.first;
  EXPECT_EQ(r.host.observer.units.size(), 3u);

  r.fail = true;
  group(200);
  ASSERT_EQ(r.lost.size(), 1u);
  EXPECT_EQ(lines(r.first), 3) << r.first;
  EXPECT_EQ(lines(r.second), 3) << r.second;
  for (int row = 4; row <= 6; ++row)
    EXPECT_NE(r.second.find("\"row\":" + std::to_string(row) + ","), std::string::npos) << r.second;
  EXPECT_EQ(l.commits, 6);
  EXPECT_EQ(r.host.observer.units.size(), 6u);
}

TEST(Ledger, ALostGroupIsRedoneFromItsRowsAndNothingOfItIsReported) {
  Host host;
  RunLedger l = host.NewLedger();
  host.options.commitInterval = 2;  // a ledger keeps the options it began with
  l.SetCommitInterval(3);
  EXPECT_EQ(l.CommitInterval(), 3);
  l.OpenGroup(12);
  ReportInGroup(l, UnitOutcome::Committed, 40);
  ReportInGroup(l, UnitOutcome::RolledBack, 41);
  EXPECT_FALSE(l.GroupDue());
  l.LoseGroup("database or disk is full");
  EXPECT_TRUE(l.GroupDue());
  RunLedger::LostGroup lost = l.TakeLostGroup();
  EXPECT_EQ(lost.rows, (std::vector<std::pair<int64_t, int64_t>>{{40, 1}, {41, 2}}));
  EXPECT_EQ(lost.logMark, 12);
  EXPECT_EQ(lost.reason, "database or disk is full");
  EXPECT_FALSE(l.GroupPending());
  // The group's held reports went with it; the redone units, each alone,
  // are final at once.
  EXPECT_EQ(l.Held(), 0u);
  l.redoing = true;
  l.rowNo = 0;
  Report(l, UnitOutcome::Committed);
  l.Settle();
  Report(l, UnitOutcome::Committed);
  l.Settle();
  EXPECT_EQ(l.commits, 2);
  EXPECT_EQ(l.rollbacks, 0);
  EXPECT_EQ(host.observer.units, (std::vector<std::string>{"committed@1", "committed@2"}));
}

TEST(Ledger, AGroupOpenWhenTheWalkEndsIsAbandonedUnreported) {
  Host host;
  RunLedger l = host.NewLedger();
  l.OpenGroup(0);
  ReportInGroup(l, UnitOutcome::Committed, 1);
  l.AbandonGroup();
  EXPECT_FALSE(l.GroupPending());
  l.Flush();
  EXPECT_EQ(l.commits, 0);
  EXPECT_TRUE(host.observer.units.empty());
}

TEST(Ledger, AnInDoubtCommitOfAGroupMarksOnlyItsHeldCommits) {
  Host host;
  RunLedger l = host.NewLedger();
  l.OpenGroup(0);
  ReportInGroup(l, UnitOutcome::Skipped, 5);
  ReportInGroup(l, UnitOutcome::Committed, 6);
  l.CloseGroup();
  EXPECT_EQ(l.HeldCommits(), (std::vector<RunLedger::GroupRow>{{6, 2}}));
  l.HeldCommitsInDoubt("the answer was lost");
  l.GroupCommitted();
  EXPECT_EQ(l.skipped, 1);
  EXPECT_EQ(l.commits, 0);
  EXPECT_EQ(l.inDoubt, 1);
  EXPECT_EQ(host.observer.units.back(), "in_doubt@2");
}

TEST(Ledger, APreviewKeepsNoRecordAndADryRunCommitsNoUnit) {
  struct {
    bool preview, dryRun;
    bool keepsRecord, changesData, commitsUnits;
  } const cases[] = {
      {false, false, true, true, true},
      {true, false, false, false, true},
      {false, true, true, false, false},
  };
  for (const auto& c : cases) {
    Host host;
    host.options.preview = c.preview;
    host.options.dryRun = c.dryRun;
    RunLedger l = host.NewLedger();
    EXPECT_EQ(l.KeepsRecord(), c.keepsRecord) << c.preview << c.dryRun;
    EXPECT_EQ(l.ChangesData(), c.changesData) << c.preview << c.dryRun;
    EXPECT_EQ(l.CommitsUnits(), c.commitsUnits) << c.preview << c.dryRun;
  }
}

struct GroupingCase {
  const char* name;
  int32_t interval;
  bool walking, redoing, dryRun, savepoints;
  bool groups;
};

TEST(Ledger, GroupsOnlyInsideTheWalkWithSavepointsAndNeverInADryRun) {
  const GroupingCase cases[] = {
      {"interval above 1 in the walk", 10, true, false, false, true, true},
      {"interval 1", 1, true, false, false, true, false},
      {"outside the walk", 10, false, false, false, true, false},
      {"redoing a lost group", 10, true, true, false, true, false},
      {"dry run", 10, true, false, true, true, false},
      {"product without savepoints", 10, true, false, false, false, false},
  };
  for (const GroupingCase& c : cases) {
    Host host;
    host.options.dryRun = c.dryRun;
    RunLedger l = host.NewLedger();
    l.SetCommitInterval(c.interval);
    l.walking = c.walking;
    l.redoing = c.redoing;
    EXPECT_EQ(l.Grouping(c.savepoints), c.groups) << c.name;
  }
  // The host's interval takes the place of the configuration's.
  Host host;
  host.options.commitInterval = 5;
  RunLedger l = host.NewLedger();
  l.SetCommitInterval(1);
  EXPECT_EQ(l.CommitInterval(), 5);
}

struct StatusCase {
  const char* name;
  bool stopped, connectionLost, recordLost;
  int64_t notReached;
  const char* reason;
};

TEST(Ledger, TheOutcomeSaysHowTheRunEnded) {
  const StatusCase cases[] = {
      {"ran through", false, false, false, 0, ""},
      {"stopped", true, false, false, 6, "stopped"},
      {"connection lost", false, true, false, 6, "connection lost"},
      // A results line that cannot be written stops the walk like a request.
      {"record lost", true, false, true, 6, "record lost"},
  };
  for (const StatusCase& c : cases) {
    Host host;
    host.options.dryRun = true;
    RunLedger l = host.NewLedger();
    l.selected = 10;
    l.rowsDone = 4;
    l.stopped = c.stopped;
    l.connectionLost = c.connectionLost;
    if (c.recordLost) l.recordLost = "disk full; the rest of the record is in state/QT-1.jsonl";
    l.errors = 3;  // two texts and the closing summary
    l.summaryNote = "  (Error in Deal With User Define Data)\r\n";
    RunLedger::Closing closing;
    closing.closed = true;
    closing.summaryRecorded = true;
    closing.resultCode = "E;-1; ";
    closing.failure = std::make_exception_ptr(EInOutError("gone", 5));
    l.Close(closing);
    const RunOutcome& o = host.observer.closed;
    EXPECT_EQ(host.observer.closes, 1) << c.name;
    EXPECT_TRUE(o.closed) << c.name;
    EXPECT_TRUE(o.dryRun) << c.name;
    EXPECT_FALSE(o.preview) << c.name;
    EXPECT_EQ(o.stopped, c.stopped) << c.name;
    EXPECT_EQ(o.notReached, c.notReached) << c.name;
    EXPECT_EQ(o.notReachedReason, c.reason) << c.name;
    EXPECT_EQ(o.recordLost, l.recordLost) << c.name;
    EXPECT_EQ(o.errors, 2) << c.name;
    EXPECT_EQ(o.note, "(Error in Deal With User Define Data)") << c.name;
    EXPECT_EQ(o.runId, "run-1") << c.name;
    EXPECT_EQ(o.resultCode, "E;-1; ") << c.name;
    EXPECT_NE(o.raised.find("gone"), std::string::npos) << c.name;
    EXPECT_EQ(l.Outcome().notReached, c.notReached) << c.name;
  }
}

TEST(Ledger, AFreshLedgerForgetsTheRunBefore) {
  Host host;
  RunLedger l = host.NewLedger();
  Report(l, UnitOutcome::Committed);
  l.Settle();
  l.stopped = true;
  l.unreachable = "cannot connect";
  l.OpenGroup(3);
  host.stop = true;
  EXPECT_TRUE(l.StopRequested());
  l = RunLedger(nullptr, "run-2");
  EXPECT_EQ(l.commits, 0);
  EXPECT_FALSE(l.stopped);
  EXPECT_EQ(l.unreachable, "");
  EXPECT_FALSE(l.GroupPending());
  EXPECT_FALSE(l.StopRequested());
  EXPECT_FALSE(l.WantsUnits());
  EXPECT_EQ(l.RunId(), "run-2");
  EXPECT_EQ(l.CommitInterval(), 1);
}

}  // namespace
}  // namespace helmsor::test
