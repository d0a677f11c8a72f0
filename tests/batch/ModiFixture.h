// The fixture of the modification-library tests: an installation with two
// rows for the test job, the upgrader switch, the modification folders, and
// the test job run through a loaded library's controller.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "batch/BaseBatchSDU.h"
#include "batch/BatchFixture.h"
#include "platform/values/CodePage.h"
#include "support/TestSupport.h"

namespace helmsor::test {

class ModiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    inst().ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a'), (2, 'b');"
                       "INSERT INTO ADMMF (MF001, MF004) VALUES ('U1', 'G1');");
  }
  Installation& inst() { return fixture_.inst; }
  TdmProbe& probe() { return fixture_.probe; }
  // "TestJobS" -> "TestJobS.so" (Linux), "TestJobS.dll" (Windows).
  static std::string Lib(const std::string& stem) { return stem + HELMSOR_LIBRARY_SUFFIX; }

  void Upgrader(const std::string& goAhead) {
    WriteFile(inst().RegistryFile(), ReadFile(inst().RegistryFile()) +
                                         "\r\n[HKEY_LOCAL_MACHINE\\Software\\ZETQ\\Belvane]\r\n\"GoAhead\"=\"" +
                                         goAhead + "\"\r\n");
  }
  void Folders(std::initializer_list<std::string> relative) {
    probe().FWorkDLLPaths->Clear();
    for (const std::string& r : relative) probe().FWorkDLLPaths->Add(inst().Root() + r);
  }
  // The only folder is "s_pkg/", holding fileName with content; its path.
  std::string InPackageFolder(const std::string& fileName, const std::string& content) {
    Folders({"s_pkg/"});
    std::string file = inst().Root() + "s_pkg/" + fileName;
    WriteFile(file, content);
    return file;
  }
  // Runs the test job through the loaded library's controller.
  std::string RunJob(TBTSvr& server, const std::string& mode = "rows") {
    Variant job = Variant::ArrayOf({Variant(""), Variant(mode), Variant("N"), Variant("last")});
    server.Controller()->Execute(
        Variant::ArrayOf({Variant("Q001"), Variant("C1"), Variant("U1"), job, Variant("COMP"), Variant("0001")}));
    return WideToUtf8(server.Controller()->GetResultMessage());
  }

  ConnectedProbe fixture_;
  const std::string testJob_ = ReadFile(BuiltLibrary("TestJobS"));
};

}  // namespace helmsor::test
