// RunProcess on either platform: the child's streams go through files in a
// folder of its own, read back once it ended.
#include "support/Process.h"

#include "support/TestSupport.h"

namespace helmsor::test {

namespace {

// The environment with each NAME=VALUE of set replacing or adding its name.
std::vector<std::string> Overridden(std::vector<std::string> env, const std::vector<std::string>& set) {
  for (const std::string& entry : set) {
    std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
    env.push_back(entry);
  }
  return env;
}

}  // namespace

Finished RunProcess(const std::vector<std::string>& argv, const RunOptions& options) {
  TempDir files;
  Streams streams{files.Path() + "in", files.Path() + "out", options.separateError ? files.Path() + "err" : "",
                  options.dir};
  WriteFile(streams.input, options.input);
  Finished done;
  done.status = WaitProcess(StartProcess(argv, Overridden(CurrentEnvironment(), options.env), streams));
  done.out = TextAsWritten(ReadFile(streams.output));
  if (options.separateError) done.err = TextAsWritten(ReadFile(streams.error));
  return done;
}

}  // namespace helmsor::test
