#include <gtest/gtest.h>

#include "config/ConfigEnv.h"
#include "config/HelmsorINI.h"
#include "config/LibServer.h"

namespace helmsor {
namespace {

class ServerIniTest : public ::testing::Test {
 protected:
  void SetUp() override { env.SetKey("ServerPath", env.Root() + "srv"); }
  std::string Srv() { return test::Folder(env.Root() + "srv"); }
  void Ini(const std::string& text, const std::string& folder = {}) {
    test::WriteFile((folder.empty() ? Srv() : folder) + "HelmsorS.ini", text);
  }
  test::ConfigEnv env;
};

// Without the key the load stops with a code, yet the fields already hold usable first values. The
// system and interface pages follow the machine's 950, while the database page starts at 936
// regardless. With no settings table to build from, asking for a connection string throws.
TEST_F(ServerIniTest, MissingKeyKeepsTheFirstValues) {
  env.registry = MemRegistry();
  env.codePage = 950;
  THelmsorIniS ini;
  EXPECT_EQ(ini.FErrorCode, "E;000015");
  EXPECT_FALSE(ini.ReadSettings());
  EXPECT_TRUE(ini.FDBSettings.IsEmpty());
  EXPECT_EQ(ini.FWorkDLLPaths.Count(), 0);
  EXPECT_EQ(ini.FOSCodePage, "950");
  EXPECT_EQ(ini.FUICodePage, "950");
  EXPECT_EQ(ini.FDBCodePage, "936");
  EXPECT_EQ(ini.FProfileType, "0");
  EXPECT_EQ(ini.FProfileUser, "Default");
  EXPECT_EQ(ini.FServerPath, "");
  EXPECT_THROW(ini.GetConnectionString(), EDatabaseError);
}

TEST_F(ServerIniTest, EmptyServerPathStopsWithoutCode) {
  // The key exists but names no folder: the load returns false as for a missing key, but leaves
  // the error code empty.
  env.SetKey("ServerPath", "");
  THelmsorIniS ini;
  EXPECT_EQ(ini.FErrorCode, "");
  EXPECT_FALSE(ini.ReadSettings());
  EXPECT_TRUE(ini.FDBSettings.IsEmpty());
  EXPECT_EQ(ini.FWorkDLLPaths.Count(), 0);
}

TEST_F(ServerIniTest, MissingFileGivesEveryDefault) {
  THelmsorIniS ini;
  EXPECT_EQ(ini.FErrorCode, "");
  EXPECT_EQ(ini.FServerPath, Srv());
  EXPECT_EQ(ini.FProfilePath, Srv());
  EXPECT_EQ(ini.FIniFileName, Srv() + "HelmsorS.ini");
  const Variant& s = ini.FDBSettings;
  const char* texts[][3] = {{"0", "0", "Fendrel"},  {"0", "1", "sa"},          {"0", "2", ""},
                            {"0", "3", "MSSQL"},    {"0", "4", ""},            {"0", "5", ""},
                            {"1", "0", "FendrelTemp"}, {"1", "1", "sa"},       {"1", "2", ""},
                            {"1", "3", "PARADOX"},  {"1", "5", "PostgreSQL"},  {"2", "0", ""},
                            {"2", "3", "Chinese_Taiwan_Stroke_BIN"},           {"3", "0", "EDIDATA"},
                            {"3", "1", "sa"},       {"3", "2", ""}};
  for (auto& t : texts) EXPECT_EQ(s.At(std::stoi(t[0]), std::stoi(t[1])).AsString(), t[2]) << t[0] << "," << t[1];
  EXPECT_EQ(s.At(0, 6).AsInt(), 300);
  EXPECT_EQ(s.At(0, 7).AsInt(), 3000);
  EXPECT_EQ(s.At(1, 6).AsInt(), 300);
  EXPECT_EQ(s.At(1, 7).AsInt(), 3000);
  EXPECT_EQ(s.At(2, 1).AsInt(), 211);
  EXPECT_EQ(s.At(2, 2).AsInt(), 1024);
  EXPECT_TRUE(s.At(2, 4).IsEmpty());
  EXPECT_TRUE(s.At(3, 3).IsEmpty());
  EXPECT_FALSE(ini.FSupportCallBack);
  EXPECT_EQ(ini.FDBType, kDBTypeMSSQL);
  ASSERT_EQ(ini.FWorkDLLPaths.Count(), 1);
  EXPECT_EQ(ini.FWorkDLLPaths[0], test::Folder(Srv(), {"S_PKG"}));
  EXPECT_EQ(ini.GetConnectionString(),
            "Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=sa;Initial Catalog=;Data Source=;"
            "Auto Translate=False;Connect Timeout=300;Extended Properties=\"Command Timeout=3000\"");
}

// System pages 1252 and 65001 are both treated as 437, and the interface page follows the system
// page unless the file sets it. The first type compares system with interface, the second database
// with interface: a 950 database shown on a 936 interface gives ctBig5ToGB.
TEST_F(ServerIniTest, CodePagesAndConversionTypes) {
  struct Case {
    int system;
    std::string codePages;
    std::string os, ui, db;
    TConvertType uiType, dbType;
  } cases[] = {
      {1252, "", "437", "437", "936", ctNone, ctNone},
      {65001, "", "437", "437", "936", ctNone, ctNone},
      {936, "UICodePage=950\r\n", "936", "950", "936", ctGBToBig5, ctGBToBig5},
      {950, "UICodePage=936\r\nDBCodePage=950\r\n", "950", "936", "950", ctGBFont, ctBig5ToGB},
      {936, "", "936", "936", "936", ctNone, ctNone},
  };
  for (const Case& c : cases) {
    env.codePage = c.system;
    Ini("[CodePage]\r\n" + c.codePages);
    THelmsorIniS ini;
    EXPECT_EQ(ini.FOSCodePage, c.os) << c.system;
    EXPECT_EQ(ini.FUICodePage, c.ui) << c.system;
    EXPECT_EQ(ini.FDBCodePage, c.db) << c.system;
    EXPECT_EQ(ini.FUIConvertType, c.uiType) << c.system << " " << c.codePages;
    EXPECT_EQ(ini.FDBConvertType, c.dbType) << c.system << " " << c.codePages;
  }
}

TEST_F(ServerIniTest, DatabaseTypeIgnoresCase) {
  // Unknown and empty types count as SQL Server, number 0, and both spellings of PostgreSQL give
  // 4.
  std::pair<const char*, uint8_t> cases[] = {{"oracle", 1}, {"Db2", 2}, {"sqlite", 3}, {"PostgreSQL", 4},
                                             {"pgsql", 4},  {"MSSQL", 0}, {"informix", 0}, {"", 0}};
  for (auto& [type, expected] : cases) {
    Ini(std::string("[DBE Setting]\r\nMainDBType=") + type + "\r\n");
    EXPECT_EQ(THelmsorIniS().FDBType, expected) << type;
  }
}

// The main and temporary passwords are decoded on loading, while EctPassword is taken as written.
// A blank SystemControlAddress takes the main server name, and the computer name loses its outer
// spaces, unlike the names in the client's server list.
TEST_F(ServerIniTest, KeysGoToTheirPlaces) {
  Ini("[ProductVersion]\r\nVersion=7.0\r\n"
      "[DBE Setting]\r\nMainUserName=erp\r\nXXXXXX=" + EncodeSQLSa("s3cret") + "\r\nMainAlias=Main\r\n"
      "MainDBName=LEADER\r\nMainServerName=db01\r\nSystemControlAddress=   \r\n"
      "OtherSystemControlAddress=other01\r\nMainConnectionTimeOut=soon\r\nMainCommandTimeOut=60\r\n"
      "TempPassword=" + EncodeSQLSa("tmp") + "\r\nEctPassword=plain\r\n"
      "[DBPasswordCtrl]\r\nComputerName=  host1  \r\nServerPort=x\r\nSupportCallBack=yes\r\n");
  THelmsorIniS ini;
  const Variant& s = ini.FDBSettings;
  EXPECT_EQ(ini.FVersion, "7.0");
  EXPECT_EQ(s.At(0, 0).AsString(), "Main");
  EXPECT_EQ(s.At(0, 1).AsString(), "erp");
  EXPECT_EQ(s.At(0, 2).AsString(), "s3cret");
  EXPECT_EQ(ini.GetMainServerName(), "db01");
  EXPECT_EQ(ini.FSystemControlAddress, "db01");
  EXPECT_EQ(ini.FOtherSystemControlAddress, "other01");
  EXPECT_EQ(s.At(0, 6).AsInt(), 300);
  EXPECT_EQ(s.At(0, 7).AsInt(), 60);
  EXPECT_EQ(s.At(1, 2).AsString(), "tmp");
  EXPECT_EQ(s.At(3, 2).AsString(), "plain");
  EXPECT_EQ(s.At(2, 0).AsString(), "host1");
  EXPECT_EQ(s.At(2, 1).AsInt(), 211);
  EXPECT_TRUE(ini.FSupportCallBack);
}

// Integer keys take their default when the value is not wholly a number.
TEST_F(ServerIniTest, IntegerKeysOnlyTakeWholeNumbers) {
  // Trailing letters reject the whole value, so "12abc" gives 300 and not 12, and "0x1E" gives
  // 3000 and not 30. Surrounding spaces are allowed, and a negative number is passed on without a
  // range check.
  Ini("[DBE Setting]\r\nMainConnectionTimeOut=12abc\r\nMainCommandTimeOut=0x1E\r\n"
      "TempConnectionTimeOut= 45 \r\nTempCommandTimeOut=-1\r\n");
  THelmsorIniS ini;
  const Variant& s = ini.FDBSettings;
  EXPECT_EQ(s.At(0, 6).AsInt(), 300);
  EXPECT_EQ(s.At(0, 7).AsInt(), 3000);
  EXPECT_EQ(s.At(1, 6).AsInt(), 45);
  EXPECT_EQ(s.At(1, 7).AsInt(), -1);
}

TEST_F(ServerIniTest, SupportCallBackValues) {
  // Only 1, y, yes and true switch it on, in either case; other words, even "on", mean false.
  std::pair<const char*, bool> cases[] = {{"1", true}, {"y", true}, {"Yes", true}, {"true", true},
                                          {"0", false}, {"N", false}, {"on", false}};
  for (auto& [value, expected] : cases) {
    Ini(std::string("[DBPasswordCtrl]\r\nSupportCallBack=") + value + "\r\n");
    EXPECT_EQ(THelmsorIniS().FSupportCallBack, expected) << value;
  }
}

TEST_F(ServerIniTest, PerUserProfileFolder) {
  env.SetKey("ProfileType", "1");
  Ini("[ProductVersion]\r\nVersion=all\r\n");
  {
    THelmsorIniS ini;  // no per-user file: the installation's
    EXPECT_EQ(ini.FProfileUser, "alice");
    EXPECT_EQ(ini.FProfilePath, Srv());
    EXPECT_EQ(ini.FVersion, "all");
  }
  Ini("[ProductVersion]\r\nVersion=mine\r\n", test::Folder(Srv(), {"Profile", "alice"}));
  {
    THelmsorIniS ini;
    EXPECT_EQ(ini.FProfilePath, test::Folder(Srv(), {"Profile", "alice"}));
    EXPECT_EQ(ini.FIniFileName, test::Folder(Srv(), {"Profile", "alice"}) + "HelmsorS.ini");
    EXPECT_EQ(ini.FVersion, "mine");
  }
  env.user = std::string(32, 'u');
  EXPECT_EQ(THelmsorIniS().FProfileUser, "");
  env.user = std::string(31, 'u');
  EXPECT_EQ(THelmsorIniS().FProfileUser, env.user);
}

TEST_F(ServerIniTest, WorkDLLPathsBecomeAbsoluteFolders) {
  Ini("[WorkDLLPath]\r\nA=pkg\r\nB=/abs/pkg\r\nC=\\sub\\\r\nD=more/\r\nE=\r\n");
  THelmsorIniS ini;
  ASSERT_EQ(ini.FWorkDLLPaths.Count(), 5);
  EXPECT_EQ(ini.FWorkDLLPaths[0], test::Folder(Srv(), {"pkg"}));
  EXPECT_EQ(ini.FWorkDLLPaths[1], test::Folder("/abs/pkg"));
  // "\sub\" is below the installation; only Windows reads its backslash as a separator.
  EXPECT_EQ(ini.FWorkDLLPaths[2], test::Folder(Srv() + "sub\\"));
  EXPECT_EQ(ini.FWorkDLLPaths[3], Srv() + "more/");
  EXPECT_EQ(ini.FWorkDLLPaths[4], Srv());  // an empty entry is the installation folder
}

// The base is put in front unless the path starts with a forward slash; a leading backslash is
// removed and the rest is treated as relative. The empty path yields the base itself, which is
// what entry E above relies on.
TEST(ResolvePathTest, Cases) {
  EXPECT_EQ(ResolvePath("pkg/", "/base/"), "/base/pkg/");
  EXPECT_EQ(ResolvePath("/abs/", "/base/"), "/abs/");
  EXPECT_EQ(ResolvePath("\\pkg/", "/base/"), "/base/pkg/");
  EXPECT_EQ(ResolvePath("", "/base/"), "/base/");
}

}  // namespace
}  // namespace helmsor
