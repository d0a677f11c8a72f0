// btsvr on a terminal of its own (forkpty): what only a terminal shows. The
// Windows console's side is SafeStopWin.cpp's and TerminalWin.cpp's.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "BtsvrRun.h"

namespace helmsor::test {
namespace {

// Reads from fd until the text has appeared (or the other end closed).
bool ReadUntil(int fd, const std::string& text, std::string* seen) {
  char buf[256];
  while (seen->find(text) == std::string::npos) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen->append(buf, static_cast<size_t>(n));
  }
  return true;
}

TEST(BtsvrTerminal, EncodePasswordPromptsWithoutEcho) {
  // btsvr on a terminal of its own; the password is typed after each prompt.
  int pty = -1;
  pid_t pid = forkpty(&pty, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string program = BuiltProgram("btsvr");
    execl(program.c_str(), program.c_str(), "encode-password", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  ASSERT_TRUE(ReadUntil(pty, "Password: ", &seen)) << seen;
  ASSERT_EQ(write(pty, "hunter2\n", 8), 8);
  ASSERT_TRUE(ReadUntil(pty, "again: ", &seen)) << seen;
  ASSERT_EQ(write(pty, "hunter2\n", 8), 8);
  ReadUntil(pty, "\n\n", &seen);  // to the end of the output
  int ws = 0;
  waitpid(pid, &ws, 0);
  close(pty);
  EXPECT_EQ(WIFEXITED(ws) ? WEXITSTATUS(ws) : -1, 0) << seen;
  EXPECT_EQ(seen.find("hunter2"), std::string::npos) << seen;
  Outcome piped = BtsvrStdout("encode-password", {.input = "hunter2\n"});
  EXPECT_NE(seen.find(piped.out.substr(0, piped.out.find('\n'))), std::string::npos) << seen << piped.out;
}

}  // namespace
}  // namespace helmsor::test
