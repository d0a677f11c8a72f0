#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <stdlib.h>

namespace helmsor::test {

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
  return std::string(HELMSOR_BUILD_DIR) + "/lib/" + name + ".so";
}
std::string BuiltProgram(const std::string& name) { return std::string(HELMSOR_BUILD_DIR) + "/bin/" + name; }
std::string SourcePath(const std::string& relative) { return std::string(HELMSOR_SOURCE_DIR) + "/" + relative; }

}  // namespace helmsor::test
