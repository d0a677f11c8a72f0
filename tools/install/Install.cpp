// The whole installation in the order that leaves nothing half-made looking
// complete: the registry file, which makes the installation visible, comes last.
#include "helmsor/Exceptions.h"
#include "install/Install.h"
#include "platform/os/Env.h"
#include "platform/os/Registry.h"

namespace helmsor::install {

void Install(const Installation& inst) {
  try {
    CurrentEnv()->CreateDirs(inst.ini.logDir);
  } catch (const Exception& e) {
    throw InstallError(std::string("cannot create the log folder: ") + e.what());
  }
  WriteServerIni(inst.registry.serverDir, inst.ini);
  MemRegistry registry = MemRegistry::Parse(RegistryText(inst.registry));
  CreateInstallationTables(registry, inst.companies);
  if (inst.fill) inst.fill(registry);
  WriteRegistryFile(inst.registryFile, inst.registry);
}

}  // namespace helmsor::install
