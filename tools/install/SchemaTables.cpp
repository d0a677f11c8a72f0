// The schema step: the tables of one schema file, all or none, never over a
// table that is there already (the file's own "IF NOT EXISTS" would keep an
// old table of another shape without a word).
#include <regex>
#include <sstream>

#include "helmsor/Exceptions.h"
#include "install/Database.h"
#include "install/Install.h"
#include "install/SchemaFiles.h"
#include "platform/Text.h"

namespace helmsor::install {

namespace {

const char* Folder(Product p) { return p == Product::SQLite ? "sqlite" : "postgresql"; }

// Statements end with ';' at the end of a line; "--" starts a comment.
std::vector<std::string> Statements(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string statement;
  for (std::string line; std::getline(in, line);) {
    size_t comment = line.find("--");
    if (comment != std::string::npos) line.erase(comment);
    statement += line + "\n";
    size_t end = line.find_last_not_of(" \t\r");
    if (end != std::string::npos && line[end] == ';') {
      out.push_back(Trim(statement.substr(0, statement.rfind(';'))));
      statement.clear();
    }
  }
  if (!Trim(statement).empty()) out.push_back(Trim(statement));
  return out;
}

std::string TableCreated(const std::string& statement) {
  static const std::regex create(R"(^CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?(\w+))", std::regex::icase);
  std::smatch m;
  return std::regex_search(statement, m, create) ? m[1].str() : std::string();
}

}  // namespace

std::string SchemaText(Product product, const std::string& file) {
  std::string path = std::string(Folder(product)) + "/" + file;
  for (size_t i = 0; i < kSchemaFileCount; ++i)
    if (path == kSchemaFiles[i].path) return kSchemaFiles[i].text;
  throw InstallError("no schema file schema/" + path);
}

void CreateSchemaTables(const Registry& registry, const std::string& file, const std::string& company) {
  Database db(registry, company);
  std::vector<std::string> statements = Statements(SchemaText(db.product(), file));
  std::string present;
  for (const std::string& s : statements) {
    std::string table = TableCreated(s);
    if (!table.empty() && db.HasTable(table)) present += (present.empty() ? "" : ", ") + table;
  }
  if (!present.empty())
    throw InstallError(db.Name() + " already has " + present + "; nothing of " + file + " was created");
  db::BackendConnection& c = db.Connection();
  try {
    c.Begin();
    for (const std::string& s : statements) c.Prepare(s)->Execute();
    c.Commit();
  } catch (const Exception& e) {
    try {
      c.Rollback();
    } catch (...) {
      // The failure of the file is the one to report.
    }
    throw InstallError(db.Name() + ": " + file + " failed, nothing of it was created: " + e.what());
  }
}

void CreateInstallationTables(const Registry& registry, const std::vector<std::string>& companies) {
  CreateSchemaTables(registry, "main.sql");
  CreateSchemaTables(registry, "tolvan.sql");
  for (const std::string& company : companies) CreateSchemaTables(registry, "company.sql", company);
}

}  // namespace helmsor::install
