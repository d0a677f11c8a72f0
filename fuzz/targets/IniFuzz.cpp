// The INI reader: any bytes parse without a crash; an integer setting is
// either the default or a value whose text is exactly that number.
#include <charconv>
#include <cstdint>
#include <string>

#include "../FuzzCheck.h"
#include "platform/os/IniFile.h"
#include "platform/values/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace helmsor;
  std::string text(reinterpret_cast<const char*>(data), size);
  TIniFile ini = TIniFile::FromText("fuzz.ini", text);
  for (const char* section : {"DBE Setting", "BATCH Setting"}) {
    for (const auto& [key, value] : ini.ReadSection(section)) {
      // A key the section lists is found: its value does not depend on the
      // default (no single marker would do, a value can equal any text).
      FUZZ_CHECK(ini.ReadString(section, key, "a") == ini.ReadString(section, key, "b"));
      int n = ini.ReadInteger(section, key, -7);
      if (n != -7) {
        // Only a value that is wholly a decimal number counts.
        std::string digits = Trim(ini.ReadString(section, key, ""));
        if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
        int back = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), back);
        FUZZ_CHECK(ec == std::errc() && end == digits.data() + digits.size() && back == n);
      }
    }
  }
  ini.ReadInteger("DBE Setting", "MainConnectionTimeOut", 300);
  return 0;
}
