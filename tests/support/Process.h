// Child programs for the tests that run btsvr as an operator or the batch
// server would: started with an argument vector and a whole environment,
// never through a shell, so the same test runs on Linux (posix_spawn) and
// on Windows (CreateProcessW) (ProcessPosix.cpp, ProcessWin.cpp).
#pragma once

#include <string>
#include <vector>

namespace helmsor::test {

// The system's process id (on Linux the pid, usable with kill and waitpid).
using ProcessId = long;

// Where a child's standard streams go: files by path. An empty input is an
// empty standard input; an empty error file joins the error to the output
// (one file, in the order written); an empty dir keeps this process's
// working folder.
struct Streams {
  std::string input = {};
  std::string output = {};
  std::string error = {};
  std::string dir = {};
};

// argv[0] is the program's path; env holds NAME=VALUE entries, the child's
// whole environment. Throws std::runtime_error naming the program and the
// system's reason when it cannot start.
ProcessId StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const Streams& streams);
// Standard output and error both into outputFile.
inline ProcessId StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                              const std::string& outputFile) {
  return StartProcess(argv, env, Streams{"", outputFile, "", ""});
}
// Waits for the child; its exit status, -1 when it did not exit normally.
int WaitProcess(ProcessId id);
// This process's environment as NAME=VALUE entries.
std::vector<std::string> CurrentEnvironment();

// How RunProcess runs a child.
struct RunOptions {
  std::vector<std::string> env = {};  // NAME=VALUE entries set over this process's environment
  std::string input = {};             // the whole of its standard input
  bool separateError = false;         // standard error apart (Finished::err), else within out
  std::string dir = {};               // its working folder; empty: this process's
};

// What a child left when it ended, its outputs as text: line ends as the
// child wrote them (on Windows the C runtime's text mode ends every line it
// writes with CR LF, and a CR LF of the text's own comes out as CR CR LF;
// TextAsWritten undoes that, on Linux it changes nothing).
struct Finished {
  int status = -1;  // its exit status; -1 when it did not exit normally
  std::string out;  // standard output (and error, unless kept apart)
  std::string err;  // standard error when kept apart
};

std::string TextAsWritten(std::string text);

// Runs argv to its end. Throws as StartProcess does.
Finished RunProcess(const std::vector<std::string>& argv, const RunOptions& options = {});

}  // namespace helmsor::test
