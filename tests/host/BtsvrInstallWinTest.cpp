// btsvr install on Windows registers the services beside the job library
// with COM (as regsvr32 does), and check finds them there; a service that
// cannot be registered stops the install before any table is made, named
// with the system's reason. Writes the Wine prefix's (or machine's)
// HKEY_CLASSES_ROOT: these tests run one at a time with the other COM ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BtsvrRun.h"
#include "services/Registration.h"
#include "support/ServerRegistration.h"

namespace helmsor::test {
namespace {

namespace fs = std::filesystem;

const char* const kLibraries[] = {"TolvanS", "BrokmaS", "VardekS"};

// An installation on SQLite whose registry file maps no service: only COM
// can name them.
class ComInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(Registry(), "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\r\n"
                          "\"ServerPath\"=" + services::RegistryQuoted(dir_.Path()) + "\r\n");
    WriteFile(dir_.Path() + "HelmsorS.ini", "[DBE Setting]\r\nMainDBType=SQLITE\r\nMainDBName=main.db\r\n"
                                            "[BATCH Setting]\r\nBATCHPath=log/\r\n");
  }
  void TearDown() override {
    for (const char* lib : kLibraries) UnregisterServer(BuiltLibrary(lib));
  }
  std::string Registry() const { return dir_.Path() + "registry.reg"; }
  TempDir dir_;
};

TEST_F(ComInstall, RegistersTheServicesAndCheckFindsThemThroughCom) {
  Outcome o = Btsvr({"install", "--registry", Registry(), "--company", "DEMO"});
  ASSERT_EQ(o.status, 0) << o.out;
  for (const auto& s : services::kServiceRegistrations) {
    const std::string file = Named(o.out, std::string("registered ") + s.progID + " with COM: ");
    EXPECT_TRUE(file.ends_with(std::string("\\") + s.library) && FileExists(file)) << o.out;
  }
  Outcome check = Btsvr({"check", "--registry", Registry(), "--company", "DEMO"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("ok       service VardekS.Class1: "), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("VardekS.dll\n"), std::string::npos) << check.out;

  // regsvr32 /u of one: check names what a run would miss.
  UnregisterServer(BuiltLibrary("TolvanS"));
  check = Btsvr({"check", "--registry", Registry(), "--company", "DEMO"});
  EXPECT_EQ(check.status, 78) << check.out;
  EXPECT_NE(check.out.find("PROBLEM  service TolvanS.Class1: not registered"), std::string::npos) << check.out;
}

TEST_F(ComInstall, AServiceThatCannotBeRegisteredIsNamedAndNoTableIsMade) {
  // btsvr beside a library folder of its own: BrokmaS missing, and a DLL
  // that is no COM server in VardekS's place.
  const std::string bin = dir_.Path() + "bin/", lib = dir_.Path() + "lib/";
  fs::create_directories(bin);
  fs::create_directories(lib);
  fs::copy_file(BuiltProgram("btsvr"), bin + "btsvr.exe");
  fs::copy_file(BuiltLibrary("TolvanS"), lib + "TolvanS.dll");
  fs::copy_file(BuiltLibrary("RaiseJobS"), lib + "VardekS.dll");
  Finished f = RunProcess({bin + "btsvr.exe", "install", "--registry", Registry(), "--company", "DEMO"});
  EXPECT_EQ(f.status, 73) << f.out;
  EXPECT_NE(f.out.find("registered TolvanS.Class1 with COM"), std::string::npos) << f.out;
  EXPECT_NE(f.out.find("btsvr: install: Brokma.TxnManager is not registered: Cannot load library \"" +
                       fs::path(lib + "BrokmaS.dll").lexically_normal().string() + "\": "),
            std::string::npos)
      << f.out;
  EXPECT_NE(f.out.find("btsvr: install: VardekS.Class1 is not registered: Cannot register \"" +
                       fs::path(lib + "VardekS.dll").lexically_normal().string() +
                       "\": it has no DllRegisterServer (not an in-process COM server)"),
            std::string::npos)
      << f.out;
  EXPECT_NE(f.out.find("no table was created"), std::string::npos) << f.out;
  EXPECT_FALSE(FileExists(dir_.Path() + "main.db")) << f.out;
  UnregisterServer(lib + "TolvanS.dll");
}

}  // namespace
}  // namespace helmsor::test
