// The SQLite installation: main.db and DEMO.db beside each other in a
// temporary folder.
#include "job/InstalledJob.h"
#include "support/FaultVfs.h"

namespace helmsor::test {

namespace {

class SQLiteInstallation : public InstalledJob {
 public:
  SQLiteInstallation(const std::string& journalMode, const std::string& synchronous) {
    install::ServerIni ini;
    ini.connectionTimeOut = 60;
    ini.journalMode = journalMode;
    ini.synchronous = synchronous;
    Create(ini);
  }

  bool RouteThroughFaultVfs() override {
    RegisterFaultVfs();
    install::ServerIni ini = CurrentIni();
    ini.testVfs = kFaultVfsName;
    WriteIni(ini);
    return true;
  }

  // ABORT undoes the failing UPDATE alone and leaves the transaction open for the job to roll
  // back.
  void FailUpdatesOf(const std::string& table, const std::string& keyColumn, const std::string& key) override {
    // One statement: the trigger's body holds a ';'.
    CompanyDb().Exec("CREATE TRIGGER FAIL_" + table + "_" + key + " BEFORE UPDATE ON " + table + " WHEN OLD." + keyColumn +
              "='" + key + "' BEGIN SELECT RAISE(ABORT, 'update refused by the test'); END");
  }

  // ROLLBACK ends the whole transaction inside SQLite, before the job can do so.
  void FailTransactionsUpdating(const std::string& table, const std::string& keyColumn,
                                const std::string& key) override {
    CompanyDb().Exec("CREATE TRIGGER ROLLBACK_" + table + "_" + key + " BEFORE UPDATE ON " + table + " WHEN OLD." +
                     keyColumn + "='" + key + "' BEGIN SELECT RAISE(ROLLBACK, 'transaction refused by the test'); END");
  }
};

}  // namespace

std::unique_ptr<Installation> MakeSQLiteInstallation() { return std::make_unique<SQLiteInstallation>("", ""); }

std::unique_ptr<Installation> MakeSQLiteRollbackJournalInstallation() {
  // A killed process leaves its writes in the system's cache: what keeps a
  // transaction whole then is the journal, not the syncs, which would make
  // every commit of a rollback journal three disk flushes.
  return std::make_unique<SQLiteInstallation>("DELETE", "OFF");
}

}  // namespace helmsor::test
