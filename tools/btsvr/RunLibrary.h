// Loads a batch-job library and drives one run through its export, as the
// batch server does: GetSvrController, Execute, the two results, ReleaseBatch,
// destroy, unload.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "helmsor/HostHooks.h"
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
  // The run's counts as the library reported them through the host hooks;
  // closed is false when the run never reached its closing step.
  helmsor::RunOutcome outcome;
  // The first units that did not commit (HostRun.h), and a preview's rows
  // when they were collected rather than printed.
  std::vector<helmsor::UnitReport> failedUnits, previewRows;
};

// The run gets the options through the host hooks (HostRun.h) when the
// library exports SetHostHooks; one that does not runs with the defaults.
RunResult RunLibrary(const std::string& libPath, const helmsor::Variant& params, const helmsor::RunOptions& options);

// How a finished run is judged, for the exit status, from its counts.
enum class Outcome {
  Clean = 0,
  Errors = 1,
  Rollbacks = 2,
  Raised = 3,
  Stopped = 4,
  Unreachable = 69,
  NoRecord = 73,
  RecordLost = 74,
};
Outcome Judge(const RunResult& r);

// Prints the counts, the paths of the log and the results file and what kept
// either from its place.
void PrintOutcome(const RunResult& r);

}  // namespace btsvr
