// DLLSvrControllerClass: which controller class the export creates. Set while
// the library loads (by DLLBTSvrCtrller's initialisation), read by
// GetSvrController.
#pragma once

#include "helmsor/SvrController.h"

namespace helmsor {

using TDLLSvrControllerClass = TDLLBaseSvrController* (*)();
extern TDLLSvrControllerClass DLLSvrControllerClass;

}  // namespace helmsor
