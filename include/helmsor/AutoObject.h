// Automation objects: the stand-in for COM late binding.
//
// A service library exports HELMSOR_AUTOMATION_FACTORY, which creates the
// object for a program identifier. Calls go by method name; arguments are a
// vector the callee may change (that is how by-reference arguments come back).
// Objects are shared and released when the last Variant holding them lets go.
#pragma once

#include <string>
#include <vector>

#include "helmsor/Variant.h"

namespace helmsor {

class AutoObject {
 public:
  virtual ~AutoObject() = default;
  // Raises helmsor::Exception for an unknown method or a failed call.
  virtual Variant Invoke(const std::string& method, std::vector<Variant>& args) = 0;
};

}  // namespace helmsor

#define HELMSOR_AUTOMATION_FACTORY "HelmsorCreateObject"

extern "C" {
// Returns a new object for progId (the caller takes ownership), or nullptr when
// this library does not serve progId or refuses to create it; *error then
// points at a static text that says why (may be left null).
typedef helmsor::AutoObject* (*HelmsorCreateObjectFunc)(const char* progId, const char** error);
}
