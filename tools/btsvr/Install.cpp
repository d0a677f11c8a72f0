#include "Commands.h"
#include "ExitStatus.h"
namespace btsvr {
int InstallCommand(const std::vector<std::string>&) { return kExitUsage; }
int CheckCommand(const std::vector<std::string>&) { return kExitUsage; }
}
