// The download library QVDownLoad.so (.dll) through its C entry points: the stamp
// compare, the sources it fetches from and the ones it refuses, time-outs,
// redirects, and the archives it unpacks or refuses.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>

#include "platform/os/Env.h"
#include "support/Downloads.h"

namespace helmsor::test {
namespace {

extern "C" {
typedef uint8_t (*CompareFunc)(const char*, const char*);
typedef uint8_t (*DownLoadFunc)(int32_t, const char*, const char*, const char*, const char*, const char*, int32_t*,
                                char*, int32_t*, uint8_t);
typedef uint8_t (*UnZipFunc)(const char*, const char*, char*, int32_t*);
}

std::string Escaped(const std::string& url) {
  std::string out;
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : url) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') out += static_cast<char>(c);
    else out += std::string("%") + hex[c >> 4] + hex[c & 15];
  }
  return out;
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
  // Unpacks the archive's bytes into a new folder "out/"; "" on success,
  // else the library's error text.
  std::string Unpack(const std::string& bytes) {
    WriteFile(dir_.Path() + "in.zip", bytes);
    std::filesystem::remove_all(Out());
    std::filesystem::create_directory(Out());
    char error[256];
    int32_t count = -1;
    auto unzip = reinterpret_cast<UnZipFunc>(lib_->Symbol("UnZipFilesOrDir"));
    bool ok = unzip((dir_.Path() + "in.zip").c_str(), Out().c_str(), error, &count) != 0;
    return ok ? "" : std::string(error);
  }
  std::string Out() const { return dir_.Path() + "out/"; }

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
  for (std::string source : {FileUrl(server.Folder() + "a%20b.zip"), server.Folder() + "a b.zip"}) {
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

// The time-out bounds any stretch slower than the minimum rate, and five
// time-outs the whole transfer: a server that trickles can hold no job.
TEST_F(DownLoadLibraryTest, SlowServersAreCutOff) {
  HttpServer server;
  struct Case {
    const char* path;
    const char* errorPart;
  } cases[] = {
      {"/drip/2/500", "timed out after 1 s"},                  // 4 bytes a second, below the minimum rate
      {"/drip/8192/50", "timed out: not done within 5 s"},     // fast enough, but never ends
  };
  for (const Case& c : cases) {
    std::string error = Fetch(server.Url() + c.path, "1");
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.path << ": " << error;
    EXPECT_FALSE(FileExists(Got())) << c.path;
  }
}

// Redirects stay on the server they start from, unless the installation
// names another beside the library; a refused one names where it pointed.
TEST_F(DownLoadLibraryTest, RedirectsStayOnTheirServer) {
  HttpServer here, other;
  here.Publish("x.zip", "from here");
  other.Publish("secret.zip", "from the other server");
  auto via = [&](const std::string& to) { return here.Url() + "/redirect/" + Escaped(to); };
  struct Case {
    std::string source;
    std::string errorPart;  // "" when followed
  } cases[] = {
      {via(here.Url() + "/x.zip"), ""},
      {via("/x.zip"), ""},
      {via(other.Url() + "/secret.zip"),
       "redirect to " + other.Url() + "/secret.zip refused: it goes to another server"},
      {via("file:///etc/passwd"), "only http and https are followed"},
      {here.Url() + "/loop", "more than 5 redirects"},
  };
  for (const Case& c : cases) {
    std::remove(Got().c_str());
    std::string error = Fetch(c.source);
    if (c.errorPart.empty()) {
      EXPECT_EQ(error, "") << c.source;
      EXPECT_EQ(ReadFile(Got()), "from here") << c.source;
    } else {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.source << ": " << error;
      EXPECT_FALSE(FileExists(Got())) << c.source;
    }
  }

  // The same library, installed with the other server allowed.
  TempDir installed;
  const std::string copy = installed.Path() + "QVDownLoad" + HELMSOR_LIBRARY_SUFFIX;
  WriteFile(copy, ReadFile(BuiltLibrary("QVDownLoad")));
  std::string port = other.Url().substr(other.Url().rfind(':') + 1);
  WriteFile(installed.Path() + "QVDownLoad.ini", "[Redirects]\r\nAllowedHosts = mirror.example.com, 127.0.0.1:" + port + "\r\n");
  lib_ = Env::Default()->LoadLibrary(copy);
  std::remove(Got().c_str());
  EXPECT_EQ(Fetch(via(other.Url() + "/secret.zip")), "");
  EXPECT_EQ(ReadFile(Got()), "from the other server");
}

// An archive is refused by what it declares, before anything is written:
// too many entries, too many bytes for its size, an entry that holds more
// than it says.
TEST_F(DownLoadLibraryTest, ArchivesBeyondTheirLimitsWriteNothing) {
  std::vector<ZipEntry> many;
  for (int i = 0; i <= 64; ++i) many.push_back({"f" + std::to_string(i), "x"});
  std::vector<ZipEntry> enough(many.begin(), many.end() - 1);
  // One entry whose central directory says 1 byte while it holds 1000 (and
  // its local header says so).
  std::string lying = ZipOf({{"a.so", std::string(1000, 'a')}});
  size_t central = lying.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  lying.replace(central + 24, 4, std::string("\x01\x00\x00\x00", 4));
  // The same lie in both records: only the data show it.
  std::string consistent = lying;
  consistent.replace(consistent.find("PK\x03\x04") + 22, 4, std::string("\x01\x00\x00\x00", 4));
  struct Case {
    const char* what;
    std::string archive;
    const char* errorPart;  // "" when unpacked
  } cases[] = {
      {"64 entries", ZipOf(enough), ""},
      {"65 entries", ZipOf(many), "refused: it has more than 64 entries"},
      {"a bomb", ZipOf({{"zeros.so", std::string(20 << 20, '\0')}}), "bytes, more than 100 times its size"},
      {"small and dense", ZipOf({{"zeros.so", std::string(1 << 20, '\0')}}), ""},
      // Both readers see that the local header says 1000 (libarchive:
      // "Inconsistent uncompressed size").
      {"more than declared", lying, "cannot read archive"},
      // libarchive: "ZIP uncompressed data is wrong size"; minizip's reader
      // here: "it holds more than the 1 bytes it declares".
      {"more than declared twice", consistent, "cannot unpack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error = Unpack(c.archive);
    size_t files = std::distance(std::filesystem::directory_iterator(Out()), std::filesystem::directory_iterator());
    if (*c.errorPart == '\0') {
      EXPECT_EQ(error, "");
      EXPECT_GT(files, 0u);
    } else {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
      EXPECT_EQ(files, 0u);
    }
  }
}

}  // namespace
}  // namespace helmsor::test
