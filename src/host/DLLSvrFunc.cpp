// The library's exports: the controller, and the host's hooks (optional for
// the host; see helmsor/HostHooks.h).
#include "helmsor/Exceptions.h"
#include "host/DLLBaseSvrCtrller.h"
#include "platform/os/Host.h"

HELMSOR_SET_HOST_HOOKS_EXPORT()

extern "C" __attribute__((visibility("default"))) helmsor::TDLLBaseSvrController* GetSvrController() {
  if (helmsor::DLLSvrControllerClass == nullptr)
    throw helmsor::Exception("QVR DLL Internal Error :\rNot Assign \"DLLSvrControllerClass\" varible");
  return helmsor::DLLSvrControllerClass();
}
