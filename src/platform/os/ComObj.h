// ComObj: creating automation objects by program identifier, calling them by
// method name, and making GUIDs.
//
// On Linux a program identifier is registered as the default value of
// HKEY_CLASSES_ROOT\<ProgID>\InprocServer32 in the registry stand-in: the
// shared library that serves it. On Windows the same entry in a registry file
// (HELMSOR_REGISTRY) is honoured first; otherwise the object comes from COM
// (CLSIDFromProgID, CoCreateInstance of an in-process server, IDispatch,
// ComObjWin.cpp), in the calling thread's apartment (ComApartment). CreateOleObject loads that library, asks its
// HELMSOR_AUTOMATION_FACTORY export for the object and hands it back inside a
// Variant (VarType::Dispatch). The library stays loaded while any object made
// from it lives; the last Variant to let go deletes the object, then releases
// the library.
//
// Every failure raises: EOSError when the library cannot be loaded, Exception
// otherwise, the message naming the program identifier or the method. A
// failed creation leaves nothing loaded.
#pragma once

#include <string>
#include <vector>

#include "helmsor/Variant.h"

namespace helmsor {

// The object registered under progID.
Variant CreateOleObject(const std::string& progID);

// The library registered to serve progID, as CreateOleObject finds it: the
// registry's HKEY_CLASSES_ROOT\<ProgID>\InprocServer32 and, on Windows, else
// COM's registration (<ProgID>\CLSID, then that class id's InprocServer32).
// Empty when progID is not registered.
std::string RegisteredServer(const std::string& progID);

// Registers the in-process server library at path with the system as
// regsvr32 does: loads it and calls its DllRegisterServer. False on Linux,
// where program identifiers are registered by the registry file alone.
// Raises EOSError naming the library and the system's reason when it cannot
// be loaded, lacks the export, or its registration fails.
bool RegisterServer(const std::string& path);

// Calls method on the automation object held by obj. args are passed by
// reference: the callee may change them. Raises Exception when obj holds no
// object; a failure of the call comes back as Exception with the callee's
// message.
Variant OleInvoke(const Variant& obj, const std::string& method, std::vector<Variant>& args);

// A new random (version 4) GUID as 36 characters: upper-case hexadecimal
// digits in groups of 8, 4, 4, 4 and 12 joined by hyphens, without braces.
// Raises EOSError when the system has no random source.
std::string CreateGUIDText();

// The calling thread's COM apartment (single-threaded), entered for the
// object's lifetime, as a batch server does on a run's thread before the job
// creates its services. Does nothing on Linux; on Windows a thread already
// in an apartment keeps it.
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool entered_ = false;
};

}  // namespace helmsor
