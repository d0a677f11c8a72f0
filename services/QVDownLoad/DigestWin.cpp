// The SHA-256 of a file through bcrypt.
#include "QVDownLoad.h"
#include "platform/values/WinText.h"

#include <bcrypt.h>

#include <vector>

namespace qvdownload {

using helmsor::win::Wide;

std::string FileSha256(const std::string& file) {
  // Sharing all three ways keeps this read from blocking others that write, rename or delete the
  // file meanwhile.
  HANDLE f = CreateFileW(Wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  BCRYPT_ALG_HANDLE alg = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  unsigned char md[32];
  // A failed step leaves ok false: the loop is then skipped and control still reaches the clean-up
  // below, where null handles are passed over.
  bool ok = BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
            BCRYPT_SUCCESS(BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0));
  std::vector<unsigned char> buf(1 << 16);
  for (DWORD n = 0; ok;) {
    // A successful read of 0 bytes is the end of the file.
    if (!ReadFile(f, buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr)) ok = false;
    else if (n == 0) break;
    else ok = BCRYPT_SUCCESS(BCryptHashData(hash, buf.data(), n, 0));
  }
  ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(hash, md, sizeof md, 0));
  // The hash goes before the provider it was created from.
  if (hash) BCryptDestroyHash(hash);
  if (alg) BCryptCloseAlgorithmProvider(alg, 0);
  CloseHandle(f);
  return ok ? Hex(md, sizeof md) : std::string();
}

}  // namespace qvdownload
