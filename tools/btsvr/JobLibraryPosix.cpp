#include <dlfcn.h>
#include <unistd.h>

#include "JobLibrary.h"
#include "RunLibrary.h"

namespace btsvr {

namespace {

// dlopen takes a name without a folder for one to look up in the system's
// library path; an operator who writes "VCHX12S.so" means the file here.
std::string LibraryFile(const std::string& path) {
  if (path.find('/') == std::string::npos && access(path.c_str(), F_OK) == 0) return "./" + path;
  return path;
}

}  // namespace

JobLibrary::JobLibrary(const std::string& path) {
  handle_ = dlopen(LibraryFile(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) throw LibraryError("cannot load " + path + ": " + dlerror());
}

JobLibrary::~JobLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* JobLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace btsvr
