// One measured run of each contender over a fresh copy of the company: the
// real library through btsvr, the hand-written limit, the set-based floor,
// and the Python sqlite3 loop a user would write instead (SQLite only).
// Every run is checked afterwards; a run that fails or leaves work undone
// raises BenchError naming the run and its output file.
#pragma once

#include <string>
#include <vector>

#include "Driver.h"

namespace vchx {

enum class Contender { Ours, Hand, SetBased, Python };

struct RunSetup {
  bool pg = false;
  bool durable = true;  // synchronous=FULL (shipped default) or OFF
  bool voidMode = true;
  bool log = false;     // the job's HTML log (ours only)
  int sourceType = 0;   // the job's source type parameter
  int commitInterval = 1;  // vouchers per transaction (btsvr, hand-written and Python)
  std::vector<std::string> wrapper;  // a program the contender runs under (callgrind), absolute path first
  ShapeOptions shape;
  std::string mainTemplate, companyTemplate;  // SQLite
  Cancelled Expected() const { return {shape, voidMode, sourceType, "", ""}; }
};

struct RunOutcome {
  Measured m;
  std::string outFile;  // the contender's output, appended run after run
  int64_t logLines = 0;
  int64_t logBytes = 0;
  std::string companyFile;  // SQLite: the run's company database
};

class Runner {
 public:
  Runner(Tools tools, PgServer pg) : t_(std::move(tools)), pg_(std::move(pg)) {}
  RunOutcome Run(Contender c, const RunSetup& s);
  const Tools& tools() const { return t_; }
  const PgServer& pg() const { return pg_; }

 private:
  RunOutcome RunOurs(const RunSetup& s);
  RunOutcome RunHand(const RunSetup& s, bool setBased);
  RunOutcome RunPython(const RunSetup& s);
  const std::string& PgPristine(const RunSetup& s);
  static constexpr const char* kPgPristine = "bench_pristine";
  Tools t_;
  PgServer pg_;
  int64_t pgPristineOpen_ = -1;
};

std::string ContenderName(Contender c);
// Whether the Python peer can run here (python3 on the PATH), and the
// interpreter python3 resolves to, which the peer is started with.
bool PythonAvailable();
const std::string& PythonInterpreter();

}  // namespace vchx
