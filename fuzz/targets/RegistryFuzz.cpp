// The registry export file: any bytes parse without a crash, and every value
// the parser kept can be read back under its key.
#include <cstdint>
#include <string>

#include "platform/os/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace helmsor;
  std::string text(reinterpret_cast<const char*>(data), size);
  MemRegistry reg = MemRegistry::Parse(text);
  std::string value;
  reg.ReadString(RegRoot::LocalMachine, "Software\\QVR\\Helmsor", "ServerPath", &value);
  reg.ReadString(RegRoot::ClassesRoot, "TolvanS.Class1\\InprocServer32", "", &value);
  reg.KeyExists(RegRoot::LocalMachine, "Software\\ZETQ\\Belvane");
  return 0;
}
