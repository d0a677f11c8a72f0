// TDLLBTSvrCtrller: the batch controller. It creates the job's data module
// (the class in dmBatchClass) at the first Execute, reuses it for later runs,
// and frees it in ReleaseBatch or its destructor.
#pragma once

#include "batch/BaseBatchSD.h"
#include "helmsor/SvrController.h"

namespace helmsor {

using TdmBatchClass = TdmBatch* (*)();
// Set by the library's main unit to the job's data module class.
extern TdmBatchClass dmBatchClass;

class TDLLBTSvrCtrller : public TDLLBaseSvrController {
 public:
  ~TDLLBTSvrCtrller() override;
  void Initialize() override {}
  std::u16string GetResultCode() override;
  std::u16string GetResultMessage() override;
  void Execute(Variant params) override;
  void ReleaseBatch() override;

  TdmBatch* DataModule() const { return FdmBatch; }

 private:
  TdmBatch* FdmBatch = nullptr;
};

}  // namespace helmsor
