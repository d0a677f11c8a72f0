/*
 * Collects verdicts in one list for the whole process and prints them as a table. AddVerdict may
 * be called in any order of target numbers; PrintTargets sorts the shared list in place and counts
 * the misses.
 */
#include "DriverTargets.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace vchx {

namespace {

struct Row {
  int number;
  std::string target;
  Verdict verdict;
  std::string measured;
};

std::vector<Row>& Rows() {
  static std::vector<Row> rows;
  return rows;
}

}  // namespace

std::string Fmt(const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  // Longer texts are cut to 511 characters.
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

void AddVerdict(int number, const std::string& what, Verdict v, const std::string& measured) {
  Rows().push_back({number, what, v, measured});
}

int PrintTargets() {
  int missed = 0;
  std::printf("\nTargets\n");
  // Stable, so verdicts with the same number stay in the order they were added.
  std::stable_sort(Rows().begin(), Rows().end(), [](const Row& a, const Row& b) { return a.number < b.number; });
  for (const Row& r : Rows()) {
    const char* v = r.verdict == Verdict::Met ? "met" : r.verdict == Verdict::Missed ? "MISSED" : "not measured";
    if (r.verdict == Verdict::Missed) ++missed;
    std::printf("  %d. %-66s %-12s %s\n", r.number, r.target.c_str(), v, r.measured.c_str());
  }
  return missed;
}

}  // namespace vchx
