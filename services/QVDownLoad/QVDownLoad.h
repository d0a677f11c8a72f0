// The download library's inner parts, behind its C entry points (Exports.cpp).
//
// Every function here reports failure by raising DownloadError with a text
// that names what failed; the entry points turn it into their error buffer.
// Nothing here writes outside the file or folder it is given.
#pragma once

#include <stdexcept>
#include <string>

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

// Fetches source (an http, https or file URL, or an absolute path) into
// target, which must not exist yet; it is created for this process alone.
// A partial target is removed. timeoutSeconds bounds connecting and any
// stretch without data; a file of more than maxBytes is refused. Returns the
// bytes received; *httpCode gets the server's answer (0 for files).
long long Fetch(const std::string& source, const std::string& target, const std::string& agent, long timeoutSeconds,
                long long maxBytes, long* httpCode);

// Unpacks the zip archive into folder (which must exist). Every entry must be
// a regular file with a plain name (no folder part, no "." or ".."); an
// archive holding anything else is refused before anything is written. Each
// file is written beside its destination and renamed over it once the whole
// archive has been read. Returns the number of files.
int Unpack(const std::string& archive, const std::string& folder);

}  // namespace qvdownload
