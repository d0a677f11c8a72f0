// The host's hooks are an export of the program itself (a .def file of the
// host names HelmsorHostHooks). The lookup runs once, as on Linux.
#include "platform/Host.h"
#include "platform/WinText.h"

namespace helmsor {

HostHooks* ProcessHostHooks() {
  static HostHooks* const hooks = [] {
    auto fn = reinterpret_cast<HelmsorHostHooksFunc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), HELMSOR_HOST_HOOKS)));
    return fn ? fn() : nullptr;
  }();
  return hooks;
}

}  // namespace helmsor
