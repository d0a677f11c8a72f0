// The machine of the window tests: a server and a client installation whose
// configuration names the interface code page, a chosen system code page,
// and the built translation library beside the "host program" (libDir).
#pragma once

#include <functional>
#include <string>

#include "config/HelmsorINI.h"
#include "helmsor/Exceptions.h"
#include "support/FakeEnv.h"
#include "support/TestSupport.h"

namespace helmsor::test {

class UiEnv : public FakeEnv {
 public:
  // systemCodePage: the process's code page (936, 950, 65001, ...).
  explicit UiEnv(int systemCodePage = 65001) {
    SetCodePage(systemCodePage);
    env->CreateDirs(ServerDir());
    env->CreateDirs(ClientDir());
    Reg().SetString(RegRoot::LocalMachine, kHelmsorRegKey, "ServerPath", ServerDir());
    Reg().SetString(RegRoot::LocalMachine, kHelmsorRegKey, "ClientPath", ClientDir());
    Configure(dtServer, "");
    Configure(dtClient, "");
  }

  // Writes the configuration's [CodePage] section; an empty uiCodePage
  // leaves the key out (the system's code page is the default).
  void Configure(TDesignType which, const std::string& uiCodePage, const std::string& dbCodePage = "936") {
    std::string text = "[CodePage]\r\n";
    if (!uiCodePage.empty()) text += "UICodePage=" + uiCodePage + "\r\n";
    text += "DBCodePage=" + dbCodePage + "\r\n[Server Information]\r\nComputerName=127.0.0.1\r\n";
    WriteFile(which == dtServer ? ServerDir() + "HelmsorS.ini" : ClientDir() + "HelmsorC.ini", text);
  }

  // The "program's folder" becomes an empty one: no translation library.
  void HideTranslationLibrary() { libDir = noLibraries.Path(); }

  std::string ServerDir() const { return dir.Path() + "server/"; }
  std::string ClientDir() const { return dir.Path() + "client/"; }
  std::string ExecutableDir() override { return libDir; }
  // The system's library search finds nothing: a library is found only
  // beside the "program", so tests do not depend on the machine's set-up.
  std::unique_ptr<DynLib> LoadLibrary(const std::string& path) override {
    if (path.find('/') == std::string::npos)
      throw EOSError("Cannot load library \"" + path + "\": not on this test's search path", ENOENT);
    return FakeEnv::LoadLibrary(path);
  }

  helmsor::test::TempDir dir;
  helmsor::test::TempDir noLibraries;
  std::string libDir = BuiltLibrary("Dodaradadi").substr(0, BuiltLibrary("Dodaradadi").rfind('/') + 1);

 private:
  Env* env = Env::Default();
  ScopedEnv scoped_{this};
};

// The message of the Exception f raises; "" when it raises none.
inline std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

}  // namespace helmsor::test
