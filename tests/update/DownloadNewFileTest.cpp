// DownloadNewFile against the real download library and a real HTTP server:
// the road of a good update, the Abort/Retry question, and the updates that
// must be refused with the old file kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Downloads.h"
#include "update/QVDownLoadNewFileU.h"
#include "update/UpdateEnv.h"

namespace helmsor::test {
namespace {

const std::string kOld = "the old library\n";
const std::string kNew = "the new library, version 2\n";

class DownloadNewFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = env_.Root() + "pkg/TestLib.so";
    WriteFile(target_, kOld);
  }

  bool Update(const std::string& stamp, bool interactive = true) {
    return DownloadNewFile(stamp, server_.Url() + "/Pub", target_, interactive, &error_);
  }
  // Every file below the test's root, but the alert log.
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    const std::string root = std::filesystem::path(env_.Root()).generic_string();
    for (const auto& e : std::filesystem::recursive_directory_iterator(env_.Root()))
      if (!e.is_directory() && e.path().generic_string().find("/Log/") == std::string::npos)
        out.push_back(e.path().generic_string().substr(root.size()));
    std::sort(out.begin(), out.end());
    return out;
  }

  UpdateEnv env_;
  HttpServer server_;
  std::string target_, error_;
};

TEST_F(DownloadNewFileTest, CurrentStampDownloadsNothing) {
  EXPECT_TRUE(Update(StampOf(kOld)));
  EXPECT_EQ(ReadFile(target_), kOld);
  EXPECT_EQ(Files(), (std::vector<std::string>{"pkg/TestLib.so", "tmp/.keep"}));
  EXPECT_EQ(env_.AlertLines(), "");
}

TEST_F(DownloadNewFileTest, OutdatedFileIsReplacedFromTheLowerCaseArchiveName) {
  // PATH in mixed case without a final separator; the archive is published
  // under the lower-case name.
  server_.Publish("pub/testlib.so.zip", ZipOf({{"TestLib.so", kNew}}));
  EXPECT_TRUE(Update(StampOf(kNew) + " time:2024-03-07T09:05:04"));
  EXPECT_EQ(ReadFile(target_), kNew);
  // Nothing is left in the temporary folder.
  EXPECT_EQ(Files(), (std::vector<std::string>{"pkg/TestLib.so", "tmp/.keep"}));
}

TEST_F(DownloadNewFileTest, ListedFileThatDoesNotExistYetIsDownloadedIntoItsFolder) {
  server_.Publish("pub/testlib.so.zip", ZipOf({{"TestLib.so", kNew}}));
  target_ = env_.Root() + "s_pkg/TestLib.so";
  EXPECT_TRUE(Update(StampOf(kNew)));
  EXPECT_EQ(ReadFile(target_), kNew);
}

TEST_F(DownloadNewFileTest, APlantedFileAtTheOldArchiveNameIsNotWrittenThrough) {
  // Two processes, or someone else, using "<temp>/<name>.zip" change nothing.
  WriteFile(env_.Root() + "elsewhere", "keep");
  std::filesystem::create_symlink(env_.Root() + "elsewhere", env_.tempDir + "TestLib.so.zip");
  server_.Publish("pub/testlib.so.zip", ZipOf({{"TestLib.so", kNew}}));
  EXPECT_TRUE(Update(StampOf(kNew)));
  EXPECT_EQ(ReadFile(target_), kNew);
  EXPECT_EQ(ReadFile(env_.Root() + "elsewhere"), "keep");
}

TEST_F(DownloadNewFileTest, RetryAfterAFailedDownloadThenUnpacks) {
  ScriptedDialogs dialogs([&](const std::string&) {
    server_.Publish("pub/testlib.so.zip", ZipOf({{"TestLib.so", kNew}}));
    return DialogAnswer::Retry;
  });
  EXPECT_TRUE(Update(StampOf(kNew)));
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].rfind("DownLoad new file[" + target_ + "] failed. ", 0), 0u) << dialogs.asked[0];
  EXPECT_NE(dialogs.asked[0].find("404"), std::string::npos) << dialogs.asked[0];
  EXPECT_EQ(ReadFile(target_), kNew);
}

TEST_F(DownloadNewFileTest, AbortOrNoOneToAskGivesFalseWithTheText) {
  struct Case {
    const char* what;
    bool handler, interactive;
  } cases[] = {{"host answers Abort", true, true}, {"headless host", false, true}, {"not interactive", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<ScriptedDialogs> dialogs;
    if (c.handler) dialogs.emplace([](const std::string&) { return DialogAnswer::Abort; });
    error_.clear();
    EXPECT_FALSE(Update(StampOf(kNew), c.interactive));
    EXPECT_EQ(error_.rfind("DownLoad new file[" + target_ + "] failed. ", 0), 0u) << error_;
    EXPECT_NE(error_.find("404"), std::string::npos) << error_;
    if (dialogs) {
      EXPECT_EQ(dialogs->asked.size(), c.interactive ? 1u : 0u);
    }
    EXPECT_NE(env_.AlertLines().find("] " + error_ + "\r\n"), std::string::npos);
    EXPECT_EQ(ReadFile(target_), kOld);
  }
}

TEST_F(DownloadNewFileTest, ShareNamesAreNeverUpdated) {
  for (std::string file : {std::string("//server/share/TestLib.so"), std::string("\\\\server\\share\\TestLib.so")}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(DownloadNewFile(StampOf(kNew), server_.Url() + "/pub", file, true, &error_));
    EXPECT_EQ(error_, "Net File can't update![" + file + "]");
    EXPECT_NE(env_.AlertLines().find("] Net File can't update![" + file + "]\r\n"), std::string::npos);
  }
}

TEST_F(DownloadNewFileTest, MissingOrIncompleteDownloadLibraryAcceptsNoListedFile) {
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "incomplete");
    env_.refuseLoads = missing;
    // A library without the entry points under the download library's name.
    env_.libraryDir = env_.Root() + "lib/";
    WriteFile(env_.libraryDir + "QVDownLoad.so", ReadFile(BuiltLibrary("VardekS")));
    error_.clear();
    EXPECT_FALSE(Update(StampOf(kOld)));
    EXPECT_EQ(error_, "function QvDownLoad.CompareFileToDown not found!");
    EXPECT_NE(env_.AlertLines().find(error_), std::string::npos);
    EXPECT_EQ(ReadFile(target_), kOld);
  }
}

TEST_F(DownloadNewFileTest, HostileOrBrokenArchivesAreRefusedAndTheOldFileKept) {
  std::string good = ZipOf({{"TestLib.so", kNew}});
  struct Case {
    const char* what;
    std::string archive;
    const char* errorPart;
  } cases[] = {
      {"parent folder", ZipOf({{"../x", "evil"}, {"TestLib.so", kNew}}), "\"../x\" refused"},
      {"absolute path", ZipOf({{"/tmp/helmsor-x", "evil"}, {"TestLib.so", kNew}}), "\"/tmp/helmsor-x\" refused"},
      {"symbolic link", ZipOf({{"TestLib.so", "/etc/passwd", ZipEntry::Symlink}}), "is a symbolic link"},
      {"folder entry", ZipOf({{"sub/", "", ZipEntry::Folder}, {"TestLib.so", kNew}}), "not a plain file"},
      {"file in a folder", ZipOf({{"sub/TestLib.so", kNew}}), "without folders"},
      // The refusal names the entry on one alert line: a line break in the
      // name shows as its code and starts no line of its own.
      {"line break in a name", ZipOf({{"../x\r\n[2026/01/01 00:00:00:000] forged", "evil"}, {"TestLib.so", kNew}}),
       "\"../x\\x0d\\x0a[2026/01/01 00:00:00:000] forged\" refused"},
      // Names Windows would read as another file or a device.
      {"twice in another case", ZipOf({{"TestLib.so", kNew}, {"testlib.SO", "evil"}}), "\"testlib.SO\" refused: it appears twice"},
      {"device name", ZipOf({{"CON.so", "evil"}, {"TestLib.so", kNew}}), "\"CON.so\" refused: Windows cannot hold"},
      {"trailing dot", ZipOf({{"TestLib.so.", "evil"}, {"TestLib.so", kNew}}), "\"TestLib.so.\" refused: Windows cannot hold"},
      {"stream name", ZipOf({{"TestLib.so:evil", "evil"}, {"TestLib.so", kNew}}), "\"TestLib.so:evil\" refused"},
      {"truncated", good.substr(0, good.size() / 2), "cannot read archive"},
      {"not an archive", "<html>not found</html>", "cannot read archive"},
      {"other content", ZipOf({{"TestLib.so", "a tampered library"}}), "does not match its stamp"},
      {"other file", ZipOf({{"Other.so", kNew}}), "holds no file TestLib.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.Publish("pub/testlib.so.zip", c.archive);
    error_.clear();
    EXPECT_FALSE(Update(StampOf(kNew)));
    EXPECT_NE(error_.find(c.errorPart), std::string::npos) << error_;
    EXPECT_EQ(ReadFile(target_), kOld);
    EXPECT_EQ(Files(), (std::vector<std::string>{"pkg/TestLib.so", "tmp/.keep"}));
    EXPECT_FALSE(FileExists("/tmp/helmsor-x"));
    EXPECT_NE(env_.AlertLines().find(error_), std::string::npos);
    EXPECT_EQ(error_.find_first_of("\r\n"), std::string::npos) << error_;
  }
}

}  // namespace
}  // namespace helmsor::test
