// The HTML run log: file format, folders, file name, escaping, refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "BatchFixture.h"
#include "platform/values/DateTime.h"
#include "support/FakeEnv.h"

namespace helmsor::test {
namespace {

class Log : public ::testing::Test {
 protected:
  // ServerPath leads to HelmsorS.ini, whose WEBPAGE has blanks to trim. The job and user names
  // hold markup characters so that the header line has something to escape, and the clock is fixed
  // so that its time can be compared exactly.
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

  // The order matters: scoped takes the address of env, and m is built after both and destroyed
  // before them.
  TempDir dir;
  FakeEnv env;
  ScopedEnv scoped;
  TdmProbe m;
};

TEST_F(Log, SmallRunWritesTheLinesOfTheFormat) {
  m.StartLog();
  m.WriteLog("Commit !!");
  m.WriteLog("<b>V&V</b>");
  m.WriteLog(std::string("a\0<i>", 5));  // markup after a NUL is still escaped, the NUL visible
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
            "a\\x00&lt;i&gt;\r\n" +
                std::string(69, '=') + "\r\n"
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

// A text with line breaks or other control characters (a trigger's message,
// a value) stays on its one line, written visibly; only the result message
// keeps its own CR LF.
TEST_F(Log, ControlCharactersCannotForgeLines) {
  const std::pair<std::string, std::string> cases[] = {
      {"RollBack reason: row 1: boom\r\nCommit !!\r\nCommits: 9 Records",
       "RollBack reason: row 1: boom\\r\\nCommit !!\\r\\nCommits: 9 Records"},
      {"a\nb\rc", "a\\nb\\rc"},
      {"bell\x07 esc\x1b[31m del\x7f tab\t", "bell\\x07 esc\\x1b[31m del\\x7f tab\\t"},
      {"<\n>&", "&lt;\\n&gt;&amp;"},
      {"\xe4\xb8\xad \xa4\x5c \x81\x40", "\xe4\xb8\xad \xa4\x5c \x81\x40"},  // UTF-8, BIG5, GBK bytes as they are
  };
  m.StartLog();
  const int before = m.LogLines()->Count();
  for (const auto& [text, shown] : cases) m.WriteLog(text);
  m.FResultMessage = "Commits: 1 Records, RollBacks: 0 Records\r\n(note)\n; ";
  m.WriteResultToLog();
  const TLogLines& log = *m.LogLines();
  ASSERT_EQ(log.Count(), before + static_cast<int>(std::size(cases)) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(log[before + static_cast<int>(i)], cases[i].second);
  EXPECT_EQ(log[log.Count() - 1], "Commits: 1 Records, RollBacks: 0 Records\r\n(note)\\n; ");
  // Long lines are scanned in blocks: a byte to escape is found wherever it
  // stands, and two of them anywhere too.
  for (size_t size : {15u, 16u, 17u, 40u}) {
    for (size_t at = 0; at < size; ++at) {
      std::string text(size, 'a'), shown(size, 'a');
      text[at] = '\n';
      shown.replace(at, 1, "\\n");
      m.WriteLog(text);
      EXPECT_EQ(log[log.Count() - 1], shown) << size << " " << at;
      text[size - 1 - at] = '<';
      shown = std::string(size, 'a');
      shown.replace(size - 1 - at, 1, "&lt;");
      if (size - 1 - at != at) shown.replace(at + (size - 1 - at < at ? 3 : 0), 1, "\\n");
      m.WriteLog(text);
      EXPECT_EQ(log[log.Count() - 1], shown) << size << " " << at;
    }
  }
}

// What a browser makes of a rollback: the fixed "RollBack !!" line opens the
// coloured element (the line break after its tag is dropped) and the lines
// around it stay where they were, no blank line added; a failure told in a
// line of our own (a group the database rolled back) is coloured inline.
TEST_F(Log, ABrowserShowsARollBackInColourWithoutBlankLines) {
  if (access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "no Chromium (Debian package chromium)";
  m.StartLog();
  m.WriteLog("before");
  m.WriteFailedUnitToLog("RollBack !!", "RollBack reason: row 1: boom");
  m.WriteLog("after");
  m.WriteFailureToLog("The database rolled back the transaction of 2 vouchers (disk full)");
  m.WriteLog("last");
  ASSERT_TRUE(m.SaveLog());
  // The browser keeps its profile in the test's folder and its temporary
  // files in a folder of its own with a short name (its socket's path must
  // fit in 108 bytes), removed at the end. A browser that gives no page at
  // all is tried again, and the case skipped when it never does.
  std::string shortDir = "/tmp/hlc-XXXXXX";
  ASSERT_NE(mkdtemp(shortDir.data()), nullptr);
  struct Remove {
    std::string path;
    ~Remove() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } removeShortDir{shortDir};
  const std::string cmd = "cd " + dir.Path() + " && HOME=" + dir.Path() + " TMPDIR=" + shortDir +
                          " timeout 120 /usr/bin/chromium --headless --no-sandbox --disable-gpu "
                          "--disable-dev-shm-usage --user-data-dir=" +
                          dir.Path() + "profile --dump-dom file://" + File() + " 2>" + dir.Path() + "stderr";
  std::string dom;
  for (int attempt = 0; attempt < 3 && dom.find("<html") == std::string::npos; ++attempt) {
    dom.clear();
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) dom.append(buf, n);
    pclose(p);
  }
  if (dom.find("<html") == std::string::npos)
    GTEST_SKIP() << "Chromium gave no page: " << ReadFile(dir.Path() + "stderr");
  const std::string style =
      "style=\"display:inline;white-space:pre-wrap;overflow-wrap:anywhere;color:#B00000;background:#FFE8E8\">";
  EXPECT_NE(dom.find("\nbefore\n<pre " + style + "RollBack !!\nRollBack reason: row 1: boom</pre>\nafter\n<span " +
                     style + "The database rolled back the transaction of 2 vouchers (disk full)</span>\nlast\n"),
            std::string::npos)
      << dom;
}

TEST_F(Log, SwitchedOffOrNeverStartedWritesNothingAndSucceeds) {
  m.FWriteLog = false;
  m.StartLog();
  m.WriteLog("x");
  EXPECT_TRUE(m.SaveLog());
  // Turning the switch on afterwards starts no log, because StartLog ran while it was off. SaveLog
  // then has nothing to write and counts that as success.
  m.FWriteLog = true;
  m.WriteLog("x");
  EXPECT_TRUE(m.SaveLog());
  EXPECT_FALSE(FileExists(File()));
}

TEST_F(Log, NoFolderConfiguredFails) {
  m.FLogPath = "";
  m.StartLog();
  EXPECT_FALSE(m.SaveLog());
  // A save that fails for want of a folder still ends the log.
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
  // The first pair would give log/../Q0001.htm, which is this path, one level above the log
  // folder.
  EXPECT_FALSE(FileExists(dir.Path() + "Q0001.htm"));
}

TEST_F(Log, WebPageIsEscapedInTheFooter) {
  // The quote in this address would end the HREF attribute early if it were written as it stands.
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
  // An empty registry has no ServerPath to lead to the ini file, and that must give the same
  // default as a blank WEBPAGE.
  env.Reg() = MemRegistry();
  EXPECT_EQ(m.GetWebPage(), fallback);
}

}  // namespace
}  // namespace helmsor::test
