// The demo installation: a folder that holds everything a batch run needs on
// SQLite - the registry file (server path and the substitute services), the
// server configuration "HelmsorS.ini", the main database main.db and the
// company database DEMO.db with its sample, and the log folder.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/os/Paths.h"

namespace btsvr {

struct DemoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct DemoPaths {
  std::string dir;  // with trailing '/'
  std::string registry() const { return dir + "registry.reg"; }
  std::string ini() const { return dir + "HelmsorS.ini"; }
  std::string mainDb() const { return dir + "main.db"; }
  std::string companyDb() const { return dir + "DEMO.db"; }
  std::string logDir() const { return dir + "log" + helmsor::kPathSep; }
};

// True when dir already holds a demo installation.
bool DemoInstalled(const DemoPaths& p);

// Creates the installation in p.dir (which must exist) with `vouchers`
// generated vouchers; the services are registered from libDir. Raises
// DemoError naming the file that could not be written.
void CreateDemoInstallation(const DemoPaths& p, const std::string& libDir, int vouchers);

// One number from the company database: the first column of the first row.
long long DemoCount(const DemoPaths& p, const std::string& sql);

}  // namespace btsvr
