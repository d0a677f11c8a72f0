// The test program as a host: the hooks it hands every library it loads
// through an export (VCHX12S.so, and through it the substitute services), so
// that they use the Env a test installs here, as this program's own framework
// code does.
#pragma once

#include "helmsor/HostHooks.h"
#include "platform/os/Env.h"

namespace helmsor::test {

// The hooks a test loader hands a library's SetHostHooks export; they live as
// long as the program.
const HostHooks* TestHostHooks();

// Makes env the host's Env until the end of the scope, then restores the one
// before. Install it before loading a library's run and keep it while the run
// goes on.
class ScopedHostEnv {
 public:
  explicit ScopedHostEnv(Env* env);
  ~ScopedHostEnv();
  ScopedHostEnv(const ScopedHostEnv&) = delete;
  ScopedHostEnv& operator=(const ScopedHostEnv&) = delete;

 private:
  Env* previous_;
};

}  // namespace helmsor::test
