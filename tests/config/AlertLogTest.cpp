#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "config/ConfigEnv.h"
#include "config/LibServer.h"
#include "helmsor/Exceptions.h"
#include "platform/os/EnvDefaults.h"

namespace helmsor {
namespace {

const std::string kStamp = "[2024/03/07 09:05:04] ";
const std::string kDashes(34, '-');

class AlertLogTest : public ::testing::Test {
 protected:
  std::string LogFile() { return env.Root() + "srv/Log/Alert_NORVEGenerator_20240307.log"; }
  std::string Log() { return test::FileExists(LogFile()) ? test::ReadFile(LogFile()) : std::string(); }
  static std::string Lines(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += kStamp + t + "\r\n";
    return out;
  }
  test::ConfigEnv env;
};

TEST_F(AlertLogTest, FolderByRegistryThenTemporaryFolder) {
  struct Case {
    bool key;
    std::string client, server, temp, expected;
  } cases[] = {
      {true, "/c/", "/s/", "/t/", "/c/"},
      {true, "", "/s/", "/t/", "/s/"},
      {true, "", "", "/t/", "/t/"},
      {false, "", "", "/t/", "/t/"},
      {false, "", "", "", "/tmp"},
  };
  for (const Case& c : cases) {
    env.registry = MemRegistry();
    if (c.key) env.registry.AddKey(RegRoot::LocalMachine, "Software\\QVR\\Helmsor");
    if (!c.client.empty()) env.SetKey("ClientPath", c.client);
    if (!c.server.empty()) env.SetKey("ServerPath", c.server);
    env.tempDir = c.temp;
    EXPECT_EQ(GetAlertLogFolder(), c.expected) << c.client << "|" << c.server << "|" << c.temp;
  }
}

TEST_F(AlertLogTest, WritesDailyFileAndCreatesTheFolder) {
  env.SetKey("ServerPath", env.Root() + "srv/");
  EXPECT_TRUE(WriteAlertLog("first"));
  EXPECT_TRUE(WriteAlertLog("second\r\nline"));
  EXPECT_EQ(Log(), Lines({"first", "second\r\nline"}));
}

TEST_F(AlertLogTest, UnwritableFolderReturnsFalse) {
  test::WriteFile(env.Root() + "file", "x");
  env.SetKey("ServerPath", env.Root() + "file/");
  EXPECT_FALSE(WriteAlertLog("lost"));
}

TEST_F(AlertLogTest, ReportLinesByKindOfException) {
  const std::string info = FromUtf8("讯息信息:");
  const EDBEngineError twoErrors("refused", {{2627, "23000", "dup"}, {3621, "", "stopped"}});
  const EDBEngineError noErrors("refused", {});
  const EOSError os("access denied", 5);
  const EInOutError io("disk full", 28);
  const std::runtime_error other("50% done, 100%s");
  const EConvertError convert("bad %d");
  struct Case {
    const std::exception* e;
    std::vector<std::string> detail;
  } cases[] = {
      {&twoErrors,
       {"EDBEngineError Error 01: Code: 2627, Message: dup", "EDBEngineError Error 02: Code: 3621, Message: stopped",
        "ErrorMessage Count: 2"}},
      {&noErrors, {"ErrorMessage Count: 0"}},
      {&os, {"EWin32Error Error 01: Code: 5, Message: access denied", "ErrorMessage Count: 1"}},
      {&io, {"EInOutError Error 01: Code: 28, Message: disk full", "ErrorMessage Count: 1"}},
      {&other, {"Exception is std::runtime_error\r\nMessage 01: 50% done, 100%s", "ErrorMessage Count: 1"}},
      {&convert, {"Exception is EConvertError\r\nMessage 01: bad %d", "ErrorMessage Count: 1"}},
  };
  env.SetKey("ServerPath", env.Root() + "srv/");
  for (const Case& c : cases) {
    std::remove(LogFile().c_str());
    WriteErrorReport(c.e, " Here ", "  ");
    std::vector<std::string> lines = {kDashes + " on  Here  " + kDashes, info};
    lines.insert(lines.end(), c.detail.begin(), c.detail.end());
    EXPECT_EQ(Log(), Lines(lines));
  }
}

TEST_F(AlertLogTest, ReportWithoutExceptionOrPlace) {
  env.SetKey("ServerPath", env.Root() + "srv/");
  WriteErrorReport(nullptr, "  ", " look at 100% ");
  EXPECT_EQ(Log(), Lines({kDashes + kDashes, "Programer Message:  look at 100% "}));
}

}  // namespace
}  // namespace helmsor
