// Connection strings: any text parses or is refused as malformed; what is built from the parsed items
// parses back to the same items, and the text shown in errors never holds a
// password value.
#include <cstdint>
#include <string>

#include "../FuzzCheck.h"
#include "db/ConnectionString.h"
#include "helmsor/Exceptions.h"
#include "platform/values/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using helmsor::db::ConnectionString;
  std::string text(reinterpret_cast<const char*>(data), size);
  ConnectionString cs;
  try {
    cs = ConnectionString::Parse(text);
  } catch (const helmsor::EDatabaseError&) {
    return 0;  // a malformed text is refused with its entry named
  }
  ConnectionString again = ConnectionString::Parse(cs.ToString());
  FUZZ_CHECK(again.Items() == cs.Items());
  ConnectionString shown = ConnectionString::Parse(cs.Describe());
  for (const auto& [key, value] : shown.Items())
    FUZZ_CHECK(!helmsor::SameText(key, "Password") && !helmsor::SameText(key, "PWD"));
  return 0;
}
