// What btsvr asks of the run it drives and what it learns from it, handed to
// the library through the host hooks: the run options, the stop request that
// SIGINT and SIGTERM set, and an observer that keeps the run's outcome and
// prints a preview's units as they come.
#pragma once

#include <atomic>

#include "helmsor/HostHooks.h"

namespace btsvr {

helmsor::RunOptions& HostRunOptions();
const std::atomic<bool>* HostStopRequest();
helmsor::RunObserver* HostRunObserver();

// The outcome of the last run the observer saw close; closed is false when
// none did since ForgetOutcome.
const helmsor::RunOutcome& LastOutcome();
void ForgetOutcome();

// The first SIGINT or SIGTERM asks the run to stop after the unit in hand;
// a second one ends the process at once (the database rolls back the open
// transaction).
void InstallSafeStop();

}  // namespace btsvr
