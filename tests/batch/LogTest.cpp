// The HTML run log: file format, folders, file name, escaping, refusals.
#include <gtest/gtest.h>

#include "BatchFixture.h"
#include "platform/values/DateTime.h"
#include "support/FakeEnv.h"

namespace helmsor::test {
namespace {

class Log : public ::testing::Test {
 protected:
  Log() : scoped(&env) {
    env.Reg().SetString(RegRoot::LocalMachine, "Software\\QVR\\Helmsor", "ServerPath", dir.Path());
    WriteFile(dir.Path() + "HelmsorS.ini", "[BATCH Setting]\r\nWEBPAGE=  http://erp.local/  \r\n");
    env.SetNow(EncodeDateTime({2024, 3, 5, 14, 7, 9, 250}));
    m.FWriteLog = true;
    m.FLogPath = dir.Path() + "log/";
    m.FQueueID = "Q001";
    m.FLogName = "0001";
    m.FBatchID = "Job<1>";
    m.FUserID = "U&1";
  }
  std::string File() const { return m.FLogPath + "Q0010001.htm"; }

  TempDir dir;
  FakeEnv env;
  ScopedEnv scoped;
  TdmProbe m;
};

TEST_F(Log, SmallRunWritesTheLinesOfTheFormat) {
  m.StartLog();
  m.WriteLog("Commit !!");
  m.WriteLog("<b>V&V</b>");
  m.WriteLog(std::string("a\0<i>", 5));  // markup after a NUL is still escaped
  m.WriteLog(std::string(69, '='));
  m.WriteLog("Commits: 1 Records, RollBacks: 0 Records; ");
  ASSERT_TRUE(m.SaveLog());
  EXPECT_EQ(ReadFile(File()),
            "<HTML>\r\n"
            "<BODY>\r\n"
            "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#0000FF\" BACKGROUND=\"rightbg.gif\">\r\n"
            "<FONT SIZE=3>\r\n"
            "<PRE>\r\n"
            "LogFile of Job&lt;1&gt; User :U&amp;1 DateTime: 2024/03/05 14:07:09\r\n" +
                std::string(69, '=') + "\r\n"
            "Commit !!\r\n"
            "&lt;b&gt;V&amp;V&lt;/b&gt;\r\n" +
                std::string("a\0&lt;i&gt;\r\n", 13) + std::string(69, '=') + "\r\n"
            "Commits: 1 Records, RollBacks: 0 Records; \r\n"
            "</PRE>\r\n"
            "<CENTER>\r\n"
            "<A HREF=\"http://erp.local/\"><IMG SRC=\"logos64.gif\" ALT=\"Orvenna\" border=0></A>\r\n"
            "</CENTER>\r\n"
            "</BODY>\r\n"
            "</HTML>\r\n");
  EXPECT_FALSE(m.LogStarted());
  m.WriteLog("after");
  EXPECT_EQ(m.LogLines(), nullptr);
}

TEST_F(Log, SwitchedOffOrNeverStartedWritesNothingAndSucceeds) {
  m.FWriteLog = false;
  m.StartLog();
  m.WriteLog("x");
  EXPECT_TRUE(m.SaveLog());
  m.FWriteLog = true;
  m.WriteLog("x");
  EXPECT_TRUE(m.SaveLog());
  EXPECT_FALSE(FileExists(File()));
}

TEST_F(Log, NoFolderConfiguredFails) {
  m.FLogPath = "";
  m.StartLog();
  EXPECT_FALSE(m.SaveLog());
  EXPECT_FALSE(m.LogStarted());
}

TEST_F(Log, MissingFolderLevelsAreCreated) {
  m.FLogPath = dir.Path() + "a/b/";
  m.StartLog();
  ASSERT_TRUE(m.SaveLog());
  EXPECT_TRUE(FileExists(dir.Path() + "a/b/Q0010001.htm"));
}

TEST_F(Log, FailedWriteFailsTheSave) {
  env.FailWrites(true);
  m.StartLog();
  EXPECT_FALSE(m.SaveLog());
}

TEST_F(Log, NameThatLeavesTheFolderIsRefused) {
  const std::pair<const char*, const char*> names[] = {
      {"../Q", "0001"}, {"Q001", "/x"}, {"Q001", "a\\b"}, {"C:Q", ""}, {"Q\n1", ""}, {"Q..", ""}};
  for (const auto& [queue, logName] : names) {
    m.FQueueID = queue;
    m.FLogName = logName;
    m.StartLog();
    EXPECT_FALSE(m.SaveLog()) << queue << logName;
  }
  EXPECT_FALSE(FileExists(dir.Path() + "Q0001.htm"));
}

TEST_F(Log, WebPageIsEscapedInTheFooter) {
  WriteFile(dir.Path() + "HelmsorS.ini",
            "[BATCH Setting]\r\nWEBPAGE=http://x/?a=1&b=\"><script>alert(1)</script>\r\n");
  m.StartLog();
  ASSERT_TRUE(m.SaveLog());
  std::string text = ReadFile(File());
  EXPECT_NE(text.find("<A HREF=\"http://x/?a=1&amp;b=&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("<script>"), std::string::npos);
}

TEST_F(Log, WebPageIsTrimmedAndBlanksKeepTheDefault) {
  EXPECT_EQ(m.GetWebPage(), "http://erp.local/");
  WriteFile(dir.Path() + "HelmsorS.ini", "[BATCH Setting]\r\nWEBPAGE=   \r\n");
  std::string fallback = m.GetWebPage();
  EXPECT_NE(fallback, "");
  env.Reg() = MemRegistry();
  EXPECT_EQ(m.GetWebPage(), fallback);
}

}  // namespace
}  // namespace helmsor::test
