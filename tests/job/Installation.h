// A complete installation for one database product, made fresh for a test:
// registry file (server path and substitute services), "HelmsorS.ini", the
// main database with the Tolvan settings, and the company database DEMO with
// the schema of schema/<product>/ and no rows. The conformance suite runs
// every case on each product listed in Backends(); a product adds itself by
// adding an entry there.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace helmsor::test {

using Rows = std::vector<std::vector<std::string>>;

class Installation {
 public:
  virtual ~Installation() = default;

  // The registry file to put in HELMSOR_REGISTRY for a run.
  virtual std::string RegistryFile() const = 0;
  // The folder of the HTML run logs (with trailing '/').
  virtual std::string LogDir() const = 0;
  // A folder for the test's own files (with trailing '/').
  virtual std::string WorkDir() const = 0;

  // Statements on the company database, separated by ';' (standard SQL).
  virtual void Exec(const std::string& sql) = 0;
  // Every row of a query on the company database; a null cell reads "".
  virtual Rows Query(const std::string& sql) = 0;
  // Statements on the main database.
  virtual void ExecMain(const std::string& sql) = 0;
  // From now on an UPDATE of the row of table whose keyColumn holds key
  // fails in the database.
  virtual void FailUpdatesOf(const std::string& table, const std::string& keyColumn, const std::string& key) = 0;
  // From now on a transaction that updates that row is rolled back by the
  // database as a whole: SQLite's RAISE(ROLLBACK) in the statement,
  // PostgreSQL's deferred trigger at the commit.
  virtual void FailTransactionsUpdating(const std::string& table, const std::string& keyColumn,
                                        const std::string& key) = 0;
  // Adds a key=value line to section "BATCH Setting" of "HelmsorS.ini".
  virtual void AddBatchSetting(const std::string& line) = 0;
  // From now on runs reach their databases through the fault-injecting VFS
  // (support/FaultVfs.h); false when the product has none.
  virtual bool RouteThroughFaultVfs() = 0;
};

struct Backend {
  std::string name;
  // Empty when the product can be installed here, otherwise why not.
  std::function<std::string()> unavailable;
  std::function<std::unique_ptr<Installation>()> make;
};

std::vector<Backend> Backends();
// Backends(), and SQLite with a rollback journal as well: for the cases that
// depend on how the engine keeps a transaction whole (a killed run).
std::vector<Backend> BackendsWithEveryJournal();
inline void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

std::unique_ptr<Installation> MakeSQLiteInstallation();
// SQLite with a rollback journal (MainJournalMode=DELETE) in place of WAL,
// without syncs (MainSynchronous=OFF): for runs that are killed, never for a
// power loss.
std::unique_ptr<Installation> MakeSQLiteRollbackJournalInstallation();

}  // namespace helmsor::test
