// The automation layer's shared part: an object from a library's factory
// export (every object on Linux; on Windows those a registry file maps to a
// library) and the late-bound call.
#include "platform/os/ComObj.h"
#include "platform/os/ComObjInternal.h"

#include <exception>
#include <memory>

#include "helmsor/AutoObject.h"
#include "helmsor/Exceptions.h"
#include "platform/os/Env.h"
#include "platform/os/Host.h"
#include "platform/os/Registry.h"

namespace helmsor {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string MappedServer(const std::string& progID) {
  std::string path;
  if (progID.empty() ||
      !CurrentEnv()->GetRegistry().ReadString(RegRoot::ClassesRoot, progID + "\\InprocServer32", "", &path))
    return {};
  return path;
}

Variant CreateFromLibrary(const std::string& progID, const std::string& path) {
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


}  // namespace helmsor
