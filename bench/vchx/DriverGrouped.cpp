/*
 * Measures how fast the contenders cancel vouchers at several commit intervals, and how many
 * instructions and system calls a voucher costs them. RunGrouped takes one sample per slot in a
 * repetition, so equal sample indexes in two slots mean the same repetition, and the paired ratios
 * rely on that. Commit probes on a scratch database surround and accompany the runs, to tell a
 * change of the disk from a change of the contender. The instruction and system call counts come
 * from running two sizes under valgrind or strace and dividing the difference. The printing
 * functions show the tables, record verdicts and return the number of missed targets.
 */
#include "DriverGrouped.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "DriverTargets.h"
#include "Sqlite.h"

namespace vchx {

namespace {

// A run or a pair is steady when the disk's commit time, probed just before,
// during and just after each run, moved by no more than kProbeFactor; the others are
// left out of the medians and the paired ratios, and counted.

const GroupSlot* Find(const GroupedResult& g, Contender c, int k) {
  // Null means the contender was not run at that interval, which callers must expect: only btsvr
  // has slots for 10 and 1000. The pointer refers into g.slots and lasts as long as that vector is
  // left unchanged.
  for (const GroupSlot& s : g.slots)
    if (s.contender == c && s.commitInterval == k) return &s;
  return nullptr;
}

// Vouchers per second of the steady runs (all when none is steady).
double Rate(const GroupSlot& s, double n) {
  std::vector<double> v, all;
  for (size_t r = 0; r < s.samples.size(); ++r) {
    all.push_back(n / s.samples[r].wall);
    // Passing the same sample twice tests this run on its own, with no partner.
    if (PairSteady(s.samples[r], s.samples[r])) v.push_back(n / s.samples[r].wall);
  }
  return Median(v.empty() ? all : v);
}

// a's rate over b's, paired per steady repetition, and the pairs' range.
struct Paired {
  // All zeros with pairs 0 means there was no ratio to form, so callers look at pairs before using
  // the median.
  double median = 0, lo = 0, hi = 0;
  size_t pairs = 0;
};
// Both runs cancel the same number of vouchers, so the rate of a over the rate of b is the wall
// time of b over that of a: 10 s for b and 2 s for a give 5.0. With all set, unsteady pairs count
// too.
Paired PairedRatio(const GroupSlot& a, const GroupSlot& b, bool all = false) {
  std::vector<double> v;
  for (size_t r = 0; r < a.samples.size() && r < b.samples.size(); ++r)
    if (all || PairSteady(a.samples[r], b.samples[r])) v.push_back(b.samples[r].wall / a.samples[r].wall);
  Paired p;
  p.pairs = v.size();
  // Must come before minmax_element, whose iterators could not be dereferenced for an empty
  // vector.
  if (v.empty()) return p;
  p.median = Median(v);
  auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  p.lo = *lo;
  p.hi = *hi;
  return p;
}

}  // namespace

// Symmetric in its arguments: 2 ms then 3 ms passes exactly when kProbeFactor is at least 1.5, and
// so does 3 ms then 2 ms. A zero or negative probe counts as not steady.
bool ProbesSteady(double before, double after) {
  return before > 0 && after > 0 && std::max(before, after) <= kProbeFactor * std::min(before, after);
}

namespace {

// Times single-row SQLite commits (WAL and synchronous=FULL: the workload's
// own shape) on a scratch file, removed before and after: count of them, or
// with count 0 until *stop, pausing pauseMs after each.
std::vector<double> TimeCommits(const std::string& file, int count, int pauseMs, const std::atomic<bool>* stop) {
  for (const char* ext : {"", "-wal", "-shm"}) unlink((file + ext).c_str());
  std::vector<double> ms;
  {
    Db db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.Exec("PRAGMA journal_mode=WAL");
    db.Exec("PRAGMA synchronous=FULL");
    db.Exec("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, '')");
    // Prepared once outside the loop, so that the timings hold the transaction itself and not the
    // parsing of SQL. BEGIN IMMEDIATE takes the write lock at the start instead of at the update.
    Stmt begin(db, "BEGIN IMMEDIATE"), update(db, "UPDATE t SET v=?1 WHERE k=1"), commit(db, "COMMIT");
    auto more = [&](int i) { return count > 0 ? i < count : !stop->load(); };
    for (int i = 0; more(i); ++i) {
      auto start = std::chrono::steady_clock::now();
      begin.Run();
      update.Bind(1, std::to_string(i)).Run();
      commit.Run();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      // The pause is slept in 5 ms slices with the end condition tested before each, so a stop
      // request is noticed within about one slice instead of after the whole pause. No pause
      // follows the last commit of a counted series.
      for (int slept = 0; slept < pauseMs && more(i + 1); slept += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  for (const char* ext : {"", "-wal", "-shm"}) unlink((file + ext).c_str());
  return ms;
}

}  // namespace

// An odd number of commits leaves a single middle value, and the median keeps a few slow commits
// from deciding the result.
double CommitProbeMs(const std::string& dir) { return Median(TimeCommits(dir + "/commit-probe.db", 41, 0, nullptr)); }

// Only stop is shared while the thread runs, hence atomic. The thread writes ms and error without
// a lock, so they may be read only after the join.
struct CommitProbeDuring::State {
  std::atomic<bool> stop{false};
  std::vector<double> ms;
  std::string error;
  std::thread thread;
};

CommitProbeDuring::CommitProbeDuring(const std::string& dir) : state_(std::make_unique<State>()) {
  State* st = state_.get();
  const std::string file = dir + "/commit-probe-during.db";
  // The thread works through a plain pointer to the State, so the State must outlive it; Stop and
  // the destructor both join first. The file name differs from that of CommitProbeMs, which keeps
  // the two scratch databases apart.
  st->thread = std::thread([st, file] {
    try {
      st->ms = TimeCommits(file, 0, 50, &st->stop);
    } catch (const std::exception& e) {
      // An exception leaving a thread function would end the process, so its text is kept for Stop
      // to raise in the calling thread.
      st->error = e.what();
    }
  });
}

// Covers the case where the measured run throws before Stop is reached: destroying a joinable
// std::thread calls std::terminate. After Stop the thread is no longer joinable and nothing is
// left to wait for. A probe error is dropped here, as a destructor should not throw.
CommitProbeDuring::~CommitProbeDuring() {
  state_->stop = true;
  if (state_->thread.joinable()) state_->thread.join();
}

double CommitProbeDuring::Stop() {
  state_->stop = true;
  // The join makes the thread's writes to ms and error visible here, so it has to precede both
  // reads.
  if (state_->thread.joinable()) state_->thread.join();
  if (!state_->error.empty()) throw BenchError("commit probe during the run: " + state_->error);
  return Median(state_->ms);
}

GroupedResult RunGrouped(Runner& runner, const RunSetup& base, int runs) {
  GroupedResult g;
  g.setup = base;
  for (int k : {1, 10, 100, 1000}) g.slots.push_back({Contender::Ours, k, {}});
  for (int k : {1, 100}) g.slots.push_back({Contender::Hand, k, {}});
  // Python is compared on SQLite only; without its slots the table shows a dash in that column.
  if (!base.pg && PythonAvailable())
    for (int k : {1, 100}) g.slots.push_back({Contender::Python, k, {}});
  const size_t n = g.slots.size();
  for (int rep = 0; rep < runs; ++rep) {
    for (size_t i = 0; i < n; ++i) {
      // The starting slot moves on by one each repetition, so that a slow drift does not always
      // meet the same contender. With 8 slots, repetition 1 runs slots 1 to 7 and then slot 0.
      // Every slot still gets exactly one sample per repetition.
      GroupSlot& slot = g.slots[(i + static_cast<size_t>(rep)) % n];
      RunSetup s = base;
      s.commitInterval = slot.commitInterval;
      double before = CommitProbeMs(runner.tools().workDir);
      CommitProbeDuring during(runner.tools().workDir);
      RunOutcome r = runner.Run(slot.contender, s);
      // The accompanying probe must end before the closing one in the next statement starts, or
      // the two would compete for the disk and the closing probe would read too high.
      double duringMs = during.Stop();
      slot.samples.push_back(
          {r.m.wall, r.m.cpu, r.m.maxRssKb, 0, 0, before, CommitProbeMs(runner.tools().workDir), duringMs});
      std::fprintf(stderr, ".");
    }
  }
  return g;
}

int PrintGrouped(const std::vector<GroupedResult>& results, bool pgAsked) {
  int misses = 0;
  for (const GroupedResult& g : results) {
    // Rates are worked out from the selected vouchers, while the heading prints shape.open as N.
    const double n = static_cast<double>(SelectedCount(g.setup.shape, g.setup.sourceType));
    std::printf("\nGrouped commits, %s, N=%lld, %s, log off: vouchers per second, medians of the\n"
                "steady runs (the commit probe just before, during and after each run; a run or pair whose probes moved\n"
                "more than %.1fx is left out)\n",
                g.setup.pg ? "PostgreSQL through ODBC (synchronous_commit on)" : "SQLite durable",
                static_cast<long long>(g.setup.shape.open), g.setup.voidMode ? "void" : "delete", kProbeFactor);
    double lo = 1e9, hi = 0;
    for (const GroupSlot& s : g.slots)
      for (const Sample& x : s.samples) lo = std::min({lo, x.probeBefore, x.probeAfter}), hi = std::max({hi, x.probeBefore, x.probeAfter});
    double dlo = 1e9, dhi = 0;
    for (const GroupSlot& s : g.slots)
      for (const Sample& x : s.samples) dlo = std::min(dlo, x.probeDuring), dhi = std::max(dhi, x.probeDuring);
    std::printf("  commit probes %.2f-%.2f ms around the runs, %.2f-%.2f during them\n", lo, hi, dlo, dhi);
    std::printf("  %-6s %9s %9s %9s\n", "K", "btsvr/s", "hand/s", "python/s");
    for (int k : {1, 10, 100, 1000}) {
      // Returns a std::string and not buf itself, which dies with the call; the temporaries live
      // until the printf below has finished with their c_str().
      auto rate = [&](Contender c) -> std::string {
        const GroupSlot* s = Find(g, c, k);
        if (!s) return "-";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", Rate(*s, n));
        return buf;
      };
      std::printf("  %-6d %9s %9s %9s\n", k, rate(Contender::Ours).c_str(), rate(Contender::Hand).c_str(),
                  rate(Contender::Python).c_str());
    }
    // An atLeast of 0 marks a ratio that is printed without a target or verdict.
    struct Target {
      const char* what;
      Contender a;
      int ka;
      Contender b;
      int kb;
      double atLeast;
    } targets[] = {
        {"btsvr K=100 / btsvr K=1", Contender::Ours, 100, Contender::Ours, 1, g.setup.pg ? 2.5 : 5.0},
        {"btsvr K=100 / hand-written K=100", Contender::Ours, 100, Contender::Hand, 100, 0},
        {"btsvr K=1 / hand-written K=1", Contender::Ours, 1, Contender::Hand, 1, 0.95},
    };
    for (const Target& t : targets) {
      const GroupSlot *a = Find(g, t.a, t.ka), *b = Find(g, t.b, t.kb);
      if (!a || !b) continue;
      Paired p = PairedRatio(*a, *b);
      bool ok = t.atLeast == 0 || (p.pairs > 0 && p.median >= t.atLeast);
      // A target without a steady pair is not a miss: it is recorded as not measured and leaves
      // the return value alone.
      if (!ok && p.pairs > 0) ++misses;
      if (t.atLeast > 0) {
        const int number = g.setup.pg ? 6 : 7;
        std::string what = Fmt("%s N=%lld: %s >= %.2f", g.setup.pg ? "PostgreSQL (synchronous commit)" : "Durable",
                               static_cast<long long>(g.setup.shape.open), t.what, t.atLeast);
        if (p.pairs == 0)
          AddVerdict(number, what, Verdict::NotMeasured, "no steady pair: the disk moved around every pair");
        else
          AddVerdict(number, what, Judge(ok),
                     Fmt("%.2f (%.2f-%.2f, %zu of %zu pairs steady)", p.median, p.lo, p.hi, p.pairs, a->samples.size()));
      }
      if (p.pairs == 0) {
        // Shown for reading, not judged: every pair met a change of the disk.
        Paired any = PairedRatio(*a, *b, true);
        std::printf("  %-34s no steady pair (all pairs: %.2f, %.2f-%.2f)%s\n", t.what, any.median, any.lo, any.hi,
                    t.atLeast > 0 ? "  (no verdict)" : "");
        continue;
      }
      std::printf("  %-34s %6.2f (%.2f-%.2f, %zu pairs)", t.what, p.median, p.lo, p.hi, p.pairs);
      if (t.atLeast > 0) std::printf("  target %.2f %s", t.atLeast, ok ? "ok" : "MISSED");
      std::printf("\n");
    }
  }
  // Without a PostgreSQL run, number 6 still gets an entry, so that the target shows up as not
  // measured instead of being absent.
  if (!pgAsked)
    AddVerdict(6, "PostgreSQL: K=100 >= 2.5 x K=1, btsvr K=1 >= 0.95 x libpq", Verdict::NotMeasured, "run with --pg");
  return misses;
}

namespace {

// The setup is taken by value, so the wrapper stays out of the caller's copy. The profile itself
// goes to /dev/null, because the total is read from the summary valgrind prints into the run's
// output.
double Collected(Runner& runner, Contender c, RunSetup s) {
  s.wrapper = {"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"};
  RunOutcome r = runner.Run(c, s);
  std::ifstream in(r.outFile);
  double collected = 0;
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find("Collected : ");
    // The searched text is 12 characters long, so the number starts at at + 12. A later match
    // replaces an earlier one, and a total still 0 after the loop is raised as an error.
    if (at != std::string::npos) collected = std::stod(line.substr(at + 12));
  }
  if (collected == 0) throw BenchError("no instruction count in " + r.outFile);
  std::fprintf(stderr, ".");
  return collected;
}

// The system calls of one run, children included (strace -f -c).
double Syscalls(Runner& runner, Contender c, RunSetup s) {
  const std::string file = runner.tools().workDir + "/strace.txt";
  s.wrapper = {"/usr/bin/strace", "-f", "-c", "-o", file};
  runner.Run(c, s);
  std::ifstream in(file);
  double calls = 0;
  for (std::string line; std::getline(in, line);) {
    // The size test keeps size() - 5 from wrapping around on short lines.
    if (line.size() < 6 || line.compare(line.size() - 5, 5, "total") != 0) continue;
    std::istringstream words(line);
    std::string pct, seconds, usecs, count;
    // The first three words are read just to reach the fourth, the number of calls.
    words >> pct >> seconds >> usecs >> count;
    calls = std::stod(count);
  }
  if (calls == 0) throw BenchError("no system call count in " + file);
  std::fprintf(stderr, ".");
  return calls;
}

}  // namespace

std::vector<InstructionCount> CountInstructions(Runner& runner, const RunSetup& small, const RunSetup& large) {
  std::vector<InstructionCount> out;
  if (access("/usr/bin/valgrind", X_OK) != 0) return out;
  // PrintInstructions finds its entries by these texts: the two hand-written names exactly,
  // "K=100" anywhere and "btsvr log on" as a prefix. Renaming one here means changing it there.
  struct Which {
    const char* what;
    Contender c;
    bool log;
    int k;
  } which[] = {{"hand-written", Contender::Hand, false, 1},
               {"btsvr log off", Contender::Ours, false, 1},
               {"btsvr log on", Contender::Ours, true, 1},
               {"hand-written K=100", Contender::Hand, false, 100},
               {"btsvr log off K=100", Contender::Ours, false, 100},
               {"btsvr log on K=100", Contender::Ours, true, 100}};
  // The difference between two sizes: what the vouchers cost, without the
  // start-up and the end.
  const double dn = static_cast<double>(SelectedCount(large.shape, large.sourceType) -
                                        SelectedCount(small.shape, small.sourceType));
  for (const Which& w : which) {
    RunSetup s = small, l = large;
    s.log = l.log = w.log;
    s.commitInterval = l.commitInterval = w.k;
    s.durable = l.durable = false;
    // If the large run takes 30 million instructions, the small one 20 million and 2000 vouchers
    // lie between, a voucher costs 5000. The large setup must select more vouchers than the small
    // one, or dn is no usable divisor.
    out.push_back({w.what, (Collected(runner, w.c, l) - Collected(runner, w.c, s)) / dn});
  }
  return out;
}

std::vector<InstructionCount> CountSyscalls(Runner& runner, const RunSetup& small, const RunSetup& large) {
  std::vector<InstructionCount> out;
  if (access("/usr/bin/strace", X_OK) != 0) return out;
  const double dn = static_cast<double>(SelectedCount(large.shape, large.sourceType) -
                                        SelectedCount(small.shape, small.sourceType));
  struct Which {
    const char* what;
    Contender c;
    // The order matters: PrintSyscalls takes entry 0 as the hand-written loop and entry 1 as
    // btsvr. The commit interval is left as passed in, and the printed heading says K=1.
    bool log;
  } which[] = {{"hand-written", Contender::Hand, false}, {"btsvr log on", Contender::Ours, true}};
  for (const Which& w : which) {
    RunSetup s = small, l = large;
    s.log = l.log = w.log;
    s.durable = l.durable = false;
    out.push_back({w.what, (Syscalls(runner, w.c, l) - Syscalls(runner, w.c, s)) / dn});
  }
  return out;
}

int PrintSyscalls(const std::vector<InstructionCount>& counts, int64_t vouchers, bool requested) {
  if (!requested) return 0;
  if (counts.size() < 2) {
    AddVerdict(3, "System calls per voucher <= hand + 1", Verdict::NotMeasured, "strace is not installed");
    return 0;
  }
  // The heading takes the large size to be twice the small one, so the setups given to
  // CountSyscalls must match that.
  std::printf("\nSystem calls per voucher (strace -f -c, cpu regime, void, K=1: difference between N=%lld and N=%lld)\n",
              static_cast<long long>(vouchers), static_cast<long long>(2 * vouchers));
  for (const InstructionCount& c : counts) std::printf("  %-22s %6.1f\n", c.what.c_str(), c.perVoucher);
  // The extra 0.05 leaves room for noise in the averages: against 10.0 calls by hand, 11.04 passes
  // and 11.10 misses.
  const bool ok = counts[1].perVoucher <= counts[0].perVoucher + 1.05;
  AddVerdict(3, "System calls per voucher, log on: btsvr <= hand + 1", Judge(ok),
             Fmt("%.1f against %.1f (strace -c, 2k->4k marginal)", counts[1].perVoucher, counts[0].perVoucher));
  return ok ? 0 : 1;
}

int PrintInstructions(const std::vector<InstructionCount>& counts, int64_t vouchers, bool requested) {
  if (!requested) return 0;
  if (counts.empty()) {
    std::printf("\nInstructions: valgrind is not installed, not counted\n");
    return 0;
  }
  std::printf("\nInstructions per voucher (callgrind, cpu regime, void: the difference between N=%lld and N=%lld\n"
              "over the vouchers between, so start-up is left out)\n",
              static_cast<long long>(vouchers), static_cast<long long>(2 * vouchers));
  int misses = 0;
  auto find = [&](const char* what) {
    for (const InstructionCount& c : counts)
      if (std::string(c.what) == what) return c.perVoucher;
    return 0.0;
  };
  const double hand = find("hand-written"), hand100 = find("hand-written K=100");
  for (const InstructionCount& c : counts) {
    // Grouped entries are held against the hand-written loop at the same interval, so grouping
    // commits does not by itself count as a gain.
    double base = c.what.find("K=100") != std::string::npos ? hand100 : hand;
    // Judged with the log and the results file on, as a run is used.
    double target = c.what.rfind("btsvr log on", 0) == 0 ? 1.05 : 0;
    // A target of 0 means shown but not judged. With a base of 1000 instructions, 1040 is within
    // the 1.05 target and 1060 is a miss.
    bool ok = target == 0 || c.perVoucher / base <= target;
    if (!ok) ++misses;
    if (target > 0)
      AddVerdict(2, "Instructions per voucher, " + c.what + ": <= 1.05 x hand", Judge(ok),
                 Fmt("%.1fk against %.1fk, %.3f (callgrind, 2k->4k marginal)", c.perVoucher / 1000, base / 1000,
                     c.perVoucher / base));
    std::printf("  %-22s %9.0f   ours/hand %5.3f", c.what.c_str(), c.perVoucher, c.perVoucher / base);
    if (target > 0) std::printf("   target %.2f %s", target, ok ? "ok" : "MISSED");
    std::printf("\n");
  }
  return misses;
}

}  // namespace vchx
