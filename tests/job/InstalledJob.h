// The part of a conformance installation every product shares: made by the
// installation library in a temporary folder (registry file with the
// substitute services of the build, "HelmsorS.ini", the schema's tables in the
// main database and in the company database DEMO) and reached through the
// library's connections, as a run reaches it.
#pragma once

#include <memory>
#include <string>

#include "install/Database.h"
#include "install/Install.h"
#include "job/Installation.h"
#include "platform/os/Registry.h"
#include "support/TestSupport.h"

namespace helmsor::test {

class InstalledJob : public Installation {
 public:
  static constexpr const char* kCompany = "DEMO";

  const std::string& Root() const { return dir_.Path(); }
  std::string RegistryFile() const override { return Root() + "registry.reg"; }
  std::string LogDir() const override { return Root() + "log/"; }
  std::string WorkDir() const override { return Root(); }
  void Exec(const std::string& sql) override { company_->ExecScript(sql); }
  Rows Query(const std::string& sql) override { return company_->Query(sql); }
  void ExecMain(const std::string& sql) override { main_->ExecScript(sql); }

  // Rewrites "HelmsorS.ini" (the log folder is this installation's).
  void WriteIni(install::ServerIni ini) {
    ini.logDir = LogDir();
    install::WriteServerIni(Root(), ini);
    ini_ = std::move(ini);
  }
  // [BATCH Setting] is the file's last section: its lines follow it.
  void AddBatchSetting(const std::string& line) override {
    install::ServerIni ini = ini_;
    ini.extra += line + "\r\n";
    WriteIni(ini);
  }
  // Connects the checking connections again (after the server came back).
  void Reconnect() {
    main_ = std::make_unique<install::Database>(registry_, "");
    company_ = std::make_unique<install::Database>(registry_, kCompany);
  }

 protected:
  install::Database& CompanyDb() { return *company_; }
  // Installs with these database settings; called by the product's constructor.
  void Create(install::ServerIni ini) {
    install::Installation inst;
    inst.registryFile = RegistryFile();
    inst.registry.serverDir = Root();
    inst.registry.serviceLibDir = BuiltLibraryDir();
    inst.ini = std::move(ini);
    inst.ini.logDir = LogDir();
    inst.companies = {kCompany};
    install::Install(inst);
    ini_ = inst.ini;
    registry_ = MemRegistry::Parse(install::RegistryText(inst.registry));
    Reconnect();
  }
  // The settings "HelmsorS.ini" holds now.
  const install::ServerIni& CurrentIni() const { return ini_; }

 private:
  TempDir dir_;
  install::ServerIni ini_;
  MemRegistry registry_;
  std::unique_ptr<install::Database> main_, company_;
};

}  // namespace helmsor::test
