/*
 * Holds the controller factory pointer, null before any dynamic initialiser can assign it.
 */
#include "host/DLLBaseSvrCtrller.h"

namespace helmsor {

TDLLSvrControllerClass DLLSvrControllerClass = nullptr;

}  // namespace helmsor
