// The lookup runs once: symbols of the executable do not change while it runs,
// and Env calls sit on per-row paths where a symbol search each time would show.
#include "platform/Host.h"

#include <dlfcn.h>

namespace helmsor {

HostHooks* ProcessHostHooks() {
  static HostHooks* const hooks = [] {
    auto fn = reinterpret_cast<HelmsorHostHooksFunc>(dlsym(RTLD_DEFAULT, HELMSOR_HOST_HOOKS));
    return fn ? fn() : nullptr;
  }();
  return hooks;
}

}  // namespace helmsor
