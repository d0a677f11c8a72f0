// The installation library: writes what a server installation consists of,
// for the demo, the tests, the benchmark and the installer command.
//
//   registry file   ServerPath (and further values) of the Helmsor key, and
//                   the substitute services' registrations
//   HelmsorS.ini    the main database's settings (password stored encoded)
//                   and the run-log folder, in the server folder
//   tables          those of schema/<product>/: main.sql and tolvan.sql in
//                   the main database, company.sql in each company database
//
// Products: those install/ProductInstall.h marks installable:
// SQLite (the company database P is the file P.db beside the main file) and
// PostgreSQL (the company database P is the schema P of the main database).
// The writers take any type code. The table step reaches the databases the way a run does, through
// the configuration the two files give, and never touches a table that is
// already there. Every failure raises InstallError naming what failed.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "db/Product.h"
#include "platform/os/Registry.h"


namespace helmsor::install {

struct InstallError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// --- the registry file
struct RegistrySettings {
  std::string serverDir;      // ServerPath, with trailing '/'
  std::string serviceLibDir;  // folder of TolvanS.so, ...; empty: no service registered
  // Further values of the Helmsor key (e.g. {"ProfileType", "0"}).
  std::vector<std::pair<std::string, std::string>> values;
};
std::string RegistryText(const RegistrySettings& r);
void WriteRegistryFile(const std::string& file, const RegistrySettings& r);

// --- HelmsorS.ini
struct ServerIni {
  uint8_t dbType = kDBTypeSQLite;  // MainDBType, written as the product's first name
  std::string alias;              // MainAlias; empty: not written
  std::string dbName = "main.db"; // a file product's main file (relative to ServerPath), else the database
  std::string server, port;       // server products; empty port: the driver's default
  std::string user, password;     // the password in plain text; the file holds it encoded
  std::string odbcDriver;         // MainODBCDriver; empty: the product's default
  int connectionTimeOut = 30;
  int commandTimeOut = 0;         // 0: not written
  std::string synchronous;        // MainSynchronous (SQLite); empty: the default
  std::string journalMode;        // MainJournalMode (SQLite); empty: the default
  std::string testVfs;            // MainTestVFS (SQLite, tests only); empty: not written
  std::string logDir;             // BATCHPath
  std::string extra;              // further lines (keys, sections), appended as they are
};
std::string ServerIniText(const ServerIni& ini);
// Writes <serverDir>HelmsorS.ini.
void WriteServerIni(const std::string& serverDir, const ServerIni& ini);

// --- the tables of the schema files
// What one schema file made: e.g. "company database DEMO", "company.sql",
// the tables in the file's order.
struct Created {
  std::string database, file;
  std::vector<std::string> tables;
  bool kept = false;  // every table of the file was there already: none was made
};
// Creates the tables and indexes of schema/<product>/<file> (e.g.
// "company.sql") in the main database (company empty) or in company, of the
// installation that registry describes: its HelmsorS.ini must be written.
// All of the file or nothing, in one transaction. When any of its tables
// exists already, nothing is created and InstallError names them.
Created CreateSchemaTables(const Registry& registry, const std::string& file, const std::string& company = {});
// main.sql and tolvan.sql in the main database, company.sql in each company.
// Every database is checked first: when any table of any file is there,
// nothing is created and InstallError names them all.
std::vector<Created> CreateInstallationTables(const Registry& registry, const std::vector<std::string>& companies);
// For an installation that may exist already: main.sql and tolvan.sql in
// the main database when none of their tables is there (a file whose tables
// are all there is kept as it is, marked kept), company.sql in company. When
// the company's tables, or only some of a main file's, are there, nothing is
// created and InstallError names them.
std::vector<Created> AddInstallationTables(const Registry& registry, const std::string& company);
// The registry of a registry file (the export format); InstallError when it
// cannot be read.
MemRegistry ReadRegistryFile(const std::string& file);

// --- everything at once
struct Installation {
  std::string registryFile;
  RegistrySettings registry;
  ServerIni ini;
  std::vector<std::string> companies;
  // Runs once the tables are there, before the registry file is written (to
  // put a sample in, say); receives the installation's registry.
  std::function<void(const Registry&)> fill;
};
// Creates the log folder, writes HelmsorS.ini, creates every table, fills them
// and writes the registry file last: an installation counts as complete only
// with it.
void Install(const Installation& inst);

// The text of schema/<product>/<file>, as built into the library.
std::string SchemaText(const Product& product, const std::string& file);

}  // namespace helmsor::install
