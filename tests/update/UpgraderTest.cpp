// The upgrader switch and the path helpers of the file update.
#include <gtest/gtest.h>

#include "update/QVDownLoadNewFileU.h"
#include "update/UpdateEnv.h"

namespace helmsor::test {
namespace {

// The table pins two borders of the switch: blanks around "1" are ignored, while "11" must not
// pass because it starts with a 1.
TEST(UpgraderTest, SwitchIsOnOnlyForOne) {
  struct Case {
    const char* what;
    std::optional<std::string> value;  // nullopt: the key without the value
    bool keyPresent, on, alertLine;
  } cases[] = {
      {"one with blanks", " 1 ", true, true, false},
      {"zero", "0", true, false, false},
      {"empty", "", true, false, false},
      {"eleven", "11", true, false, false},
      {"missing value", std::nullopt, true, false, false},
      {"missing key", std::nullopt, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateEnv env;
    env.RemoveUpgraderKey();
    // A nullopt value still goes through SetUpgrader, so "missing value" differs from "missing
    // key", the one case that writes an alert line.
    if (c.keyPresent) env.SetUpgrader(c.value);
    EXPECT_EQ(IsUpgraderEnabled(), c.on);
    // The whole alert text is compared, so the "" of the other cases also proves that they log
    // nothing.
    EXPECT_EQ(env.AlertLines(),
              c.alertLine ? "[2024/03/07 09:05:04:032] Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH\r\n"
                          : "");
  }
}

TEST(UpgraderTest, UpgraderOffKeepsEveryFileWithoutTheLibrary) {
  UpdateEnv env;
  env.SetUpgrader("0");
  std::string error = "untouched";
  // With the switch off the call must succeed without loading a library, and the preset error text
  // shows that success leaves the caller's string alone.
  EXPECT_TRUE(DownloadNewFile("sha256:00", "http://127.0.0.1:9/pkg", env.Root() + "Lib.so", true, &error));
  EXPECT_EQ(error, "untouched");
  EXPECT_TRUE(env.loads.empty());
}

TEST(UpgraderTest, AddBackslashTrimsAndEndsWithTheSeparator) {
  // The platform's separator ("\\" on Windows, where a URL gets one too:
  // the download library reads it as "/").
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {{"", ""}, {"   ", ""}, {" /srv/pkg ", Folder("/srv/pkg")}, {"/srv/pkg/", "/srv/pkg/"},
               {"http://Host/Pkg", Folder("http://Host/Pkg")}};
  for (const Case& c : cases) EXPECT_EQ(AddBackslash(c.in), c.out) << c.in;
}

TEST(UpgraderTest, TempPathIsTheSystemsTemporaryFolder) {
  UpdateEnv env;
  EXPECT_EQ(GetLongTempPath(), env.tempDir);
}

}  // namespace
}  // namespace helmsor::test
