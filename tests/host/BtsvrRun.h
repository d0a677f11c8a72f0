// Runs btsvr as an operator does: the built program with its arguments
// (support/Process.h, no shell), both outputs captured, its exit status kept.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Process.h"
#include "support/TestSupport.h"

namespace helmsor::test {

struct Outcome {
  int status;
  std::string out;
};

// The words of an argument line split at spaces: the tests' paths hold none.
inline std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// btsvr with args; out holds both outputs unless options keep the error apart.
inline Outcome Btsvr(const std::vector<std::string>& args, const RunOptions& options = {}) {
  std::vector<std::string> argv{BuiltProgram("btsvr")};
  argv.insert(argv.end(), args.begin(), args.end());
  Finished f = RunProcess(argv, options);
  return {f.status, f.out};
}
inline Outcome Btsvr(const std::string& args, const RunOptions& options = {}) { return Btsvr(Words(args), options); }

// Only standard output, standard error dropped (for --json).
inline Outcome BtsvrStdout(const std::string& args, RunOptions options = {}) {
  options.separateError = true;
  return Btsvr(args, options);
}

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
