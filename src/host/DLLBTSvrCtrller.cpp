/*
 * Start-up code stores a factory for this controller in DLLSvrControllerClass; Execute then builds
 * the batch module on demand and runs it, and the result getters answer from that module until
 * ReleaseBatch.
 */
#include "host/DLLBTSvrCtrller.h"

#include "host/DLLBaseSvrCtrller.h"
#include "platform/os/EnvDefaults.h"
#include "platform/os/Host.h"

namespace helmsor {

// Null is a constant initialiser, so it cannot overwrite a class assigned earlier by another
// unit's start-up code.
TdmBatchClass dmBatchClass = nullptr;

TDLLBTSvrCtrller::~TDLLBTSvrCtrller() { ReleaseBatch(); }

std::u16string TDLLBTSvrCtrller::GetResultCode() {
  if (FdmBatch == nullptr) return u"-1";
  return AnsiToWide(FdmBatch->ResultCode());
}

std::u16string TDLLBTSvrCtrller::GetResultMessage() {
  if (FdmBatch == nullptr) return u"Com Does not Execute!";
  return AnsiToWide(FdmBatch->ResultMessage());
}

void TDLLBTSvrCtrller::Execute(Variant params) {
  if (FdmBatch == nullptr) {
    if (dmBatchClass == nullptr)
      throw Exception("QVR DLL Internal Error :\rNot Assign \"dmBatchClass\" varible");
    FdmBatch = dmBatchClass();
  }
  // The hooks the host handed this library (SetHostHooks) reach the run here.
  FdmBatch->SetHostHooks(ProcessHostHooks());
  FdmBatch->RunBatch(std::move(params));
}

void TDLLBTSvrCtrller::ReleaseBatch() {
  TdmBatch* module = FdmBatch;
  // Cleared before the delete, so a nested call during destruction finds null and cannot delete
  // twice.
  FdmBatch = nullptr;
  if (module != nullptr && !module->Destroying()) delete module;
}

namespace {
// The unit's initialisation: this library's controller class.
const bool registered = [] {
  DLLSvrControllerClass = []() -> TDLLBaseSvrController* { return new TDLLBTSvrCtrller(); };
  return true;
}();
}  // namespace

}  // namespace helmsor
