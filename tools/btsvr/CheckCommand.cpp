// btsvr check: reads the whole configuration of an installation, connects,
// and reports every setting it found and every problem, one line each. The
// exit status is that of the first problem (configuration 78, database 69),
// 0 when there is none.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Check.h"
#include "CommandLine.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "InstallationDb.h"
#include "config/LibServer.h"
#include "db/ConnectionString.h"
#include "platform/os/ComObj.h"
#include "platform/os/Env.h"
#include "platform/os/IniFile.h"
#include "platform/values/Text.h"
#include "services/Registration.h"

namespace btsvr {

namespace {

using helmsor::CurrentEnv;

// Where the run log goes, and whether a run can write there.
Finding LogFolder(const helmsor::THelmsorIniS& ini) {
  helmsor::TIniFile file(ini.FIniFileName);
  std::string configured = helmsor::Trim(file.ReadString("BATCH Setting", "BATCHPath", ""));
  if (configured.empty()) return {kExitConfig, "log folder", "BATCHPath of [BATCH Setting] is empty: no run log"};
  std::string dir = helmsor::ResolvePath(configured, ini.FServerPath);
  if (CurrentEnv()->DirExists(dir))
    return access(dir.c_str(), W_OK) == 0 ? Finding{0, "log folder", dir}
                                          : Finding{kExitConfig, "log folder", dir + " is not writable"};
  // A run creates the folder: the nearest thing that exists above it must be
  // a folder it may write in.
  std::filesystem::path up = std::filesystem::path(dir).parent_path();
  std::error_code ec;
  while (up.has_parent_path() && up != up.parent_path() && !std::filesystem::exists(up, ec)) up = up.parent_path();
  if (std::filesystem::is_directory(up, ec) && access(up.string().c_str(), W_OK) == 0)
    return {0, "log folder", dir + " (does not exist yet; the first run creates it)"};
  if (std::filesystem::exists(up, ec) && !std::filesystem::is_directory(up, ec))
    return {kExitConfig, "log folder", dir + " cannot be created: " + up.string() + " is a file, not a folder"};
  return {kExitConfig, "log folder",
          dir + " does not exist and cannot be created: " + up.string() + " is not a folder this user may write in"};
}

// The substitute services a run may start, found as a run creates them (the
// registry file's mapping; on Windows else COM's registration).
void Services(std::vector<Finding>* out) {
  for (const auto& s : helmsor::services::kServiceRegistrations) {
    std::string item = std::string("service ") + s.progID, file = helmsor::RegisteredServer(s.progID);
    bool needed = std::string(s.progID) == "TolvanS.Class1";
    if (file.empty()) {
      if (needed)
        out->push_back({kExitConfig, item,
                        "not registered: the voucher job's system settings and current-period limit need it"});
      else
        out->push_back({0, item, "not registered (the voucher job does not use it)"});
    } else if (!CurrentEnv()->FileExists(file)) {
      out->push_back({kExitConfig, item, "registered as " + file + ", which does not exist"});
    } else {
      out->push_back({0, item, file});
    }
  }
}

void Databases(const helmsor::THelmsorIniS& ini, const std::string& company, std::vector<Finding>* out) {
  const helmsor::Variant& s = ini.FDBSettings;
  std::string password = s.At(0, 2).AsString();
  out->push_back({password == helmsor::kPasswordErrorMarker ? kExitConfig : 0, "database settings",
                  "MainDBName=" + s.At(0, 4).AsString() + ", MainServerName=" + ini.GetMainServerName() +
                      ", MainUserName=" + s.At(0, 1).AsString() + ", password " +
                      (password == helmsor::kPasswordErrorMarker ? "cannot be decoded (btsvr encode-password makes one)"
                       : password.empty()                        ? "empty"
                                                                 : "set")});
  // The password's coding is no secret: the file is what keeps it.
  if (!password.empty() && password != helmsor::kPasswordErrorMarker && CurrentEnv()->OthersMayRead(ini.FIniFileName))
    out->push_back({0, "HelmsorS.ini",
                    ini.FIniFileName + " holds the main database's password and every user of this machine may read "
                                       "it: chmod 600 it (640 when a group of administrators shares it)",
                    true});
  // The driver takes its log folder only from its section of odbcinst.ini,
  // never from the connection string: check can only say where to set it.
  if (ini.FMainODBCLog && helmsor::ProductFor(ini.FDBType).driverLogKeys[0] != nullptr)
    out->push_back({0, "MainODBCLog",
                    "Y: the ODBC driver logs every connection string, password included, into its log folder "
                    "(/tmp unless Logdir= in its section of odbcinst.ini names a folder only the administrators "
                    "may enter); switch it off when done",
                    true});
  std::unique_ptr<InstallationDb> db;
  try {
    db = std::make_unique<InstallationDb>(ini);
    out->push_back({0, "connection", "connected to the " + db->Label("")});
  } catch (const std::exception& e) {
    // Install makes a database file that is missing; one that is there but
    // unusable (damaged, unreadable) is the administrator's to restore.
    bool missingFile = false;
    if (helmsor::ProductFor(ini.FDBType).fileDatabase) {
      std::string file = helmsor::db::ConnectionString::Parse(ini.GetConnectionString()).Get("Data Source");
      missingFile = !file.empty() && !CurrentEnv()->FileExists(file);
    }
    out->push_back({kExitUnavailable, "connection",
                    e.what() + std::string(missingFile ? " (btsvr install creates the database files)"
                                                       : "")});
    return;
  }
  try {
    std::vector<std::string> want = {"MSGCHT", "QVRMC"};
    if (db->Existing("", want).size() != want.size())
      out->push_back({kExitConfig, "main database", "lacks the message tables (btsvr install creates them)"});
  } catch (const std::exception& e) {
    out->push_back({kExitUnavailable, "main database", e.what()});
  }
  if (company.empty()) return;
  try {
    std::vector<std::string> want = {"CMSMA", "ADMMF", "AJSTA", "ACTTA", "ACTTB"};
    size_t found = db->Existing(company, want).size();
    out->push_back({found == want.size() ? 0 : kExitConfig, "company " + company,
                    db->Label(company) + (found == want.size() ? ""
                                                               : " lacks the job's tables (btsvr install --company " +
                                                                     company + " creates them)")});
  } catch (const std::exception& e) {
    out->push_back({kExitUnavailable, "company " + company, e.what()});
  }
}

}  // namespace

int CheckCommand(const std::vector<std::string>& args) {
  CommandLine cl(args, {{"registry", true}, {"company", true}});
  std::string problem = UseRegistry(cl.Value("registry"));
  std::vector<Finding> findings;
  if (!problem.empty()) {
    findings.push_back({kExitConfig, "registry file", problem});
  } else {
    helmsor::THelmsorIniS ini;
    findings = CheckConfiguration(ini);
    if (FirstProblem(findings) == nullptr) {
      Databases(ini, cl.Value("company"), &findings);
      findings.push_back(LogFolder(ini));
      Services(&findings);
    }
  }
  int problems = 0;
  for (const Finding& f : findings) {
    std::cout << (f.status ? "PROBLEM  " : f.warning ? "WARNING  " : "ok       ") << f.item << ": " << f.detail << "\n";
    problems += f.status != 0;
  }
  std::cout << "check: " << (problems ? std::to_string(problems) + " problem" + (problems > 1 ? "s" : "") : "no problems")
            << "\n";
  const Finding* first = FirstProblem(findings);
  return first ? first->status : kExitOk;
}

}  // namespace btsvr
