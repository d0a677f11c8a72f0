// The context check, the version detection and the user group.
#include <gtest/gtest.h>

#include "BatchFixture.h"
#include "batch/BaseBatchSDU.h"

namespace helmsor::test {
namespace {

TEST(Context, AllFiveMissingAreRecordedAndLoggedInOrder) {
  TdmProbe m;
  m.FDBType = 1;
  m.FWriteLog = true;
  m.StartLog();
  EXPECT_FALSE(m.CheckBatchContext());
  EXPECT_EQ(m.FResultMessage, "No UserID !!; No Connection !!; No CompanyID !!; No BatchID !!; No QueueID !!; ");
  EXPECT_EQ(m.FResultCode, "E;-1; E;-1; E;-1; E;-1; E;-1; ");
  const TLogLines& log = *m.LogLines();
  // StartLog has already put seven header lines at indexes 0 to 6, so the five errors take 7 to 11
  // and the count is 12.
  ASSERT_EQ(log.Count(), 12);
  EXPECT_EQ(log[7], "No UserID !!");
  EXPECT_EQ(log[11], "No QueueID !!");
  // Oracle: no version query.
  EXPECT_EQ(m.qryMain.SQL().Count(), 0);
  EXPECT_EQ(m.FSQLVersion, "");
}

TEST(Context, BlankUserIsPresentAndEarlierErrorsFailTheCheck) {
  TdmProbe m;
  m.FDBType = 3;
  m.FUserID = " ";
  m.FConnection = "COMP";
  m.FCompanyID = "C1";
  m.SetBatchID("Job");
  m.SetQueueID("   ");
  EXPECT_FALSE(m.CheckBatchContext());
  EXPECT_EQ(m.FResultMessage, "No QueueID !!; ");
  m.SetQueueID("Q1");
  // The first check left its queue error recorded, and a recorded error fails a check, as the last
  // two lines show. The pass below needs that error gone and the empty text not counted as a new
  // one.
  m.AddError("");
  EXPECT_TRUE(m.CheckBatchContext());
  m.AddError("service failed");
  EXPECT_FALSE(m.CheckBatchContext());
}

TEST(Context, VersionTextMapping) {
  // 6.50 wins over 7.00 even when it stands later in the text, as the last row shows. The 2019
  // server maps to 8.0 although its number is 15.0.
  const std::pair<const char*, const char*> cases[] = {
      {"Microsoft SQL Server  6.50 - 6.50.201 (Intel X86)", "6.5"},
      {"Microsoft SQL Server  7.00 - 7.00.623 (Intel X86)", "7.0"},
      {"Microsoft SQL Server  2000 - 8.00.194 (Intel X86)", "8.0"},
      {"Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64)", "8.0"},
      {"Server 7.00 build 6.50", "6.5"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(SqlVersionFromText(text), expected) << text;
}

class ContextDb : public ::testing::Test, public ConnectedProbe {};

TEST_F(ContextDb, VersionQueryThatFailsIsRecorded) {
  probe.FDBType = 0;  // the SQL Server query, which SQLite does not know
  probe.FCompanyID = "C1";
  probe.SetBatchID("Job");
  probe.SetQueueID("Q1");
  probe.FWriteLog = true;
  probe.StartLog();
  EXPECT_FALSE(probe.CheckBatchContext());
  // The result and the log line differ by one blank before the exclamation marks, and both
  // spellings are fixed here.
  EXPECT_EQ(probe.FResultMessage, "Can not find @@version !!; ");
  EXPECT_EQ((*probe.LogLines())[7], "Can not find @@version  !!");
  EXPECT_EQ(probe.FSQLVersion, "");
}

TEST_F(ContextDb, UserGroupIsReadWithTheUserAsParameter) {
  inst.ExecCompany("INSERT INTO ADMMF (MF001, MF004) VALUES ('U1', 'G1'), ('O''R', 'G2')");
  EXPECT_EQ(probe.GetUserGroup(), "G1");
  probe.FUserID = "O'R";
  EXPECT_EQ(probe.GetUserGroup(), "G2");
  // Bound as a value, this text equals no MF001 and gives an empty group. Pasted into the
  // statement, its quotes would make the condition true for other users' rows.
  probe.FUserID = "x' OR '1'='1";
  EXPECT_EQ(probe.GetUserGroup(), "");
  EXPECT_FALSE(probe.qryMain.Active());
  EXPECT_EQ(probe.qryMain.SQL().Count(), 0);
}

TEST(ContextNoDb, UserGroupLookUpFailureReachesTheCaller) {
  TdmProbe m;
  m.FUserID = "U1";
  EXPECT_THROW(m.GetUserGroup(), std::exception);
  // The SQL text is cleared on the failing path too, so the next use of qryMain starts empty.
  EXPECT_EQ(m.qryMain.SQL().Count(), 0);
}

}  // namespace
}  // namespace helmsor::test
