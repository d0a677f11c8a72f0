// Throwaway installations for the real library, laid out as the demo lays
// out its own: registry file, "HelmsorS.ini", main and company databases.
#include <filesystem>
#include <fstream>

#include "Driver.h"
#include "Sqlite.h"
#include "install/Install.h"

namespace vchx {

namespace fs = std::filesystem;

// Closes before testing the stream, because buffered text may fail to reach the file only at the
// flush.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw BenchError("cannot write " + path);
}

void CopyFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) throw BenchError("cannot copy " + from + " to " + to + ": " + ec.message());
}

// A folder that does not exist is no error for remove_all, so this also serves before the first
// installation.
void RemoveTree(const std::string& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (ec) throw BenchError("cannot remove " + dir + ": " + ec.message());
}

// Values go in unquoted, so none may be empty or hold a space. The driver is left out, as only the
// ODBC settings use it.
std::string PgServer::Conninfo() const {
  return "host=" + host + " port=" + port + " user=" + user + " dbname=" + database;
}

namespace {

// Deletes everything in dir, so it must run before any file is placed there. Creating the log
// folder creates dir as well.
void FreshDir(const std::string& dir) {
  RemoveTree(dir);
  std::error_code ec;
  fs::create_directories(dir + "/log", ec);
  if (ec) throw BenchError("cannot create " + dir + ": " + ec.message());
}

void WriteRegistry(const Tools& t, const std::string& dir) {
  helmsor::install::RegistrySettings r;
  r.serverDir = dir + "/";
  r.serviceLibDir = t.buildDir + "/lib";
  helmsor::install::WriteRegistryFile(dir + "/registry.reg", r);
}

// Takes the settings by value: callers fill in the database part, and the fields common to both
// kinds are set here.
void WriteIni(const std::string& dir, helmsor::install::ServerIni ini) {
  ini.alias = "BENCH";
  ini.connectionTimeOut = 60;
  ini.logDir = dir + "/log/";
  helmsor::install::WriteServerIni(dir + "/", ini);
}

}  // namespace

void InstallSqlite(const Tools& t, const std::string& dir, const std::string& mainTemplate,
                   const std::string& companyTemplate, const ShapeOptions& o, const std::string& synchronous) {
  FreshDir(dir);
  CopyFile(mainTemplate, dir + "/main.db");
  // The file is named after the company, the same name WriteParams gives as company and
  // connection.
  CopyFile(companyTemplate, dir + "/" + o.company + ".db");
  helmsor::install::ServerIni ini;
  ini.synchronous = synchronous;
  WriteIni(dir, ini);
  WriteRegistry(t, dir);
}

// Copies no data: the company's schema and the main tables must be generated on the server
// separately.
void InstallPg(const Tools& t, const std::string& dir, const PgServer& pg) {
  FreshDir(dir);
  helmsor::install::ServerIni ini;
  ini.dbType = helmsor::kDBTypePostgreSQL;
  ini.dbName = pg.database;
  ini.server = pg.host;
  ini.port = pg.port;
  ini.user = pg.user;
  ini.odbcDriver = pg.driver;
  WriteIni(dir, ini);
  WriteRegistry(t, dir);
}

// Company and user are inserted without escaping, so they must not hold quotes or backslashes.
// Void mode over source type 0 with the log off gives the job "VCHX12", "1", "0", four nulls, "N"
// and an empty string.
void WriteParams(const std::string& file, const ShapeOptions& o, bool voidMode, bool log, int sourceType) {
  // Cancel mode 1 voids, 0 deletes; source type 0 takes every notes source.
  WriteText(file, "{\"queue\": \"BENCH\", \"company\": \"" + o.company + "\", \"user\": \"" + o.user +
                      "\",\n \"job\": [\"VCHX12\", \"" + std::string(voidMode ? "1" : "0") +
                      "\", \"" + std::to_string(sourceType) + "\", null, null, null, null, \"" + (log ? "Y" : "N") + "\", \"\"],\n \"connection\": \"" +
                      o.company + "\", \"logName\": \"RUN\"}\n");
}

}  // namespace vchx
