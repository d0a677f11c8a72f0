// Child programs for the tests that run btsvr as the batch server would:
// started with a whole environment and their standard output and error in
// one file, then waited for (ProcessPosix.cpp, ProcessWin.cpp).
#pragma once

#include <string>
#include <vector>

namespace helmsor::test {

// The system's process id (on Linux the pid, usable with kill and waitpid).
using ProcessId = long;

// argv[0] is the program's path; env holds NAME=VALUE entries, the child's
// whole environment. Throws std::runtime_error when it cannot start.
ProcessId StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& outputFile);
// Waits for the child; its exit status, -1 when it did not exit normally.
int WaitProcess(ProcessId id);
// This process's environment as NAME=VALUE entries.
std::vector<std::string> CurrentEnvironment();

}  // namespace helmsor::test
