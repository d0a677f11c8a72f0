// Automation objects on Linux: the registry stand-in names the library of a
// program identifier (HKEY_CLASSES_ROOT\<ProgID>\InprocServer32); GUIDs from
// the C++ library's random source.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

#include "helmsor/Exceptions.h"
#include "platform/os/ComObj.h"
#include "platform/os/ComObjInternal.h"

namespace helmsor {

std::string RegisteredServer(const std::string& progID) { return MappedServer(progID); }

Variant CreateOleObject(const std::string& progID) {
  std::string path = RegisteredServer(progID);
  // An empty progID also ends here, since MappedServer returns an empty path for it.
  if (path.empty())
    throw Exception("Automation object " + Quoted(progID) + " is not registered (no HKEY_CLASSES_ROOT\\" + progID +
                    "\\InprocServer32)");
  return CreateFromLibrary(progID, path);
}

bool RegisterServer(const std::string&) { return false; }

ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;

std::string CreateGUIDText() {
  uint8_t b[16];
  // Covers both opening the random source and drawing from it, as either may throw; the caller
  // sees only EOSError.
  try {
    std::random_device rd;
    for (int i = 0; i < 16; i += 4) {
      uint32_t r = rd();
      // Splits each 32-bit draw into four bytes, lowest first, so four draws fill the array.
      for (int k = 0; k < 4; ++k) b[i + k] = static_cast<uint8_t>(r >> (8 * k));
    }
  } catch (const std::exception& e) {
    throw EOSError(std::string("Cannot create a GUID: no random source: ") + e.what(), ENOENT);
  }
  // Overwrites only the high four bits: 0xAB becomes 0x4B, so the third group starts with 4.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  // Fixes the top two bits and keeps six random ones: 0xFF becomes 0xBF. The fourth group
  // therefore starts with 8, 9, A or B.
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // 32 digits, 4 hyphens and the terminating null.
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

}  // namespace helmsor
