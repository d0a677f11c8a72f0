// A throwaway server installation on SQLite, made by the installation
// library: registry file, "HelmsorS.ini", the main database (main.sql,
// tolvan.sql) and one company database (company.sql and the test job's ITEMS
// table), in a temporary folder that is also the client folder (ClientPath;
// no "HelmsorC.ini" unless a test writes one). The registry file is made current through
// HELMSOR_REGISTRY while the object lives.
#pragma once

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace helmsor::test {

struct PgServer;  // db/PgTestServer.h

// The schema's tables in database on the PostgreSQL test server, installed
// by the installation library: main.sql and tolvan.sql in it, each company a
// schema; the registry file and "HelmsorS.ini" for it are written in dir.
void InstallOnPg(const PgServer& server, const std::string& database, const std::string& dir,
                 const std::vector<std::string>& companies);

class Installation {
 public:
  // company: the company database's name (its file is <company>.db);
  // services: register the substitute services of the build.
  explicit Installation(const std::string& company = "COMP", bool services = false);
  ~Installation();

  const std::string& Root() const { return dir_.Path(); }  // ends with '/'
  std::string MainDb() const { return Root() + "main.db"; }
  std::string CompanyDb() const { return Root() + company_ + ".db"; }
  std::string LogDir() const { return Root() + "log/"; }
  std::string RegistryFile() const { return Root() + "registry.reg"; }
  std::string IniFile() const { return Root() + "HelmsorS.ini"; }

  // Rewrites "HelmsorS.ini" with these extra lines appended to the standard ones.
  void WriteIni(const std::string& extra = {});
  // Runs SQL on the main or the company database (raises on error).
  void ExecMain(const std::string& sql) const;
  void ExecCompany(const std::string& sql) const;
  // The first column of the first row, as text ("" for none or NULL).
  std::string QueryCompany(const std::string& sql) const;

 private:
  TempDir dir_;
  std::string company_;
  std::string oldRegistry_;
  bool hadRegistry_ = false;
};

}  // namespace helmsor::test
