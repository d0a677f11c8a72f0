// The databases of an installation as "btsvr check" reads them, changing
// nothing: the main database from the configuration's connection string (a
// missing file is an error, never created), and a company database (a file
// product's NAME.db beside the main one, found through the backend's own
// attachment; a server product's schema NAME of the main database). Every
// failure raises the backend's exception, which names the database and
// never the password. Creating tables is the installation library's
// (install/Install.h).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/HelmsorINI.h"
#include "db/Backend.h"

namespace btsvr {

class InstallationDb {
 public:
  explicit InstallationDb(const helmsor::THelmsorIniS& ini);

  // "main database /srv/helmsor/main.db", "company database DEMO (schema demo)".
  std::string Label(const std::string& company) const;
  // Which of tables exist in the main database (company empty) or a company's.
  std::vector<std::string> Existing(const std::string& company, const std::vector<std::string>& tables);

 private:
  helmsor::db::BackendConnection& Connection(const std::string& company);
  std::string SchemaOf(const std::string& company) const;  // a server product's company schema

  const helmsor::Product* product_;
  std::string connectionString_;  // holds the password: never shown
  std::string mainLabel_;
  std::unique_ptr<helmsor::db::BackendConnection> main_;
  std::map<std::string, std::unique_ptr<helmsor::db::BackendConnection>> companies_;
  std::map<std::string, std::string> companyFiles_;
};

}  // namespace btsvr
