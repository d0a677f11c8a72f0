/*
 * Runs each contender as a child process on company data of its own and checks what it left
 * behind. Run opens a time stamp window, passes control to RunOurs, RunHand or RunPython, closes
 * the window and compares the result with the untouched company. With SQLite that reference is the
 * template file a run starts from; with PostgreSQL it is a second schema that PgPristine keeps
 * between runs. The outcome carries the child's measurements, and a child that exits with a status
 * other than 0 ends the run by an exception.
 */
#include "DriverRuns.h"

#include <unistd.h>
#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "GeneratePg.h"
#include "Hand.h"
#include "HandSql.h"
#include "Sqlite.h"

namespace vchx {

namespace fs = std::filesystem;

std::string ContenderName(Contender c) {
  switch (c) {
    case Contender::Ours: return "btsvr";
    case Contender::Hand: return "hand-written";
    case Contender::SetBased: return "set-based";
    case Contender::Python: return "python";
  }
  return "?";
}

namespace {

// Called straight after Spawn, before a log or database is read, so that a failed child is
// reported as such and not as a missing log or a wrong company.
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
    // getline drops the line feed, so one byte is added back: "ab\ncd\n" counts 2 lines and 6
    // bytes. A last line without a line feed is counted as if it had one.
    r->logBytes += static_cast<int64_t>(line.size()) + 1;
  }
}

std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    // A line end may not stand raw inside a JSON string; as a blank it still separates the words
    // of a statement.
    if (c == '\n' || c == '\r') {
      out += ' ';
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// The hand-written program's statements for the Python peer.
void WritePeerStatements(const std::string& file, const RunSetup& s) {
  // No schema prefix and the ?1/?2 placeholders, as SQLite takes them. The audit stamp is fixed
  // here for the whole run, after Run has set the start of its window and before the peer starts.
  HandSql sql = MakeHandSql("", false, {s.shape.company, s.shape.user, AuditStamp()}, s.sourceType);
  std::string j = "{\"selection\": " + JsonText(sql.selection) + ", \"headerGenerated\": " +
                  JsonText(sql.headerGenerated) + ", \"voidVoucher\": " + JsonText(sql.voidVoucher) +
                  ", \"deleteVoucher\": " + JsonText(sql.deleteVoucher) + ", \"deleteLines\": " +
                  JsonText(sql.deleteLines) + ", \"resetHeader\": " + JsonText(sql.resetHeader) + ", \"void\": " +
                  (s.voidMode ? "true" : "false") + ", \"unlink\": [";
  for (int i = 0; i < 4; ++i) j += (i ? ", " : "") + JsonText(sql.unlink[i]);
  j += "], \"unlinkFor\": {";
  // Maps each source type to the position of its statement in the "unlink" array above, the same
  // index the hand-written program gets from UnlinkIndex.
  for (int i = 0; i < SourceCount(); ++i)
    j += std::string(i ? ", " : "") + "\"" + SourceAt(i).type + "\": " + std::to_string(UnlinkIndex(SourceAt(i).table));
  WriteText(file, j + "}}\n");
}

}  // namespace

// The interpreter itself, resolved once: python3 on the PATH may be a shim
// (pyenv's is a shell script) that costs tens of milliseconds a start and is
// no part of what a user's loop costs.
const std::string& PythonInterpreter() {
  static const std::string path = [] {
    std::string out;
    if (FILE* p = popen("python3 -c 'import os, sys; print(os.path.realpath(sys.executable))' 2>/dev/null", "r")) {
      char buf[4096];
      while (fgets(buf, sizeof buf, p)) out += buf;
      // Output of a failed command is dropped, so the path is either complete or empty;
      // PythonAvailable reads empty as no interpreter.
      if (pclose(p) != 0) out.clear();
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out.empty() || access(out.c_str(), X_OK) != 0 ? std::string() : out;
  }();
  return path;
}

bool PythonAvailable() { return !PythonInterpreter().empty(); }

RunOutcome Runner::RunPython(const RunSetup& s) {
  const std::string out = t_.workDir + "/python.out";
  // The whole directory goes, not just the database: a -wal or -journal file of the run before
  // must not meet the new copy. The output file lies outside it and is kept.
  RemoveTree(t_.workDir + "/run-python");
  fs::create_directories(t_.workDir + "/run-python");
  std::string file = t_.workDir + "/run-python/" + s.shape.company + ".db";
  CopyFile(s.companyTemplate, file);
  const std::string statements = t_.workDir + "/run-python/statements.json";
  WritePeerStatements(statements, s);
  RunOutcome r;
  r.m = Spawn({PythonInterpreter(), std::string(VCHX_SOURCE_DIR) + "/bench/vchx/peer.py", file, statements, "--sync",
               s.durable ? "FULL" : "OFF", "--commit-interval", std::to_string(s.commitInterval)},
              "", out);
  MustSucceed(r.m, "peer.py", out);
  r.companyFile = file;
  return r;
}

// The pristine PostgreSQL company the runs are compared with, generated once
// per shape.
const std::string& Runner::PgPristine(const RunSetup& s) {
  // The member starts at -1, so the first call generates. It is set only once the generation has
  // returned, so after an exception the next call with this shape tries again.
  if (pgPristineOpen_ != s.shape.open) {
    GeneratePgCompany(pg_.Conninfo(), kPgPristine, t_.schemaDir + "/postgresql/company.sql", s.shape);
    pgPristineOpen_ = s.shape.open;
  }
  static const std::string name = kPgPristine;
  return name;
}

RunOutcome Runner::Run(Contender c, const RunSetup& s) {
  // A run changes its company, so the schema is built anew before each one. SQLite runs get their
  // fresh state from the template instead, inside the contender's own method.
  if (s.pg) GeneratePgCompany(pg_.Conninfo(), s.shape.company, t_.schemaDir + "/postgresql/company.sql", s.shape);
  Cancelled expected = s.Expected();
  // The job's clock is the database server's, read once a second: a few
  // seconds of slack either side.
  expected.stampFrom = AuditStamp(-5);
  RunOutcome r = c == Contender::Ours     ? RunOurs(s)
                 : c == Contender::Python ? RunPython(s)
                                          : RunHand(s, c == Contender::SetBased);
  // Taken after the run, so the window grows with it: a run from 12:00:00 to 12:00:10 may leave
  // stamps from 11:59:55 to 12:00:15. The check below comes after r.m is filled and so adds
  // nothing to the measured time.
  expected.stampTo = AuditStamp(5);
  if (s.pg)
    CheckPgCancelled(pg_.Conninfo(), s.shape.company, PgPristine(s), expected);
  else
    CheckSqliteCancelled(r.companyFile, s.companyTemplate, expected);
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
  std::vector<std::string> argv = {t_.buildDir + "/bin/btsvr", "run", "--library", t_.buildDir + "/lib/VCHX12S.so",
                                   "--params", dir + "/params.json"};
  if (s.commitInterval > 1) argv.insert(argv.end(), {"--commit-interval", std::to_string(s.commitInterval)});
  // The wrapper goes in front, so it becomes the program started and btsvr its argument; an empty
  // wrapper changes nothing.
  argv.insert(argv.begin(), s.wrapper.begin(), s.wrapper.end());
  r.outFile = out;
  r.m = Spawn(argv, dir + "/registry.reg", out);
  MustSucceed(r.m, "btsvr run", out);
  if (s.log) CountLog(dir + "/log/BENCHRUN.htm", &r);
  r.companyFile = dir + "/" + s.shape.company + ".db";
  return r;
}

RunOutcome Runner::RunHand(const RunSetup& s, bool setBased) {
  const std::string out = t_.workDir + "/hand.out";
  std::vector<std::string> argv = {t_.buildDir + (s.pg ? "/bin/vchx_hand_pg" : "/bin/vchx_hand")};
  std::string file = t_.workDir + "/run-hand/" + s.shape.company + ".db";
  // PostgreSQL needs no copy here, since Run has just generated the schema. r.companyFile then
  // names a file that this run did not create; Run looks at it only for SQLite.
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
  // Left out at 1, which is what HandOptions starts with.
  if (s.commitInterval > 1) argv.insert(argv.end(), {"--commit-interval", std::to_string(s.commitInterval)});
  argv.insert(argv.begin(), s.wrapper.begin(), s.wrapper.end());
  RunOutcome r;
  r.outFile = out;
  r.m = Spawn(argv, "", out);
  MustSucceed(r.m, "vchx_hand", out);
  r.companyFile = file;
  return r;
}

}  // namespace vchx
