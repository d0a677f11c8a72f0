// btsvr install: creates the tables of schema/<product>/ in the main database
// and one company database of the installation the registry names. It
// touches nothing when any of those tables exists already, and says what it
// created, table by table.
#include <iostream>
#include <string>
#include <vector>

#include "Check.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DemoSchema.h"
#include "ExitStatus.h"
#include "InstallationDb.h"
#include "SchemaScript.h"
#include "platform/Text.h"

namespace btsvr {

namespace {

struct Script {
  std::string company;  // empty: the main database
  std::string path;     // below schema/
  std::string text;
  std::vector<std::string> tables;
};

int Fail(int status, const std::string& why) {
  std::cerr << "btsvr: install: " << why << "\n";
  return status;
}

}  // namespace

int InstallCommand(const std::vector<std::string>& args) {
  CommandLine cl(args, {{"registry", true}, {"company", true}});
  std::string problem = UseRegistry(cl.Required("registry", "install"));
  if (!problem.empty()) return Fail(kExitConfig, problem);
  std::string company = cl.Required("company", "install");
  if (!helmsor::IsPlainIdentifier(company))
    throw UsageError("--company wants a plain name (letters, digits, underscores), not '" + company + "'");

  helmsor::THelmsorIniS ini;
  std::vector<Finding> config = CheckConfiguration(ini);
  if (const Finding* f = FirstProblem(config)) return Fail(f->status, f->item + ": " + f->detail);
  std::string product = SchemaProduct(ini);
  if (product.empty())
    return Fail(kExitConfig, "creates SQLite and PostgreSQL installations only, not MainDBType=" +
                                 ini.FDBSettings.At(0, 3).AsString());

  std::vector<Script> scripts;
  for (const auto& [target, name] : {std::pair<std::string, const char*>{"", "main.sql"}, {"", "tolvan.sql"},
                                     {company, "company.sql"}}) {
    std::string path = product + "/" + name;
    const char* text = SchemaText(path);
    if (text == nullptr) return Fail(kExitCantCreate, "btsvr was built without schema/" + path);
    scripts.push_back({target, path, text, SchemaTables(text)});
  }

  std::unique_ptr<InstallationDb> db;
  try {
    db = std::make_unique<InstallationDb>(ini, true);
  } catch (const std::exception& e) {
    return Fail(kExitUnavailable, e.what());
  }
  try {
    // Nothing is created unless every table is new.
    std::string existing;
    for (const Script& s : scripts) {
      std::vector<std::string> there = db->Existing(s.company, s.tables);
      if (there.empty()) continue;
      existing += (existing.empty() ? "the " : "; the ") + db->Label(s.company) + " has " + there.front();
      for (size_t i = 1; i < there.size(); ++i) existing += ", " + there[i];
    }
    if (!existing.empty()) return Fail(kExitCantCreate, "refused: " + existing + " already; nothing was changed");
    for (const Script& s : scripts) {
      try {
        db->RunScript(s.company, s.text);
      } catch (const std::exception& e) {
        // Each script runs in its own transaction: the ones above stay.
        return Fail(kExitCantCreate, "schema/" + s.path + " failed (" + e.what() +
                                         "); the tables reported above were created, none of this script's");
      }
      for (const std::string& t : s.tables)
        std::cout << "created table " << t << " in the " << db->Label(s.company) << " (schema/" << s.path << ")\n";
    }
  } catch (const std::exception& e) {
    return Fail(kExitUnavailable, e.what());
  }
  std::cout << "Installed: the tables of schema/" << product << "/ in the " << db->Label("") << " and the "
            << db->Label(company) << ".\n";
  return kExitOk;
}

}  // namespace btsvr
