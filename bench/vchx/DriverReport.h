// The benchmark's table: medians over the repetitions of a case, the ratio of
// the job's vouchers per second to the hand-written program's (taken per
// repetition, then the median), growth from 10,000 to 100,000 and memory,
// each against its target.
#pragma once

#include <cstdint>
#include <vector>

#include "DriverRuns.h"

namespace vchx {

struct Sample {
  double wall = 0, cpu = 0;
  int64_t maxRssKb = 0, logLines = 0, logBytes = 0;
  // Durable runs: the commit probe just before and just after the run, and
  // the median of the probe during it (ms; 0 when not probed).
  double probeBefore = 0, probeAfter = 0, probeDuring = 0;
};
// Two runs met the same disk: their four probes around the runs lie within
// kProbeFactor of each other, and so do their two probes during the runs
// (always true for runs that were not probed).
bool PairSteady(const Sample& a, const Sample& b);

struct CaseResult {
  RunSetup setup;
  std::vector<Sample> hand, oursOff, oursOn, setBased, python;
};

// The largest number of vouchers the targets ask for (peak memory is judged
// there; the growth and the CPU-bound ratio are asked at 10k, 100k and 1M).
inline constexpr int64_t kLargestAsked = 1000000;

// The median; 0 for none.
double Median(std::vector<double> v);

// Prints the tables to standard output; returns the number of missed targets.
int PrintReport(const std::vector<CaseResult>& results);

}  // namespace vchx
