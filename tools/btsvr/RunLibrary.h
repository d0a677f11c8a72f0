// Loads a batch-job library and drives one run through its export, as the
// batch server does: GetSvrController, Execute, the two results, ReleaseBatch,
// destroy, unload.
#pragma once

#include <stdexcept>
#include <string>

#include "helmsor/Variant.h"

namespace btsvr {

// The library could not be loaded or has no export.
struct LibraryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct RunResult {
  std::string code;     // UTF-8
  std::string message;  // UTF-8
  bool raised = false;  // Execute raised; error holds its message
  std::string error;
};

RunResult RunLibrary(const std::string& libPath, const helmsor::Variant& params);

// Vouchers per database transaction the loaded libraries are told through
// the host hooks, in place of the configuration's (k above 0).
void SetCommitInterval(int k);

// How a finished run is judged, for the exit status.
enum class Outcome { Clean = 0, Errors = 1, Rollbacks = 2, Raised = 3 };
Outcome Judge(const RunResult& r);

}  // namespace btsvr
