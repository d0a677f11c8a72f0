// Shared by the substitute services: the one export every service library
// has, and the refusal of a method a service does not have.
#pragma once

#include <exception>
#include <string>

#include "helmsor/AutoObject.h"
#include "helmsor/Exceptions.h"
#include "platform/values/Text.h"

namespace helmsor::services {

// The factory body: a new T when progId is the one this library serves
// (compared ignoring case, as program identifiers are), nullptr with a reason
// otherwise. Nothing escapes through the C export.
template <class T>
AutoObject* CreateServiceObject(const char* progId, const char** error, const char* served) {
  if (error) *error = nullptr;
  if (!progId || !SameText(progId, served)) {
    if (error) *error = "this library serves another program identifier";
    return nullptr;
  }
  try {
    return new T();
  } catch (const std::exception&) {
    if (error) *error = "the service could not be constructed";
    return nullptr;
  }
}

[[noreturn]] inline void UnknownMethod(const char* progId, const std::string& method) {
  throw Exception(std::string(progId) + " has no method \"" + method + "\"");
}

}  // namespace helmsor::services

// Defines the library's export for service class T serving progId.
#define HELMSOR_SERVICE_EXPORT(T, progId)                                                       \
  extern "C" __attribute__((visibility("default"))) helmsor::AutoObject* HelmsorCreateObject( \
      const char* requested, const char** error) {                                             \
    return helmsor::services::CreateServiceObject<T>(requested, error, progId);                \
  }
