// A machine for the language-pack tests: the configuration's registry key in
// memory, a client and a server installation below a temporary folder with
// their interface code pages, and the process code page of choice (UTF-8
// unless a test says otherwise).
#pragma once

#include <unistd.h>

#include <string>

#include "config/ConfigEnv.h"
#include "support/TestSupport.h"

namespace helmsor::test {

class LangFixture {
 public:
  LangFixture() {
    env.codePage = 65001;
    env.SetKey("ClientPath", Client());
    env.SetKey("ServerPath", Server());
    SetUICodePage("936");
  }
  std::string Client() const { return env.Root() + "cli/"; }
  std::string Server() const { return env.Root() + "srv/"; }
  // Writes both configurations with this interface code page ("" for none).
  void SetUICodePage(const std::string& cp) {
    std::string section = cp.empty() ? "" : "[CodePage]\r\nUICodePage=" + cp + "\r\n";
    WriteFile(Client() + "HelmsorC.ini", section);
    WriteFile(Server() + "HelmsorS.ini", section);
  }
  // A pack file below an installation: folder "CHS", "CHT" or "ENG".
  std::string Pack(const std::string& installation, const std::string& lang, const std::string& name) const {
    return installation + "MultiLanguage/" + lang + "/" + name + ".Lng";
  }
  void WritePack(const std::string& path, const std::string& bytes) const { WriteFile(path, bytes); }

  ConfigEnv env;
};

// Runs in a folder of its own while it lives (bare pack names are looked for
// in the current directory).
class InFolder {
 public:
  explicit InFolder(const std::string& dir) {
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : "/";
    if (chdir(dir.c_str()) != 0) old_.clear();
  }
  ~InFolder() {
    if (old_.empty()) return;
    int rc = chdir(old_.c_str());
    (void)rc;
  }

 private:
  std::string old_;
};

}  // namespace helmsor::test
