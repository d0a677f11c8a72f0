// A batch-job library loaded by the platform's loader (through the Env) and
// reached through its export, exactly as btsvr and the batch server reach it.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "helmsor/HostHooks.h"
#include "helmsor/SvrController.h"
#include "platform/os/Env.h"
#include "support/HostEnv.h"

namespace helmsor::test {

class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& path) : lib_(Env::Default()->LoadLibrary(path)) {
    get_ = reinterpret_cast<GetSvrControllerFunc>(lib_->Symbol(HELMSOR_CONTROLLER_EXPORT));
    if (get_ == nullptr) throw std::runtime_error("no export " HELMSOR_CONTROLLER_EXPORT " in " + path);
    // As btsvr does; the test program's hooks offer nothing but a test's Env.
    if (auto set = reinterpret_cast<SetHostHooksFunc>(lib_->Symbol(HELMSOR_SET_HOST_HOOKS))) set(TestHostHooks());
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  std::unique_ptr<TDLLBaseSvrController> NewController() { return std::unique_ptr<TDLLBaseSvrController>(get_()); }
  void* Symbol(const char* name) { return lib_->Symbol(name); }

 private:
  std::unique_ptr<DynLib> lib_;
  GetSvrControllerFunc get_ = nullptr;
};

}  // namespace helmsor::test
