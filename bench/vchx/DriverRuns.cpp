#include "DriverRuns.h"

#include <filesystem>
#include <fstream>

#include "GeneratePg.h"
#include "Sqlite.h"

namespace vchx {

namespace fs = std::filesystem;

std::string ContenderName(Contender c) {
  switch (c) {
    case Contender::Ours: return "btsvr";
    case Contender::Hand: return "hand-written";
    case Contender::SetBased: return "set-based";
  }
  return "?";
}

namespace {

void MustSucceed(const Measured& m, const std::string& what, const std::string& outFile) {
  if (m.status != 0)
    throw BenchError(what + " exited with status " + std::to_string(m.status) + " (output in " + outFile + ")");
}

// The log's lines and bytes; the log file is removed afterwards.
void CountLog(const std::string& file, RunOutcome* r) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw BenchError("the run wrote no log " + file);
  std::string line;
  while (std::getline(in, line)) {
    ++r->logLines;
    r->logBytes += static_cast<int64_t>(line.size()) + 1;
  }
}

}  // namespace

RunOutcome Runner::Run(Contender c, const RunSetup& s) {
  if (s.pg) GeneratePgCompany(pg_.Conninfo(), s.shape.company, t_.schemaDir + "/postgresql/company.sql", s.shape);
  RunOutcome r = c == Contender::Ours ? RunOurs(s) : RunHand(s, c == Contender::SetBased);
  if (s.pg)
    CheckPgCancelled(pg_, s.shape.company, s.Expected());
  return r;
}

RunOutcome Runner::RunOurs(const RunSetup& s) {
  const std::string dir = t_.workDir + "/run-btsvr";
  if (s.pg)
    InstallPg(t_, dir, pg_);
  else
    InstallSqlite(t_, dir, s.mainTemplate, s.companyTemplate, s.shape, s.durable ? "" : "OFF");
  WriteParams(dir + "/params.json", s.shape, s.voidMode, s.log, s.sourceType);
  const std::string out = t_.workDir + "/btsvr.out";
  RunOutcome r;
  r.m = Spawn({t_.buildDir + "/bin/btsvr", "run", "--library", t_.buildDir + "/lib/VCHX12S.so", "--params",
               dir + "/params.json"},
              dir + "/registry.reg", out);
  MustSucceed(r.m, "btsvr run", out);
  if (s.log) CountLog(dir + "/log/BENCHRUN.htm", &r);
  if (!s.pg) CheckSqliteCancelled(dir + "/" + s.shape.company + ".db", s.Expected());
  return r;
}

RunOutcome Runner::RunHand(const RunSetup& s, bool setBased) {
  const std::string out = t_.workDir + "/hand.out";
  std::vector<std::string> argv = {t_.buildDir + (s.pg ? "/bin/vchx_hand_pg" : "/bin/vchx_hand")};
  std::string file = t_.workDir + "/run-hand/" + s.shape.company + ".db";
  if (s.pg) {
    argv.insert(argv.end(), {"pg", pg_.Conninfo(), s.shape.company});
  } else {
    RemoveTree(t_.workDir + "/run-hand");
    fs::create_directories(t_.workDir + "/run-hand");
    CopyFile(s.companyTemplate, file);
    argv.insert(argv.end(), {"sqlite", file, "--sync", s.durable ? "FULL" : "OFF"});
  }
  argv.insert(argv.end(), {"--mode", s.voidMode ? "void" : "delete", "--source", std::to_string(s.sourceType)});
  if (setBased) argv.push_back("--set-based");
  RunOutcome r;
  r.m = Spawn(argv, "", out);
  MustSucceed(r.m, "vchx_hand", out);
  if (!s.pg) CheckSqliteCancelled(file, s.Expected());
  return r;
}

}  // namespace vchx
