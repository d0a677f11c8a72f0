// The stored-password coding: one hexadecimal pair per byte, byte i rotated
// right by (i mod 8) bits when encoding and back left when decoding.
#include "config/LibServer.h"

#include "helmsor/Exceptions.h"
#include "platform/os/EnvDefaults.h"

namespace helmsor {

namespace {

uint8_t RotateRight(uint8_t b, unsigned n) {
  n %= 8;
  return n == 0 ? b : static_cast<uint8_t>((b >> n) | (b << (8 - n)));
}

uint8_t RotateLeft(uint8_t b, unsigned n) {
  n %= 8;
  return n == 0 ? b : static_cast<uint8_t>((b << n) | (b >> (8 - n)));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string EncodeSQLSa(const std::string& password) {
  static const char kHex[] = "0123456789abcdef";
  const std::string& p = password.empty() ? std::string(kEmptyPasswordMarker) : password;
  std::string hex;
  hex.reserve(p.size() * 2);
  for (size_t i = 0; i < p.size(); ++i) {
    uint8_t b = RotateRight(static_cast<uint8_t>(p[i]), static_cast<unsigned>((i + 1) % 8));
    hex += kHex[b >> 4];
    hex += kHex[b & 0x0f];
  }
  return hex.empty() ? std::string(kNeverEncodedMarker) : hex;
}

std::string DecodeSQLSa(const std::string& encoded) noexcept {
  try {
    std::string plain;
    for (size_t i = 1; encoded.size() >= 2 * i; ++i) {
      int hi = HexDigit(encoded[2 * i - 2]), lo = HexDigit(encoded[2 * i - 1]);
      if (hi < 0 || lo < 0)
        // The pair itself is not named: it is part of a secret.
        throw EConvertError("pair " + std::to_string(i) +
                            " of the encoded password is not a hexadecimal number");
      plain += static_cast<char>(RotateLeft(static_cast<uint8_t>(hi * 16 + lo), static_cast<unsigned>(i % 8)));
    }
    return plain == kEmptyPasswordMarker ? std::string() : plain;
  } catch (const std::exception& e) {
    try {
      WriteErrorReport(&e, "DecodeSQLSa", FromUtf8("解析 Sa 时发生错误!"));
    } catch (...) {
      // The report is best effort; the caller still gets the error marker.
    }
    return kPasswordErrorMarker;
  }
}

}  // namespace helmsor
