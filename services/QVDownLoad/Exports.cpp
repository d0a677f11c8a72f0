// QVDownLoad.so / QVDownLoad.dll: the download library of the file update.
//
// Three C entry points with 8-bit zero-terminated texts and byte results
// (non-zero: yes or success). Failures are reported in the caller's 256-byte
// buffer, cut to fit and always terminated; nothing is raised through the
// export. The stamp format is that of NeedsDownload (QVDownLoad.h).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "QVDownLoad.h"

// Visible on Linux; on Windows QVDownLoad.def names the exports.
#define QVDOWNLOAD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr size_t kErrorSize = 256;
constexpr long kDefaultTimeout = 60;
constexpr long long kMaxBytes = 1LL << 30;  // no program file is larger

void SetError(char* buffer, const std::string& text) {
  if (buffer == nullptr) return;
  size_t n = std::min(text.size(), kErrorSize - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

std::string Text(const char* s) { return s ? s : ""; }

// The time-out argument in seconds: digits from 1 to 3600, else the default.
long Timeout(const char* text) {
  std::string s = Text(text);
  if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string::npos) return kDefaultTimeout;
  long t = std::strtol(s.c_str(), nullptr, 10);
  return t >= 1 && t <= 3600 ? t : kDefaultTimeout;
}

// Runs work, reporting its failure in error; 1 on success, 0 on failure.
template <class F>
uint8_t Reported(char* error, F&& work) {
  SetError(error, "");
  try {
    work();
    return 1;
  } catch (const std::exception& e) {
    SetError(error, e.what());
  } catch (...) {
    SetError(error, "unknown failure");
  }
  return 0;
}

}  // namespace

namespace qvdownload {
RedirectPolicy RedirectPolicy::OfInstallation() {
  return RedirectPolicy(AllowedHosts(LibraryFolder() + "QVDownLoad.ini"));
}
}  // namespace qvdownload

// Non-zero when the local file must be downloaded: it is missing or differs
// from the stamp, or the stamp cannot be read.
QVDOWNLOAD_EXPORT uint8_t CompareFileToDown(const char* stamp, const char* localFile) {
  try {
    return qvdownload::NeedsDownload(Text(stamp), Text(localFile)) ? 1 : 0;
  } catch (...) {
    return 1;
  }
}

// Fetches remote into local. mode, user and the last byte are not used;
// agent names the caller to the server; timeout is in seconds (connecting,
// the longest stretch below the minimum rate; the whole transfer gets five
// times it). Redirects follow the installation's policy (RedirectPolicy). *size, when positive on entry, is
// the most bytes the caller takes (else 1 GiB); it gets the bytes received,
// *code the server's answer.
QVDOWNLOAD_EXPORT uint8_t QVDownLoadFileEx(int32_t /*mode*/, const char* /*user*/, const char* agent,
                                           const char* timeout, const char* remote, const char* local,
                                           int32_t* size, char* error, int32_t* code, uint8_t /*flag*/) {
  return Reported(error, [&] {
    long http = 0;
    long long limit = size && *size > 0 ? std::min<long long>(*size, kMaxBytes) : kMaxBytes;
    long long bytes = qvdownload::Fetch(Text(remote), Text(local), Text(agent), Timeout(timeout), limit, &http,
                                        qvdownload::RedirectPolicy::OfInstallation());
    if (size) *size = static_cast<int32_t>(std::min<long long>(bytes, INT32_MAX));
    if (code) *code = static_cast<int32_t>(http);
  });
}

// Unpacks the zip archive into folder; *count gets the number of files.
QVDOWNLOAD_EXPORT uint8_t UnZipFilesOrDir(const char* archive, const char* folder, char* error, int32_t* count) {
  return Reported(error, [&] {
    int n = qvdownload::Unpack(Text(archive), Text(folder));
    if (count) *count = n;
  });
}
