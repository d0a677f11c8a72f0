// A small job through the real lifecycle on SQLite: statements prefixed and
// audited, one transaction per row, tallies in the result, the HTML log.
#include <gtest/gtest.h>

#include "BatchFixture.h"
#include "helmsor/Exceptions.h"
#include "platform/os/Env.h"

namespace helmsor::test {
namespace {

class TdmMarkJob : public TdmBatchProbe<> {
 public:
  TdmMarkJob() : qryMark(NewQuery("qryMark")) {}
  void InitBatch() override {
    TdmBatch::InitBatch();
    SetBatchID("MarkJob");
  }
  void PrepareBatch() override {
    SetQuerySQL(qryMain, " SELECT ID, NAME FROM $$ITEMS ORDER BY ID ");
    SetQuerySQL(qryMark, " UPDATE $$ITEMS SET DONE=1 WHERE ID=:ID ");
  }
  void DoOneBatch() override {
    std::string name = qryMain.FieldByName("NAME").AsString();
    WriteLog("row " + name);
    ExecQuery(qryMark, Variant::ArrayOf({Variant(static_cast<int32_t>(qryMain.FieldByName("ID").AsInteger()))}));
    if (name == "fail") throw Exception("refused");
    if (name == "skip") SkipUnit("left alone after its write");
  }
  TQvADOQuery& qryMark;
};

// The switch is the second of the nested texts. The log's name joins the first and last elements:
// "Q001" and "0001" give Q0010001.htm. Element 4 is the company database, which a test below
// replaces.
Variant Params(const char* queue, const char* logSwitch = "Y") {
  return Variant::ArrayOf({Variant(queue), Variant("C1"), Variant("U1"), Texts({"p0", logSwitch, "last"}),
                           Variant("COMP"), Variant("0001")});
}

class Run : public ::testing::Test {
 protected:
  Run() {
    // The flags sit at the edges of the wrap FLAG%999+1: 998 gives 999, and 999 gives 1. Row 2
    // keeps its 1, since its update is rolled back. The ADMMF row supplies the group that
    // FUserGroup must show.
    inst.ExecCompany("INSERT INTO ADMMF (MF001, MF004) VALUES ('U1', 'G<1>');"
                     "INSERT INTO ITEMS (ID, NAME, FLAG) VALUES (1, 'a', 998), (2, 'fail', 1), (3, 'c', 999)");
  }
  Installation inst;
  TdmMarkJob job;
};

TEST_F(Run, RowsAreAuditedTalliedAndLogged) {
  job.RunBatch(Params("Q001"));
  EXPECT_EQ(job.ResultMessage(), "Commits: 2 Records, RollBacks: 1 Records; ");
  EXPECT_EQ(job.ResultCode(), "E;-1; ");
  EXPECT_EQ(inst.QueryCompany("SELECT group_concat(DONE || '/' || FLAG, ' ') FROM (SELECT * FROM ITEMS ORDER BY ID)"),
            "1/999 0/1 1/1");
  EXPECT_EQ(inst.QueryCompany("SELECT MODIFIER || COMPANY FROM ITEMS WHERE ID=1"), "U1C1");
  EXPECT_EQ(job.FUserGroup, "G<1>");

  std::string log = ReadFile(inst.LogDir() + "Q0010001.htm");
  EXPECT_NE(log.find("LogFile of MarkJob User :U1 DateTime: "), std::string::npos);
  // A rollback is followed by a line naming the row and the failure's text;
  // both stand out in colour, the "RollBack !!" line itself unchanged.
  const std::string style =
      "display:inline;white-space:pre-wrap;overflow-wrap:anywhere;color:#B00000;background:#FFE8E8";
  EXPECT_NE(log.find("row a\r\nCommit !!\r\nrow fail\r\n<PRE STYLE=\"" + style +
                     "\">\r\nRollBack !!\r\nRollBack reason: row 2: refused</PRE>\r\n"
                     "row c\r\nCommit !!\r\n" +
                     std::string(69, '=') + "\r\nCommits: 2 Records, RollBacks: 1 Records; \r\n</PRE>\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.substr(log.size() - 9), "</HTML>\r\n");
}

TEST_F(Run, UnitThatWritesAndThenSkipsInsideAGroupLeavesNoTraceOfItsWrite) {
  inst.WriteIni("CommitInterval=10\r\n");  // in [BATCH Setting]
  inst.ExecCompany("INSERT INTO ITEMS (ID, NAME, FLAG) VALUES (4, 'skip', 5), (5, 'e', 7)");
  job.RunBatch(Params("Q001"));
  EXPECT_EQ(job.ResultMessage(), "Commits: 3 Records, RollBacks: 1 Records, Skipped: 1 Records; ");
  // Row 4 is as it was: neither marked nor audited; its neighbours in the
  // group are committed.
  EXPECT_EQ(inst.QueryCompany("SELECT group_concat(DONE || '/' || FLAG || '/' || MODIFIER, ' ') FROM "
                              "(SELECT * FROM ITEMS ORDER BY ID)"),
            "1/999/U1 0/1/ 1/1/U1 0/5/ 1/8/U1");
  EXPECT_NE(ReadFile(inst.LogDir() + "Q0010001.htm").find("Skipped: row 4: left alone after its write"), std::string::npos);
}

// A group the database rolls back is done again row by row; a row of it
// whose preparation failed keeps its report, as it would without groups.
TEST_F(Run, RowThatFailedBeforeItsUnitKeepsItsReportWhenItsGroupIsRedone) {
  class PreparingJob : public TdmMarkJob {
   public:
    bool BeforeOneBatch() override {
      TdmMarkJob::BeforeOneBatch();
      if (qryMain.FieldByName("NAME").AsString() == "before") throw Exception("not prepared");
      return true;
    }
    void DoOneBatch() override {
      // Ends the whole transaction: the group is lost, and alone the unit's
      // commit finds no transaction.
      if (qryMain.FieldByName("NAME").AsString() == "lose") dbBatch.ExecDirect("ROLLBACK");
      TdmMarkJob::DoOneBatch();
    }
  };
  inst.ExecCompany("DELETE FROM ITEMS; INSERT INTO ITEMS (ID, NAME, FLAG) VALUES "
                   "(1, 'a', 1), (2, 'before', 2), (3, 'lose', 3), (4, 'd', 4)");
  for (const char* interval : {"1", "10"}) {
    SCOPED_TRACE(std::string("commit interval ") + interval);
    inst.WriteIni(std::string("CommitInterval=") + interval + "\r\n");
    PreparingJob one;
    one.RunBatch(Params("Q001"));
    EXPECT_EQ(one.ResultMessage(), "Commits: 2 Records, RollBacks: 1 Records, Failed before: 1 Records; ");
    std::string log = ReadFile(inst.LogDir() + "Q0010001.htm");
    EXPECT_NE(log.find("Failed before: row 2: not prepared"), std::string::npos) << log;
    inst.ExecCompany("UPDATE ITEMS SET DONE=0");
  }
}

TEST_F(Run, LogSwitchedOffWritesNoFile) {
  // The blanks around N must not matter: the log is still switched off, while the result keeps its
  // tallies.
  job.RunBatch(Params("Q001", " N "));
  EXPECT_EQ(job.ResultMessage(), "Commits: 2 Records, RollBacks: 1 Records; ");
  EXPECT_FALSE(FileExists(inst.LogDir() + "Q0010001.htm"));
}

// A log name no record can take is refused before the first unit, not
// found when the log is saved after every unit committed.
TEST_F(Run, LogNameNoRecordCanTakeIsRefusedBeforeAnyWork) {
  struct Case {
    std::string queue, named;
  } cases[] = {
      {"../Q001", "the log name ../Q0010001 is not a plain file name"},
      {"Q\x01Q", "is not a plain file name"},
      {std::string(300, 'Q'), "is 304 bytes long; the record's file names take at most 191"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue.substr(0, 10));
    TdmMarkJob fresh;
    fresh.RunBatch(Params(c.queue.c_str()));
    EXPECT_NE(fresh.ResultMessage().find("The run is refused: no record can be kept: "), std::string::npos)
        << fresh.ResultMessage();
    EXPECT_NE(fresh.ResultMessage().find(c.named), std::string::npos) << fresh.ResultMessage();
    EXPECT_EQ(fresh.Outcome().noRecord.empty(), false);
    EXPECT_EQ(inst.QueryCompany("SELECT sum(DONE) FROM ITEMS"), "0");
    EXPECT_FALSE(FileExists(inst.Root() + "Q0010001.htm"));
  }
}

TEST_F(Run, CompanyDatabaseNameWithOtherCharactersIsNotUsed) {
  // Without a company database the group is looked up in the main database.
  inst.ExecMain("CREATE TABLE ADMMF (MF001 TEXT, MF004 TEXT)");
  Variant p = Params("Q001");
  // The semicolon and the blank make the name unusable, so the run goes on as if no company
  // database were given, and no row is marked.
  p[4] = Variant("COMP; DROP");
  job.RunBatch(p);
  EXPECT_NE(job.ResultMessage().find("No Connection !!; "), std::string::npos);
  EXPECT_EQ(inst.QueryCompany("SELECT sum(DONE) FROM ITEMS"), "0");
}

// A NUL in any text of the array would cut a statement short where the
// database reads it: the run is refused naming the element, and nothing runs.
TEST_F(Run, ParameterHoldingANulIsRefusedBeforeAnyStatement) {
  const std::string nul("x\0y", 3);
  struct Case {
    int index;      // element of the array, -1: inside the job's array
    std::string place;
  } cases[] = {{0, "queue"}, {1, "company"}, {2, "user"}, {-1, "job[1]"}, {4, "connection"}, {5, "logName"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    TdmMarkJob fresh;
    Variant p = Params("Q001");
    if (c.index >= 0) {
      p[c.index] = Variant(nul);
    } else {
      p[3] = Texts({"p0", "Y", "last"});
      p[3][1] = Variant(nul);
    }
    fresh.RunBatch(p);
    EXPECT_NE(fresh.ResultMessage().find("The job parameter \"" + c.place + "\" holds a NUL character; the run is refused"),
              std::string::npos)
        << fresh.ResultMessage();
    EXPECT_EQ(inst.QueryCompany("SELECT sum(DONE) FROM ITEMS"), "0");
  }
}

// A machine without the translation library anywhere.
class NoTranslatorEnv : public EnvWrapper {
 public:
  // The object installs itself here and takes itself out in the destructor, so it has to outlive
  // the RunBatch call it is meant for.
  NoTranslatorEnv() : EnvWrapper(Env::Default()) { SetCurrentEnv(this); }
  ~NoTranslatorEnv() override { SetCurrentEnv(nullptr); }
  std::unique_ptr<DynLib> LoadLibrary(const std::string& p) override {
    if (p.find("Dodaradadi") != std::string::npos) throw EOSError("Cannot load library \"" + p + "\"", ENOENT);
    return EnvWrapper::LoadLibrary(p);
  }
};

TEST_F(Run, ABig5InterfaceWithoutTheTranslationLibraryFailsWhereTheProgressWindowIsMade) {
  NoTranslatorEnv env;
  WriteFile(inst.Root() + "HelmsorC.ini", "[CodePage]\r\nUICodePage=950\r\n");
  std::string error;
  try {
    job.RunBatch(Params("Q001"));
  } catch (const Exception& e) {
    error = e.Message();
  }
  EXPECT_EQ(error, "Load Library Dodaradadi.dll Error!");
  EXPECT_EQ(inst.QueryCompany("SELECT sum(DONE) FROM ITEMS"), "0");  // no row was touched
  EXPECT_EQ(job.ResultMessage(), "Commits: 0 Records, RollBacks: 0 Records; ");
}

}  // namespace
}  // namespace helmsor::test
