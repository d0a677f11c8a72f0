// Modification libraries brought up to date from the file list before they
// are loaded: real libraries of the build, a real HTTP server publishing them
// zipped, a real SQLite main database. (Finding and loading them without a
// download: ModiLoadTest.cpp.)
#include <gtest/gtest.h>

#include <filesystem>

#include "batch/ModiFixture.h"
#include "platform/values/DateTime.h"
#include "platform/values/Text.h"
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

class ModiLibraryTest : public ModiFixture {
 protected:
  // Lists file (lower-case name) as published below the server's "Pub" folder.
  void List(const std::string& fileName, const std::string& stamp) {
    inst().ExecMain("INSERT INTO FILELIST VALUES ('" + fileName + "', ' " + server_.Url() + "/Pub ', ' " + stamp +
                    " ');");
  }
  void Publish(const std::string& fileName, const std::string& entry, const std::string& content) {
    server_.Publish("pub/" + fileName + ".zip", ZipOf({{entry, content}}));
  }
  // The library's name as the file list holds it: "testjobs.so", "testjobs.dll".
  static std::string Listed(const std::string& stem) { return LowerCase(Lib(stem)); }

  ModiEnv env_{inst().Root()};
  ScopedEnv scoped_{&env_};
  HttpServer server_;
};

TEST_F(ModiLibraryTest, ListedLibraryFoundNowhereIsDownloadedIntoThePackageFolderAndRun) {
  Upgrader("1");
  Folders({"s_Modi/", "S_Pkg/", "s_pkg2/"});
  List(Listed("TestJobS"), StampOf(testJob_));
  Publish(Listed("TestJobS"), Lib("TestJobS"), testJob_);
  std::unique_ptr<TBTSvr> server;
  ASSERT_TRUE(probe().LoadModiServer("TestJob", server));
  EXPECT_EQ(ReadFile(inst().Root() + "S_Pkg/" + Lib("TestJobS")), testJob_);
  EXPECT_FALSE(FileExists(inst().Root() + "s_Modi/" + Lib("TestJobS")));
  EXPECT_EQ(RunJob(*server), "Commits: 2 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(inst().QueryCompany("SELECT SUM(DONE) FROM ITEMS"), "2");
}

TEST_F(ModiLibraryTest, TamperedDownloadIsRefusedAndTheOldLibraryStaysLoadable) {
  Upgrader("1");
  std::string file = InPackageFolder(Lib("TestJobS"), testJob_);
  // The list names a newer build; the server hands out something else.
  std::string newer = testJob_ + "newer build";
  List(Listed("TestJobS"), StampOf(newer));
  Publish(Listed("TestJobS"), Lib("TestJobS"), testJob_ + "tampered");
  std::unique_ptr<TBTSvr> server;
  EXPECT_FALSE(probe().LoadModiServer("TestJob", server));
  EXPECT_TRUE(env_.loads.size() >= 1 && env_.loads.back() == Lib("QVDownLoad"));
  EXPECT_EQ(ReadFile(file), testJob_);
  std::string alerts = ReadFile(inst().Root() + "bin/Log/Alert_QVDownLoadNewFileU_20240307.log");
  // In any case: Windows finds the library as "<program>S.DLL".
  EXPECT_NE(LowerCase(alerts).find(LowerCase("Update of file[" + file + "] refused: the downloaded file does not match its stamp")),
            std::string::npos)
      << alerts;
  Upgrader("0");
  ASSERT_TRUE(probe().LoadModiServer("TestJob", server));
  EXPECT_EQ(RunJob(*server), "Commits: 2 Records, RollBacks: 0 Records; ");
}

// Windows refuses to replace a loaded library: the update moves it aside, the
// run that has it keeps working and the next load gets the new build.
TEST_F(ModiLibraryTest, ALoadedLibraryIsReplacedWhileItsControllerRuns) {
  Upgrader("1");
  std::string file = InPackageFolder(Lib("TestJobS"), testJob_);
  List(Listed("TestJobS"), StampOf(testJob_));
  std::unique_ptr<TBTSvr> server;
  ASSERT_TRUE(probe().LoadModiServer("TestJob", server));

  const std::string newer = ReadFile(BuiltLibrary("RaiseJobS"));
  inst().ExecMain("UPDATE FILELIST SET MODIFY='" + StampOf(newer) + "';");
  Publish(Listed("TestJobS"), Lib("TestJobS"), newer);
  std::string error;
  EXPECT_TRUE(CheckFileUpdate(file, &error, probe().dbBatch)) << error;
  EXPECT_EQ(ReadFile(file), newer);
  EXPECT_EQ(RunJob(*server), "Commits: 2 Records, RollBacks: 0 Records; ");
  server.reset();
  // The new build is what loads now (the test job's own export is gone).
  std::unique_ptr<DynLib> loaded = Env::Default()->LoadLibrary(file);
  EXPECT_NE(loaded->Symbol("GetSvrController"), nullptr);
  EXPECT_EQ(loaded->Symbol("TestJobLiveModules"), nullptr);
  loaded.reset();

  // The next update of the file takes away what the last one moved aside.
  inst().ExecMain("UPDATE FILELIST SET MODIFY='" + StampOf(testJob_) + "';");
  Publish(Listed("TestJobS"), Lib("TestJobS"), testJob_);
  EXPECT_TRUE(CheckFileUpdate(file, &error, probe().dbBatch)) << error;
  EXPECT_EQ(ReadFile(file), testJob_);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(inst().Root() + "s_pkg/"))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{Lib("TestJobS")});
}

TEST_F(ModiLibraryTest, CheckFileUpdateOnTheFileList) {
  Upgrader("1");
  std::string file = inst().Root() + "s_pkg/" + Lib("TestJobS");
  WriteFile(file, testJob_);
  std::string error = "untouched";
  // Not listed: no download library loaded.
  EXPECT_TRUE(CheckFileUpdate(file, &error, probe().dbBatch));
  EXPECT_TRUE(env_.loads.empty());
  // Listed and current: nothing downloaded.
  List(Listed("TestJobS"), StampOf(testJob_));
  EXPECT_TRUE(CheckFileUpdate(file, &error, probe().dbBatch));
  EXPECT_EQ(error, "");
  EXPECT_EQ(env_.loads, (std::vector<std::string>{Lib("QVDownLoad")}));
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
