// RaiseJobS.so: a modification library whose GetSvrController raises, with an
// exception class of its own, as a broken customer build would.
#include "helmsor/Exceptions.h"
#include "helmsor/SvrController.h"

namespace {

class EJobSetupError : public helmsor::Exception {
 public:
  using helmsor::Exception::Exception;
  const char* ClassName() const noexcept override { return "EJobSetupError"; }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) helmsor::TDLLBaseSvrController* GetSvrController() {
  throw EJobSetupError("the customer job cannot start: its settings are missing");
}
