// Runs btsvr as an operator does: the built program through the shell, both
// outputs captured, its exit status kept.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// The lines of a results file.
inline std::vector<nlohmann::json> Results(const std::string& file) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(ReadFile(file));
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The rest of the output's line that begins with label ("run log: "), or
// empty.
inline std::string Named(const std::string& out, const std::string& label) {
  size_t at = out.find(label);
  if (at == std::string::npos) return {};
  at += label.size();
  return out.substr(at, out.find('\n', at) - at);
}

}  // namespace helmsor::test
