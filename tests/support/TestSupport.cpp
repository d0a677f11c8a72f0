#include "support/TestSupport.h"

#include "platform/os/Paths.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

namespace helmsor::test {

namespace {

// Each test program keeps what the system writes to the temporary folder
// (TMPDIR: the results file's fallback folder, the tests' own folders) and
// to the user's own folders (home, state, runtime, cache, configuration) in
// a folder of its own, removed when the program ends, so no run of the tests
// leaves files behind in the machine's temporary folder or a home.
class OwnTemporaryFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "helmsor-tests-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
    folder_ = tmpl;
    // Servers the tests start under a user of their own keep their folders
    // below it.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                              std::filesystem::perms::others_exec);
    Point("TMPDIR", folder_);
    for (const auto& [variable, sub] : kUserFolders) {
      std::filesystem::create_directory(folder_ + "/" + sub);
      std::filesystem::permissions(folder_ + "/" + sub, std::filesystem::perms::owner_all);
      Point(variable, folder_ + "/" + sub);
    }
  }
  void TearDown() override {
    for (const auto& [variable, value] : old_)
      if (value)
        setenv(variable.c_str(), value->c_str(), 1);
      else
        unsetenv(variable.c_str());
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  static constexpr std::pair<const char*, const char*> kUserFolders[] = {
      {"HOME", ".home"}, {"XDG_STATE_HOME", ".state"}, {"XDG_RUNTIME_DIR", ".runtime"},
      {"XDG_CACHE_HOME", ".cache"}, {"XDG_CONFIG_HOME", ".config"}};
  void Point(const char* variable, const std::string& value) {
    const char* old = getenv(variable);
    old_.emplace_back(variable, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(variable, value.c_str(), 1);
  }
  std::string folder_;
  std::vector<std::pair<std::string, std::optional<std::string>>> old_;
};

const ::testing::Environment* const kOwnTemporaryFolder =
    ::testing::AddGlobalTestEnvironment(new OwnTemporaryFolder);

}  // namespace

std::string Folder(const std::string& base, std::initializer_list<const char*> names) {
  std::string folder = IncludeTrailingSeparator(base);
  for (const char* name : names) folder += std::string(name) + kPathSep;
  return folder;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "helmsor-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = tmpl + "/";
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + path);
  f << content;
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string BuiltLibrary(const std::string& name) {
  return BuiltLibraryDir() + name + HELMSOR_LIBRARY_SUFFIX;
}
std::string BuiltProgram(const std::string& name) {
  return std::string(HELMSOR_BUILT_BIN_DIR) + "/" + name + HELMSOR_PROGRAM_SUFFIX;
}
std::string BuiltLibraryDir() { return std::string(HELMSOR_BUILT_LIB_DIR) + "/"; }
std::string SourcePath(const std::string& relative) { return std::string(HELMSOR_SOURCE_DIR) + "/" + relative; }

}  // namespace helmsor::test
