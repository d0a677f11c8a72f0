// Throwaway installations for the real library, laid out as the demo lays
// out its own: registry file, "HelmsorS.ini", main and company databases.
#include <filesystem>
#include <fstream>

#include "Driver.h"
#include "Sqlite.h"
#include "services/Registration.h"

namespace vchx {

namespace fs = std::filesystem;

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

void RemoveTree(const std::string& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (ec) throw BenchError("cannot remove " + dir + ": " + ec.message());
}

std::string PgServer::Conninfo() const {
  return "host=" + host + " port=" + port + " user=" + user + " dbname=" + database;
}

namespace {

void FreshDir(const std::string& dir) {
  RemoveTree(dir);
  std::error_code ec;
  fs::create_directories(dir + "/log", ec);
  if (ec) throw BenchError("cannot create " + dir + ": " + ec.message());
}

void WriteRegistry(const Tools& t, const std::string& dir) {
  using helmsor::services::RegistryQuoted;
  WriteText(dir + "/registry.reg", "Windows Registry Editor Version 5.00\r\n\r\n"
                                   "[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\r\n"
                                   "\"ServerPath\"=" + RegistryQuoted(dir + "/") + "\r\n\r\n" +
                                       helmsor::services::ServiceRegistryEntries(t.buildDir + "/lib"));
}

}  // namespace

void InstallSqlite(const Tools& t, const std::string& dir, const std::string& mainTemplate,
                   const std::string& companyTemplate, const ShapeOptions& o, const std::string& synchronous) {
  FreshDir(dir);
  CopyFile(mainTemplate, dir + "/main.db");
  CopyFile(companyTemplate, dir + "/" + o.company + ".db");
  std::string ini = "[DBE Setting]\r\nMainAlias=BENCH\r\nMainDBType=SQLITE\r\nMainDBName=main.db\r\n"
                    "MainConnectionTimeOut=60\r\n";
  if (!synchronous.empty()) ini += "MainSynchronous=" + synchronous + "\r\n";
  ini += "\r\n[BATCH Setting]\r\nBATCHPath=" + dir + "/log/\r\n";
  WriteText(dir + "/HelmsorS.ini", ini);
  WriteRegistry(t, dir);
}

void InstallPg(const Tools& t, const std::string& dir, const PgServer& pg) {
  FreshDir(dir);
  WriteText(dir + "/HelmsorS.ini", "[DBE Setting]\r\nMainAlias=BENCH\r\nMainDBType=POSTGRESQL\r\n"
                                   "MainDBName=" + pg.database + "\r\nMainServerName=" + pg.host +
                                       "\r\nMainServerPort=" + pg.port + "\r\nMainUserName=" + pg.user +
                                       "\r\nMainODBCDriver=" + pg.driver +
                                       "\r\nMainConnectionTimeOut=60\r\n\r\n[BATCH Setting]\r\nBATCHPath=" + dir +
                                       "/log/\r\n");
  WriteRegistry(t, dir);
}

void WriteParams(const std::string& file, const ShapeOptions& o, bool voidMode, bool log, int sourceType) {
  // Cancel mode 1 voids, 0 deletes; source type 0 takes every notes source.
  WriteText(file, "{\"queue\": \"BENCH\", \"company\": \"" + o.company + "\", \"user\": \"" + o.user +
                      "\",\n \"job\": [\"VCHX12\", \"" + std::string(voidMode ? "1" : "0") +
                      "\", \"" + std::to_string(sourceType) + "\", null, null, null, null, \"" + (log ? "Y" : "N") + "\", \"\"],\n \"connection\": \"" +
                      o.company + "\", \"logName\": \"RUN\"}\n");
}

}  // namespace vchx
