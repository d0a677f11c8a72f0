#include "support/Installation.h"

#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>

namespace helmsor::test {

namespace {

void Exec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + file);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(file + ": " + msg);
}

// The framework's own tables plus the test job's ITEMS table; the audit
// columns are those every audited table carries.
const char kAudit[] =
    "COMPANY TEXT DEFAULT '', CREATOR TEXT DEFAULT '', USR_GROUP TEXT DEFAULT '', CREATE_DATE TEXT DEFAULT '', "
    "MODIFIER TEXT DEFAULT '', MODI_DATE TEXT DEFAULT '', FLAG INTEGER DEFAULT 1";

}  // namespace

Installation::Installation(const std::string& company) : company_(company) {
  if (const char* old = getenv("HELMSOR_REGISTRY")) {
    hadRegistry_ = true;
    oldRegistry_ = old;
  }
  WriteFile(RegistryFile(),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\r\n"
            "\"ServerPath\"=\"" + Root() + "\"\r\n");
  setenv("HELMSOR_REGISTRY", RegistryFile().c_str(), 1);
  WriteIni();
  ExecMain("CREATE TABLE MSGCHT (TYPE TEXT, ID TEXT, MSG TEXT);"
           "CREATE TABLE QVRMC (MC003 TEXT, MC004 TEXT, MC005 TEXT PRIMARY KEY);");
  ExecCompany(std::string("CREATE TABLE ADMMF (MF001 TEXT PRIMARY KEY, MF004 TEXT, ") + kAudit + ");"
              "CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME TEXT, DONE INTEGER DEFAULT 0, " + kAudit + ");");
}

Installation::~Installation() {
  if (hadRegistry_)
    setenv("HELMSOR_REGISTRY", oldRegistry_.c_str(), 1);
  else
    unsetenv("HELMSOR_REGISTRY");
}

void Installation::WriteIni(const std::string& extra) {
  WriteFile(IniFile(),
            "[DBE Setting]\r\n"
            "MainDBType=SQLITE\r\n"
            "MainDBName=main.db\r\n"
            "MainConnectionTimeOut=30\r\n"
            "[BATCH Setting]\r\n"
            "BATCHPath=" + LogDir() + "\r\n" + extra);
}

void Installation::ExecMain(const std::string& sql) const { Exec(MainDb(), sql); }
void Installation::ExecCompany(const std::string& sql) const { Exec(CompanyDb(), sql); }

std::string Installation::QueryCompany(const std::string& sql) const {
  sqlite3* db = nullptr;
  if (sqlite3_open(CompanyDb().c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open company db");
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::string msg = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error(msg);
  }
  std::string out;
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

}  // namespace helmsor::test
