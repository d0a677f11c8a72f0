// The contract between the batch server and a batch-job library.
//
// A library exports one C function, GetSvrController, which returns a new
// controller. The caller owns it and destroys it with delete (the destructor
// is virtual and releases the job's data module). The five operations keep
// their slot order; wide strings are UTF-16. Exceptions leaving Execute derive
// from std::exception.
#pragma once

#include <string>

#include "helmsor/Variant.h"

namespace helmsor {

class TDLLBaseSvrController {
 public:
  virtual void Initialize() = 0;
  virtual std::u16string GetResultCode() = 0;
  virtual std::u16string GetResultMessage() = 0;
  virtual void Execute(Variant params) = 0;
  virtual void ReleaseBatch() = 0;
  virtual ~TDLLBaseSvrController() = default;
};

}  // namespace helmsor

// Name looked up in a batch-job library.
#define HELMSOR_CONTROLLER_EXPORT "GetSvrController"

extern "C" {
typedef helmsor::TDLLBaseSvrController* (*GetSvrControllerFunc)();
}
