// The databases of an installation as btsvr's install and check reach them:
// the main database from the configuration's connection string, and a
// company database (SQLite: the file NAME.db beside the main one, found
// through the backend's own attachment; PostgreSQL: the schema NAME of the
// main database). Every failure raises the backend's exception, which names
// the database and never the password.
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
  // create: SQLite files that do not exist are created (install); otherwise
  // a missing file is an error (check).
  InstallationDb(const helmsor::THelmsorIniS& ini, bool create);

  // "main database /srv/helmsor/main.db", "company database DEMO (schema demo)".
  std::string Label(const std::string& company) const;
  // Which of tables exist in the main database (company empty) or a company's.
  std::vector<std::string> Existing(const std::string& company, const std::vector<std::string>& tables);
  // Runs one schema script there, in one transaction.
  void RunScript(const std::string& company, const std::string& script);

 private:
  helmsor::db::BackendConnection& Connection(const std::string& company);
  std::string SchemaOf(const std::string& company) const;  // PostgreSQL

  bool sqlite_;
  bool create_;
  std::string mainFile_, mainLabel_;
  std::unique_ptr<helmsor::db::BackendConnection> main_;
  std::map<std::string, std::unique_ptr<helmsor::db::BackendConnection>> companies_;  // SQLite
  std::map<std::string, std::string> companyFiles_;
};

}  // namespace btsvr
