// Takes a service library's registration with the system away again, as
// `regsvr32 /u` does (its DllUnregisterServer): on Windows, where btsvr
// install registers the services with COM. Nothing on Linux, where the
// registry file is the only registration.
#pragma once

#include <string>

namespace helmsor::test {

void UnregisterServer(const std::string& library);

}  // namespace helmsor::test
