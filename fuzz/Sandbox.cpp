// Every fuzz program runs in a folder of its own. Before the first input the
// temporary folder and the user's own folders (home, state, runtime, cache,
// configuration) point into a fresh folder below the build's fuzz-sandbox/,
// and no installation registry is named; the folder is removed when the
// program ends. Whatever a parser writes (the alert log of password decoding,
// the unpack's files) stays there, never in the machine's /tmp or a home.
// libFuzzer calls LLVMFuzzerInitialize itself; the replay program calls it
// first too.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string& SandboxPath() {
  static std::string path;
  return path;
}

void RemoveSandbox() {
  std::error_code ec;
  if (!SandboxPath().empty()) std::filesystem::remove_all(SandboxPath(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  namespace fs = std::filesystem;
  std::string program = *argc > 0 ? fs::path((*argv)[0]).filename().string() : "fuzz";
  std::error_code ec;
  fs::create_directories(HELMSOR_FUZZ_SANDBOX, ec);
  std::string tmpl = std::string(HELMSOR_FUZZ_SANDBOX) + "/" + program + "-XXXXXX";
  if (ec || mkdtemp(tmpl.data()) == nullptr) {
    std::fprintf(stderr, "fuzz: cannot create a folder below %s\n", HELMSOR_FUZZ_SANDBOX);
    std::abort();
  }
  SandboxPath() = tmpl;
  std::atexit(&RemoveSandbox);
  for (const char* name : {"tmp", "home", "state", "runtime", "cache", "config"}) fs::create_directory(tmpl + "/" + name);
  fs::permissions(tmpl + "/runtime", fs::perms::owner_all);
  setenv("TMPDIR", (tmpl + "/tmp").c_str(), 1);
  setenv("HOME", (tmpl + "/home").c_str(), 1);
  setenv("XDG_STATE_HOME", (tmpl + "/state").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (tmpl + "/runtime").c_str(), 1);
  setenv("XDG_CACHE_HOME", (tmpl + "/cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (tmpl + "/config").c_str(), 1);
  unsetenv("HELMSOR_REGISTRY");
  return 0;
}
