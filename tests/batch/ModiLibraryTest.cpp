// Modification libraries found, brought up to date from the file list,
// loaded and run through their controller: real libraries of the build, a
// real HTTP server publishing them zipped, a real SQLite main database.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "batch/BaseBatchSDU.h"
#include "batch/BatchFixture.h"
#include "platform/values/CodePage.h"
#include "platform/values/DateTime.h"
#include "support/Downloads.h"
#include "support/FakeEnv.h"
#include "update/CheckFileUpdate.h"

namespace helmsor::test {
namespace {

// The download tests' machine with a fixed clock, so the alert log's name is known.
class ModiEnv : public DownloadEnv {
 public:
  using DownloadEnv::DownloadEnv;
  double Now() override { return EncodeDateTime({2024, 3, 7, 9, 5, 4, 32}); }
};

bool Loaded(const std::string& path) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

class ModiLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inst().ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a'), (2, 'b');"
                       "INSERT INTO ADMMF (MF001, MF004) VALUES ('U1', 'G1');");
  }
  Installation& inst() { return fixture_.inst; }
  TdmProbe& probe() { return fixture_.probe; }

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
  // Lists file (lower-case name) as published below the server's "Pub" folder.
  void List(const std::string& fileName, const std::string& stamp) {
    inst().ExecMain("INSERT INTO FILELIST VALUES ('" + fileName + "', ' " + server_.Url() + "/Pub ', ' " + stamp +
                    " ');");
  }
  void Publish(const std::string& fileName, const std::string& entry, const std::string& content) {
    server_.Publish("pub/" + fileName + ".zip", ZipOf({{entry, content}}));
  }
  // Runs the test job through the loaded library's controller.
  std::string RunJob(TBTSvr& server, const std::string& mode = "rows") {
    Variant job = Variant::ArrayOf({Variant(""), Variant(mode), Variant("N"), Variant("last")});
    server.Controller()->Execute(
        Variant::ArrayOf({Variant("Q001"), Variant("C1"), Variant("U1"), job, Variant("COMP"), Variant("0001")}));
    return WideToUtf8(server.Controller()->GetResultMessage());
  }

  ConnectedProbe fixture_;
  ModiEnv env_{inst().Root()};
  ScopedEnv scoped_{&env_};
  HttpServer server_;
  const std::string testJob_ = ReadFile(BuiltLibrary("TestJobS"));
};

TEST_F(ModiLibraryTest, EmptyFolderListFindsNothing) {
  Upgrader("1");
  Folders({});
  std::unique_ptr<TBTSvr> server;
  EXPECT_FALSE(probe().LoadModiServer("TestJob", server));
  EXPECT_EQ(server, nullptr);
  EXPECT_TRUE(env_.loads.empty());
}

TEST_F(ModiLibraryTest, LibraryInTheSecondFolderIsLoadedWithTheUpgraderOff) {
  Upgrader("0");
  Folders({"s_Modi/", "custom/"});
  WriteFile(inst().Root() + "custom/TestJobS.so", testJob_);
  std::unique_ptr<TBTSvr> server;
  ASSERT_TRUE(probe().LoadModiServer("TestJob", server));
  EXPECT_EQ(env_.loads, (std::vector<std::string>{"TestJobS.so"}));
  EXPECT_EQ(RunJob(*server), "Commits: 2 Records, RollBacks: 0 Records; ");
}

TEST_F(ModiLibraryTest, ListedLibraryFoundNowhereIsDownloadedIntoThePackageFolderAndRun) {
  Upgrader("1");
  Folders({"s_Modi/", "S_Pkg/", "s_pkg2/"});
  List("testjobs.so", StampOf(testJob_));
  Publish("testjobs.so", "TestJobS.so", testJob_);
  std::unique_ptr<TBTSvr> server;
  ASSERT_TRUE(probe().LoadModiServer("TestJob", server));
  EXPECT_EQ(ReadFile(inst().Root() + "S_Pkg/TestJobS.so"), testJob_);
  EXPECT_FALSE(FileExists(inst().Root() + "s_Modi/TestJobS.so"));
  EXPECT_EQ(RunJob(*server), "Commits: 2 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(inst().QueryCompany("SELECT SUM(DONE) FROM ITEMS"), "2");
}

TEST_F(ModiLibraryTest, UnlistedLibraryFoundNowhereIsNotLoaded) {
  Upgrader("1");
  Folders({"s_Modi/", "s_pkg/"});
  std::unique_ptr<TBTSvr> server;
  EXPECT_FALSE(probe().LoadModiServer("TestJob", server));
  // The check passed without the download library; only the load was tried.
  EXPECT_EQ(env_.loads, (std::vector<std::string>{"TestJobS.so"}));
}

TEST_F(ModiLibraryTest, LibraryWithoutTheExportIsUnloadedAgain) {
  Upgrader("0");
  std::string file = InPackageFolder("NoExpS.so", ReadFile(BuiltLibrary("VardekS")));
  std::unique_ptr<TBTSvr> server;
  EXPECT_FALSE(probe().LoadModiServer("NoExp", server));
  EXPECT_EQ(env_.loads, (std::vector<std::string>{"NoExpS.so"}));
  EXPECT_FALSE(Loaded(file));
}

TEST_F(ModiLibraryTest, DestroyingTheServerUnloadsTheLibrary) {
  Upgrader("0");
  std::string file = InPackageFolder("TestJobS.so", testJob_);
  std::unique_ptr<TBTSvr> server;
  ASSERT_TRUE(probe().LoadModiServer("TestJob", server));
  EXPECT_EQ(RunJob(*server), "Commits: 2 Records, RollBacks: 0 Records; ");
  EXPECT_TRUE(Loaded(file));
  server.reset();
  EXPECT_FALSE(Loaded(file));
}

TEST_F(ModiLibraryTest, TamperedDownloadIsRefusedAndTheOldLibraryStaysLoadable) {
  Upgrader("1");
  std::string file = InPackageFolder("TestJobS.so", testJob_);
  // The list names a newer build; the server hands out something else.
  std::string newer = testJob_ + "newer build";
  List("testjobs.so", StampOf(newer));
  Publish("testjobs.so", "TestJobS.so", testJob_ + "tampered");
  std::unique_ptr<TBTSvr> server;
  EXPECT_FALSE(probe().LoadModiServer("TestJob", server));
  EXPECT_TRUE(env_.loads.size() >= 1 && env_.loads.back() == "QVDownLoad.so");
  EXPECT_EQ(ReadFile(file), testJob_);
  std::string alerts = ReadFile(inst().Root() + "bin/Log/Alert_QVDownLoadNewFileU_20240307.log");
  EXPECT_NE(alerts.find("Update of file[" + file + "] refused: the downloaded file does not match its stamp"),
            std::string::npos)
      << alerts;
  Upgrader("0");
  ASSERT_TRUE(probe().LoadModiServer("TestJob", server));
  EXPECT_EQ(RunJob(*server), "Commits: 2 Records, RollBacks: 0 Records; ");
}

TEST_F(ModiLibraryTest, ExceptionOfGetSvrControllerReachesTheCallerIntact) {
  Upgrader("0");
  std::string file = InPackageFolder("RaiseJobS.so", ReadFile(BuiltLibrary("RaiseJobS")));
  std::unique_ptr<TBTSvr> server;
  try {
    probe().LoadModiServer("RaiseJob", server);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), "EJobSetupError");
    EXPECT_EQ(e.Message(), "the customer job cannot start: its settings are missing");
  }
  EXPECT_EQ(server, nullptr);
  EXPECT_FALSE(Loaded(file));
}

TEST_F(ModiLibraryTest, ExceptionOfTheControllerOutlivesTheLibrary) {
  // The server is destroyed, and the library unloaded, while the exception
  // is on its way to the handler.
  Upgrader("0");
  std::string file = InPackageFolder("TestJobS.so", testJob_);
  try {
    std::unique_ptr<TBTSvr> server;
    ASSERT_TRUE(probe().LoadModiServer("TestJob", server));
    RunJob(*server, "raise");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_FALSE(Loaded(file));
    EXPECT_STREQ(e.ClassName(), "EDatabaseError");
    EXPECT_EQ(e.Message(), "the job's table is missing");
  }
}

TEST_F(ModiLibraryTest, CheckFileUpdateOnTheFileList) {
  Upgrader("1");
  std::string file = inst().Root() + "s_pkg/TestJobS.so";
  WriteFile(file, testJob_);
  std::string error = "untouched";
  // Not listed: no download library loaded.
  EXPECT_TRUE(CheckFileUpdate(file, &error, probe().dbBatch));
  EXPECT_TRUE(env_.loads.empty());
  // Listed and current: nothing downloaded.
  List("testjobs.so", StampOf(testJob_));
  EXPECT_TRUE(CheckFileUpdate(file, &error, probe().dbBatch));
  EXPECT_EQ(error, "");
  EXPECT_EQ(env_.loads, (std::vector<std::string>{"QVDownLoad.so"}));
  // Listed and not published: the download fails, the file is kept.
  inst().ExecMain("UPDATE FILELIST SET MODIFY='" + StampOf("newer") + "';");
  EXPECT_FALSE(CheckFileUpdate(file, &error, probe().dbBatch));
  EXPECT_EQ(error.rfind("DownLoad new file[" + file + "] failed. ", 0), 0u) << error;
  EXPECT_EQ(ReadFile(file), testJob_);
  // No file list at all: the caller hears of it.
  inst().ExecMain("DROP TABLE FILELIST;");
  EXPECT_THROW(CheckFileUpdate(file, &error, probe().dbBatch), EDBEngineError);
}

}  // namespace
}  // namespace helmsor::test
