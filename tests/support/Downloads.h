// Fixtures of the download tests: a real HTTP server publishing a folder,
// zip archives written with libarchive (hostile ones too), and the stamp of
// a content.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "support/TestSupport.h"

namespace helmsor::test {

// Python's http.server on 127.0.0.1 at a free port, serving Folder(); paths
// below /hang/ never answer. Stopped when the object dies.
class HttpServer {
 public:
  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  const std::string& Folder() const { return dir_.Path(); }  // ends with '/'
  std::string Url() const;                                   // "http://127.0.0.1:<port>"
  void Publish(const std::string& relative, const std::string& content) const;

 private:
  TempDir dir_;
  TempDir work_;
  pid_t pid_ = -1;
  int port_ = 0;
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

}  // namespace helmsor::test
