// The test program as a host: it exports HELMSOR_HOST_HOOKS, so every library
// it loads through an export (VCHX12S.so, the substitute services) uses the
// Env a test installs here, as this program's own framework code does.
// The program must be linked with its symbols exported (ENABLE_EXPORTS).
#pragma once

#include "platform/Env.h"

namespace helmsor::test {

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
