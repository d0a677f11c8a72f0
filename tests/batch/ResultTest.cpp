// Result recording and the company set-up.
#include <gtest/gtest.h>

#include <ostream>

#include "BatchFixture.h"
#include "db/Product.h"
#include "support/FakeEnv.h"

namespace helmsor::test {
namespace {

// One row is a whole history: the texts go to a single probe in order, and code and message are
// the complete fields after the last of them.
struct ErrorCase {
  std::vector<const char*> texts;
  const char* code;
  const char* message;
};
// Test names show the case, not its bytes.
inline void PrintTo(const ErrorCase& p, std::ostream* os) { *os << (p.texts.empty() ? "" : p.texts[0]); }

class Errors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, Recorded) {
  TdmProbe m;
  for (const char* t : GetParam().texts) m.AddError(t);
  EXPECT_EQ(m.FResultCode, GetParam().code);
  EXPECT_EQ(m.FResultMessage, GetParam().message);
}

// The message takes each text trimmed and closed by "; ", and the code gains one "E;-1; " per
// text. A text already contained in the message adds its code but no words, so "XY" then "X"
// leaves "XY; ", while "X" then "XY" gives "X; XY; ". A blank or empty text clears both fields.
INSTANTIATE_TEST_SUITE_P(Cases, Errors, ::testing::Values(
    ErrorCase{{"  lost  \r\n"}, "E;-1; ", "lost; "},
    ErrorCase{{"same", "same"}, "E;-1; E;-1; ", "same; "},
    ErrorCase{{"XY", "X"}, "E;-1; E;-1; ", "XY; "},
    ErrorCase{{"X", "XY"}, "E;-1; E;-1; ", "X; XY; "},
    ErrorCase{{"a", "b", "   "}, "", ""},
    ErrorCase{{"a", ""}, "", ""},
    ErrorCase{{"a; b"}, "E;-1; ", "a; b; "}));

// Set-up with a registry that the test controls.
class SetUpRegistry : public ::testing::Test {
 protected:
  // scoped is given the address of env, so env has to be declared above it: members are built in
  // order of declaration and destroyed in reverse, which also ends m before the environment it ran
  // in.
  SetUpRegistry() : scoped(&env) {}
  FakeEnv env;
  ScopedEnv scoped;
  TdmProbe m;
};

TEST_F(SetUpRegistry, MissingKeyConnectsNothing) {
  m.SetCompanyID(" C1 ");
  // The ID is kept with its blanks even though nothing could be connected.
  EXPECT_EQ(m.FCompanyID, " C1 ");
  EXPECT_FALSE(m.dbBatch.Connected());
  EXPECT_EQ(m.FHomePath, "");
  EXPECT_EQ(m.FLogPath, "");
  // The list exists but is empty; the assertion stops the test before a null pointer could be
  // dereferenced below.
  ASSERT_NE(m.FWorkDLLPaths, nullptr);
  EXPECT_EQ(m.FWorkDLLPaths->Count(), 0);
}

TEST_F(SetUpRegistry, EmptyServerPathConnectsNothing) {
  env.Reg().SetString(RegRoot::LocalMachine, "Software\\QVR\\Helmsor", "ServerPath", "");
  m.SetCompanyID("C1");
  EXPECT_FALSE(m.dbBatch.Connected());
  EXPECT_EQ(m.FHomePath, "");
  EXPECT_EQ(m.FLogPath, "");
  EXPECT_EQ(m.FWorkDLLPaths->Count(), 0);
}

class SetUp : public ::testing::Test {
 protected:
  // Declared before m, so the module and its connection are destroyed before the installation is.
  Installation inst;
  TdmProbe m;
};

TEST_F(SetUp, ConnectsPreparesTheMessageQueryAndTakesTheFolders) {
  inst.ExecMain("INSERT INTO MSGCHT VALUES ('B', '100016', 'no statement')");
  m.SetCompanyID("C1");
  ASSERT_TRUE(m.dbBatch.Connected());
  EXPECT_EQ(m.FHomePath, inst.Root());
  EXPECT_EQ(m.FModiPath, Folder(inst.Root(), {"s_Modi"}));
  EXPECT_EQ(m.FPkgPath, Folder(inst.Root(), {"s_pkg"}));
  EXPECT_EQ(m.FLogPath, inst.LogDir());
  EXPECT_EQ(m.FDBType, 3);
  EXPECT_EQ(m.FWorkDLLPaths->Count(), 1);

  ASSERT_EQ(m.qryMsg.SQL().Count(), 2);
  EXPECT_EQ(m.qryMsg.SQL()[0], "Select TYPE as IDTYPE, ID as IDCODE, MSG as MSG from MSGCHT");
  EXPECT_EQ(m.qryMsg.SQL()[1], " WHERE TYPE=:IDType and ID=:IDCode");
  EXPECT_TRUE(m.qryMsg.Prepared());
  m.qryMsg.ParamByName("IDType").SetAsString("B");
  m.qryMsg.ParamByName("IDCode").SetAsString("100016");
  m.qryMsg.Open();
  EXPECT_EQ(m.qryMsg.FieldByName("MSG").AsString(), "no statement");
}

TEST_F(SetUp, StillConnectedModuleClosesItsDataSetsFirst) {
  m.SetCompanyID("C1");
  m.qryTemp.SQLAdd("SELECT 1 AS X");
  m.qryTemp.Open();
  m.SetCompanyID("C2");
  EXPECT_FALSE(m.qryTemp.Active());
  EXPECT_TRUE(m.dbBatch.Connected());
  EXPECT_EQ(m.FCompanyID, "C2");
}

// The log folder is read before the connection: a run whose database cannot
// be reached keeps its record where BATCHPath says.
TEST_F(SetUp, FailingConnectionKeepsTheFoldersOfTheInstallationOnly) {
  WriteFile(inst.IniFile(),
            "[DBE Setting]\r\nMainDBType=SQLITE\r\nMainDBName=" + inst.Root() + "missing/dir/main.db\r\n"
            "[BATCH Setting]\r\nBATCHPath=" + inst.LogDir() + "\r\n");
  m.SetCompanyID("C1");
  EXPECT_FALSE(m.dbBatch.Connected());
  EXPECT_EQ(m.FHomePath, inst.Root());
  EXPECT_EQ(m.FLogPath, inst.LogDir());
  EXPECT_EQ(m.FWorkDLLPaths->Count(), 0);
}

TEST_F(SetUp, LogPathIsTrimmedEndsWithTheSeparatorAndIsBelowTheServerFolder) {
  const std::pair<std::string, std::string> cases[] = {
      {inst.Root() + "log", Folder(inst.Root(), {"log"})},
      {inst.Root() + "log/", inst.Root() + "log/"},
      {"   " + inst.Root() + "x  ", Folder(inst.Root(), {"x"})},
      {"", ""},
      // Relative folders are below the server folder, not the current one.
      {"log", Folder(inst.Root(), {"log"})},
      {" runs/batch/ ", inst.Root() + "runs/batch/"},
  };
  for (const auto& [value, expected] : cases) {
    WriteFile(inst.IniFile(), "[DBE Setting]\r\nMainDBType=SQLITE\r\nMainDBName=main.db\r\n"
                              "[BATCH Setting]\r\nBATCHPath=" + value + "\r\n");
    m.SetCompanyID("C1");
    EXPECT_EQ(m.FLogPath, expected) << value;
  }
}

}  // namespace
}  // namespace helmsor::test
