// TdmVCHX12: the voucher-cancellation job's data module.
#pragma once

#include "batch/BaseBatchSD.h"

namespace helmsor {

class TdmVCHX12 : public TdmBatch {
 public:
  TdmVCHX12();
  void InitBatch() override;
};

}  // namespace helmsor
