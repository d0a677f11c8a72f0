// btsvr install: creates the tables of schema/<product>/ in the main database
// and one company database of the installation the registry names, through
// the installation library (install/Install.h): nothing is created when any
// of those tables exists already, and every table made is told.
#include <iostream>
#include <string>
#include <vector>

#include "Check.h"
#include "CommandLine.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "install/Install.h"
#include "install/ProductInstall.h"
#include "platform/os/Env.h"
#include "platform/values/Text.h"

namespace btsvr {

namespace {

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
  const helmsor::Product& product = helmsor::ProductFor(ini.FDBType);
  if (!helmsor::ProductInstallable(product))
    return Fail(kExitConfig, std::string("the tables of ") + product.name + " cannot be installed (MainDBType=" +
                                 ini.FDBSettings.At(0, 3).AsString() + ")");

  std::vector<helmsor::install::Created> created;
  try {
    created = helmsor::install::CreateInstallationTables(helmsor::CurrentEnv()->GetRegistry(), {company});
  } catch (const helmsor::install::InstallError& e) {
    return Fail(kExitCantCreate, e.what());
  }
  for (const auto& c : created)
    for (const std::string& t : c.tables)
      std::cout << "created table " << t << " in the " << c.database << " (schema/" << helmsor::InstallOf(product).schemaFolder << "/"
                << c.file << ")\n";
  std::cout << "Installed: the tables of schema/" << helmsor::InstallOf(product).schemaFolder << "/ in the main database and company "
            << "database " << company << ".\n";
  return kExitOk;
}

}  // namespace btsvr
