// The current Env, the same on every platform: a test's replacement, else
// the host's, else this build's default.
#include <atomic>

#include "platform/Env.h"
#include "platform/Host.h"

namespace helmsor {

namespace {
std::atomic<Env*> g_current{nullptr};
}  // namespace

Env* CurrentEnv() {
  if (Env* e = g_current.load(std::memory_order_acquire)) return e;
  const HostHooks* hooks = ProcessHostHooks();
  Env* host = hooks ? hooks->env : nullptr;
  return host ? host : Env::Default();
}

Env* SetCurrentEnv(Env* env) { return g_current.exchange(env, std::memory_order_acq_rel); }

}  // namespace helmsor
