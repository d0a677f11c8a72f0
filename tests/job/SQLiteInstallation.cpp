// The SQLite installation: main.db and DEMO.db beside each other in a
// temporary folder, read and written here through sqlite3 itself.
#include <sqlite3.h>

#include <stdexcept>

#include "Installation.h"
#include "support/TestSupport.h"
#include "services/Registration.h"

namespace helmsor::test {

namespace {

class SQLiteDb {
 public:
  explicit SQLiteDb(const std::string& file) : file_(file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + file);
    sqlite3_busy_timeout(db_, 60000);
  }
  ~SQLiteDb() { sqlite3_close(db_); }

  void Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : sqlite3_errmsg(db_);
      sqlite3_free(err);
      throw std::runtime_error(file_ + ": " + msg + " in: " + sql.substr(0, 200));
    }
  }

  Rows Query(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(file_ + ": " + sqlite3_errmsg(db_) + " in: " + sql);
    Rows rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw std::runtime_error(file_ + ": " + sqlite3_errmsg(db_) + " in: " + sql);
    return rows;
  }

 private:
  std::string file_;
  sqlite3* db_ = nullptr;
};

class SQLiteInstallation : public Installation {
 public:
  SQLiteInstallation() {
    const std::string& d = dir_.Path();
    WriteFile(d + "registry.reg",
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\r\n"
              "\"ServerPath\"=" + services::RegistryQuoted(d) + "\r\n\r\n" +
                  services::ServiceRegistryEntries(std::string(HELMSOR_BUILD_DIR) + "/lib/"));
    WriteFile(d + "HelmsorS.ini",
              "[DBE Setting]\r\nMainDBType=SQLITE\r\nMainDBName=main.db\r\nMainConnectionTimeOut=60\r\n\r\n"
              "[BATCH Setting]\r\nBATCHPath=" + d + "log/\r\n");
    main_ = std::make_unique<SQLiteDb>(d + "main.db");
    // The databases are made in the journal mode the batch connection uses,
    // so no run has to switch it while another one is connecting.
    main_->Exec("PRAGMA journal_mode=WAL");
    main_->Exec(ReadFile(SourcePath("schema/sqlite/main.sql")));
    main_->Exec(ReadFile(SourcePath("schema/sqlite/tolvan.sql")));
    company_ = std::make_unique<SQLiteDb>(d + "DEMO.db");
    company_->Exec(ReadFile(SourcePath("schema/sqlite/company.sql")));
    company_->Exec("PRAGMA journal_mode=WAL");
  }

  std::string RegistryFile() const override { return dir_.Path() + "registry.reg"; }
  std::string LogDir() const override { return dir_.Path() + "log/"; }
  std::string WorkDir() const override { return dir_.Path(); }
  void Exec(const std::string& sql) override { company_->Exec(sql); }
  Rows Query(const std::string& sql) override { return company_->Query(sql); }
  void ExecMain(const std::string& sql) override { main_->Exec(sql); }

  void FailUpdatesOf(const std::string& table, const std::string& keyColumn, const std::string& key) override {
    company_->Exec("CREATE TRIGGER FAIL_" + table + "_" + key + " BEFORE UPDATE ON " + table + " WHEN OLD." +
                   keyColumn + "='" + key + "' BEGIN SELECT RAISE(ABORT, 'update refused by the test'); END");
  }
  void FailTransactionsUpdating(const std::string& table, const std::string& keyColumn,
                                const std::string& key) override {
    company_->Exec("CREATE TRIGGER ROLLBACK_" + table + "_" + key + " BEFORE UPDATE ON " + table + " WHEN OLD." +
                   keyColumn + "='" + key + "' BEGIN SELECT RAISE(ROLLBACK, 'transaction refused by the test'); END");
  }
  // [BATCH Setting] is the file's last section.
  void AddBatchSetting(const std::string& line) override {
    WriteFile(dir_.Path() + "HelmsorS.ini", ReadFile(dir_.Path() + "HelmsorS.ini") + line + "\r\n");
  }

 private:
  TempDir dir_;
  std::unique_ptr<SQLiteDb> main_, company_;
};

}  // namespace

std::unique_ptr<Installation> MakeSQLiteInstallation() { return std::make_unique<SQLiteInstallation>(); }

}  // namespace helmsor::test
