// What a host program can offer the libraries it loads: a dialog handler, a
// progress painter, its door to the operating system, the options of the
// next run, a stop request and an observer that learns how each run went.
//
// A library built on this framework exports, beside GetSvrController, the
// optional SetHostHooks (HELMSOR_SET_HOST_HOOKS). The host looks it up as it
// looks up GetSvrController and calls it after loading the library, before
// the controller's first Execute; the controller hands the hooks to the data
// module of every run. A library that loads another one of its kind (a
// modification library, a service) hands that library the same hooks.
//
// The contract:
// - Lifetime: the hooks and everything they point to are the host's and must
//   outlive every run of the library, until the host calls SetHostHooks(nullptr)
//   or unloads the library. The library keeps the pointer, never a copy.
// - Thread: the host calls SetHostHooks, and changes a field, only while no
//   run is going on. A run reads the options and the observer when it begins,
//   calls the dialogs, the progress painter and the observer on its own
//   thread, and polls the stop request (which a signal handler may set)
//   between units of work.
// - Null: a host that never calls SetHostHooks, a null pointer and a null
//   member all mean the default: messages go to standard error, questions
//   answer Abort at once, progress is not drawn, the library uses its own
//   Linux Env and runs take their ordinary course (no options, no stop
//   request, no observer): a batch run never waits for a user who is not there.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace helmsor {

// The platform interface of src/platform/os/Env.h. A host that offers one is
// built from the same tree as the libraries it loads.
class Env;

enum class DialogAnswer { Abort, Retry };

class DialogHandler {
 public:
  virtual ~DialogHandler() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual DialogAnswer AskAbortRetry(const std::string& text) = 0;
};

// One progress window of a run: caption, label and a bar from low to high.
class ProgressPainter {
 public:
  virtual ~ProgressPainter() = default;
  virtual void Start(const std::string& caption, const std::string& label, int64_t low, int64_t high) = 0;
  virtual void Step(int64_t position) = 0;
  virtual void Finish() = 0;
};

// How the host wants the next runs done. Not a job parameter: jobs see none
// of it and need no change for it.
struct RunOptions {
  // Select and describe the units the run would handle, in its order; change
  // nothing, write no log and no results file.
  bool preview = false;
  // Run every unit's statements and roll each back instead of committing.
  bool dryRun = false;
  // Where the results file goes; empty: beside the HTML log, named like it.
  std::string resultsFile;
  // Above 0: vouchers per database transaction, in place of the
  // configuration's CommitInterval.
  int commitInterval = 0;
};

// One unit of work (a selected row) as the run reports it. Texts are UTF-8.
struct UnitReport {
  int64_t row = 0;  // 1-based position in the selection
  std::vector<std::pair<std::string, std::string>> keys;
  std::string action;   // what the unit does ("void", "delete"), as the job names it
  std::string outcome;  // "committed", "would_commit", "rolled_back", "in_doubt", "skipped", "failed_before", "previewed"
  std::string reason;   // why it did not commit: the database's or the job's text
};

// The counts of one run, filled from its tallies when the run closes.
struct RunOutcome {
  bool closed = false;  // the run reached its closing step
  bool preview = false;
  bool dryRun = false;
  bool noRows = false;   // the selection returned no rows
  bool stopped = false;  // a stop request ended the row loop early
  int64_t selected = 0;      // rows the selection returned
  int64_t committed = 0;     // units committed (in a dry run: that would have committed)
  int64_t rolledBack = 0;    // units rolled back after a failure, or whose transaction could not begin
  int64_t inDoubt = 0;       // units whose commit was sent but whose answer was lost
  int64_t skipped = 0;       // rows left alone on purpose (empty key, already handled by another run)
  int64_t failedBefore = 0;  // rows whose preparation (BeforeOneBatch) failed
  int64_t notReached = 0;    // rows the loop never reached: see notReachedReason
  std::string notReachedReason;  // "stopped", "connection lost" or "record lost"; empty when none
  // Why a database of the run cannot be reached: the set-up could not
  // connect (closed is false then), or the connection was lost and could not
  // be made again (the loop ended there). UTF-8; empty when none.
  std::string unreachable;
  int64_t errors = 0;        // texts recorded in the result besides the closing summary
  std::string note;          // the note the summary carries (a failed user-defined-field step); UTF-8
  std::string runId;
  std::string logFile;       // the HTML log written; empty when none was
  std::string logError;      // why a wanted HTML log was not written: its path and the reason
  std::string resultsFile;   // the results file written; empty when none was
  std::string resultsError;  // why the results file is not beside the log (it went to the fallback folder)
  // Why the run kept no record and therefore did no work (no results file
  // could be created anywhere, or the log name is refused); empty when it did.
  std::string noRecord;
  // Why the results file could not be written in the middle of the run,
  // which then stopped after the unit in hand; the rest of the record is in
  // resultsFile (the fallback), or on standard error when that failed too.
  std::string recordLost;
  // How this run's record differs from its log name: another run held the
  // name, so this run's log and results file carry its run id.
  std::string recordNote;
  std::string resultCode, resultMessage;  // UTF-8
  std::string raised;  // the exception that leaves the run, UTF-8; empty when none
};

// Told about the units and the close of every run.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void UnitEnded(const UnitReport& unit) = 0;
  virtual void RunClosed(const RunOutcome& outcome) = 0;
};

// Every field may be null (that hook is not offered).
struct HostHooks {
  DialogHandler* dialogs = nullptr;
  ProgressPainter* progress = nullptr;
  // Files, libraries, registry, locale, user and clock of every loaded
  // library (and of the host's own framework code) when no test replaced them.
  Env* env = nullptr;
  const RunOptions* runOptions = nullptr;
  // Set by the host (a signal handler may set it) to end the row loop after
  // the unit in hand.
  const std::atomic<bool>* stopRequest = nullptr;
  RunObserver* runObserver = nullptr;
};

}  // namespace helmsor

#define HELMSOR_SET_HOST_HOOKS "SetHostHooks"

extern "C" {
typedef void (*SetHostHooksFunc)(const helmsor::HostHooks* hooks);
}
