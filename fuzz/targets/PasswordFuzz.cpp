// Password decoding takes whatever a configuration file holds: it never
// crashes and never raises.
#include <cstdint>
#include <string>

#include "config/LibServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  (void)helmsor::DecodeSQLSa(text);
  return 0;
}
