// The automation layer over the registry stand-in and the Env's library
// loader.
#include "platform/os/ComObj.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <random>

#include "helmsor/AutoObject.h"
#include "helmsor/Exceptions.h"
#include "platform/os/Env.h"
#include "platform/os/Host.h"
#include "platform/os/Registry.h"

namespace helmsor {

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string ServerLibrary(const std::string& progID) {
  std::string path;
  if (progID.empty() ||
      !CurrentEnv()->GetRegistry().ReadString(RegRoot::ClassesRoot, progID + "\\InprocServer32", "", &path) ||
      path.empty())
    throw Exception("Automation object " + Quoted(progID) + " is not registered (no HKEY_CLASSES_ROOT\\" + progID +
                    "\\InprocServer32)");
  return path;
}

}  // namespace

Variant CreateOleObject(const std::string& progID) {
  std::string path = ServerLibrary(progID);
  std::shared_ptr<DynLib> lib;
  try {
    lib = CurrentEnv()->LoadLibrary(path);
  } catch (const EOSError& e) {
    throw EOSError("Automation object " + Quoted(progID) + ": " + e.Message(), e.ErrorCode());
  }
  HandHostHooks(*lib);
  auto factory = reinterpret_cast<HelmsorCreateObjectFunc>(lib->Symbol(HELMSOR_AUTOMATION_FACTORY));
  if (!factory)
    throw Exception("Automation object " + Quoted(progID) + ": library " + Quoted(path) + " has no export " +
                    HELMSOR_AUTOMATION_FACTORY);
  const char* why = nullptr;
  AutoObject* raw = nullptr;
  try {
    raw = factory(progID.c_str(), &why);
  } catch (const std::exception& e) {
    throw Exception("Automation object " + Quoted(progID) + " could not be created: " + e.what());
  }
  if (!raw)
    throw Exception("Automation object " + Quoted(progID) + " could not be created" +
                    (why && *why ? std::string(": ") + why : std::string()));
  // The object's code lives in the library: delete it first, then let go of
  // the library.
  std::shared_ptr<AutoObject> obj(raw, [lib](AutoObject* o) mutable {
    delete o;
    lib.reset();
  });
  return Variant(std::move(obj));
}

Variant OleInvoke(const Variant& obj, const std::string& method, std::vector<Variant>& args) {
  if (obj.Type() != VarType::Dispatch || !obj.AsObject())
    throw Exception("Cannot call " + Quoted(method) + ": the variant holds no automation object");
  try {
    return obj.AsObject()->Invoke(method, args);
  } catch (const std::exception& e) {
    // Raised again as this library's own class: the callee's exception type
    // belongs to its library, which may be unloaded before this is caught.
    throw Exception(e.what());
  }
}

std::string CreateGUIDText() {
  uint8_t b[16];
  try {
    std::random_device rd;
    for (int i = 0; i < 16; i += 4) {
      uint32_t r = rd();
      for (int k = 0; k < 4; ++k) b[i + k] = static_cast<uint8_t>(r >> (8 * k));
    }
  } catch (const std::exception& e) {
    throw EOSError(std::string("Cannot create a GUID: no random source: ") + e.what(), ENOENT);
  }
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

}  // namespace helmsor
