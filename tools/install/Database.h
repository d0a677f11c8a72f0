// One database of an installation - the main one or a company's - connected
// the way a run connects: through the configuration its registry and
// HelmsorS.ini give (the main connection string), on the backends of src/db.
// A file product's company database is its own file, made when missing; a
// server product's is a schema of the main database, made when missing and
// made current, so unqualified names are the company's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/Backend.h"
#include "install/Install.h"

namespace helmsor::install {

using Rows = std::vector<std::vector<std::string>>;

class Database {
 public:
  // Raises InstallError naming what is missing or what the engine refused.
  Database(const Registry& registry, const std::string& company);

  const Product& product() const { return *product_; }
  // "main database" or "company database P", for messages.
  const std::string& Name() const { return name_; }
  db::BackendConnection& Connection() { return *conn_; }

  // One statement. Raises InstallError naming this database.
  void Exec(const std::string& statement);
  // Statements separated by ';' outside quotes; BEGIN and COMMIT become the
  // connection's transaction.
  void ExecScript(const std::string& sql);
  // Every row; a null cell reads "".
  Rows Query(const std::string& sql);
  // True when a table of that name (case ignored) is in this database.
  bool HasTable(const std::string& table);

 private:
  const Product* product_ = nullptr;
  std::string name_;
  std::unique_ptr<db::BackendConnection> conn_;
};

}  // namespace helmsor::install
