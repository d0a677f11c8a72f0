// The stamp compare: the published file's SHA-256 against the local file's.
#include <cctype>
#include <sstream>

#include "QVDownLoad.h"

namespace qvdownload {

namespace {

// The digest of the stamp in lower case, "" when it carries none (or two).
std::string StampDigest(const std::string& stamp) {
  std::istringstream fields(stamp);
  std::string field, digest;
  int found = 0;
  while (fields >> field) {
    if (field.size() < 7) continue;
    std::string kind = field.substr(0, 7);
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (kind != "sha256:") continue;
    ++found;
    digest = field.substr(7);
  }
  if (found != 1 || digest.size() != 64) return {};
  for (char& c : digest) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return digest;
}

}  // namespace

std::string Hex(const unsigned char* bytes, size_t n) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 15];
  }
  return out;
}

bool NeedsDownload(const std::string& stamp, const std::string& file) {
  std::string want = StampDigest(stamp);
  return want.empty() || FileSha256(file) != want;
}

}  // namespace qvdownload
