#include <gtest/gtest.h>

#include "config/ConfigEnv.h"
#include "update/QVDownLoadNewFileU.h"

namespace helmsor {
namespace {

TEST(DatedAlertLogTest, FileNamePerPeriod) {
  struct Case {
    std::string name, period, file;
  } cases[] = {
      {"QVDownLoadNewFileU", "D", "Alert_QVDownLoadNewFileU_20240307.log"},
      {"QVDownLoadNewFileU", "M", "Alert_QVDownLoadNewFileU_202403.log"},
      {"QVDownLoadNewFileU", "Y", "Alert_QVDownLoadNewFileU_2024.log"},
      {"QVDownLoadNewFileU", "d", "Alert_QVDownLoadNewFileU_20240307.log"},
      {"Update.txt", "M", "Alert_Update.txt_202403"},
  };
  for (const Case& c : cases) {
    test::ConfigEnv env;
    ASSERT_TRUE(WriteDatedAlertLog(c.name, "failed", c.period));
    std::string path = env.exeDir + "Log/" + c.file;
    ASSERT_TRUE(test::FileExists(path)) << path;
    EXPECT_EQ(test::ReadFile(path), "[2024/03/07 09:05:04:032] failed\r\n");
  }
}

TEST(DatedAlertLogTest, OneFilePerMonthAndFailures) {
  test::ConfigEnv env;
  EXPECT_TRUE(WriteDatedAlertLog("N", "one", "M"));
  env.now = EncodeDateTime({2024, 3, 28, 23, 59, 59, 999});
  EXPECT_TRUE(WriteDatedAlertLog("N", "two", "M"));
  EXPECT_EQ(test::ReadFile(env.exeDir + "Log/Alert_N_202403.log"),
            "[2024/03/07 09:05:04:032] one\r\n[2024/03/28 23:59:59:999] two\r\n");

  EXPECT_FALSE(WriteDatedAlertLog("../x", "escapes", "D"));
  test::WriteFile(env.Root() + "plain", "x");
  env.exeDir = env.Root() + "plain/";
  EXPECT_FALSE(WriteDatedAlertLog("N", "lost", "D"));
}

}  // namespace
}  // namespace helmsor
