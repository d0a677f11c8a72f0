// Running the voucher cancellation the way the batch server does: in this
// process through the library's export, or as btsvr processes.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Installation.h"
#include "support/Process.h"
#include "helmsor/Variant.h"

namespace helmsor::test {

// The job's own parameters; conditions are variants (see Range/List).
struct JobArgs {
  Variant mode = Variant("1");
  Variant source = Variant("0");
  Variant journalType, journalNo, createDate, creator;
  std::string log = "Y";
  int commitInterval = 0;  // btsvr runs: --commit-interval when above 0
  // btsvr runs: a command it is started through (e.g. setpriv to another
  // user), variables added to its environment ("NAME=value"), and the name
  // of its parameter and output files when not the log name.
  std::vector<std::string> runAs, environment;
  std::string fileName;
};

Variant Range(const Variant& lo, const Variant& hi);
Variant List(std::initializer_list<const char*> items);
// The job's parameter array for JobArgs.
Variant JobParams(const JobArgs& a);

struct Outcome {
  std::string code;     // UTF-8
  std::string message;  // UTF-8
  bool raised = false;
  std::string error;
  int commits = -1, rollbacks = -1;  // from the closing summary; -1 when absent
  std::string logFile;               // where the run's log would be
  std::string resultsFile;           // btsvr: the results file it named
};

// One run through VCHX12S.so's GetSvrController in this process, with the
// parameter array [queue, "DEMO", "DS", job, "DEMO", logName].
Outcome RunJob(const Installation& inst, const Variant& jobParams, const std::string& logName = "0001");

// The summary numbers of a result message.
void ParseSummary(Outcome* o);

// Starts "btsvr run" on the installation with JobArgs and the extra
// arguments ("--preview", ...); its output goes to WorkDir()/<logName>.out
// (<fileName>.out when JobArgs names one; WaitBtsvr takes that name).
// Returns the process id.
ProcessId StartBtsvr(const Installation& inst, const JobArgs& a, const std::string& logName,
                 const std::vector<std::string>& extra = {});
// Waits for the process; the outcome read from its output, the exit status
// in *status (-1 when it did not exit normally).
Outcome WaitBtsvr(const Installation& inst, ProcessId pid, const std::string& logName, int* status);
// StartBtsvr and WaitBtsvr.
Outcome RunBtsvr(const Installation& inst, const JobArgs& a, const std::string& logName,
                 const std::vector<std::string>& extra, int* status);

// The lines of a results file (JSON Lines), each parsed.
std::vector<nlohmann::json> ReadResults(const std::string& file);

}  // namespace helmsor::test
