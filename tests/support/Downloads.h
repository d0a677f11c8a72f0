// Fixtures of the download tests: a real HTTP server publishing a folder,
// zip archives (hostile ones too), and the stamp of a content. On Linux the
// server is started by the test, the archives are written with libarchive
// and the stamps with OpenSSL (DownloadsPosix.cpp); under Wine the server is
// asked of the launcher that CTest starts on the Linux side (the fixture
// download-server, http_server.py --launcher), the archives are written with
// minizip and the stamps with bcrypt (DownloadsWin.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/os/Env.h"
#include "support/TestSupport.h"

namespace helmsor::test {

// Python's http.server on 127.0.0.1 at a free port, serving Folder(); paths
// below /hang/ never answer (http_server.py lists the others). tls: HTTPS
// with a certificate of its own that no one has signed. Stopped when the
// object dies.
class HttpServer {
 public:
  explicit HttpServer(bool tls = false);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  const std::string& Folder() const { return folder_; }  // ends with '/'
  std::string Url() const;                               // "http[s]://127.0.0.1:<port>"
  void Publish(const std::string& relative, const std::string& content) const;

 private:
  TempDir work_;
  std::string folder_;
  long pid_ = -1;
  int port_ = 0;
  bool tls_ = false;
};

// A file URL for an absolute path ("file:///C:/..." on Windows).
std::string FileUrl(const std::string& path);

struct ZipEntry {
  enum Kind { File, Symlink, Folder };
  std::string name;
  std::string content;  // the link target for Symlink
  Kind kind = File;
  // The name's bytes are marked UTF-8 (the zip's flag bit 11; the Windows
  // writer, minizip, sets it, for the Windows reader's conversion).
  bool utf8Name = false;
};

// The archive's bytes.
std::string ZipOf(const std::vector<ZipEntry>& entries);
// "sha256:<hex>" of content.
std::string StampOf(const std::string& content);

// The real machine with the alert log (root + "bin/Log/"), the temporary
// folder (root + "tmp/", created) and the download library's folder (the
// build's) where the download tests want them; every library loaded is
// counted by its file name.
class DownloadEnv : public EnvWrapper {
 public:
  explicit DownloadEnv(std::string root);
  std::string ExecutableDir() override { return root_ + "bin/"; }
  std::string TempDir() override { return root_ + "tmp/"; }
  std::string LibraryDir() override;
  std::unique_ptr<DynLib> LoadLibrary(const std::string& path) override;
  std::vector<std::string> loads;

 private:
  std::string root_;
};

}  // namespace helmsor::test
