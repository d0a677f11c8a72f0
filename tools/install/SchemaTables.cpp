// The schema step: the tables of one schema file, all or none, never over a
// table that is there already (the file's own "IF NOT EXISTS" would keep an
// old table of another shape without a word).
#include <memory>
#include <regex>
#include <sstream>

#include "helmsor/Exceptions.h"
#include "install/Database.h"
#include "install/Install.h"
#include "install/ProductInstall.h"
#include "install/SchemaFiles.h"
#include "platform/os/Env.h"
#include "platform/values/Text.h"

namespace helmsor::install {

namespace {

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

std::string SchemaText(const Product& product, const std::string& file) {
  std::string path = std::string(InstallOf(product).schemaFolder) + "/" + file;
  for (size_t i = 0; i < kSchemaFileCount; ++i)
    if (path == kSchemaFiles[i].path) return kSchemaFiles[i].text;
  throw InstallError("no schema file schema/" + path);
}

namespace {

// One schema file bound for one database, checked before anything is made.
struct Step {
  std::unique_ptr<Database> db;
  std::string file;
  std::vector<std::string> statements, tables;
};

Step Prepare(const Registry& registry, const std::string& file, const std::string& company) {
  Step s{std::make_unique<Database>(registry, company), file, {}, {}};
  s.statements = Statements(SchemaText(s.db->product(), file));
  for (const std::string& statement : s.statements) {
    std::string table = TableCreated(statement);
    if (!table.empty()) s.tables.push_back(table);
  }
  return s;
}

// The tables of the step that are there already.
std::vector<std::string> TablesThere(Step& s) {
  std::vector<std::string> there;
  for (const std::string& t : s.tables)
    if (s.db->HasTable(t)) there.push_back(t);
  return there;
}

// "company database C1 already has ACTTA, ACTTB (company.sql)".
std::string AlreadyHas(const Step& s, const std::vector<std::string>& there) {
  std::string list;
  for (const std::string& t : there) list += (list.empty() ? "" : ", ") + t;
  return s.db->Name() + " already has " + list + " (" + s.file + ")";
}

// AlreadyHas, or "" when none is there.
std::string Present(Step& s) {
  std::vector<std::string> there = TablesThere(s);
  return there.empty() ? std::string() : AlreadyHas(s, there);
}

Created Run(Step& s) {
  db::BackendConnection& c = s.db->Connection();
  try {
    c.Begin();
    for (const std::string& statement : s.statements) c.Prepare(statement)->Execute();
    c.Commit();
  } catch (const Exception& e) {
    try {
      c.Rollback();
    } catch (...) {
      // The failure of the file is the one to report.
    }
    throw InstallError(s.db->Name() + ": " + s.file + " failed, nothing of it was created: " + e.what());
  }
  return {s.db->Name(), s.file, s.tables};
}

std::vector<Created> CreateAll(std::vector<Step>& steps) {
  std::string refused;
  for (Step& s : steps) {
    std::string present = Present(s);
    if (!present.empty()) refused += (refused.empty() ? "" : "; ") + present;
  }
  if (!refused.empty()) throw InstallError(refused + "; no table was created");
  std::vector<Created> out;
  for (Step& s : steps) out.push_back(Run(s));
  return out;
}

}  // namespace

Created CreateSchemaTables(const Registry& registry, const std::string& file, const std::string& company) {
  std::vector<Step> steps;
  steps.push_back(Prepare(registry, file, company));
  return CreateAll(steps).front();
}

std::vector<Created> CreateInstallationTables(const Registry& registry, const std::vector<std::string>& companies) {
  std::vector<Step> steps;
  steps.push_back(Prepare(registry, "main.sql", ""));
  steps.push_back(Prepare(registry, "tolvan.sql", ""));
  for (const std::string& company : companies) steps.push_back(Prepare(registry, "company.sql", company));
  return CreateAll(steps);
}

std::vector<Created> AddInstallationTables(const Registry& registry, const std::string& company) {
  std::vector<Step> steps;
  std::vector<Created> kept;
  std::string refused;
  for (const char* file : {"main.sql", "tolvan.sql"}) {
    Step s = Prepare(registry, file, "");
    std::vector<std::string> there = TablesThere(s);
    if (there.empty()) {
      steps.push_back(std::move(s));
    } else if (there.size() == s.tables.size()) {
      kept.push_back({s.db->Name(), s.file, s.tables, true});
    } else {
      // A part of a file's tables is not an installation to build on.
      refused += (refused.empty() ? "" : "; ") + AlreadyHas(s, there) + " but not the rest of its tables";
    }
  }
  steps.push_back(Prepare(registry, "company.sql", company));
  std::string present = Present(steps.back());
  if (!present.empty()) refused += (refused.empty() ? "" : "; ") + present;
  if (!refused.empty()) throw InstallError(refused + "; no table was created");
  std::vector<Created> out = CreateAll(steps);
  out.insert(out.begin(), kept.begin(), kept.end());
  return out;
}

MemRegistry ReadRegistryFile(const std::string& file) {
  std::string text;
  try {
    if (!CurrentEnv()->ReadFile(file, &text)) throw InstallError("no registry file " + file);
  } catch (const Exception& e) {
    throw InstallError(std::string("cannot read the registry file: ") + e.what());
  }
  return MemRegistry::Parse(text);
}

}  // namespace helmsor::install
