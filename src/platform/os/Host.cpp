// An atomic pointer: Env calls sit on per-row paths and may come from any
// thread of a run, while the host sets the hooks only between runs.
#include "platform/os/Host.h"

#include <atomic>

#include "platform/os/Env.h"

namespace helmsor {

namespace {

std::atomic<const HostHooks*> g_hooks{nullptr};

}  // namespace

const HostHooks* ProcessHostHooks() { return g_hooks.load(std::memory_order_acquire); }

void SetProcessHostHooks(const HostHooks* hooks) { g_hooks.store(hooks, std::memory_order_release); }

void HandHostHooks(DynLib& lib) {
  if (auto set = reinterpret_cast<SetHostHooksFunc>(lib.Symbol(HELMSOR_SET_HOST_HOOKS))) set(ProcessHostHooks());
}

}  // namespace helmsor
