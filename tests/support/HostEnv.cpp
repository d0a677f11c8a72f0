#include "support/HostEnv.h"

#include "platform/os/Host.h"

namespace helmsor::test {

namespace {

HostHooks g_hooks;

}  // namespace

const HostHooks* TestHostHooks() { return &g_hooks; }

// This program's own framework code reads the same hooks.
ScopedHostEnv::ScopedHostEnv(Env* env) : previous_(g_hooks.env) {
  g_hooks.env = env;
  SetProcessHostHooks(&g_hooks);
}
ScopedHostEnv::~ScopedHostEnv() { g_hooks.env = previous_; }

}  // namespace helmsor::test
