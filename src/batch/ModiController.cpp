// Copies of a modification library's exceptions, made while it is loaded.
#include "batch/ModiController.h"

#include <exception>

namespace helmsor {

ELibraryException CopyOfCurrentException(const std::string& library) {
  try {
    // Rethrows the exception being handled just to sort it by type; with none being handled, this
    // would end the process through std::terminate.
    throw;
  } catch (const Exception& e) {
    return ELibraryException(e.ClassName(), e.Message());
  } catch (const std::exception& e) {
    return ELibraryException("Exception", e.what());
  } catch (...) {
    return ELibraryException("Exception", "unknown exception raised in " + library);
  }
}

TModiController::TModiController(TDLLBaseSvrController* inner, std::string library)
    : inner_(inner), library_(std::move(library)) {}

// Deleting the controller runs the library's own code, so this object has to go before the library
// is unloaded.
TModiController::~TModiController() { delete inner_; }

namespace {

template <class F>
auto Guarded(const std::string& library, F&& call) -> decltype(call()) {
  try {
    // Returning the call's result also compiles when that is void, so one template serves all five
    // operations.
    return call();
  } catch (...) {
    throw CopyOfCurrentException(library);
  }
}

}  // namespace

void TModiController::Initialize() {
  Guarded(library_, [&] { inner_->Initialize(); });
}
std::u16string TModiController::GetResultCode() {
  return Guarded(library_, [&] { return inner_->GetResultCode(); });
}
std::u16string TModiController::GetResultMessage() {
  return Guarded(library_, [&] { return inner_->GetResultMessage(); });
}
void TModiController::Execute(Variant params) {
  // params can be moved from because Guarded runs the call just once, with no retry.
  Guarded(library_, [&] { inner_->Execute(std::move(params)); });
}
void TModiController::ReleaseBatch() {
  Guarded(library_, [&] { inner_->ReleaseBatch(); });
}

}  // namespace helmsor
