/*
 * Turns the samples of each case into printed tables for speed, growth, memory and the Python
 * comparison, and hands the figures that have a target to AddVerdict. Speed ratios are formed per
 * repetition: sample i of one contender against sample i of the other, pairs whose disk probes
 * moved are dropped, and the median of the rest is judged. Throughput, growth and memory instead
 * take each contender's own median over all its samples. The driver calls PrintTargets after this
 * report, once the verdicts have been added.
 */
#include "DriverReport.h"

#include "DriverGrouped.h"
#include "DriverTargets.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>

namespace vchx {

// Takes its argument by value because it sorts it. An even count averages the two middle values,
// so 1, 2, 4, 8 gives 3; an empty list gives 0, which the callers have to tell apart from a
// measured value.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

namespace {

// The probes given lie within kProbeFactor of each other (those not taken, 0, left out).
bool Within(std::initializer_list<double> probes) {
  // Zero in lo means that no probe has been seen yet; this works because probes of 0 or less are
  // skipped before lo is set.
  double lo = 0, hi = 0;
  for (double p : probes) {
    if (p <= 0) continue;
    lo = lo == 0 ? p : std::min(lo, p);
    hi = std::max(hi, p);
  }
  // Probes 4, 0, 7 and 8 pass, since 8 is not above 2 x 4; with 8.1 they would fail. When nothing
  // was probed the answer is true, which is what keeps the pairs of the cpu regime.
  return lo == 0 || hi <= kProbeFactor * lo;
}

}  // namespace

// The probe during a run competes with the run's own commits and reads
// slower than the idle probes around it: the two kinds are compared each
// with its own.
bool PairSteady(const Sample& a, const Sample& b) {
  // Idle probes of 2, 3, 3 and 4 ms with 5 and 9 ms during the runs are steady: 4 is within twice
  // 2, and 9 within twice 5. Pooled together, 9 against 2 would reject the pair.
  return Within({a.probeBefore, a.probeAfter, b.probeBefore, b.probeAfter}) && Within({a.probeDuring, b.probeDuring});
}

namespace {

// The median of one figure per sample, steady or not; an empty list gives 0.
double MedianOf(const std::vector<Sample>& s, const std::function<double(const Sample&)>& f) {
  std::vector<double> v;
  for (const Sample& x : s) v.push_back(f(x));
  return Median(v);
}

// Our speed over the hand-written one, paired per repetition; by wall time,
// or by the CPU time of the processes (less disturbed by other load).
std::vector<double> PairedRatios(const std::vector<Sample>& ours, const std::vector<Sample>& hand, bool cpu = false) {
  // RunCase adds one sample per contender in each repetition, so an equal index means the same
  // repetition even though the order of the contenders turns. The other's time is divided by ours,
  // so above 1 means we were faster: 9.5 s by hand against our 10 s gives 0.95.
  std::vector<double> v;
  for (size_t i = 0; i < ours.size() && i < hand.size(); ++i)
    if (PairSteady(ours[i], hand[i])) v.push_back(cpu ? hand[i].cpu / ours[i].cpu : hand[i].wall / ours[i].wall);
  return v;
}

// A median of ratios, not a ratio of medians, so that a slow stretch that hits both halves of a
// pair cancels out. It is 0 when no pair is left.
double Ratio(const std::vector<Sample>& ours, const std::vector<Sample>& hand, bool cpu = false) {
  return Median(PairedRatios(ours, hand, cpu));
}

// The lowest and highest paired ratio: how far one repetition can stray on
// this machine, to read a median that lands near its target.
std::string Spread(const std::vector<Sample>& ours, const std::vector<Sample>& hand, bool cpu = false) {
  std::vector<double> v = PairedRatios(ours, hand, cpu);
  // The iterators from minmax_element may only be dereferenced when there is at least one pair.
  if (v.empty()) return "-";
  auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  char buf[32];
  snprintf(buf, sizeof buf, "%.2f-%.2f", *lo, *hi);
  return buf;
}

// "0.78 (0.75-0.80, 3 pairs)", the paired ratio's median, range and count.
std::string PairedText(const std::vector<Sample>& ours, const std::vector<Sample>& base, bool cpu, double* median) {
  std::vector<double> v = PairedRatios(ours, base, cpu);
  *median = Median(v);
  // The median has been stored by now, so a caller that gets "no pair" also gets 0 through the
  // pointer.
  if (v.empty()) return "no pair";
  auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return Fmt("%.3f (%.2f-%.2f, %zu pairs)", *median, *lo, *hi, v.size());
}

// The target ratio of a case, 0 where none applies (start-up dominates at
// 1,000 vouchers).
double Target(const RunSetup& s, bool log) {
  // Runs with the log on have no target either: their ratio is printed but not judged.
  if (s.shape.open < 10000 || log) return 0;
  return 0.95;
}

// The field widths match the first six columns of the heading in PrintReport; change both
// together.
std::string CaseName(const RunSetup& s) {
  char buf[128];
  snprintf(buf, sizeof buf, "%-10s %-9s %7lld %-6s %3d K=%-4d", s.pg ? "PostgreSQL" : "SQLite",
           s.pg ? "server" : s.durable ? "durable" : "cpu", static_cast<long long>(s.shape.open),
           s.voidMode ? "void" : "delete", s.sourceType, s.commitInterval);
  return buf;
}

double Mb(double kb) { return kb / 1024.0; }

}  // namespace

int PrintReport(const std::vector<CaseResult>& results) {
  int misses = 0;
  auto wall = [](const Sample& x) { return x.wall; };
  auto rss = [](const Sample& x) { return static_cast<double>(x.maxRssKb); };

  printf("\nVouchers per second, medians of the runs; ratio = btsvr / hand-written, median of paired runs\n"
         "(cpu: the same ratio by the processes' CPU time, for reading noisy runs)\n");
  printf("%-10s %-9s %7s %-6s %3s %-6s %-3s %5s %9s %9s %9s %6s %9s %6s %4s %6s %9s %9s\n", "database", "regime", "N", "mode", "src",
         "K", "log", "runs", "btsvr/s", "hand/s", "set/s", "ratio", "range", "target", "ok", "cpu", "RSS btsvr", "RSS hand");
  for (const CaseResult& c : results) {
    // This count depends on the source type as well as the shape, while case names and targets go
    // by shape.open.
    const double n = static_cast<double>(SelectedCount(c.setup.shape, c.setup.sourceType));
    for (bool log : {false, true}) {
      const std::vector<Sample>& ours = log ? c.oursOn : c.oursOff;
      // Judged by CPU time in the cpu regime (what it measures), by wall
      // time over the steady repetitions where the disk is part of it.
      const bool byCpu = !c.setup.durable && !c.setup.pg;
      double ratio = Ratio(ours, c.hand, byCpu), target = Target(c.setup, log);
      // Without a pair the ratio is 0 and ok is false, so emptiness is checked separately before a
      // verdict or a "NO" is given.
      bool ok = target == 0 || ratio >= target;
      if (target > 0) {
        double median = 0;
        std::string text = PairedText(ours, c.hand, byCpu, &median);
        std::string what = Fmt("%s N=%lld %s K=%d: btsvr/hand by %s >= 0.95", c.setup.pg ? "PostgreSQL" : byCpu ? "CPU-bound" : "Durable",
                               static_cast<long long>(c.setup.shape.open), c.setup.voidMode ? "void" : "delete",
                               c.setup.commitInterval, byCpu ? "CPU time" : "wall time");
        const int number = c.setup.pg ? 6 : byCpu ? 1 : 7;
        // RunCase takes probes only for durable and PostgreSQL cases, so only those can lose their
        // pairs to an unsteady disk. Such a case counts as not measured instead of missed.
        if (!byCpu && PairedRatios(ours, c.hand).empty())
          AddVerdict(number, what, Verdict::NotMeasured, "no steady pair: the disk moved around every pair");
        else
          AddVerdict(number, what, Judge(ok), text + (byCpu ? "" : " over steady repetitions"));
      }
      char targetText[16] = "-";
      if (target > 0) snprintf(targetText, sizeof targetText, "%.2f", target);
      auto ratioText = [&](bool cpu) {
        return PairedRatios(ours, c.hand, cpu).empty() ? std::string("-") : Fmt("%.3f", Ratio(ours, c.hand, cpu));
      };
      // The speeds come from all runs and the ratio from steady pairs only, so btsvr/s over hand/s
      // need not equal the ratio shown.
      printf("%s %-3s %5zu %9.0f %9.0f %9.0f %6s %9s %6s %4s %6s %7.1fMB %7.1fMB\n", CaseName(c.setup).c_str(),
             log ? "on" : "off", ours.size(), n / MedianOf(ours, wall), n / MedianOf(c.hand, wall),
             n / MedianOf(c.setBased, wall), ratioText(byCpu).c_str(), Spread(ours, c.hand, byCpu).c_str(), targetText,
             target == 0 ? "" : PairedRatios(ours, c.hand, byCpu).empty() ? "-" : ok ? "yes" : "NO", ratioText(true).c_str(), Mb(MedianOf(ours, rss)), Mb(MedianOf(c.hand, rss)));
    }
    // A first probe above 0 marks a case that was probed; the cpu regime stores 0 and gets no
    // probe line.
    if (!c.hand.empty() && c.hand[0].probeBefore > 0) {
      double lo = 1e9, hi = 0;
      for (const auto* v : {&c.hand, &c.oursOff, &c.oursOn})
        for (const Sample& x : *v) lo = std::min({lo, x.probeBefore, x.probeAfter}), hi = std::max({hi, x.probeBefore, x.probeAfter});
      double dlo = 1e9, dhi = 0;
      for (const auto* v : {&c.hand, &c.oursOff, &c.oursOn})
        for (const Sample& x : *v) dlo = std::min(dlo, x.probeDuring), dhi = std::max(dhi, x.probeDuring);
      size_t offLeft = 0, onLeft = 0;
      // Each comparison adds 0 or 1; the size check comes first so that a shorter list is not read
      // past its end.
      for (size_t i = 0; i < c.hand.size(); ++i) {
        offLeft += i < c.oursOff.size() && !PairSteady(c.oursOff[i], c.hand[i]);
        onLeft += i < c.oursOn.size() && !PairSteady(c.oursOn[i], c.hand[i]);
      }
      printf("  commit probe %.2f-%.2f ms around the runs, %.2f-%.2f during them; pairs left out (their probes moved more than %.1fx): log off %zu, log on %zu of %zu\n",
             lo, hi, dlo, dhi, kProbeFactor, offLeft, onLeft, c.hand.size());
    }
  }

  printf("\nGrowth: wall time for ten times the vouchers (target, CPU-bound: at most 10.5)\n");
  for (const CaseResult& big : results) {
    if (big.setup.pg) continue;
    for (const CaseResult& small : results) {
      // Growth starts at 10,000 vouchers, so 10,000 to 100,000 is shown but 1,000 to 10,000 is
      // not. Everything but the size must agree, or the quotient would mix regimes, modes or
      // commit intervals.
      if (small.setup.pg || small.setup.shape.open * 10 != big.setup.shape.open || small.setup.shape.open < 10000 ||
          small.setup.durable != big.setup.durable || small.setup.voidMode != big.setup.voidMode ||
          small.setup.commitInterval != big.setup.commitInterval)
        continue;
      for (bool log : {false, true}) {
        // Ten means linear growth: 1.2 s at the small size and 12.3 s at the large one give 10.25,
        // within the 10.5 allowed.
        double g = MedianOf(log ? big.oursOn : big.oursOff, wall) / MedianOf(log ? small.oursOn : small.oursOff, wall);
        double h = MedianOf(big.hand, wall) / MedianOf(small.hand, wall);
        printf("  %-9s %-6s K=%-4d %lld/%lld log %-3s btsvr %5.2f  hand-written %5.2f\n",
               big.setup.durable ? "durable" : "cpu", big.setup.voidMode ? "void" : "delete", big.setup.commitInterval,
               static_cast<long long>(big.setup.shape.open), static_cast<long long>(small.setup.shape.open),
               log ? "on" : "off", g, h);
        if (!big.setup.durable && !log)
          AddVerdict(5, Fmt("Wall-time growth %lld/%lld, CPU-bound %s K=%d: <= 10.5", static_cast<long long>(big.setup.shape.open),
                         static_cast<long long>(small.setup.shape.open), big.setup.voidMode ? "void" : "delete",
                         big.setup.commitInterval),
                     Judge(g <= 10.5), Fmt("btsvr %.2f, hand-written %.2f (medians)", g, h));
      }
    }
  }

  printf("\nMemory: peak resident set (target at the largest N, K=1, log off: btsvr at most 1.15 x hand-written)\n");
  const CaseResult* largest[2] = {nullptr, nullptr};  // the two largest SQLite sizes, same regime and mode
  for (const CaseResult& c : results) {
    if (c.setup.pg) continue;
    double ours = MedianOf(c.oursOff, rss), hand = MedianOf(c.hand, rss), on = MedianOf(c.oursOn, rss);
    double lines = MedianOf(c.oursOn, [](const Sample& x) { return static_cast<double>(x.logLines); });
    double bytes = MedianOf(c.oursOn, [](const Sample& x) { return static_cast<double>(x.logBytes); });
    // The extra memory of the runs with the log on, spread over their lines: 20,480 kB without and
    // 30,720 kB with 20,000 lines come to about 524 bytes a line.
    double perLine = lines > 0 ? (on - ours) * 1024 / lines : 0;
    printf("  %s log off %6.1fMB (hand %6.1fMB, %.2f)  log on %6.1fMB, %8.0f lines of %4.0f bytes, %5.0f bytes held per line\n",
           CaseName(c.setup).c_str(), Mb(ours), Mb(hand), ours / hand, Mb(on), lines, lines > 0 ? bytes / lines : 0, perLine);
    if (c.setup.commitInterval != 1) continue;
    // The strict comparison keeps the first case met of each size. Sizes 1,000, 10,000 and 100,000
    // in that order leave the last two in the pair.
    if (!largest[1] || c.setup.shape.open > largest[1]->setup.shape.open) {
      largest[0] = largest[1];
      largest[1] = &c;
    }
  }
  if (largest[0] && largest[1] && largest[0]->setup.shape.open < largest[1]->setup.shape.open) {
    // Subtracting two sizes removes the memory a process needs whatever the count. From 30 MB at
    // 10,000 to 39 MB at 100,000 vouchers is about 105 bytes each. The condition above keeps dn
    // above zero.
    double dn = static_cast<double>(largest[1]->setup.shape.open - largest[0]->setup.shape.open);
    double ours = (MedianOf(largest[1]->oursOff, rss) - MedianOf(largest[0]->oursOff, rss)) * 1024 / dn;
    double hand = (MedianOf(largest[1]->hand, rss) - MedianOf(largest[0]->hand, rss)) * 1024 / dn;
    printf("  bytes per selected voucher (N %lld -> %lld): btsvr %.0f, hand-written %.0f\n",
           static_cast<long long>(largest[0]->setup.shape.open), static_cast<long long>(largest[1]->setup.shape.open),
           ours, hand);
  }
  if (largest[1]) {
    const CaseResult& c = *largest[1];
    double ours = MedianOf(c.oursOff, rss), hand = MedianOf(c.hand, rss);
    const std::string figures = Fmt("%.1f MB against %.1f MB, %.2f (medians)", Mb(ours), Mb(hand), ours / hand);
    // Judged at a million vouchers, where what grows with N shows; a smaller
    // largest size is shown for reading.
    if (c.setup.shape.open >= kLargestAsked)
      AddVerdict(4, Fmt("Peak RSS at N=%lld, K=1, log off: btsvr <= 1.15 x hand", static_cast<long long>(c.setup.shape.open)),
                 Judge(ours <= 1.15 * hand), figures);
    else
      AddVerdict(4, "Peak RSS at N=1000000, K=1, log off: btsvr <= 1.15 x hand", Verdict::NotMeasured,
                 Fmt("largest N run %lld: %s; add --sizes 1000000", static_cast<long long>(c.setup.shape.open),
                     figures.c_str()));
  }
  printf("\nAgainst the Python sqlite3 loop, cpu regime, same K (by CPU time; target: btsvr at least 1.3 times)\n");
  for (const CaseResult& c : results) {
    // Python samples exist only for cpu-regime cases, and only where RunCase found Python
    // available.
    if (c.python.empty()) continue;
    const double n = static_cast<double>(SelectedCount(c.setup.shape, c.setup.sourceType));
    const double py = n / MedianOf(c.python, wall);
    printf("  %s python/s %7.0f", CaseName(c.setup).c_str(), py);
    struct Peer {
      const char* name;
      const std::vector<Sample>* s;
    } peers[] = {{"btsvr log off", &c.oursOff}, {"btsvr log on", &c.oursOn}, {"hand-written", &c.hand}};
    for (const Peer& p : peers) {
      // Python takes the place of the hand-written run in the ratio: 2.6 s of its CPU time against
      // 2.0 s gives 1.30. The python/s figure before it goes by wall time.
      double r = Ratio(*p.s, c.python, true);
      printf("  %s %5.2f", p.name, r);
    }
    // Smaller cases are printed without a verdict; from 10,000 on, the run with the log off is the
    // one judged.
    if (c.setup.shape.open >= 10000) {
      double median = 0;
      std::string text = PairedText(c.oursOff, c.python, true, &median);
      AddVerdict(1, Fmt("CPU-bound N=%lld %s K=%d: btsvr/python by CPU time >= 1.3", static_cast<long long>(c.setup.shape.open),
                     c.setup.voidMode ? "void" : "delete", c.setup.commitInterval),
                 Judge(median >= 1.3), text);
    }
    printf("\n");
  }
  return misses;
}

}  // namespace vchx
