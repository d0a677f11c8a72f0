/*
 * Loads the library into this process and calls its DllUnregisterServer, throwing when the export
 * is missing or returns a failing HRESULT.
 */
#include "platform/values/WinText.h"  // first: windows.h without its LoadLibrary macro

#include <stdexcept>

#include "platform/os/Env.h"
#include "support/ServerRegistration.h"

namespace helmsor::test {

void UnregisterServer(const std::string& library) {
  // Held across the call, since the function pointer leads into the library.
  auto lib = Env::Default()->LoadLibrary(library);
  auto unregister = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(lib->Symbol("DllUnregisterServer"));
  if (unregister == nullptr || FAILED(unregister())) throw std::runtime_error("cannot unregister " + library);
}

}  // namespace helmsor::test
