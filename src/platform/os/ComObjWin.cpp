// Automation objects on Windows. A registry file (HELMSOR_REGISTRY) that maps
// the program identifier to a library is honoured as on Linux (installations
// made by the tests and the demo); otherwise COM creates the object:
// CLSIDFromProgID, CoCreateInstance of the in-process server, calls through
// IDispatch (GetIDsOfNames, Invoke; every argument by reference, so the
// callee's changes come back; its errors through EXCEPINFO). Before COM loads
// the server, the library its class id names is loaded here too and handed
// the host's hooks, as every library this framework loads is; both loads are
// the same module. GUIDs come from CoCreateGuid.
#include "platform/values/WinText.h"  // first: windows.h without its LoadLibrary macro

#include <objbase.h>

#include <memory>
#include <vector>

#include "helmsor/AutoObject.h"
#include "helmsor/Exceptions.h"
#include "platform/os/ComObj.h"
#include "platform/os/ComObjInternal.h"
#include "platform/os/Env.h"
#include "platform/os/Host.h"
#include "platform/os/Registry.h"
#include "platform/os/RegistryWin.h"
#include "platform/os/VariantComWin.h"

namespace helmsor {

namespace {

std::string ComError(HRESULT hr) { return win::ErrorText(static_cast<DWORD>(hr)); }

std::string GuidText(const GUID& g, bool braces) {
  wchar_t text[40];
  StringFromGUID2(g, text, 40);
  std::string s = win::Narrow(text, CP_UTF8);
  return braces ? s : s.substr(1, s.size() - 2);
}

class DispatchObject : public AutoObject {
 public:
  DispatchObject(std::string progID, IDispatch* dispatch, std::shared_ptr<DynLib> lib)
      : progID_(std::move(progID)), dispatch_(dispatch), lib_(std::move(lib)) {}
  ~DispatchObject() override {
    dispatch_->Release();  // before the library goes
  }

  Variant Invoke(const std::string& method, std::vector<Variant>& args) override {
    std::wstring name = win::Wide(method);
    LPOLESTR names[1] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (hr == DISP_E_UNKNOWNNAME) throw Exception(Quoted(progID_) + " has no method " + Quoted(method));
    if (FAILED(hr)) throw Exception("Cannot call " + Quoted(method) + " of " + Quoted(progID_) + ": " + ComError(hr));
    // Arguments go last first; each is a reference to a value of its own.
    std::vector<VARIANT> values(args.size()), refs(args.size());
    for (VARIANT& v : values) VariantInit(&v);
    struct Clear {
      std::vector<VARIANT>& v;
      ~Clear() {
        for (VARIANT& x : v) VariantClear(&x);
      }
    } clear{values};
    for (size_t i = 0; i < args.size(); ++i) {
      size_t slot = args.size() - 1 - i;
      win::ToVARIANT(args[i], &values[slot]);
      VariantInit(&refs[slot]);
      refs[slot].vt = VT_BYREF | VT_VARIANT;
      refs[slot].pvarVal = &values[slot];
    }
    DISPPARAMS params{refs.data(), nullptr, static_cast<UINT>(refs.size()), 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info{};
    hr = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &info, nullptr);
    if (hr == DISP_E_EXCEPTION) {
      if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
      std::string why = info.bstrDescription ? win::Narrow(std::wstring(info.bstrDescription, SysStringLen(info.bstrDescription)))
                                             : ComError(info.scode);
      SysFreeString(info.bstrSource);
      SysFreeString(info.bstrDescription);
      SysFreeString(info.bstrHelpFile);
      throw Exception(why);
    }
    if (FAILED(hr)) throw Exception("The call of " + Quoted(method) + " of " + Quoted(progID_) + " failed: " + ComError(hr));
    for (size_t i = 0; i < args.size(); ++i) args[i] = win::FromVARIANT(values[args.size() - 1 - i]);
    Variant out = win::FromVARIANT(result);
    VariantClear(&result);
    return out;
  }

 private:
  std::string progID_;
  IDispatch* dispatch_;
  std::shared_ptr<DynLib> lib_;
};

// The library a class id's InprocServer32 names in the system's registry,
// where COM itself looks (a registry file stands in for none of it).
std::string ClassServer(const CLSID& clsid) {
  std::string path;
  SystemRegistryInstance().ReadString(RegRoot::ClassesRoot, "CLSID\\" + GuidText(clsid, true) + "\\InprocServer32", "",
                                      &path);
  return path;
}

Variant CreateThroughCom(const std::string& progID) {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(win::Wide(progID).c_str(), &clsid);
  if (FAILED(hr))
    throw Exception("Automation object " + Quoted(progID) + " is not registered (" + ComError(hr) + ")");
  std::shared_ptr<DynLib> lib;
  std::string path = ClassServer(clsid);
  if (!path.empty()) {
    try {
      lib = CurrentEnv()->LoadLibrary(path);
    } catch (const EOSError& e) {
      throw EOSError("Automation object " + Quoted(progID) + ": " + e.Message(), e.ErrorCode());
    }
    HandHostHooks(*lib);
  }
  IDispatch* dispatch = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  if (hr == CO_E_NOTINITIALIZED)
    throw Exception("Automation object " + Quoted(progID) + " could not be created: COM is not initialised on this thread");
  if (FAILED(hr)) throw Exception("Automation object " + Quoted(progID) + " could not be created: " + ComError(hr));
  return Variant(std::shared_ptr<AutoObject>(new DispatchObject(progID, dispatch, std::move(lib))));
}

}  // namespace

Variant CreateOleObject(const std::string& progID) {
  std::string path = MappedServer(progID);
  if (!path.empty()) return CreateFromLibrary(progID, path);
  if (progID.empty()) throw Exception("Automation object \"\" is not registered");
  return CreateThroughCom(progID);
}

std::string RegisteredServer(const std::string& progID) {
  std::string path = MappedServer(progID);
  CLSID clsid;
  if (path.empty() && !progID.empty() && SUCCEEDED(CLSIDFromProgID(win::Wide(progID).c_str(), &clsid)))
    path = ClassServer(clsid);
  return path;
}

bool RegisterServer(const std::string& path) {
  std::unique_ptr<DynLib> lib = CurrentEnv()->LoadLibrary(path);
  using Register = HRESULT(STDAPICALLTYPE*)();
  auto reg = reinterpret_cast<Register>(lib->Symbol("DllRegisterServer"));
  if (reg == nullptr)
    throw EOSError("Cannot register \"" + path + "\": it has no DllRegisterServer (not an in-process COM server)",
                   ERROR_PROC_NOT_FOUND);
  HRESULT hr = reg();
  if (FAILED(hr)) throw EOSError("Cannot register \"" + path + "\": DllRegisterServer failed: " + ComError(hr), hr);
  return true;
}

ComApartment::ComApartment() {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  entered_ = hr == S_OK || hr == S_FALSE;  // S_FALSE: entered again, left again too
}

ComApartment::~ComApartment() {
  if (entered_) CoUninitialize();
}

std::string CreateGUIDText() {
  GUID g;
  HRESULT hr = CoCreateGuid(&g);
  if (FAILED(hr)) throw EOSError("Cannot create a GUID: " + ComError(hr), static_cast<int>(hr));
  return GuidText(g, false);
}

}  // namespace helmsor
