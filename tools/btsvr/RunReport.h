// What btsvr tells about a finished (or refused) run: the outcome with its
// counts, a plain leading sentence for people and one JSON object for
// scripts. The outcome decides the exit status.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "RunLibrary.h"

namespace btsvr {

struct RunReport {
  // ok, nothing_to_do, rolled_back, errors, stopped, raised, refused,
  // unreachable (a database could not be reached), connection_lost,
  // no_record (nothing was done), record_lost (stopped mid-run)
  std::string status;
  int exitStatus = 0;
  // The run's counts (RunOutcome); none when the run did not close.
  std::optional<long long> selected, committed, rolledBack, inDoubt, skipped, failedBefore,
      notReached;
  std::string notReachedReason;
  std::string resultCode, resultMessage;
  std::string error;  // why the run raised or was refused
  std::string unreachable;  // why a database of the run cannot be reached
  std::string logFile, resultsFile;  // empty when not known
  std::string recordError;  // no_record, record_lost: why (the path and the system's reason)
  std::string recordNote;   // another run held the log name: this run's files carry its run id
  double elapsedSeconds = 0;
  bool preview = false, dryRun = false;
  std::string noun = "records";  // what a commit is: "vouchers" for the voucher job
  // The first units that did not commit, with their reasons; a preview's rows.
  std::vector<helmsor::UnitReport> failedUnits, previewRows;
};

// The report of a run that happened.
RunReport Assess(const RunResult& r);
// The report of a run that did not start: btsvr refused it.
RunReport Refused(int exitStatus, const std::string& why);

// The plain sentence that leads the human output ("Cancelled 29 vouchers,
// 1 rolled back: see /srv/helmsor/log/Q001_0001.htm").
std::string LeadSentence(const RunReport& r);
// The units that did not commit, one line each with its reason, at most
// those the report holds, then "and N more: see the results file PATH";
// empty when every unit committed.
std::string FailedUnitLines(const RunReport& r);
// One line of JSON.
std::string ReportJson(const RunReport& r);

// True when the result message says the selection found nothing.
bool FoundNothing(const RunResult& r);

}  // namespace btsvr
