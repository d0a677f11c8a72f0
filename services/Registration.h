// The registry lines that register the substitute services, for installers
// and tests: appended to a registry file (after its "Windows Registry Editor
// Version 5.00" line), they make every service's program identifier name its
// library in libDir, e.g.
//   [HKEY_CLASSES_ROOT\TolvanS.Class1\InprocServer32]
//   @="/opt/helmsor/lib/TolvanS.so"
// (TolvanS.dll on Windows).
#pragma once

#include <string>

#include "platform/os/Paths.h"

namespace helmsor::services {

struct ServiceRegistration {
  const char* progID;
  const char* library;  // the ERP's file name, mapped to the platform's in the library folder
  const char* clsid;    // the COM class id the Windows build registers (DllRegisterServer)
};

inline constexpr ServiceRegistration kServiceRegistrations[] = {
    {"TolvanS.Class1", "TolvanS.dll", "{CAA08A0B-2909-4F44-A914-9A5BE6FEA696}"},
    {"Brokma.TxnManager", "BrokmaS.dll", "{378AC191-EF5D-457E-B810-70B7408D9C7D}"},
    {"VardekS.Class1", "VardekS.dll", "{073018A3-5251-45CD-8B64-2287DDDC2413}"},
};

// A registry-file string value: backslash and quotation mark escaped.
inline std::string RegistryQuoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// One key per service, with CR LF line ends and a blank line after each.
inline std::string ServiceRegistryEntries(const std::string& libDir) {
  std::string dir = IncludeTrailingSeparator(libDir);
  std::string out;
  for (const ServiceRegistration& r : kServiceRegistrations)
    out += std::string("[HKEY_CLASSES_ROOT\\") + r.progID + "\\InprocServer32]\r\n@=" +
           RegistryQuoted(dir + PlatformLibraryName(r.library)) + "\r\n\r\n";
  return out;
}

}  // namespace helmsor::services
