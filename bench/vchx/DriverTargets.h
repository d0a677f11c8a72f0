// The targets, one verdict each, gathered while the sections print
// and shown together at the end: met, missed (with the measured figures that
// decide it) or not measured (and why).
#pragma once

#include <string>

namespace vchx {

enum class Verdict { Met, Missed, NotMeasured };

// number: the target's number in bench/README.md (1-7); the table is printed
// in that order. what: what is asked ("CPU-bound K=1 N=10000: btsvr/hand by
// CPU time >= 0.95"); measured: the figures and how they were taken, or why
// there are none.
void AddVerdict(int number, const std::string& what, Verdict v, const std::string& measured);
inline Verdict Judge(bool ok) { return ok ? Verdict::Met : Verdict::Missed; }
// Prints the table; returns the number of missed targets.
int PrintTargets();

std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vchx
