// btsvr install: creates the tables of schema/<product>/ in the main database
// (unless they are all there: a second company joins an installation) and in
// one company database of the installation the registry names, through the
// installation library (install/Install.h): nothing is created when the
// company's tables, or a part of the main database's, exist already; every
// table made is told. On Windows the substitute services beside the job
// library are registered with COM first (as regsvr32 does), so a run finds
// them by program identifier; a registration that fails stops the install
// before any table is made, naming the library and the system's reason.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Check.h"
#include "CommandLine.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "Layout.h"
#include "install/Install.h"
#include "install/ProductInstall.h"
#include "platform/os/ComObj.h"
#include "platform/os/Env.h"
#include "platform/os/Paths.h"
#include "platform/values/Text.h"
#include "services/Registration.h"

namespace btsvr {

namespace {

int Fail(int status, const std::string& why) {
  std::cerr << "btsvr: install: " << why << "\n";
  return status;
}

// Registers every service with the system; the failures, one line each
// (none on Linux, where the registry file is the registration).
std::vector<std::string> RegisterServices() {
  std::vector<std::string> failed;
  const std::string dir = ProgramLayout().libDir;
  for (const auto& s : helmsor::services::kServiceRegistrations) {
    std::string path = std::filesystem::path(dir + helmsor::PlatformLibraryName(s.library)).lexically_normal().string();
    try {
      if (!helmsor::RegisterServer(path)) break;
      std::cout << "registered " << s.progID << " with COM: " << path << "\n";
    } catch (const helmsor::Exception& e) {
      failed.push_back(std::string(s.progID) + " is not registered: " + e.what());
    }
  }
  return failed;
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

  std::vector<std::string> unregistered = RegisterServices();
  for (const std::string& why : unregistered) std::cerr << "btsvr: install: " << why << "\n";
  if (!unregistered.empty()) return Fail(kExitCantCreate, "no table was created");

  std::vector<helmsor::install::Created> created;
  try {
    created = helmsor::install::AddInstallationTables(helmsor::CurrentEnv()->GetRegistry(), company);
  } catch (const helmsor::install::InstallError& e) {
    return Fail(kExitCantCreate, e.what());
  }
  const std::string folder = helmsor::InstallOf(product).schemaFolder;
  bool mainKept = false;
  for (const auto& c : created) {
    if (c.kept) {
      std::cout << "kept the tables of schema/" << folder << "/" << c.file << " in the " << c.database
                << ": they are there already\n";
      mainKept = true;
      continue;
    }
    for (const std::string& t : c.tables)
      std::cout << "created table " << t << " in the " << c.database << " (schema/" << folder << "/" << c.file
                << ")\n";
  }
  if (mainKept)
    std::cout << "Installed: the tables of schema/" << folder << "/ in company database " << company
              << "; the main database's were there already.\n";
  else
    std::cout << "Installed: the tables of schema/" << folder << "/ in the main database and company "
              << "database " << company << ".\n";
  return kExitOk;
}

}  // namespace btsvr
