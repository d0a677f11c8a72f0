#include "job/Vchx12SD.h"

namespace helmsor {

TdmVCHX12::TdmVCHX12() = default;

void TdmVCHX12::InitBatch() {
  TdmBatch::InitBatch();
  SetBatchID("Vchx12");
  FServerMask = smTolvan2;
}

}  // namespace helmsor
