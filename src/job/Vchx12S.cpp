// The library's main unit: registers the job's data module class once every
// other unit of the library has been initialised.
#include "host/DLLBTSvrCtrller.h"
#include "job/Vchx12SD.h"

namespace {

const bool registered = [] {
  helmsor::dmBatchClass = [] () -> helmsor::TdmBatch* { return new helmsor::TdmVCHX12(); };
  return true;
}();

}  // namespace
