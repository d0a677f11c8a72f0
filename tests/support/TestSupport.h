// Fixtures shared by the tests: a temporary folder removed afterwards, file
// helpers, and the paths of the build.
#pragma once

#include <initializer_list>
#include <string>

namespace helmsor::test {

// A fresh folder below the system's temporary folder, removed with everything
// in it when the object dies. Path() ends with '/'.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// <name>.so and the program <name> (<name>.dll and <name>.exe on Windows)
// where the build put them (build/lib/ and build/bin/, or a configuration's
// folder below each); the libraries' folder with a trailing '/'.
std::string BuiltLibrary(const std::string& name);
std::string BuiltProgram(const std::string& name);
std::string BuiltLibraryDir();
std::string SourcePath(const std::string& relative);

// base (given a trailing separator when it lacks one) followed by the named
// folders, each ended by this platform's separator: a folder as the code
// under test forms it.
std::string Folder(const std::string& base, std::initializer_list<const char*> names = {});

}  // namespace helmsor::test
