/*
 * Builds installations by filling an install::Installation record and passing it to
 * install::Install. InstallOnPg does this for a PostgreSQL server and leaves the environment
 * alone; the class does it for SQLite in its own temporary folder, then points HELMSOR_REGISTRY at
 * the result until its destructor runs. The SQL helpers open and close a connection for each call,
 * so none is held between calls.
 */
#include "support/Installation.h"

#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>

#include "db/PgTestServer.h"
#include "install/Database.h"
#include "install/Install.h"

namespace helmsor::test {

namespace {

void Exec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + file);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  // Copied before sqlite3_free releases it; err stays null on success, which gives an empty
  // message.
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(file + ": " + msg);
}

install::ServerIni Ini(const std::string& logDir, const std::string& extra) {
  install::ServerIni ini;
  ini.logDir = logDir;
  ini.extra = extra;
  return ini;
}

}  // namespace

// dir is joined to the file names as it stands, so it must end with '/': "/tmp/a/" gives
// "/tmp/a/registry.reg".
void InstallOnPg(const PgServer& server, const std::string& database, const std::string& dir,
                 const std::vector<std::string>& companies) {
  install::Installation inst;
  inst.registryFile = dir + "registry.reg";
  inst.registry.serverDir = dir;
  inst.ini.dbType = kDBTypePostgreSQL;
  inst.ini.server = server.host;
  inst.ini.port = server.port;
  inst.ini.user = server.user;
  inst.ini.dbName = database;
  inst.ini.logDir = dir + "log/";
  inst.companies = companies;
  install::Install(inst);
}

Installation::Installation(const std::string& company, bool services) : company_(company) {
  if (const char* old = getenv("HELMSOR_REGISTRY")) {
    hadRegistry_ = true;
    // Copied, since the setenv below may invalidate the text getenv returned.
    oldRegistry_ = old;
  }
  install::Installation inst;
  inst.registryFile = RegistryFile();
  inst.registry.serverDir = Root();
  // The server is its own client: a test may write a "HelmsorC.ini" here.
  inst.registry.values = {{"ClientPath", Root()}};
  if (services) inst.registry.serviceLibDir = BuiltLibraryDir();
  inst.ini = Ini(LogDir(), "");
  inst.companies = {company};
  // The test job's table; audited like every table the framework writes.
  inst.fill = [&company](const Registry& registry) {
    install::Database(registry, company)
        .Exec("CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME TEXT, DONE INTEGER DEFAULT 0, "
              "COMPANY TEXT DEFAULT '', CREATOR TEXT DEFAULT '', USR_GROUP TEXT DEFAULT '', "
              "CREATE_DATE TEXT DEFAULT '', MODIFIER TEXT DEFAULT '', MODI_DATE TEXT DEFAULT '', "
              "FLAG INTEGER DEFAULT 1)");
  };
  install::Install(inst);
  // Set only after Install returned: if that throws, the destructor does not run and the variable
  // must still hold its old value.
  setenv("HELMSOR_REGISTRY", RegistryFile().c_str(), 1);
}

// A variable that was not set before is removed, not left empty. dir_ is destroyed after this
// body, so the variable stops naming the registry file first.
Installation::~Installation() {
  if (hadRegistry_)
    setenv("HELMSOR_REGISTRY", oldRegistry_.c_str(), 1);
  else
    unsetenv("HELMSOR_REGISTRY");
}

void Installation::WriteIni(const std::string& extra) { install::WriteServerIni(Root(), Ini(LogDir(), extra)); }

void Installation::ExecMain(const std::string& sql) const { Exec(MainDb(), sql); }
void Installation::ExecCompany(const std::string& sql) const { Exec(CompanyDb(), sql); }

std::string Installation::QueryCompany(const std::string& sql) const {
  sqlite3* db = nullptr;
  if (sqlite3_open(CompanyDb().c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open company db");
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    // Taken before sqlite3_close, as the text belongs to the connection.
    std::string msg = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error(msg);
  }
  std::string out;
  // A NULL column has a null text pointer, which a std::string cannot be built from. The text is
  // copied before sqlite3_finalize frees it.
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

}  // namespace helmsor::test
