// Runs btsvr as an operator does: the built program through the shell, both
// outputs captured, its exit status kept.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/TestSupport.h"

namespace helmsor::test {

struct Outcome {
  int status;
  std::string out;
};

// Runs a shell command line as given, capturing its standard output.
inline Outcome CaptureLine(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  Outcome o{-1, {}};
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) o.out.append(buf, n);
  int rc = pclose(p);
  o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return o;
}

// Runs a shell command, capturing what it writes on both outputs.
inline Outcome Capture(const std::string& command) { return CaptureLine(command + " 2>&1"); }

// Only standard output, standard error dropped (for --json).
inline Outcome CaptureStdout(const std::string& command) { return CaptureLine(command + " 2>/dev/null"); }

inline Outcome Btsvr(const std::string& args) { return Capture(BuiltProgram("btsvr") + " " + args); }

}  // namespace helmsor::test
