// What the download fixtures do alike on both platforms.
#include "support/Downloads.h"

namespace helmsor::test {

// Holds the platform-neutral half of the fixtures: the server's address and published files, and
// an Env that chooses the test's folders and logs library loads.
std::string HttpServer::Url() const { return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_); }

void HttpServer::Publish(const std::string& relative, const std::string& content) const {
  WriteFile(Folder() + relative, content);
}

DownloadEnv::DownloadEnv(std::string root) : EnvWrapper(Env::Default()), root_(std::move(root)) {
  WriteFile(root_ + "tmp/.keep", "");
}

std::string DownloadEnv::LibraryDir() {
  std::string lib = BuiltLibrary("QVDownLoad");
  return lib.substr(0, lib.find_last_of("/\\") + 1);
}

std::unique_ptr<DynLib> DownloadEnv::LoadLibrary(const std::string& path) {
  // Noted before the load, so one that throws is counted too.
  loads.push_back(path.substr(path.find_last_of("/\\") + 1));
  return EnvWrapper::LoadLibrary(path);
}

}  // namespace helmsor::test
