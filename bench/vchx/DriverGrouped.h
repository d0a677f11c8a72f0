// The benchmark's sections beside the main table: grouped commits with the
// disk's sync time probed before and after every repetition, and the
// instructions per voucher counted by callgrind.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DriverReport.h"

namespace vchx {

// The disk's state as a durable run meets it: the median time, in
// milliseconds, of a short loop of single-row SQLite commits (WAL,
// synchronous=FULL) on a scratch file in dir. The disk of this kind of
// machine swings tenfold for minutes at a time.
double CommitProbeMs(const std::string& dir);
// The same commits timed while a run goes on, on a scratch file of its own:
// one every 50 ms from construction until Stop, so that a change of the disk
// in the middle of a run shows (the probes before and after it can both
// miss one). The few commits a second add to the disk's load alike for every
// contender.
class CommitProbeDuring {
 public:
  explicit CommitProbeDuring(const std::string& dir);
  ~CommitProbeDuring();
  CommitProbeDuring(const CommitProbeDuring&) = delete;
  CommitProbeDuring& operator=(const CommitProbeDuring&) = delete;
  // Stops the probe; the median commit time in milliseconds (0 when none
  // was timed).
  double Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
// Probes before and after a repetition within kProbeFactor of each other:
// the repetition's contenders met the same disk.
inline constexpr double kProbeFactor = 2.0;
bool ProbesSteady(double before, double after);

struct GroupSlot {
  Contender contender;
  int commitInterval;
  std::vector<Sample> samples;  // one per repetition
};

struct GroupedResult {
  RunSetup setup;
  std::vector<GroupSlot> slots;
};

// Durable SQLite runs of btsvr at commit intervals 1, 10, 100 and 1000 and of
// the hand-written and Python loops at 1 and 100, interleaved.
GroupedResult RunGrouped(Runner& runner, const RunSetup& base, int runs);
// Prints the section; returns the number of missed targets.
// pgAsked: --pg was given (otherwise its targets are shown as not measured).
int PrintGrouped(const std::vector<GroupedResult>& results, bool pgAsked);

struct InstructionCount {
  std::string what;
  double perVoucher = 0;
};
// btsvr (log off and on) and the hand-written program under callgrind, cpu
// regime, per voucher from the difference between two sizes; empty when
// valgrind is not installed.
std::vector<InstructionCount> CountInstructions(Runner& runner, const RunSetup& small, const RunSetup& large);
// System calls per voucher of the hand-written loop and btsvr with the log
// on (strace -f -c), the same difference of two sizes; empty without strace.
std::vector<InstructionCount> CountSyscalls(Runner& runner, const RunSetup& small, const RunSetup& large);
int PrintSyscalls(const std::vector<InstructionCount>& counts, int64_t vouchers, bool requested);
int PrintInstructions(const std::vector<InstructionCount>& counts, int64_t vouchers, bool requested);

}  // namespace vchx
