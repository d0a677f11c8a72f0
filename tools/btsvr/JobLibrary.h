// The batch-job library btsvr runs, loaded with every symbol bound at once
// and unloaded when the object dies (JobLibraryPosix.cpp, JobLibraryWin.cpp).
#pragma once

#include <string>

namespace btsvr {

class JobLibrary {
 public:
  // Raises LibraryError "cannot load <path>: <the loader's reason>".
  explicit JobLibrary(const std::string& path);
  ~JobLibrary();
  JobLibrary(const JobLibrary&) = delete;
  JobLibrary& operator=(const JobLibrary&) = delete;
  // The export's address, or nullptr when the library has none of the name.
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
};

}  // namespace btsvr
