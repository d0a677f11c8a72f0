// Modification libraries found in the installation's folders, loaded through
// their export and run through their controller, and what a broken one does:
// real libraries of the build (.so on Linux, .dll on Windows), a real SQLite
// main database. The download that brings one up to date first:
// ModiLibraryTest.cpp.
#include <gtest/gtest.h>

#include "batch/ModiFixture.h"
#include "platform/os/Paths.h"
#include "support/FakeEnv.h"
#include "support/Loaded.h"

namespace helmsor::test {
namespace {

// The machine: programs in bin/, temporary files in tmp/, and the names of
// the libraries loaded.
class LoadEnv : public EnvWrapper {
 public:
  explicit LoadEnv(std::string root) : EnvWrapper(Env::Default()), root_(std::move(root)) {
    WriteFile(root_ + "tmp/.keep", "");
  }
  std::string ExecutableDir() override { return root_ + "bin/"; }
  std::string TempDir() override { return root_ + "tmp/"; }
  std::unique_ptr<DynLib> LoadLibrary(const std::string& path) override {
    loads.push_back(path.substr(path.find_last_of("/\\") + 1));
    return EnvWrapper::LoadLibrary(path);
  }
  std::vector<std::string> loads;

 private:
  std::string root_;
};

class ModiLoadTest : public ModiFixture {
 protected:
  // The name the framework asks the loader for ("<program>S.DLL" on Windows,
  // whatever the file's own case, as the file system finds either).
  static std::string Loaded(const std::string& stem) { return PlatformLibraryName(stem + ".DLL"); }
  LoadEnv env_{inst().Root()};
  ScopedEnv scoped_{&env_};
};

TEST_F(ModiLoadTest, EmptyFolderListFindsNothing) {
  Upgrader("1");
  Folders({});
  std::unique_ptr<TBTSvr> server;
  EXPECT_FALSE(probe().LoadModiServer("TestJob", server));
  EXPECT_EQ(server, nullptr);
  EXPECT_TRUE(env_.loads.empty());
}

TEST_F(ModiLoadTest, LibraryInTheSecondFolderIsLoadedWithTheUpgraderOff) {
  Upgrader("0");
  Folders({"s_Modi/", "custom/"});
  WriteFile(inst().Root() + "custom/" + Lib("TestJobS"), testJob_);
  std::unique_ptr<TBTSvr> server;
  ASSERT_TRUE(probe().LoadModiServer("TestJob", server));
  EXPECT_EQ(env_.loads, (std::vector<std::string>{Loaded("TestJobS")}));
  EXPECT_EQ(RunJob(*server), "Commits: 2 Records, RollBacks: 0 Records; ");
}

TEST_F(ModiLoadTest, UnlistedLibraryFoundNowhereIsNotLoaded) {
  Upgrader("1");
  Folders({"s_Modi/", "s_pkg/"});
  std::unique_ptr<TBTSvr> server;
  EXPECT_FALSE(probe().LoadModiServer("TestJob", server));
  // The check passed without the download library; only the load was tried.
  EXPECT_EQ(env_.loads, (std::vector<std::string>{Loaded("TestJobS")}));
}

TEST_F(ModiLoadTest, LibraryWithoutTheExportIsUnloadedAgain) {
  Upgrader("0");
  std::string file = InPackageFolder(Lib("NoExpS"), ReadFile(BuiltLibrary("VardekS")));
  std::unique_ptr<TBTSvr> server;
  EXPECT_FALSE(probe().LoadModiServer("NoExp", server));
  EXPECT_EQ(env_.loads, (std::vector<std::string>{Loaded("NoExpS")}));
  EXPECT_FALSE(LibraryLoaded(file));
}

TEST_F(ModiLoadTest, DestroyingTheServerUnloadsTheLibrary) {
  Upgrader("0");
  std::string file = InPackageFolder(Lib("TestJobS"), testJob_);
  std::unique_ptr<TBTSvr> server;
  ASSERT_TRUE(probe().LoadModiServer("TestJob", server));
  EXPECT_EQ(RunJob(*server), "Commits: 2 Records, RollBacks: 0 Records; ");
  EXPECT_TRUE(LibraryLoaded(file));
  server.reset();
  EXPECT_FALSE(LibraryLoaded(file));
}

TEST_F(ModiLoadTest, ExceptionOfGetSvrControllerReachesTheCallerIntact) {
  Upgrader("0");
  std::string file = InPackageFolder(Lib("RaiseJobS"), ReadFile(BuiltLibrary("RaiseJobS")));
  std::unique_ptr<TBTSvr> server;
  try {
    probe().LoadModiServer("RaiseJob", server);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), "EJobSetupError");
    EXPECT_EQ(e.Message(), "the customer job cannot start: its settings are missing");
  }
  EXPECT_EQ(server, nullptr);
  EXPECT_FALSE(LibraryLoaded(file));
}

TEST_F(ModiLoadTest, ExceptionOfTheControllerOutlivesTheLibrary) {
  // The server is destroyed, and the library unloaded, while the exception
  // is on its way to the handler.
  Upgrader("0");
  std::string file = InPackageFolder(Lib("TestJobS"), testJob_);
  try {
    std::unique_ptr<TBTSvr> server;
    ASSERT_TRUE(probe().LoadModiServer("TestJob", server));
    RunJob(*server, "raise");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_FALSE(LibraryLoaded(file));
    EXPECT_STREQ(e.ClassName(), "EDatabaseError");
    EXPECT_EQ(e.Message(), "the job's table is missing");
  }
}

}  // namespace
}  // namespace helmsor::test
