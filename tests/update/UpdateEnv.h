// The machine of the update tests: ConfigEnv's registry, clock and folders,
// with the upgrader switch, a temporary folder that exists, the download
// library found in the build (or in a folder the test picks) and every
// library load counted.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <cerrno>

#include "config/ConfigEnv.h"
#include "helmsor/Exceptions.h"
#include "platform/components/Dialogs.h"

namespace helmsor::test {

class UpdateEnv : public ConfigEnv {
 public:
  UpdateEnv() {
    libraryDir = BuiltLibrary("QVDownLoad").substr(0, BuiltLibrary("QVDownLoad").rfind('/') + 1);
    WriteFile(tempDir + ".keep", "");
    SetUpgrader("1");
  }

  // value "GoAhead" of the upgrader key; nullopt: the key without the value.
  void SetUpgrader(std::optional<std::string> value) {
    registry.AddKey(RegRoot::LocalMachine, kUpgraderKey);
    if (value) registry.SetString(RegRoot::LocalMachine, kUpgraderKey, "GoAhead", *value);
  }
  // Forgets the upgrader key (and everything else of the registry).
  void RemoveUpgraderKey() { registry = MemRegistry(); }

  std::string AlertLog() const { return exeDir + "Log/Alert_QVDownLoadNewFileU_20240307.log"; }
  std::string AlertLines() const { return test::FileExists(AlertLog()) ? test::ReadFile(AlertLog()) : ""; }

  std::string LibraryDir() override { return libraryDir; }
  std::unique_ptr<DynLib> LoadLibrary(const std::string& path) override {
    loads.push_back(path);
    if (refuseLoads) throw EOSError("Cannot load library \"" + path + "\": refused by the test", ENOENT);
    return ConfigEnv::LoadLibrary(path);
  }

  static constexpr const char* kUpgraderKey = "Software\\ZETQ\\Belvane";
  std::string libraryDir;
  std::vector<std::string> loads;
  bool refuseLoads = false;  // as on a machine without the library
};

// A host's dialog handler for one test: answers from a script and counts.
class ScriptedDialogs : public DialogHandler {
 public:
  explicit ScriptedDialogs(std::function<DialogAnswer(const std::string&)> answer) : answer_(std::move(answer)) {
    SetDialogHandler(this);
  }
  ~ScriptedDialogs() override { SetDialogHandler(nullptr); }
  void ShowMessage(const std::string&) override {}
  DialogAnswer AskAbortRetry(const std::string& text) override {
    asked.push_back(text);
    return answer_(text);
  }
  std::vector<std::string> asked;

 private:
  std::function<DialogAnswer(const std::string&)> answer_;
};

}  // namespace helmsor::test
