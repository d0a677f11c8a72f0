// The benchmark driver's parts: child processes measured from outside, the
// throwaway installations the real library runs in, and the checks that a
// run did all its work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Shape.h"

namespace vchx {

// --- DriverMeasure.cpp
struct Measured {
  int status = -1;      // exit status, or 128 + signal
  double wall = 0;      // seconds from fork to exit
  double cpu = 0;       // user + system seconds of the child
  int64_t maxRssKb = 0; // peak resident set of the child
};
// Runs argv[0] with argv, HELMSOR_REGISTRY set to registry when not empty,
// standard output and error appended to outFile.
Measured Spawn(const std::vector<std::string>& argv, const std::string& registry, const std::string& outFile);

// --- DriverInstall.cpp
struct Tools {
  std::string buildDir;   // build tree: bin/btsvr, bin/vchx_hand, lib/*.so
  std::string schemaDir;  // schema/ of the source tree
  std::string workDir;    // templates and runs
};

// Where the PostgreSQL test server is (from pg-test-server.sh's variables).
struct PgServer {
  std::string host, port, user, database, driver;
  std::string Conninfo() const;
};

// A SQLite installation in dir (emptied first): registry file with the server
// path and the substitute services, "HelmsorS.ini" (synchronous: "" for the
// shipped default or e.g. "OFF"), copies of the main and company templates.
void InstallSqlite(const Tools& t, const std::string& dir, const std::string& mainTemplate,
                   const std::string& companyTemplate, const ShapeOptions& o, const std::string& synchronous);
// A PostgreSQL installation in dir: registry file and INI pointing at the server.
void InstallPg(const Tools& t, const std::string& dir, const PgServer& pg);
// The parameter file of one run over all source types.
void WriteParams(const std::string& file, const ShapeOptions& o, bool voidMode, bool log, int sourceType);

void WriteText(const std::string& path, const std::string& text);
void CopyFile(const std::string& from, const std::string& to);
void RemoveTree(const std::string& dir);

// --- DriverCheck.cpp
// What a run over one source type must have done: the run's company tables
// are compared cell by cell with the pristine copy it started from, and
// exactly the job's changes are accepted; raises BenchError naming the table
// and the first row that differs.
struct Cancelled {
  ShapeOptions shape;
  bool voidMode = true;
  int sourceType = 0;
  // The audit stamps the run may write (YYYYMMDDHHNNSSZZZ, local time);
  // empty: any 17-character stamp.
  std::string stampFrom, stampTo;
};
void CheckSqliteCancelled(const std::string& companyDb, const std::string& pristineDb, const Cancelled& c);
// pristineSchema: the same company generated untouched on the same server.
void CheckPgCancelled(const std::string& conninfo, const std::string& schema, const std::string& pristineSchema,
                      const Cancelled& c);

}  // namespace vchx
