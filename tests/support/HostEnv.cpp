/*
 * Keeps one hooks record, exported under a C name for loaded libraries, whose Env a scope swaps
 * and puts back.
 */
#include "support/HostEnv.h"

#include "helmsor/HostHooks.h"

namespace {

helmsor::HostHooks g_hooks;

}  // namespace

extern "C" __attribute__((visibility("default"))) helmsor::HostHooks* HelmsorHostHooks() { return &g_hooks; }

namespace helmsor::test {

ScopedHostEnv::ScopedHostEnv(Env* env) : previous_(g_hooks.env) { g_hooks.env = env; }
ScopedHostEnv::~ScopedHostEnv() { g_hooks.env = previous_; }

}  // namespace helmsor::test
