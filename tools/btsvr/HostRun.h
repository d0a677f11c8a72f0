// What btsvr asks of the run it drives and what it learns from it, handed to
// the library through its SetHostHooks export (RunLibrary): the run options,
// the progress bar, the stop request that SIGINT and SIGTERM set, and an
// observer that keeps the run's outcome and prints a preview's units as they
// come.
#pragma once

#include <atomic>
#include <vector>

#include "helmsor/HostHooks.h"

namespace btsvr {

// The hooks of one run with these options (held by pointer: they must
// outlive the run).
helmsor::HostHooks HostHooksFor(const helmsor::RunOptions& options);

// The progress bar on standard error when that is a terminal, else nullptr.
helmsor::ProgressPainter* TerminalProgressPainter();

// The outcome of the last run the observer saw close; closed is false when
// none did since ForgetOutcome.
const helmsor::RunOutcome& LastOutcome();
void ForgetOutcome();
// Units of the run in hand that rolled back or failed before they began, so
// far (for the progress bar).
int64_t UnitsRolledBackSoFar();
// The first units of the last run that did not commit (rolled back, failed
// before, in doubt), at most kFailedUnitsKept, in their order.
constexpr size_t kFailedUnitsKept = 10;
const std::vector<helmsor::UnitReport>& FailedUnits();
// A preview's units are printed as they come, or, when collected, kept for
// the JSON report.
void CollectPreviewRows(bool collect);
const std::vector<helmsor::UnitReport>& PreviewRows();

// The first SIGINT or SIGTERM (Ctrl-C, Ctrl-Break or closing the console on
// Windows) asks the run to stop after the unit in hand; a second one ends the
// process at once (the database rolls back the open transaction).
// SafeStopPosix.cpp and SafeStopWin.cpp.
void InstallSafeStop();
// Sets the stop request; true when it was set already. Safe in a signal handler.
bool RequestStop();
// What the first stop request prints on standard error.
inline constexpr char kStopNotice[] =
    "btsvr: stopping after the current unit of work (signal again to end at once)\n";

}  // namespace btsvr
