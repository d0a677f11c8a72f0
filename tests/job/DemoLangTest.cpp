// "btsvr demo --lang CHT" end to end: a BIG5 interface, the shipped packs and
// the translation library, with the progress window drawn on a terminal.
#include <sys/wait.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace helmsor::test {
namespace {

// Runs command on a pseudo-terminal (the progress bar is drawn only on one);
// false when the machine cannot give one.
bool OnTerminal(const std::string& command, const std::string& out, std::string* text, int* status) {
  if (std::system("script -qec true /dev/null > /dev/null 2>&1 < /dev/null") != 0) return false;
  int rc = std::system(("script -qec '" + command + "' /dev/null > " + out + " 2>&1 < /dev/null").c_str());
  *text = ReadFile(out);
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return true;
}

TEST(DemoLanguages, TraditionalChineseProgressWindow) {
  TempDir dir;
  std::string text;
  int status = -1;
  if (!OnTerminal(BuiltProgram("btsvr") + " demo --dir " + dir.Path() + "inst --vouchers 3 --lang CHT",
                  dir.Path() + "out", &text, &status))
    GTEST_SKIP() << "no pseudo-terminal on this machine";
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("Translation library: "), std::string::npos) << text;
  EXPECT_NE(text.find("批處理進度顯示"), std::string::npos) << text;
  EXPECT_NE(text.find("批處理處理進度-[DEMO]"), std::string::npos) << text;
  EXPECT_EQ(text.find("批处理"), std::string::npos) << text;
}

}  // namespace
}  // namespace helmsor::test
