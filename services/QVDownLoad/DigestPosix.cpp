// The SHA-256 of a file through OpenSSL.
#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include "QVDownLoad.h"

namespace qvdownload {

// An empty result never equals a stamp's 64 digits, so NeedsDownload then asks for the download.
std::string FileSha256(const std::string& file) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) return {};
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return {};
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
    if (EVP_DigestUpdate(ctx.get(), buf, n) != 1) return {};
  // fread returns 0 at the end and on an error alike; without this check a half-read file would
  // get a digest.
  if (std::ferror(f.get())) return {};
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) return {};
  return Hex(md, len);
}

}  // namespace qvdownload
