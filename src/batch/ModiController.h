// What the host keeps of a modification library's failures.
//
// An exception raised inside a modification library carries code of that
// library (its class and message functions). It must never outlive the
// library: CopyOfCurrentException takes its class name and message into an
// exception of the framework's own, and TModiController hands every call of
// the library's controller through that copy, so a caller that unloads the
// library while unwinding still holds a sound exception.
#pragma once

#include <memory>
#include <string>

#include "helmsor/Exceptions.h"
#include "helmsor/SvrController.h"

namespace helmsor {

// An exception raised in a loaded library, copied: same class name, same
// message.
class ELibraryException : public Exception {
 public:
  ELibraryException(std::string className, std::string message)
      : Exception(std::move(message)), className_(std::move(className)) {}
  const char* ClassName() const noexcept override { return className_.c_str(); }

 private:
  std::string className_;
};

// Inside a catch block: the exception being handled, copied. One that is no
// std::exception is named after library.
ELibraryException CopyOfCurrentException(const std::string& library);

// Owns the library's controller and forwards the five operations to it;
// whatever they raise reaches the caller as an ELibraryException.
class TModiController : public TDLLBaseSvrController {
 public:
  TModiController(TDLLBaseSvrController* inner, std::string library);
  ~TModiController() override;
  void Initialize() override;
  std::u16string GetResultCode() override;
  std::u16string GetResultMessage() override;
  void Execute(Variant params) override;
  void ReleaseBatch() override;

 private:
  TDLLBaseSvrController* inner_;
  std::string library_;
};

}  // namespace helmsor
