#include <gtest/gtest.h>

#include "config/ConfigEnv.h"
#include "config/HelmsorINI.h"

namespace helmsor {
namespace {

class ClientIniTest : public ::testing::Test {
 protected:
  void SetUp() override { env.SetKey("ClientPath", env.Root() + "cli"); }
  std::string Cli() { return test::Folder(env.Root() + "cli"); }
  void Ini(const std::string& text, const std::string& folder = {}) {
    test::WriteFile((folder.empty() ? Cli() : folder) + "HelmsorC.ini", text);
  }
  // Row 0 and row 1 of every server column, as "name:port" texts.
  static std::vector<std::string> Servers(const THelmsorIniC& ini) {
    std::vector<std::string> out;
    for (int i = ini.FServers.LowBound(2); i <= ini.FServers.HighBound(2); ++i)
      out.push_back(ini.FServers.At(0, i).AsString() + ":" + std::to_string(ini.FServers.At(1, i).AsInt()));
    return out;
  }
  test::ConfigEnv env;
};

TEST_F(ClientIniTest, MissingKeyAndEmptyClientPath) {
  // Drops the key made by SetUp; a missing key gives an error code, whereas a key with an empty
  // path only makes the load return false.
  env.registry = MemRegistry();
  {
    THelmsorIniC ini;
    EXPECT_EQ(ini.FErrorCode, "E;000015");
    EXPECT_TRUE(ini.FServers.IsEmpty());
  }
  env.SetKey("ClientPath", "");
  // A server path is no substitute for an empty client path here, unlike in the choice of the
  // alert log folder.
  env.SetKey("ServerPath", "/srv/");
  THelmsorIniC ini;
  EXPECT_EQ(ini.FErrorCode, "");
  EXPECT_FALSE(ini.ReadSettings());
  EXPECT_TRUE(ini.FServers.IsEmpty());
  EXPECT_EQ(ini.FWorkDLLPaths.Count(), 0);
}

TEST_F(ClientIniTest, MissingFileGivesDefaults) {
  THelmsorIniC ini;
  EXPECT_TRUE(ini.ReadSettings());
  EXPECT_EQ(ini.FErrorCode, "");
  EXPECT_EQ(ini.FClientPath, Cli());
  EXPECT_EQ(ini.FIniFileName, Cli() + "HelmsorC.ini");
  EXPECT_EQ(ini.FLangType, "ENG");
  EXPECT_EQ(ini.FCreateGifBeforeSendEF, "Y");
  EXPECT_EQ(ini.FAutoCheckNewMsg, "1");
  EXPECT_EQ(ini.FCheckInterval, "1");
  EXPECT_EQ(ini.FPopupMsg, "1");
  EXPECT_EQ(ini.FLoginCheck, "0");
  EXPECT_FALSE(ini.FSupportCallBack);
  EXPECT_EQ(Servers(ini), std::vector<std::string>{"127.0.0.1:211"});
  ASSERT_EQ(ini.FWorkDLLPaths.Count(), 1);
  EXPECT_EQ(ini.FWorkDLLPaths[0], test::Folder(Cli(), {"C_PKG"}));
}

// One port serves all names, and a port that is not a number becomes 211. A closing semicolon adds
// no server, but an empty name between two others keeps its column, and spaces around a name stay.
TEST_F(ClientIniTest, ServerLists) {
  struct Case {
    std::string lines;
    std::vector<std::string> servers;
  } cases[] = {
      {"ComputerName=app1;app2;\r\nServerPort=300\r\n", {"app1:300", "app2:300"}},
      {"ComputerName=app1; app2\r\nServerPort=many\r\n", {"app1:211", " app2:211"}},
      {"ComputerName=app1;;app3\r\n", {"app1:211", ":211", "app3:211"}},
  };
  for (const Case& c : cases) {
    Ini("[Server Information]\r\n" + c.lines);
    THelmsorIniC ini;
    EXPECT_EQ(ini.FErrorCode, "") << c.lines;
    EXPECT_EQ(Servers(ini), c.servers) << c.lines;
  }
}

// The language and code pages are read before the server address, so they hold their values
// despite the error. The folder list is left as the raw "P1=pkg" line, because turning entries
// into paths comes after the point where loading stops.
TEST_F(ClientIniTest, BlankServerAddressStopsBeforeTheFolders) {
  for (const char* value : {"   ", ";", " ; "}) {
    Ini(std::string("[Client Components]\r\nLangType=CHT\r\n[CodePage]\r\nUICodePage=950\r\n"
                    "[Server Information]\r\nComputerName=") + value + "\r\n[WorkDLLPath]\r\nP1=pkg\r\n");
    THelmsorIniC ini;
    EXPECT_EQ(ini.FErrorCode, "E;000016") << value;
    EXPECT_FALSE(ini.ReadSettings());
    EXPECT_TRUE(ini.FServers.IsEmpty());
    EXPECT_EQ(ini.FLangType, "CHT");
    EXPECT_EQ(ini.FUIConvertType, ctGBToBig5);
    ASSERT_EQ(ini.FWorkDLLPaths.Count(), 1);
    EXPECT_EQ(ini.FWorkDLLPaths[0], "P1=pkg");
  }
}

TEST_F(ClientIniTest, KeysFoldersAndProfile) {
  env.SetKey("ProfileType", "2");
  Ini("[Client Components]\r\nLangType=CHS\r\n[UserDefine]\r\nCreateGifBeforeSendEF=N\r\n"
      "[Server Information]\r\nSupportCallBack=TRUE\r\n[WorkDLLPath]\r\nA=one\r\nB=/opt/two/\r\n"
      "[TaskMessageCenter Setting]\r\nAutoCheckNewMsg=0\r\nCheckInterval=5\r\nPopupMsg=0\r\nLoginCheck=1\r\n");
  THelmsorIniC ini;  // no per-user file: the client folder's
  EXPECT_EQ(ini.FProfileUser, "alice");
  EXPECT_EQ(ini.FProfilePath, Cli());
  EXPECT_EQ(ini.FLangType, "CHS");
  EXPECT_EQ(ini.FCreateGifBeforeSendEF, "N");
  EXPECT_TRUE(ini.FSupportCallBack);
  EXPECT_EQ(ini.FAutoCheckNewMsg, "0");
  EXPECT_EQ(ini.FCheckInterval, "5");
  EXPECT_EQ(ini.FPopupMsg, "0");
  EXPECT_EQ(ini.FLoginCheck, "1");
  ASSERT_EQ(ini.FWorkDLLPaths.Count(), 2);
  EXPECT_EQ(ini.FWorkDLLPaths[0], test::Folder(Cli(), {"one"}));
  EXPECT_EQ(ini.FWorkDLLPaths[1], "/opt/two/");

  Ini("[Client Components]\r\nLangType=MINE\r\n", test::Folder(Cli(), {"Profile", "alice"}));
  THelmsorIniC mine;
  EXPECT_EQ(mine.FProfilePath, test::Folder(Cli(), {"Profile", "alice"}));
  EXPECT_EQ(mine.FLangType, "MINE");
}

}  // namespace
}  // namespace helmsor
