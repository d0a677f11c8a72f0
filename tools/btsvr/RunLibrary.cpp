#include "RunLibrary.h"

#include <exception>
#include <iostream>
#include <memory>

#include "HostRun.h"
#include "JobLibrary.h"
#include "helmsor/SvrController.h"
#include "platform/os/ComObj.h"
#include "platform/values/CodePage.h"

namespace btsvr {

RunResult RunLibrary(const std::string& libPath, const helmsor::Variant& params, const helmsor::RunOptions& options) {
  // The run's thread enters a COM apartment before the job creates its
  // services, and leaves it after everything the run made is gone (Windows).
  helmsor::ComApartment apartment;
  JobLibrary lib(libPath);
  auto get = reinterpret_cast<GetSvrControllerFunc>(lib.Symbol(HELMSOR_CONTROLLER_EXPORT));
  if (get == nullptr) throw LibraryError(libPath + " has no export " HELMSOR_CONTROLLER_EXPORT);
  const helmsor::HostHooks hooks = HostHooksFor(options);
  auto setHooks = reinterpret_cast<SetHostHooksFunc>(lib.Symbol(HELMSOR_SET_HOST_HOOKS));
  if (setHooks != nullptr) setHooks(&hooks);

  RunResult r;
  std::unique_ptr<helmsor::TDLLBaseSvrController> controller;
  try {
    controller.reset(get());
  } catch (const std::exception& e) {
    throw LibraryError(libPath + ": " HELMSOR_CONTROLLER_EXPORT " failed: " + e.what());
  }
  if (!controller) throw LibraryError(libPath + ": " HELMSOR_CONTROLLER_EXPORT " returned no controller");
  controller->Initialize();
  ForgetOutcome();
  try {
    controller->Execute(params);
  } catch (const std::exception& e) {
    r.raised = true;
    r.error = e.what();
  } catch (...) {
    r.raised = true;
    r.error = "unknown exception";
  }
  r.code = helmsor::WideToUtf8(controller->GetResultCode());
  r.message = helmsor::WideToUtf8(controller->GetResultMessage());
  r.outcome = LastOutcome();
  r.failedUnits = FailedUnits();
  r.previewRows = PreviewRows();
  controller->ReleaseBatch();
  controller.reset();  // before the library is unloaded: its code lives there
  if (setHooks != nullptr) setHooks(nullptr);  // hooks ends with this call
  return r;
}

Outcome Judge(const RunResult& r) {
  const helmsor::RunOutcome& o = r.outcome;
  // A database out of reach is the cause, whatever else followed from it.
  if (!o.unreachable.empty()) return Outcome::Unreachable;
  // No record, no work: whatever else went wrong, nothing was done.
  if (!o.noRecord.empty()) return Outcome::NoRecord;
  if (r.raised) return Outcome::Raised;
  if (!o.closed) return Outcome::Errors;
  if (!o.recordLost.empty()) return Outcome::RecordLost;
  if (o.stopped) return Outcome::Stopped;
  // Anything recorded besides the closing summary, or a note on it.
  if (o.errors > 0 || !o.note.empty()) return Outcome::Errors;
  // A unit that did not commit leaves its voucher undone.
  // So does one whose commit is in doubt, until someone looks.
  if (o.rolledBack > 0 || o.inDoubt > 0 || o.failedBefore > 0) return Outcome::Rollbacks;
  return Outcome::Clean;
}

void PrintOutcome(const RunResult& r) {
  const helmsor::RunOutcome& o = r.outcome;
  if (o.closed) {
    std::cout << (o.preview ? "preview: " : o.dryRun ? "dry run: " : "") << "selected " << o.selected << ", "
              << (o.dryRun ? "would commit " : "committed ") << o.committed << ", rolled back " << o.rolledBack
              << ", in doubt " << o.inDoubt << ", skipped " << o.skipped << ", failed before " << o.failedBefore
              << ", not reached " << o.notReached;
    if (o.notReached > 0) std::cout << " (" << o.notReachedReason << ")";
    std::cout << "\n";
  }
  if (!o.noRecord.empty()) std::cout << "no record can be kept, nothing was done: " << o.noRecord << "\n";
  if (!o.recordLost.empty()) std::cout << "record lost, the run stopped: " << o.recordLost << "\n";
  if (!o.recordNote.empty()) std::cout << "record: " << o.recordNote << "\n";
  if (!o.logFile.empty()) std::cout << "run log: " << o.logFile << "\n";
  if (!o.logError.empty()) std::cout << "run log not written: " << o.logError << "\n";
  if (!o.resultsFile.empty()) std::cout << "results file: " << o.resultsFile << "\n";
  if (!o.resultsError.empty()) std::cout << "results file not beside the log: " << o.resultsError << "\n";
}

}  // namespace btsvr
