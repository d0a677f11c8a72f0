// What btsvr checks of an installation before it uses it, and "btsvr check".
//
// Each finding names one setting or step (registry file, installation key,
// ServerPath, HelmsorS.ini, database type, database, company database, log
// folder, services) with what was found; a problem carries the exit status
// it gives (configuration 78, database unreachable 69). Reading never
// changes anything; a password is never shown.
#pragma once

#include <string>
#include <vector>

#include "config/HelmsorINI.h"

namespace btsvr {

struct Finding {
  int status = 0;  // 0 fine, else the exit status of the problem
  std::string item;
  std::string detail;
  bool warning = false;  // not a problem (status 0), but something to mend
};

// The configuration as the job library will read it: registry file,
// installation key, ServerPath, HelmsorS.ini and the database type. Stops at
// the first problem that the later steps depend on.
std::vector<Finding> CheckConfiguration(const helmsor::THelmsorIniS& ini);

// Why the registry file cannot be read ("No such file or directory", "Is a
// directory", "Permission denied"), or empty when it can.
std::string RegistryFileProblem(const std::string& file);

// The first problem of the findings, or nullptr.
const Finding* FirstProblem(const std::vector<Finding>& findings);

}  // namespace btsvr
