#include "DemoInstall.h"

#include <sqlite3.h>

#include <fstream>
#include <memory>

#include "DemoData.h"
#include "DemoSchema.h"
#include "platform/Env.h"
#include "services/Registration.h"

namespace btsvr {

namespace {

struct Db {
  sqlite3* handle = nullptr;
  std::string file;
  Db(const std::string& f, int flags) : file(f) {
    if (sqlite3_open_v2(f.c_str(), &handle, flags, nullptr) != SQLITE_OK)
      throw DemoError("cannot open " + f + ": " + (handle ? sqlite3_errmsg(handle) : "out of memory"));
    sqlite3_busy_timeout(handle, 30000);
  }
  ~Db() { sqlite3_close(handle); }
  void Exec(const std::string& sql, const std::string& what) {
    char* err = nullptr;
    if (sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : sqlite3_errmsg(handle);
      sqlite3_free(err);
      throw DemoError(file + ": " + what + " failed: " + msg);
    }
  }
};

std::string Schema(const std::string& path) {
  const char* text = SchemaText(path);
  if (text == nullptr) throw DemoError("btsvr was built without schema/" + path);
  return text;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw DemoError("cannot write " + path);
}

std::string RegistryFile(const DemoPaths& p, const std::string& libDir) {
  using helmsor::services::RegistryQuoted;
  return "Windows Registry Editor Version 5.00\r\n\r\n"
         "[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\r\n"
         "\"ServerPath\"=" + RegistryQuoted(p.dir) + "\r\n"
         "\"ProfileType\"=\"0\"\r\n\r\n" +
         helmsor::services::ServiceRegistryEntries(libDir);
}

std::string IniFile(const DemoPaths& p) {
  return "[ProductVersion]\r\nVersion=demo\r\n\r\n"
         "[DBE Setting]\r\n"
         "MainAlias=DEMO\r\n"
         "MainDBType=SQLITE\r\n"
         "MainDBName=main.db\r\n"
         // For SQLite: how long a statement waits for another run's lock, in seconds.
         "MainConnectionTimeOut=60\r\n\r\n"
         "[BATCH Setting]\r\n"
         "BATCHPath=" + p.logDir() + "\r\n";
}

}  // namespace

bool DemoInstalled(const DemoPaths& p) {
  helmsor::Env* env = helmsor::CurrentEnv();
  return env->FileExists(p.registry()) && env->FileExists(p.ini()) && env->FileExists(p.mainDb()) &&
         env->FileExists(p.companyDb());
}

void CreateDemoInstallation(const DemoPaths& p, const std::string& libDir, int vouchers) {
  const int create = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  {
    // Both databases are made in the journal mode the batch connection uses,
    // so no run has to switch it while another one is connecting.
    Db main(p.mainDb(), create);
    main.Exec("PRAGMA journal_mode=WAL", "the journal mode");
    main.Exec(Schema("sqlite/main.sql"), "main.sql");
    main.Exec(Schema("sqlite/tolvan.sql"), "tolvan.sql");
    main.Exec(DemoMainSql(), "the demo settings");
  }
  {
    Db company(p.companyDb(), create);
    company.Exec("PRAGMA journal_mode=WAL", "the journal mode");
    company.Exec(Schema("sqlite/company.sql"), "company.sql");
    company.Exec(DemoCompanySql(vouchers), "the demo sample");
  }
  helmsor::CurrentEnv()->CreateDirs(p.logDir());
  WriteText(p.ini(), IniFile(p));
  // Written last: an installation counts as complete only with its registry file.
  WriteText(p.registry(), RegistryFile(p, libDir));
}

long long DemoCount(const DemoPaths& p, const std::string& sql) {
  Db db(p.companyDb(), SQLITE_OPEN_READONLY);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.handle, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
    throw DemoError(p.companyDb() + ": " + sqlite3_errmsg(db.handle));
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
  if (sqlite3_step(st) != SQLITE_ROW) throw DemoError(p.companyDb() + ": " + sqlite3_errmsg(db.handle));
  return sqlite3_column_int64(st, 0);
}

}  // namespace btsvr
