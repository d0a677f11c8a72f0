// The download library's inner parts, behind its C entry points (Exports.cpp).
//
// Every function here reports failure by raising DownloadError with a text
// that names what failed; the entry points turn it into their error buffer.
// Nothing here writes outside the file or folder it is given. The rules
// (stamps, redirects, archive caps and names) are one code for both builds;
// the transfer, the archive reader and the digest are the platform's
// (*Posix.cpp: libcurl, libarchive, OpenSSL; *Win.cpp: WinHTTP, minizip,
// bcrypt).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Url.h"

namespace qvdownload {

class DownloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The stamp of a published file: blank-separated fields, one of them
// "sha256:<64 hexadecimal digits>" (any case); a "time:<text>" field and any
// other field are for people and ignored. True when the file is missing,
// cannot be read, the stamp carries no readable digest, or the file's
// SHA-256 differs from it: the file must be downloaded.
bool NeedsDownload(const std::string& stamp, const std::string& file);
// The file's SHA-256 in lower-case hexadecimal, "" when it cannot be read.
std::string FileSha256(const std::string& file);
// Bytes in lower-case hexadecimal, as stamps write a digest.
std::string Hex(const unsigned char* bytes, size_t n);

// Where a redirect may lead: the same scheme or a stronger one (http to
// https, never back) on the same server (host and port; http's default port
// may become https's), or to a server the installation names in the file
// QVDownLoad.ini beside this library:
//   [Redirects]
//   AllowedHosts=mirror.example.com, 10.0.0.5:8080
// (a host alone allows any of its ports). The scheme rule holds for those too.
class RedirectPolicy {
 public:
  explicit RedirectPolicy(std::vector<std::string> allowedHosts = {}) : allowed_(std::move(allowedHosts)) {}
  static RedirectPolicy OfInstallation();
  // Why the redirect from from to to is not followed; "" when it is.
  std::string Refusal(const Url& from, const Url& to) const;

 private:
  std::vector<std::string> allowed_;  // lower case
};
// AllowedHosts of section [Redirects] (names in any case; entries separated
// by blanks, commas or semicolons); nothing when the file is missing.
std::vector<std::string> AllowedHosts(const std::string& iniFile);
// The folder this library was loaded from, with its trailing separator.
std::string LibraryFolder();
inline constexpr int kMaxRedirects = 5;

// The smallest rate a transfer keeps up over any stretch of the time-out, and
// how many time-outs the whole transfer (redirects included) may take.
inline constexpr long kMinBytesPerSecond = 1024;
inline constexpr long kDeadlineTimeouts = 5;

// Fetches source (an http, https or file URL, or an absolute path: a folder
// of the machine or, on Windows, of a share) into
// target, which must not exist yet; it is created for this process alone.
// A partial target is removed. timeoutSeconds bounds connecting and any
// stretch of that length slower than kMinBytesPerSecond, and the whole
// transfer must be done within kDeadlineTimeouts times it. Redirects are
// followed as policy allows, at most five; a refused one names its target.
// A file of more than maxBytes is refused. Returns the bytes received;
// *httpCode gets the server's answer (0 for files).
long long Fetch(const std::string& source, const std::string& target, const std::string& agent, long timeoutSeconds,
                long long maxBytes, long* httpCode, const RedirectPolicy& policy);

// Unpacks the zip archive into folder (which must exist). Every entry must be
// a regular file with a plain name (ArchiveRules.h: no folder part, no "." or
// "..", none that Windows cannot hold, none twice in any case) that declares
// its size; at most 64 entries, 1 GiB unpacked in all and (above 1 MiB) 100
// times the archive's size. An archive breaking any of these is
// refused before anything is written; an entry holding more than it declares
// is refused while it is written. Each file is written beside its destination
// and renamed over it once the whole archive has been read; the folder is
// synced once at the end. Returns the number of files.
int Unpack(const std::string& archive, const std::string& folder);

}  // namespace qvdownload
