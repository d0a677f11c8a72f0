// The library's single export.
#include "helmsor/Exceptions.h"
#include "host/DLLBaseSvrCtrller.h"

// Each call runs the registered factory again, so with the batch controller's factory each caller
// gets a new object.
extern "C" __attribute__((visibility("default"))) helmsor::TDLLBaseSvrController* GetSvrController() {
  if (helmsor::DLLSvrControllerClass == nullptr)
    throw helmsor::Exception("QVR DLL Internal Error :\rNot Assign \"DLLSvrControllerClass\" varible");
  return helmsor::DLLSvrControllerClass();
}
