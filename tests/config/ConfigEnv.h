// A controlled machine for the configuration tests: an in-memory registry,
// a chosen code page, user, temporary and program folders and a fixed clock;
// files are real, below a temporary folder.
#pragma once

#include <string>

#include "platform/values/DateTime.h"
#include "platform/os/Env.h"
#include "platform/os/Registry.h"
#include "support/TestSupport.h"

namespace helmsor::test {

class ConfigEnv : public EnvWrapper {
 public:
  ConfigEnv() : EnvWrapper(Env::Default()) {
    tempDir = dir.Path() + "tmp/";
    stateDir = dir.Path() + "state/";
    exeDir = dir.Path() + "bin/";
    SetCurrentEnv(this);
  }
  ~ConfigEnv() override { SetCurrentEnv(nullptr); }

  // Sets a value of "Software\QVR\Helmsor" (creating the key).
  void SetKey(const std::string& name, const std::string& value) {
    registry.SetString(RegRoot::LocalMachine, "Software\\QVR\\Helmsor", name, value);
  }
  std::string Root() const { return dir.Path(); }

  const Registry& GetRegistry() override { return registry; }
  int AnsiCodePage() override { return codePage; }
  std::string UserName() override { return user; }
  std::string TempDir() override { return tempDir; }
  std::string StateDir() override { return stateDir; }
  std::string ExecutableDir() override { return exeDir; }
  double Now() override { return now; }

  helmsor::test::TempDir dir;
  MemRegistry registry;
  int codePage = 936;
  std::string user = "alice";
  std::string tempDir, stateDir, exeDir;
  double now = EncodeDateTime({2024, 3, 7, 9, 5, 4, 32});
};

}  // namespace helmsor::test
