// A batch-job library loaded through dlopen and reached through its export,
// exactly as btsvr and the batch server reach it.
#pragma once

#include <dlfcn.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "helmsor/HostHooks.h"
#include "helmsor/SvrController.h"
#include "support/HostEnv.h"

namespace helmsor::test {

class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
    get_ = reinterpret_cast<GetSvrControllerFunc>(dlsym(handle_, HELMSOR_CONTROLLER_EXPORT));
    if (get_ == nullptr) throw std::runtime_error("no export " HELMSOR_CONTROLLER_EXPORT " in " + path);
    // As btsvr does; the test program's hooks offer nothing but a test's Env.
    if (auto set = reinterpret_cast<SetHostHooksFunc>(dlsym(handle_, HELMSOR_SET_HOST_HOOKS))) set(TestHostHooks());
  }
  ~LoadedLibrary() { dlclose(handle_); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  std::unique_ptr<TDLLBaseSvrController> NewController() { return std::unique_ptr<TDLLBaseSvrController>(get_()); }
  void* Symbol(const char* name) { return dlsym(handle_, name); }

 private:
  void* handle_ = nullptr;
  GetSvrControllerFunc get_ = nullptr;
};

}  // namespace helmsor::test
