// vchx_bench: the voucher-cancellation benchmark. Generates the company
// templates, then for every case runs the real library through btsvr, the
// hand-written limit and the set-based floor over fresh copies, repeatedly
// and interleaved so that machine noise cancels, checks every run, and prints
// medians and ratios against the targets.
//
//   vchx_bench [--quick] [--build DIR] [--work DIR] [--runs R] [--sizes N,N,..]
//              [--regimes durable,cpu] [--modes void,delete] [--source S] [--pg]
//              [--sections main,grouped,instructions,syscalls] [--intervals 1,100]
//
// --intervals gives the commit intervals of the cpu-regime cases (1 and 100).
// --sections chooses the parts (all by default): the main table, grouped
// commits (durable, at the sizes of 10,000 and more, with the sync probe) and
// the instructions per voucher (callgrind, 2,000 and 4,000 vouchers).
//
// --source S runs the job with source type S (default 0: every notes source).
// --sizes none leaves SQLite out (with --pg: PostgreSQL only).
//
// --pg adds PostgreSQL through ODBC at N=10,000; it reads the test server's
// details from HELMSOR_TEST_PG_HOST, _PORT, _USER, _DATABASE, _DRIVER.
//
//   vchx_bench generate (--sqlite FILE | --pg CONNINFO) [--vouchers N]
//              [--lines L] [--void-percent P] [--company NAME]
//
// writes one company: a new SQLite file, or the schema NAME (dropped first)
// and the main tables of a PostgreSQL database.
//
//   vchx_bench install DIR [--vouchers N] [--mode void|delete] [--log Y|N]
//              [--source S] [--sync OFF] [--build DIR] [--pg]
//
// creates one SQLite installation in DIR (emptied first) with the parameter
// file of one run, and prints the command that runs it, for profiling. With
// --pg the company is written to the test server (as for --pg above) and the
// installation connects there.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "DriverGrouped.h"
#include "DriverReport.h"
#include "DriverRuns.h"
#include "DriverTargets.h"
#include "Generate.h"
#include "GeneratePg.h"
#include "Sqlite.h"

namespace vchx {

namespace {

namespace fs = std::filesystem;

struct Options {
  bool quick = false;
  bool pg = false;
  bool noSqlite = false;  // --sizes none: PostgreSQL only
  int runs = 0;  // 0: per size (see RunsFor)
  std::vector<int64_t> sizes;
  std::vector<bool> durable = {true, false};
  bool regimesGiven = false;  // --regimes: durable runs at every size asked
  std::vector<bool> voidModes = {true, false};
  int sourceType = 0;
  std::vector<int> intervals = {1, 100};  // commit intervals of the cpu-regime cases
  bool mainTable = true, grouped = true, instructions = true, syscalls = true;
  Tools tools;
};

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, ',');)
    if (!part.empty()) out.push_back(part);
  return out;
}

std::string ExeDir() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw BenchError("cannot find the driver's own folder");
  return p.parent_path().string();
}

Options Parse(const std::vector<std::string>& a) {
  Options o;
  o.tools.buildDir = fs::weakly_canonical(ExeDir() + "/..").string();
  o.tools.schemaDir = std::string(VCHX_SOURCE_DIR) + "/schema";
  const char* tmp = getenv("TMPDIR");
  o.tools.workDir = std::string(tmp && *tmp ? tmp : "/tmp") + "/vchx-bench-" + std::to_string(getpid());
  for (size_t i = 0; i < a.size(); ++i) {
    auto value = [&]() -> std::string {
      if (i + 1 >= a.size()) throw BenchError(a[i] + " needs a value");
      return a[++i];
    };
    if (a[i] == "--quick") {
      o.quick = true;
    } else if (a[i] == "--pg") {
      o.pg = true;
    } else if (a[i] == "--build") {
      o.tools.buildDir = fs::absolute(value()).string();
    } else if (a[i] == "--work") {
      o.tools.workDir = fs::absolute(value()).string();
    } else if (a[i] == "--runs") {
      o.runs = std::stoi(value());
      if (o.runs < 1) throw BenchError("--runs wants at least 1");
    } else if (a[i] == "--source") {
      o.sourceType = std::stoi(value());
      SourceFilter(o.sourceType);  // refuses a type outside 0-6
    } else if (a[i] == "--sizes") {
      std::string v = value();
      o.noSqlite = v == "none";
      if (!o.noSqlite)
        for (const std::string& s : Split(v)) o.sizes.push_back(std::stoll(s));
    } else if (a[i] == "--regimes") {
      o.regimesGiven = true;
      o.durable.clear();
      for (const std::string& s : Split(value())) {
        if (s != "durable" && s != "cpu") throw BenchError("--regimes wants durable and/or cpu");
        o.durable.push_back(s == "durable");
      }
    } else if (a[i] == "--sections") {
      o.mainTable = o.grouped = o.instructions = o.syscalls = false;
      for (const std::string& s : Split(value())) {
        if (s == "main") o.mainTable = true;
        else if (s == "grouped") o.grouped = true;
        else if (s == "instructions") o.instructions = true;
        else if (s == "syscalls") o.syscalls = true;
        else throw BenchError("--sections wants main, grouped, instructions and/or syscalls");
      }
    } else if (a[i] == "--intervals") {
      o.intervals.clear();
      for (const std::string& s : Split(value())) {
        o.intervals.push_back(std::stoi(s));
        if (o.intervals.back() < 1) throw BenchError("--intervals wants commit intervals of at least 1");
      }
    } else if (a[i] == "--modes") {
      o.voidModes.clear();
      for (const std::string& s : Split(value())) {
        if (s != "void" && s != "delete") throw BenchError("--modes wants void and/or delete");
        o.voidModes.push_back(s == "void");
      }
    } else {
      throw BenchError("unexpected argument '" + a[i] + "' (see the header of DriverMain.cpp)");
    }
  }
  if (o.sizes.empty() && !o.noSqlite) o.sizes = o.quick ? std::vector<int64_t>{1000, 10000} : std::vector<int64_t>{1000, 10000, 100000};
  return o;
}

// Repetitions per case: enough for a median on a noisy machine, bounded in
// time (a durable run of 100,000 vouchers takes most of a minute per
// contender, so that size has three). Durable runs at 10,000 get seven: the
// sync time per commit strays most there and each run takes seconds.
int RunsFor(const Options& o, int64_t n, bool durable) {
  if (o.runs > 0) return o.runs;
  if (n >= 100000) return 3;
  if (o.quick) return 3;
  return durable && n >= 10000 ? 7 : 5;
}

std::string Env(const char* name) {
  const char* v = getenv(name);
  if (!v || !*v) throw BenchError(std::string("--pg needs ") + name + " (start scripts/pg-test-server.sh)");
  return v;
}

void Progress(const std::string& line) { std::cerr << line << std::flush; }

// probe: time the disk's commits just before and just after the run.
Sample Measure(Runner& runner, Contender c, const RunSetup& s, bool probe) {
  double before = probe ? CommitProbeMs(runner.tools().workDir) : 0;
  std::unique_ptr<CommitProbeDuring> during = probe ? std::make_unique<CommitProbeDuring>(runner.tools().workDir) : nullptr;
  RunOutcome r = runner.Run(c, s);
  double duringMs = during ? during->Stop() : 0;
  double after = probe ? CommitProbeMs(runner.tools().workDir) : 0;
  Progress(".");
  return {r.m.wall, r.m.cpu, r.m.maxRssKb, r.logLines, r.logBytes, before, after, duringMs};
}

// One case: every contender, interleaved, `runs` times; the order turns with
// each repetition so that no contender always runs first or last.
CaseResult RunCase(Runner& runner, const RunSetup& base, int runs) {
  CaseResult cr;
  cr.setup = base;
  // The Python loop beside them where the processor is what is measured.
  const int contenders = !base.pg && !base.durable && PythonAvailable() ? 5 : 4;
  const bool probe = base.durable || base.pg;
  for (int rep = 0; rep < runs; ++rep) {
    for (int k = 0; k < contenders; ++k) {
      RunSetup s = base;
      switch ((k + rep) % contenders) {
        case 0: cr.hand.push_back(Measure(runner, Contender::Hand, s, probe)); break;
        case 1: s.log = false; cr.oursOff.push_back(Measure(runner, Contender::Ours, s, probe)); break;
        case 2: s.log = true; cr.oursOn.push_back(Measure(runner, Contender::Ours, s, probe)); break;
        case 3: cr.setBased.push_back(Measure(runner, Contender::SetBased, s, probe)); break;
        default: cr.python.push_back(Measure(runner, Contender::Python, s, probe)); break;
      }
    }
  }
  return cr;
}

// Durable runs above this size are left out unless --regimes asks for them:
// a durable run of a million vouchers takes minutes on a fast disk and hours
// on a slow one, and the durable targets are asked at 10,000.
constexpr int64_t kLargestDurable = 100000;

bool DurableAt(const Options& o, int64_t n) { return n <= kLargestDurable || o.regimesGiven; }

bool Has(const std::vector<int64_t>& sizes, int64_t n) { return std::find(sizes.begin(), sizes.end(), n) != sizes.end(); }

// The rows of the targets table for what this invocation leaves out, each
// "not measured" with the option that would measure it, so that the table
// covers every target at every size the targets ask for.
void NoteLeftOut(const Options& o) {
  const bool cpu = std::find(o.durable.begin(), o.durable.end(), false) != o.durable.end();
  const bool durable = std::find(o.durable.begin(), o.durable.end(), true) != o.durable.end();
  const bool sqlite = o.mainTable && !o.noSqlite;
  auto sizeWhy = [&](int64_t n) -> std::string {
    if (!o.mainTable) return "--sections leaves out main";
    if (o.noSqlite || !Has(o.sizes, n)) return Fmt("--sizes has no %lld", static_cast<long long>(n));
    return "";
  };
  for (bool voidMode : o.voidModes) {
    const char* mode = voidMode ? "void" : "delete";
    for (int64_t n : {int64_t{10000}, int64_t{100000}, kLargestAsked}) {
      for (int k : {1, 100}) {
        std::string why = sizeWhy(n);
        if (why.empty() && !cpu) why = "--regimes leaves out cpu";
        if (why.empty() && std::find(o.intervals.begin(), o.intervals.end(), k) == o.intervals.end())
          why = Fmt("--intervals has no %d", k);
        if (!why.empty())
          AddVerdict(1, Fmt("CPU-bound N=%lld %s K=%d: btsvr/hand by CPU time >= 0.95", static_cast<long long>(n), mode, k),
                     Verdict::NotMeasured, why);
        if (why.empty() && !PythonAvailable()) why = "python3 is not on the PATH";
        if (!why.empty())
          AddVerdict(1, Fmt("CPU-bound N=%lld %s K=%d: btsvr/python by CPU time >= 1.3", static_cast<long long>(n), mode, k),
                     Verdict::NotMeasured, why);
      }
    }
    for (int64_t n : {int64_t{100000}, kLargestAsked}) {
      std::string why = !o.mainTable ? "--sections leaves out main"
                        : sizeWhy(n / 10).empty() && sizeWhy(n).empty()
                            ? ""
                            : Fmt("--sizes needs %lld and %lld", static_cast<long long>(n / 10), static_cast<long long>(n));
      if (why.empty() && !cpu) why = "--regimes leaves out cpu";
      for (int k : {1, 100}) {
        std::string whyK = why;
        if (whyK.empty() && std::find(o.intervals.begin(), o.intervals.end(), k) == o.intervals.end())
          whyK = Fmt("--intervals has no %d", k);
        if (!whyK.empty())
          AddVerdict(5, Fmt("Wall-time growth %lld/%lld, CPU-bound %s K=%d: <= 10.5", static_cast<long long>(n),
                            static_cast<long long>(n / 10), mode, k),
                     Verdict::NotMeasured, whyK);
      }
    }
  }
  if (!sqlite || o.sizes.empty())
    AddVerdict(4, "Peak RSS at N=1000000, K=1, log off: btsvr <= 1.15 x hand", Verdict::NotMeasured,
               sqlite ? "--sizes has no 1000000" : o.mainTable ? "--sizes none" : "--sections leaves out main");
  if (!o.instructions || o.noSqlite)
    AddVerdict(2, "Instructions per voucher, log on, K=1 and K=100: <= 1.05 x hand", Verdict::NotMeasured,
               o.noSqlite ? "--sizes none" : "--sections leaves out instructions");
  if (!o.syscalls || o.noSqlite)
    AddVerdict(3, "System calls per voucher, log on: btsvr <= hand + 1", Verdict::NotMeasured,
               o.noSqlite ? "--sizes none" : "--sections leaves out syscalls");
  bool durableSize = false;
  for (int64_t n : o.sizes) durableSize = durableSize || (n >= 10000 && DurableAt(o, n));
  if (!sqlite || !durable || !durableSize)
    AddVerdict(7, "Durable K=1: btsvr/hand by wall time >= 0.95", Verdict::NotMeasured,
               !o.mainTable ? "--sections leaves out main" : !durable ? "--regimes leaves out durable"
                                                                      : "no size of 10,000 to 100,000 in --sizes");
  if (!o.grouped || o.noSqlite || !durableSize)
    AddVerdict(7, "Durable: btsvr K=100 / btsvr K=1 >= 5.00", Verdict::NotMeasured,
               !o.grouped ? "--sections leaves out grouped" : "no size of 10,000 to 100,000 in --sizes");
}

int Generate(const std::vector<std::string>& a) {
  ShapeOptions shape;
  std::string sqlite, pg;
  for (size_t i = 1; i < a.size(); ++i) {
    if (i + 1 >= a.size()) throw BenchError(a[i] + " needs a value");
    const std::string& v = a[++i];
    if (a[i - 1] == "--sqlite") sqlite = v;
    else if (a[i - 1] == "--pg") pg = v;
    else if (a[i - 1] == "--vouchers") shape.open = std::stoll(v);
    else if (a[i - 1] == "--lines") shape.linesPerVoucher = std::stoi(v);
    else if (a[i - 1] == "--void-percent") shape.voidPercent = std::stoi(v);
    else if (a[i - 1] == "--company") shape.company = v;
    else throw BenchError("unexpected argument '" + a[i - 1] + "'");
  }
  bool plain = !shape.company.empty();
  for (char c : shape.company) plain = plain && (isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (!plain) throw BenchError("--company wants letters, digits and underscores");
  if (shape.open < 1 || shape.linesPerVoucher < 1 || shape.voidPercent < 0 || shape.voidPercent > 1000)
    throw BenchError("--vouchers and --lines want at least 1, --void-percent 0 to 1000");
  const std::string schemaDir = std::string(VCHX_SOURCE_DIR) + "/schema";
  if (!sqlite.empty()) {
    if (fs::exists(sqlite)) throw BenchError(sqlite + " exists already");
    GenerateSqliteCompany(sqlite, schemaDir + "/sqlite/company.sql", shape);
  } else if (!pg.empty()) {
    GeneratePgMain(pg, schemaDir + "/postgresql", shape);
    GeneratePgCompany(pg, shape.company, schemaDir + "/postgresql/company.sql", shape);
  } else {
    throw BenchError("generate needs --sqlite FILE or --pg CONNINFO");
  }
  std::cout << shape.open << " open and " << VoidCount(shape) << " void vouchers of " << shape.linesPerVoucher
            << " lines each in company " << shape.company << "\n";
  return 0;
}

int Install(const std::vector<std::string>& a) {
  if (a.size() < 2) throw BenchError("install needs a folder");
  Tools t;
  t.buildDir = fs::weakly_canonical(ExeDir() + "/..").string();
  t.schemaDir = std::string(VCHX_SOURCE_DIR) + "/schema";
  const std::string dir = fs::absolute(a[1]).string();
  ShapeOptions shape;
  bool voidMode = true, log = false, pg = false;
  int source = 0;
  std::string sync;
  for (size_t i = 2; i < a.size(); ++i) {
    if (a[i] == "--pg") {
      pg = true;
      continue;
    }
    if (i + 1 >= a.size()) throw BenchError(a[i] + " needs a value");
    const std::string& v = a[++i];
    if (a[i - 1] == "--vouchers") shape.open = std::stoll(v);
    else if (a[i - 1] == "--mode") voidMode = v != "delete";
    else if (a[i - 1] == "--log") log = v == "Y";
    else if (a[i - 1] == "--sync") sync = v;
    else if (a[i - 1] == "--source") source = std::stoi(v);
    else if (a[i - 1] == "--build") t.buildDir = fs::absolute(v).string();
    else throw BenchError("unexpected argument '" + a[i - 1] + "'");
  }
  if (shape.open < 1) throw BenchError("--vouchers wants at least 1");
  if (pg) {
    PgServer server{Env("HELMSOR_TEST_PG_HOST"), Env("HELMSOR_TEST_PG_PORT"), Env("HELMSOR_TEST_PG_USER"),
                    Env("HELMSOR_TEST_PG_DATABASE"), Env("HELMSOR_TEST_PG_DRIVER")};
    GeneratePgMain(server.Conninfo(), t.schemaDir + "/postgresql", shape);
    GeneratePgCompany(server.Conninfo(), shape.company, t.schemaDir + "/postgresql/company.sql", shape);
    InstallPg(t, dir, server);
  } else {
    t.workDir = dir + ".templates";
    RemoveTree(t.workDir);
    fs::create_directories(t.workDir);
    GenerateSqliteMain(t.workDir + "/main.db", t.schemaDir + "/sqlite", shape);
    GenerateSqliteCompany(t.workDir + "/company.db", t.schemaDir + "/sqlite/company.sql", shape);
    InstallSqlite(t, dir, t.workDir + "/main.db", t.workDir + "/company.db", shape, sync);
    RemoveTree(t.workDir);
  }
  WriteParams(dir + "/params.json", shape, voidMode, log, source);
  std::cout << "HELMSOR_REGISTRY=" << dir << "/registry.reg " << t.buildDir << "/bin/btsvr run --library "
            << t.buildDir << "/lib/VCHX12S.so --params " << dir << "/params.json\n";
  return 0;
}

int Main(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "generate") return Generate(args);
  if (!args.empty() && args[0] == "install") return Install(args);
  Options o = Parse(args);
  fs::create_directories(o.tools.workDir);
  PgServer pg;
  if (o.pg) {
    pg = {Env("HELMSOR_TEST_PG_HOST"), Env("HELMSOR_TEST_PG_PORT"), Env("HELMSOR_TEST_PG_USER"),
          Env("HELMSOR_TEST_PG_DATABASE"), Env("HELMSOR_TEST_PG_DRIVER")};
  }
  Runner runner(o.tools, pg);
  std::cerr << "vchx_bench: work folder " << o.tools.workDir << "\n";

  ShapeOptions shape;
  const std::string mainTemplate = o.tools.workDir + "/main.db";
  GenerateSqliteMain(mainTemplate, o.tools.schemaDir + "/sqlite", shape);
  std::vector<CaseResult> results;
  std::vector<GroupedResult> grouped;
  auto companyTemplate = [&](RunSetup& base, int64_t n) {
    base.shape = shape;
    base.shape.open = n;
    base.sourceType = o.sourceType;
    base.mainTemplate = mainTemplate;
    base.companyTemplate = o.tools.workDir + "/company-" + std::to_string(n) + ".db";
    if (fs::exists(base.companyTemplate)) return;
    Progress("generating " + std::to_string(n) + " open vouchers\n");
    GenerateSqliteCompany(base.companyTemplate, o.tools.schemaDir + "/sqlite/company.sql", base.shape);
  };
  for (int64_t n : o.mainTable ? o.sizes : std::vector<int64_t>{}) {
    RunSetup base;
    companyTemplate(base, n);
    for (bool durable : o.durable) {
      if (durable && !DurableAt(o, n)) {
        Progress("SQLite durable N=" + std::to_string(n) + ": left out (above " + std::to_string(kLargestDurable) +
                 " vouchers only with --regimes)\n");
        continue;
      }
      for (bool voidMode : o.voidModes)
        // CPU-bound also at commit interval 100 (durable K=100 is the grouped section's).
        for (int k : durable ? std::vector<int>{1} : o.intervals) {
          base.durable = durable;
          base.voidMode = voidMode;
          base.commitInterval = k;
          int runs = RunsFor(o, n, durable);
          Progress("SQLite " + std::string(durable ? "durable" : "cpu-bound") + " N=" + std::to_string(n) + " " +
                   (voidMode ? "void" : "delete") + " K=" + std::to_string(k) + " x" + std::to_string(runs) + " ");
          results.push_back(RunCase(runner, base, runs));
          Progress("\n");
        }
    }
  }
  if (o.pg) {
    RunSetup base;
    base.pg = true;
    base.sourceType = o.sourceType;
    base.shape = shape;
    base.shape.open = 10000;
    GeneratePgMain(pg.Conninfo(), o.tools.schemaDir + "/postgresql", base.shape);
    for (bool voidMode : o.mainTable ? o.voidModes : std::vector<bool>{}) {
      base.voidMode = voidMode;
      int runs = o.runs > 0 ? o.runs : 5;
      Progress(std::string("PostgreSQL N=10000 ") + (voidMode ? "void" : "delete") + " x" + std::to_string(runs) + " ");
      results.push_back(RunCase(runner, base, runs));
      Progress("\n");
    }
  }
  for (int64_t n : o.grouped ? o.sizes : std::vector<int64_t>{}) {
    if (n < 10000) continue;
    if (!DurableAt(o, n)) {
      Progress("SQLite durable grouped commits N=" + std::to_string(n) + ": left out (above " +
               std::to_string(kLargestDurable) + " vouchers only with --regimes)\n");
      continue;
    }
    RunSetup base;
    companyTemplate(base, n);
    int runs = o.runs > 0 ? o.runs : n >= 100000 || o.quick ? 3 : 5;
    Progress("SQLite durable grouped commits N=" + std::to_string(n) + " x" + std::to_string(runs) + " ");
    grouped.push_back(RunGrouped(runner, base, runs));
    Progress("\n");
  }
  if (o.pg && o.grouped) {
    RunSetup base;
    base.pg = true;
    base.sourceType = o.sourceType;
    base.shape = shape;
    base.shape.open = 10000;
    int runs = o.runs > 0 ? o.runs : 3;
    Progress("PostgreSQL grouped commits N=10000 x" + std::to_string(runs) + " ");
    grouped.push_back(RunGrouped(runner, base, runs));
    Progress("\n");
  }
  // Counts per voucher from the difference of two sizes.
  const int64_t counted = 2000;
  auto marginal = [&](bool wanted, const char* what, auto count) {
    std::vector<InstructionCount> out;
    if (!wanted || o.noSqlite) return out;
    RunSetup small, large;
    companyTemplate(small, counted);
    companyTemplate(large, 2 * counted);
    Progress(what);
    out = count(runner, small, large);
    Progress("\n");
    return out;
  };
  std::vector<InstructionCount> instructions = marginal(o.instructions, "instructions under callgrind ", CountInstructions);
  std::vector<InstructionCount> syscalls = marginal(o.syscalls, "system calls under strace ", CountSyscalls);
  PrintReport(results);
  PrintGrouped(grouped, o.pg);
  PrintInstructions(instructions, counted, o.instructions && !o.noSqlite);
  PrintSyscalls(syscalls, counted, o.syscalls && !o.noSqlite);
  NoteLeftOut(o);
  int misses = PrintTargets();
  std::printf("\n%s\n", misses == 0 ? "All targets measured were met." : (std::to_string(misses) + " target(s) missed.").c_str());
  RemoveTree(o.tools.workDir);
  return misses == 0 ? 0 : 2;
}

}  // namespace

}  // namespace vchx

int main(int argc, char** argv) {
  try {
    return vchx::Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "\nvchx_bench: " << e.what() << "\n";
    return 1;
  }
}
