#include "DemoInstall.h"

#include "DemoData.h"
#include "install/Database.h"
#include "install/Install.h"
#include "platform/os/Env.h"

namespace btsvr {

namespace hi = helmsor::install;

// All four files must be there, so a folder where one is absent counts as not installed; the log
// folder is not checked.
bool DemoInstalled(const DemoPaths& p) {
  helmsor::Env* env = helmsor::CurrentEnv();
  return env->FileExists(p.registry()) && env->FileExists(p.ini()) && env->FileExists(p.mainDb()) &&
         env->FileExists(p.companyDb());
}

void CreateDemoInstallation(const DemoPaths& p, const std::string& libDir, int vouchers) {
  hi::Installation inst;
  inst.registryFile = p.registry();
  inst.registry.serverDir = p.dir;
  inst.registry.serviceLibDir = libDir;
  // The demo machine is its own client too: the progress window reads the
  // client configuration (HelmsorC.ini, written with a language).
  inst.registry.values = {{"ProfileType", "0"}, {"ClientPath", p.dir}};
  inst.ini.alias = "DEMO";
  // For SQLite: how long a statement waits for another run's lock, in seconds.
  inst.ini.connectionTimeOut = 60;
  inst.ini.logDir = p.logDir();
  inst.ini.extra = "\r\n[ProductVersion]\r\nVersion=demo\r\n";
  inst.companies = {kDemoCompany};
  inst.fill = [vouchers](const helmsor::Registry& registry) {
    hi::Database(registry, "").ExecScript(DemoMainSql());
    hi::Database(registry, kDemoCompany).ExecScript(DemoCompanySql(vouchers));
  };
  try {
    hi::Install(inst);
  } catch (const hi::InstallError& e) {
    throw DemoError(e.what());
  }
}

long long DemoCount(const DemoPaths& p, const std::string& sql) {
  try {
    hi::Rows rows = hi::Database(hi::ReadRegistryFile(p.registry()), kDemoCompany).Query(sql);
    // An empty result counts as 0, which a caller cannot tell from a stored 0.
    return rows.empty() || rows[0].empty() ? 0 : std::stoll(rows[0][0]);
  } catch (const hi::InstallError& e) {
    throw DemoError(e.what());
  }
}

}  // namespace btsvr
