// Fixtures of the download tests: a real HTTP server publishing a folder,
// zip archives written with libarchive (hostile ones too), and the stamp of
// a content.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/os/Env.h"
#include "support/TestSupport.h"

namespace helmsor::test {

// Python's http.server on 127.0.0.1 at a free port, serving Folder(); paths
// below /hang/ never answer. tls: HTTPS with a certificate of its own that
// no one has signed. Stopped when the object dies.
class HttpServer {
 public:
  explicit HttpServer(bool tls = false);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  const std::string& Folder() const { return dir_.Path(); }  // ends with '/'
  std::string Url() const;                                   // "http[s]://127.0.0.1:<port>"
  void Publish(const std::string& relative, const std::string& content) const;

 private:
  TempDir dir_;
  TempDir work_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool tls_ = false;
};

struct ZipEntry {
  enum Kind { File, Symlink, Folder };
  std::string name;
  std::string content;  // the link target for Symlink
  Kind kind = File;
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
