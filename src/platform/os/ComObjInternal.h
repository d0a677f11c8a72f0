// Internal to the automation layer (ComObj*.cpp).
#pragma once

#include <string>

#include "helmsor/Variant.h"

namespace helmsor {

std::string Quoted(const std::string& s);
// The library the registry maps progID to (the default value of
// HKEY_CLASSES_ROOT\<ProgID>\InprocServer32: on Linux the registry
// stand-in, on Windows a registry file), or empty.
std::string MappedServer(const std::string& progID);
// The object progID from the HELMSOR_AUTOMATION_FACTORY export of the
// library at path, which the host's hooks are handed and which stays loaded
// while the object lives.
Variant CreateFromLibrary(const std::string& progID, const std::string& path);

}  // namespace helmsor
