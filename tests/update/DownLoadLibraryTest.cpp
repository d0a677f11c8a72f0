// The download library QVDownLoad.so through its C entry points: the stamp
// compare, the sources it fetches from and the ones it refuses, time-outs.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/os/Env.h"
#include "support/Downloads.h"

namespace helmsor::test {
namespace {

extern "C" {
typedef uint8_t (*CompareFunc)(const char*, const char*);
typedef uint8_t (*DownLoadFunc)(int32_t, const char*, const char*, const char*, const char*, const char*, int32_t*,
                                char*, int32_t*, uint8_t);
}

class DownLoadLibraryTest : public ::testing::Test {
 protected:
  // Downloads source into the test's folder as "got"; "" on success, else
  // the library's error text.
  std::string Fetch(const std::string& source, const char* timeout = "60") {
    char error[256];
    int32_t size = -1, code = -1;
    auto fetch = reinterpret_cast<DownLoadFunc>(lib_->Symbol("QVDownLoadFileEx"));
    bool ok = fetch(0, "", "ZETQ", timeout, source.c_str(), Got().c_str(), &size, error, &code, 0) != 0;
    return ok ? "" : std::string(error);
  }
  std::string Got() const { return dir_.Path() + "got"; }

  std::unique_ptr<DynLib> lib_ = Env::Default()->LoadLibrary(BuiltLibrary("QVDownLoad"));
  TempDir dir_;
};

TEST_F(DownLoadLibraryTest, CompareAsksForADownloadUnlessTheDigestMatches) {
  WriteFile(dir_.Path() + "f", "content");
  std::string stamp = StampOf("content");
  std::string upper = "SHA256:" + stamp.substr(7);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string stamp, file;
    bool download;
  } cases[] = {
      {stamp, "f", false},
      {upper, "f", false},
      {"time:2024-03-07T09:05:04 " + stamp, "f", false},
      {StampOf("other"), "f", true},
      {stamp, "missing", true},
      {"", "f", true},
      {"20240307090504", "f", true},
      {stamp.substr(0, 40), "f", true},
      {stamp + " " + stamp, "f", true},
  };
  auto compare = reinterpret_cast<CompareFunc>(lib_->Symbol("CompareFileToDown"));
  for (const Case& c : cases)
    EXPECT_EQ(compare(c.stamp.c_str(), (dir_.Path() + c.file).c_str()) != 0, c.download) << c.stamp << " " << c.file;
}

TEST_F(DownLoadLibraryTest, FetchesFromHttpFileUrlsAndFolders) {
  HttpServer server;
  server.Publish("a b.zip", "over http");
  EXPECT_EQ(Fetch(server.Url() + "/a%20b.zip"), "");
  EXPECT_EQ(ReadFile(Got()), "over http");
  for (std::string source : {"file://" + server.Folder() + "a%20b.zip", server.Folder() + "a b.zip"}) {
    std::remove(Got().c_str());
    EXPECT_EQ(Fetch(source), "") << source;
    EXPECT_EQ(ReadFile(Got()), "over http");
  }
}

TEST_F(DownLoadLibraryTest, RefusedAndFailedTransfersLeaveNoFile) {
  HttpServer server;
  struct Case {
    std::string source;
    const char* timeout;
    const char* errorPart;
  } cases[] = {
      {server.Url() + "/missing.zip", "60", "404"},
      {server.Url() + "/hang/x.zip", "1", "timed out"},
      {"ftp://127.0.0.1/x.zip", "60", "not supported"},
      {"relative/x.zip", "60", "neither a URL nor an absolute path"},
      {"http://user:secret@127.0.0.1:1/x.zip", "60", "http://127.0.0.1:1/x.zip"},
  };
  for (const Case& c : cases) {
    std::string error = Fetch(c.source, c.timeout);
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.source << ": " << error;
    EXPECT_EQ(error.find("secret"), std::string::npos) << error;
    EXPECT_FALSE(FileExists(Got())) << c.source;
  }
}

// A body without a length is counted as it arrives: a server that sends more
// than the caller takes fills no disk.
TEST_F(DownLoadLibraryTest, BodyPastTheLimitIsRefusedEvenWithoutALength) {
  HttpServer server;
  struct Case {
    int32_t limit;
    bool ok;
  } cases[] = {{1 << 20, true}, {(1 << 20) - 1, false}, {0, true}};
  for (const Case& c : cases) {
    std::remove(Got().c_str());
    char error[256] = "";
    int32_t size = c.limit, code = 0;
    auto fetch = reinterpret_cast<DownLoadFunc>(lib_->Symbol("QVDownLoadFileEx"));
    bool ok = fetch(0, "", "ZETQ", "60", (server.Url() + "/stream/1048576").c_str(), Got().c_str(), &size, error,
                    &code, 0) != 0;
    EXPECT_EQ(ok, c.ok) << c.limit << ": " << error;
    EXPECT_EQ(FileExists(Got()), c.ok) << c.limit;
    if (!c.ok) {
      EXPECT_NE(std::string(error).find("larger than 1048575 bytes"), std::string::npos) << error;
    }
  }
}

TEST_F(DownLoadLibraryTest, ServerWithACertificateNoOneSignedIsRefused) {
  HttpServer server(/*tls=*/true);
  server.Publish("x.zip", "from an impostor");
  std::string error = Fetch(server.Url() + "/x.zip");
  EXPECT_NE(error.find("certificate"), std::string::npos) << error;
  EXPECT_FALSE(FileExists(Got()));
}

TEST_F(DownLoadLibraryTest, AnExistingTargetIsNeverOverwritten) {
  HttpServer server;
  server.Publish("x.zip", "new");
  WriteFile(Got(), "someone else's");
  EXPECT_NE(Fetch(server.Url() + "/x.zip").find("cannot create"), std::string::npos);
  EXPECT_EQ(ReadFile(Got()), "someone else's");
}

}  // namespace
}  // namespace helmsor::test
