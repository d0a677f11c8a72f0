// The stamp compare: the published file's SHA-256 against the local file's.
#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <memory>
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

// The file's SHA-256 in lower-case hexadecimal, "" when it cannot be read.
std::string FileDigest(const std::string& file) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) return {};
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return {};
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
    if (EVP_DigestUpdate(ctx.get(), buf, n) != 1) return {};
  if (std::ferror(f.get())) return {};
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) return {};
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

}  // namespace

bool NeedsDownload(const std::string& stamp, const std::string& file) {
  std::string want = StampDigest(stamp);
  return want.empty() || FileDigest(file) != want;
}

}  // namespace qvdownload
