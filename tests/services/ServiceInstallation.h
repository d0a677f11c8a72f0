// A SQLite installation with the substitute services registered, and a data
// module set up for company C1 on it.
#pragma once

#include <memory>
#include <string>

#include "batch/BaseBatchSD.h"
#include "support/Installation.h"
#include "support/TdmBatchProbe.h"

namespace helmsor::test {

class ServiceInstallation : public Installation {
 public:
  ServiceInstallation() : Installation("COMP", true) {}

  // Drops the registration of one program identifier.
  void Unregister(const std::string& progID) {
    std::string reg = ReadFile(RegistryFile());
    std::string key = "[HKEY_CLASSES_ROOT\\" + progID + "\\InprocServer32]";
    size_t at = reg.find(key);
    if (at != std::string::npos) reg.replace(at, key.size(), "[HKEY_CLASSES_ROOT\\Gone" + progID + "]");
    WriteFile(RegistryFile(), reg);
  }

  void SetSysInfo(const std::string& name, const std::string& value) {
    ExecMain("INSERT OR REPLACE INTO TOLVAN_SYSINFO (COMPANY, NAME, VALUE) VALUES ('C1', '" + name + "', '" + value +
             "')");
  }

  // A module connected for company C1 on company database COMP, as a run's
  // set-up leaves it.
  std::unique_ptr<TdmBatchProbe<>> NewModule() const {
    auto m = std::make_unique<TdmBatchProbe<>>();
    m->SetCompanyID("C1");
    m->FConnection = "COMP";
    m->FUserID = "U1";
    m->SetBatchID("Vchx12");
    m->SetQueueID("Q1");
    return m;
  }
};

}  // namespace helmsor::test
