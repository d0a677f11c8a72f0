// The Tolvan substitute's functions, reached as the batch framework reaches
// them, and a whole run that asks for the service.
#include <gtest/gtest.h>

#include "ServiceInstallation.h"

namespace helmsor::test {
namespace {

// Each test starts with its own installation, a module whose mask asks for smTolvan2 alone, and
// one ACTMC row (MC001 '1', MC014 '2') whose values the tests expect back. An error message left
// by StartServers ends the set-up before that row is written.
class TolvanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_->FServerMask = smTolvan2;
    m_->StartServers();
    ASSERT_EQ(m_->ResultMessage(), "");
    inst_.ExecCompany("INSERT INTO ACTMC (MC001, MC014) VALUES ('1', '2')");
  }

  Variant SimpleSQL(const std::string& sql) {
    return m_->CallServerFunc("SimpleSQL", Variant::ArrayOf({Variant(sql), Variant("MC014")}));
  }

  // Must stay declared before m_, whose initializer calls inst_.NewModule(). Members die in
  // reverse order, so the module also goes while the installation still exists.
  ServiceInstallation inst_;
  std::unique_ptr<TdmBatchProbe<>> m_ = inst_.NewModule();
};

TEST_F(TolvanTest, SimpleSQLAnswersRowsOfValuesFromTheCompanyDatabase) {
  // MC014 is asked for first, so rows[0][0] is "2" and rows[0][1] is "1". The final semicolon must
  // be accepted.
  Variant rows = SimpleSQL("Select MC014, MC001 FROM $$ACTMC as ACTMC;");
  ASSERT_TRUE(rows.IsArray());
  ASSERT_EQ(rows.HighBound(), 0);
  EXPECT_EQ(rows[0][0].AsString(), "2");
  EXPECT_EQ(rows[0][1].AsString(), "1");
  // A semicolon inside a quoted literal does not end the statement. No matching row gives an empty
  // array, with HighBound -1, and not a null.
  Variant none = SimpleSQL("SELECT MC014 FROM $$ACTMC WHERE MC001='x;y'");
  ASSERT_TRUE(none.IsArray());
  EXPECT_EQ(none.HighBound(), -1);
}

TEST_F(TolvanTest, SimpleSQLRefusesAnythingButOneSelect) {
  const char* refused[] = {
      "DELETE FROM $$ACTMC",
      "UPDATE $$ACTMC SET MC014='3'",
      "SELECT MC014 FROM $$ACTMC; DELETE FROM $$ACTMC",
      "SELECT MC014 FROM $$ACTMC -- ; DELETE",
      "SELECT * INTO COPY FROM $$ACTMC",
      "WITH X AS (SELECT 1) SELECT * FROM X",
      "SELECTX FROM $$ACTMC",
      "",
  };
  for (const char* sql : refused) {
    try {
      SimpleSQL(sql);
      ADD_FAILURE() << "accepted: " << sql;
    } catch (const Exception& e) {
      // The text is checked too, so an ordinary SQL error does not pass for a refusal.
      EXPECT_NE(std::string(e.what()).find("SimpleSQL refuses the statement"), std::string::npos) << e.what();
    }
  }
  // Neither the DELETE nor the UPDATE reached the table.
  EXPECT_EQ(inst_.QueryCompany("SELECT MC014 FROM ACTMC"), "2");
}

TEST_F(TolvanTest, SimpleSQLRefusesACompanyDatabaseThatIsNoPlainName) {
  // Changed only after SetUp has started the service for "COMP", so it is the call that has to
  // throw.
  m_->FConnection = "COMP; DROP";
  EXPECT_THROW(SimpleSQL("SELECT MC014 FROM $$ACTMC"), Exception);
}

TEST_F(TolvanTest, UDFTimesAreEmptyByDefaultAndComeFromTheSettings) {
  Variant args = Variant::ArrayOf({Variant("VCHX12")});
  EXPECT_EQ(m_->CallServerFunc("GetUDFTimes", args).AsString(), "");
  inst_.ExecMain("INSERT INTO TOLVAN_UDFTIMES (COMPANY, PROGRAM, UDFTIMES) VALUES ('C1', 'VCHX12', '2')");
  // The row was added after the service started, so settings must be read at the call and not kept
  // from the start.
  EXPECT_EQ(m_->CallServerFunc("GetUDFTimes", args).AsString(), "2");
  EXPECT_TRUE(m_->CallServerFunc("DoUpdateUDFFields", Variant::ArrayOf({Variant(m_->GetRunGUID())})).AsBool());
  EXPECT_THROW(m_->CallServerFunc("NoSuchFunction", args), Exception);
}

// A job that asks for the Tolvan service and reads a setting through it.
class TolvanJob : public TdmBatchProbe<> {
 public:
  // The mask has to be in place before PrepareBatch, which already calls the service.
  void InitBatch() override {
    TdmBatch::InitBatch();
    SetBatchID("Vchx12");
    FServerMask = smTolvan2;
  }
  void PrepareBatch() override {
    Variant rows = CallServerFunc("SimpleSQL", Variant::ArrayOf({Variant("Select MC014 FROM $$ACTMC as ACTMC"),
                                                                 Variant("MC014")}));
    option = rows[0][0].AsString();
    qryMain.SQLAdd("SELECT ID FROM $$ITEMS");
  }
  std::string option;
};

TEST_F(TolvanTest, RunReachesTheSubstituteThroughTheRegistry) {
  inst_.ExecMain("INSERT INTO TOLVAN_UDFTIMES (COMPANY, PROGRAM, UDFTIMES) VALUES ('C1', 'VCHX12', '1')");
  inst_.ExecCompany("INSERT INTO ADMMF (MF001, MF004) VALUES ('U1', 'G1'); INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a')");
  TolvanJob job;
  Variant own = Variant::ArrayOf({Variant("Y"), Variant("last")});
  job.RunBatch(Variant::ArrayOf({Variant("Q1"), Variant("C1"), Variant("U1"), own, Variant("COMP"), Variant("01")}));
  EXPECT_EQ(job.option, "2");
  EXPECT_EQ(job.FUDFTimes, "1");
  EXPECT_EQ(job.FRunGUID.size(), 36u);  // made for DoUpdateUDFFields
  // ITEMS holds one row and the main query selects it, hence one committed record.
  EXPECT_EQ(job.ResultMessage(), "Commits: 1 Records, RollBacks: 0 Records; ");
}

}  // namespace
}  // namespace helmsor::test
