// The run lifecycle driven through the export of the test job library, on a
// real SQLite installation.
#include <gtest/gtest.h>

#include <string>

#include "host/LoadedLibrary.h"
#include "platform/values/CodePage.h"
#include "platform/os/EnvDefaults.h"
#include "support/Installation.h"

namespace helmsor::test {
namespace {

// Drives the test job through its exported controller and checks the result strings, the rows left
// in the company database and the log files. The fixture is new for each test and seeds five ITEMS
// rows, whose names decide how a row fares: 'fail', 'after' and the blank one take special paths.
// Run packs its arguments into the nested parameter array, executes, and copies the results into
// code_ and message_. Those copies hold the latest run only, so a test that runs twice must check
// the first results before the second call.
class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.ExecCompany(
        "INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a'), (2, 'fail'), (3, 'after'), (4, ' '), (5, 'b');"
        "INSERT INTO ADMMF (MF001, MF004) VALUES ('U1', 'G1');");
  }

  // Runs the test job in the given mode with the log switch.
  void Run(TDLLBaseSvrController& c, const std::string& mode, const std::string& logSwitch = "Y",
           const std::string& queue = "Q001") {
    Variant job = Variant::ArrayOf({Variant(""), Variant(mode), Variant(logSwitch), Variant("last")});
    // Positions matter here, not names. The queue and the last element together name the log file:
    // Q001 and 0001 give Q0010001.htm.
    Variant params = Variant::ArrayOf(
        {Variant(queue), Variant("C1"), Variant("U1"), job, Variant("COMP"), Variant("0001")});
    c.Execute(params);
    code_ = WideToUtf8(c.GetResultCode());
    message_ = WideToUtf8(c.GetResultMessage());
  }

  Installation inst_;
  LoadedLibrary lib_{BuiltLibrary("TestJobS")};
  std::string code_, message_;
};

TEST_F(LifecycleTest, RowsAreCommittedOneByOneAndFailuresRolledBack) {
  auto c = lib_.NewController();
  Run(*c, "rows");
  // Five rows: 'fail' rolls back, 'after' commits and then raises in AfterOneBatch.
  EXPECT_EQ(message_, "Commits: 4 Records, RollBacks: 1 Records; ");
  EXPECT_EQ(code_, "E;-1; ");
  // The inner ORDER BY hands the IDs over in ascending order so the text can be compared. ID 2 is
  // absent because its update was rolled back.
  EXPECT_EQ(inst_.QueryCompany("SELECT GROUP_CONCAT(ID) FROM (SELECT ID FROM ITEMS WHERE DONE=1 ORDER BY ID)"),
            "1,3,4,5");
  // The audited update stamped the row.
  EXPECT_EQ(inst_.QueryCompany("SELECT MODIFIER || '/' || COMPANY || '/' || FLAG FROM ITEMS WHERE ID=1"),
            "U1/C1/2");

  std::string log = ReadFile(inst_.LogDir() + "Q0010001.htm");
  EXPECT_NE(log.find("RollBack !!"), std::string::npos);
  EXPECT_NE(log.find("Commit !!"), std::string::npos);
  size_t first = log.find("BeforeOneBatch or AfterOneBatch Error!!");
  ASSERT_NE(first, std::string::npos);
  // Searching again from first + 1 proves the text occurs once: only 'after' raises outside its
  // row's transaction.
  EXPECT_EQ(log.find("BeforeOneBatch or AfterOneBatch Error!!", first + 1), std::string::npos);
}

TEST_F(LifecycleTest, KeyFieldsSkipRowsWithBlankKeys) {
  auto c = lib_.NewController();
  // Of the five rows, 1, 3 and 5 commit, 2 rolls back and 4 is skipped for its blank name. In
  // "rows" mode row 4 is committed.
  Run(*c, "keys");
  // The skipped row is counted apart, after the commit/rollback text.
  EXPECT_EQ(message_, "Commits: 3 Records, RollBacks: 1 Records, Skipped: 1 Records; ");
  EXPECT_EQ(inst_.QueryCompany("SELECT DONE FROM ITEMS WHERE ID=4"), "0");
}

TEST_F(LifecycleTest, NoRowsAndNoStatementAreRecorded) {
  auto c = lib_.NewController();
  Run(*c, "norows");
  // The result message reaches the host in UTF-16, read back here as UTF-8.
  EXPECT_EQ(message_, "无符合的信息!!; Commits: 0 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(code_, "E;-1; E;-1; ");

  Run(*c, "nosql");
  EXPECT_EQ(message_, "未指定SQL命令; Commits: 0 Records, RollBacks: 0 Records; ");
}

TEST_F(LifecycleTest, SecondRunStartsFromClearedResults) {
  auto c = lib_.NewController();
  Run(*c, "rows");
  inst_.ExecCompany("UPDATE ITEMS SET DONE=0");
  Run(*c, "norows");
  // A leftover from the first run would make this three entries instead of two.
  EXPECT_EQ(code_, "E;-1; E;-1; ");
  EXPECT_EQ(message_.find("Commits: 4"), std::string::npos);
}

TEST_F(LifecycleTest, LogSwitchIsACapitalNOnly) {
  struct Case {
    const char* logSwitch;
    // Surrounding blanks are ignored but case is not, so a small n still writes the log.
    bool written;
  } cases[] = {{" N ", false}, {"n", true}, {"Y", true}};
  for (const Case& k : cases) {
    // Gives each case its own log file (L0x, L1n, L1x); otherwise a file from an earlier case
    // could be mistaken for this one's.
    std::string queue = std::string("L") + (k.written ? "1" : "0") + (k.logSwitch[0] == 'n' ? "n" : "x");
    auto c = lib_.NewController();
    Run(*c, "norows", k.logSwitch, queue);
    EXPECT_EQ(FileExists(inst_.LogDir() + queue + "0001.htm"), k.written) << "switch '" << k.logSwitch << "'";
  }
}

TEST_F(LifecycleTest, SingleStepRunsOneUnitOfWork) {
  auto c = lib_.NewController();
  Run(*c, "single");
  EXPECT_EQ(message_, "Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(inst_.QueryCompany("SELECT DONE FROM ITEMS WHERE ID=1"), "1");
}

TEST_F(LifecycleTest, MissingContextSkipsPreparationButStillCloses) {
  // Without a company database name the user's group is read from the main
  // database, before the context check refuses the run.
  inst_.ExecMain("CREATE TABLE ADMMF (MF001 TEXT, MF004 TEXT)");
  auto c = lib_.NewController();
  Variant job = Variant::ArrayOf({Variant(""), Variant("rows"), Variant("Y"), Variant("")});
  c->Execute(Variant::ArrayOf({Variant(" "), Variant("C1"), Variant(""), job, Variant("bad;name"), Variant("")}));
  std::string msg = WideToUtf8(c->GetResultMessage());
  // The empty user, unusable database name and blank queue are all reported in one run. This is a
  // prefix test, so more text may follow.
  EXPECT_EQ(msg.rfind("No UserID !!; No Connection !!; No QueueID !!; ", 0), 0u) << msg;
  EXPECT_EQ(inst_.QueryCompany("SELECT COUNT(*) FROM ITEMS WHERE DONE=1"), "0");
}

}  // namespace
}  // namespace helmsor::test
