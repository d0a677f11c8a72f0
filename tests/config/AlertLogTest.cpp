/*
 * Checks where the alert log is written, who may read it and what an error report looks like. Each
 * test gets a fresh ConfigEnv, whose registry and state folder decide the target folder, and then
 * compares the whole daily file with the expected text. Tests that read the file through Log()
 * must first point ServerPath at the srv folder, because LogFile() looks there. The time stamp and
 * the date in the file name are constants, so they rely on the environment's clock standing at
 * that moment.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "config/ConfigEnv.h"
#include "config/LibServer.h"
#include "helmsor/Exceptions.h"
#include "platform/os/EnvDefaults.h"
#include "platform/os/Paths.h"

namespace helmsor {
namespace {

// The same day appears in the file names below as 20240307; change them together.
const std::string kStamp = "[2024/03/07 09:05:04] ";
const std::string kDashes(34, '-');

class AlertLogTest : public ::testing::Test {
 protected:
  std::string LogFile() { return env.Root() + "srv/Log/Alert_NORVEGenerator_20240307.log"; }
  // A file that was never written reads as empty text, so the comparison fails and shows what was
  // expected.
  std::string Log() { return test::FileExists(LogFile()) ? test::ReadFile(LogFile()) : std::string(); }
  // One stamp and one line end per entry, not per physical line: "second\r\nline" is stamped once,
  // and its second line starts bare.
  static std::string Lines(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += kStamp + t + "\r\n";
    return out;
  }
  test::ConfigEnv env;
};

// Never the shared temporary folder: without an installation folder the
// alert log is the user's own.
TEST_F(AlertLogTest, FolderByRegistryThenTheUsersStateFolder) {
  const std::string own = IncludeTrailingSeparator("/t/helmsor");  // the platform's separator
  struct Case {
    bool key;
    std::string client, server, state, expected;
  } cases[] = {
      {true, "/c/", "/s/", "/t/", "/c/"},
      {true, "", "/s/", "/t/", "/s/"},
      {true, "", "", "/t/", own},
      {false, "", "", "/t/", own},
      {false, "", "", "", ""},
  };
  // The client path wins over the server path, and the user's state folder serves only when
  // neither is set, whether or not the key exists. With no state folder either, the result is
  // empty.
  for (const Case& c : cases) {
    // Starts each case from an empty registry; otherwise a path set by an earlier case would still
    // be found.
    env.registry = MemRegistry();
    if (c.key) env.registry.AddKey(RegRoot::LocalMachine, "Software\\QVR\\Helmsor");
    if (!c.client.empty()) env.SetKey("ClientPath", c.client);
    if (!c.server.empty()) env.SetKey("ServerPath", c.server);
    env.stateDir = c.state;
    EXPECT_EQ(GetAlertLogFolder(), c.expected) << c.client << "|" << c.server << "|" << c.state;
  }
}

TEST_F(AlertLogTest, WritesDailyFileAndCreatesTheFolder) {
  env.SetKey("ServerPath", env.Root() + "srv/");
  EXPECT_TRUE(WriteAlertLog("first"));
  EXPECT_TRUE(WriteAlertLog("second\r\nline"));
  EXPECT_EQ(Log(), Lines({"first", "second\r\nline"}));
}

TEST_F(AlertLogTest, UnwritableFolderReturnsFalse) {
  // A regular file stands where the folder should be, so no log folder can be created beneath it.
  test::WriteFile(env.Root() + "file", "x");
  env.SetKey("ServerPath", env.Root() + "file/");
  EXPECT_FALSE(WriteAlertLog("lost"));
}

// The fallback folder is created private; one that another user could
// have prepared (open to others) is refused and nothing is written in it.
TEST_F(AlertLogTest, FallbackFolderIsPrivateAndAWiderOneIsRefused) {
  // No registry path is set here, so the log goes to the fallback folder.
  const std::string folder = env.stateDir + "helmsor/Log/";
  EXPECT_TRUE(WriteAlertLog("mine"));
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries, leaving only the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((folder + "Alert_NORVEGenerator_20240307.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // Set explicitly because the process's umask may narrow the mode given to a newly created
  // folder.
  std::filesystem::permissions(folder, std::filesystem::perms::all);
  EXPECT_FALSE(WriteAlertLog("into a shared folder"));
  EXPECT_FALSE(test::FileExists(folder + "Alert_NORVEGenerator_20240307.log"));
}

// A database error gives one numbered line per entry in its list, then the count; an empty list
// gives only the count of 0. The other kinds count as one error. Percent signs in the messages
// must come out unchanged, so a message must never serve as a format string.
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
    // Reports are appended to the daily file, so the previous case's file has to go before the
    // whole text is compared.
    std::remove(LogFile().c_str());
    // The place keeps its own spaces, hence the double ones around Here in the heading. The blank
    // programmer message adds no line.
    WriteErrorReport(c.e, " Here ", "  ");
    std::vector<std::string> lines = {kDashes + " on  Here  " + kDashes, info};
    lines.insert(lines.end(), c.detail.begin(), c.detail.end());
    EXPECT_EQ(Log(), Lines(lines));
  }
}

// A blank place leaves out the " on " part, so the two runs of 34 dashes join into 68. Without an
// exception there are no detail or count lines, and the programmer's message keeps its spaces and
// percent sign.
TEST_F(AlertLogTest, ReportWithoutExceptionOrPlace) {
  env.SetKey("ServerPath", env.Root() + "srv/");
  WriteErrorReport(nullptr, "  ", " look at 100% ");
  EXPECT_EQ(Log(), Lines({kDashes + kDashes, "Programer Message:  look at 100% "}));
}

}  // namespace
}  // namespace helmsor
