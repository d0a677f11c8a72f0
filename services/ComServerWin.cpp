// Every substitute service as an in-process COM server on Windows: the
// library's own object (its HelmsorCreateObject factory) behind IDispatch,
// one class factory, and the four exports COM and regsvr32 call. Which
// service this library is comes from its file name (Registration.h).
//
// IDispatch: no type information; any name gets a dispatch id (the object
// itself says which methods it has, so an unknown one fails in Invoke with
// the object's own text); Invoke takes positional arguments, by value or by
// reference (those are written back), and reports a failure as
// DISP_E_EXCEPTION with the service as the source and its message as the
// description. Nothing else leaves an export as a C++ exception.
#include "platform/values/WinText.h"  // first: windows.h without its LoadLibrary macro

#include <objbase.h>
#include <olectl.h>

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Registration.h"
#include "helmsor/AutoObject.h"
#include "platform/os/EnvDefaults.h"
#include "platform/os/VariantComWin.h"

extern "C" helmsor::AutoObject* HelmsorCreateObject(const char* progId, const char** error);

namespace {

using helmsor::services::ServiceRegistration;

std::atomic<long> liveObjects{0}, serverLocks{0};

HMODULE Self() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&Self), &self);
  return self;
}

std::wstring SelfPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(Self(), path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return L"";
    if (n < path.size()) return path.substr(0, n);
    path.resize(path.size() * 2);
  }
}

// The registration of the service this library is, by its file name.
const ServiceRegistration* Served() {
  std::wstring path = SelfPath();
  std::wstring file = path.substr(path.find_last_of(L"\\/") + 1);
  for (const ServiceRegistration& r : helmsor::services::kServiceRegistrations)
    if (_wcsicmp(file.c_str(), helmsor::win::Wide(r.library, CP_UTF8).c_str()) == 0) return &r;
  return nullptr;
}

bool ClassIdOf(const ServiceRegistration& r, CLSID* clsid) {
  return SUCCEEDED(CLSIDFromString(helmsor::win::Wide(r.clsid, CP_UTF8).c_str(), clsid));
}

BSTR Text(const std::string& processText) {
  std::u16string w = helmsor::AnsiToWide(processText);
  return SysAllocStringLen(reinterpret_cast<const wchar_t*>(w.data()), static_cast<UINT>(w.size()));
}

class Dispatch : public IDispatch {
 public:
  Dispatch(std::unique_ptr<helmsor::AutoObject> object, const char* progID) : object_(std::move(object)), progID_(progID) {
    ++liveObjects;
  }
  virtual ~Dispatch() { --liveObjects; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    if (n) *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    for (UINT i = 0; i < count; ++i) {
      size_t k = 0;
      while (k < names_.size() && _wcsicmp(names_[k].c_str(), names[i]) != 0) ++k;
      if (k == names_.size()) names_.emplace_back(names[i]);
      ids[i] = static_cast<DISPID>(k + 1);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* info, UINT* argError) override {
    if (id < 1 || static_cast<size_t>(id) > names_.size()) return DISP_E_MEMBERNOTFOUND;
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    if (params && params->cNamedArgs > 0) return DISP_E_NONAMEDARGS;
    UINT n = params ? params->cArgs : 0;
    try {
      std::vector<helmsor::Variant> args;
      for (UINT i = 0; i < n; ++i) {
        if (argError) *argError = n - 1 - i;
        args.push_back(helmsor::win::FromVARIANT(params->rgvarg[n - 1 - i]));
      }
      helmsor::Variant out = object_->Invoke(helmsor::win::Narrow(names_[id - 1]), args);
      for (UINT i = 0; i < n; ++i) {
        VARIANT& a = params->rgvarg[n - 1 - i];
        if (a.vt == (VT_BYREF | VT_VARIANT) && a.pvarVal) {
          VariantClear(a.pvarVal);
          helmsor::win::ToVARIANT(args[i], a.pvarVal);
        }
      }
      if (result) {
        VariantInit(result);
        helmsor::win::ToVARIANT(out, result);
      }
      return S_OK;
    } catch (const std::exception& e) {
      if (info) {
        *info = EXCEPINFO{};
        info->bstrSource = Text(progID_);
        info->bstrDescription = Text(e.what());
        info->scode = E_FAIL;
      }
      return DISP_E_EXCEPTION;
    }
  }

 private:
  std::atomic<ULONG> refs_{1};
  std::unique_ptr<helmsor::AutoObject> object_;
  const char* progID_;
  std::vector<std::wstring> names_;
};

class Factory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // The one factory is static: its count does not decide its life.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    const ServiceRegistration* r = Served();
    if (r == nullptr) return E_UNEXPECTED;
    const char* why = nullptr;
    std::unique_ptr<helmsor::AutoObject> object(HelmsorCreateObject(r->progID, &why));
    if (!object) return E_FAIL;
    Dispatch* d;
    try {
      d = new Dispatch(std::move(object), r->progID);
    } catch (const std::exception&) {
      return E_OUTOFMEMORY;
    }
    HRESULT hr = d->QueryInterface(riid, out);
    d->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    lock ? ++serverLocks : --serverLocks;
    return S_OK;
  }
};

Factory factory;

// The system's error code of a failed write (ERROR_ACCESS_DENIED without an
// administrator's rights), ERROR_SUCCESS when written.
LONG SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY k;
  LONG rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
  return rc;
}

}  // namespace

extern "C" {

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  const ServiceRegistration* r = Served();
  CLSID mine;
  if (r == nullptr || !ClassIdOf(*r, &mine) || !IsEqualCLSID(rclsid, mine)) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(riid, out);
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() { return liveObjects == 0 && serverLocks == 0 ? S_OK : S_FALSE; }

// HKEY_CLASSES_ROOT\<ProgID>\CLSID and HKEY_CLASSES_ROOT\CLSID\{...} with its
// ProgID and InprocServer32 (this file, apartment-threaded). Writing below
// HKEY_CLASSES_ROOT takes an administrator on Windows: a refused write comes
// back as its system error (HRESULT_FROM_WIN32), so the caller can say why.
HRESULT STDAPICALLTYPE DllRegisterServer() {
  const ServiceRegistration* r = Served();
  if (r == nullptr) return SELFREG_E_CLASS;
  std::wstring progID = helmsor::win::Wide(r->progID, CP_UTF8), clsid = helmsor::win::Wide(r->clsid, CP_UTF8);
  std::wstring key = L"CLSID\\" + clsid;
  const struct {
    std::wstring key;
    const wchar_t* name;
    std::wstring value;
  } values[] = {{progID, nullptr, progID},
                {progID + L"\\CLSID", nullptr, clsid},
                {key, nullptr, progID},
                {key + L"\\ProgID", nullptr, progID},
                {key + L"\\InprocServer32", nullptr, SelfPath()},
                {key + L"\\InprocServer32", L"ThreadingModel", L"Apartment"}};
  for (const auto& v : values)
    if (LONG rc = SetValue(v.key, v.name, v.value); rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  return S_OK;
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
  const ServiceRegistration* r = Served();
  if (r == nullptr) return SELFREG_E_CLASS;
  std::wstring progID = helmsor::win::Wide(r->progID, CP_UTF8), clsid = helmsor::win::Wide(r->clsid, CP_UTF8);
  LONG a = RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + clsid).c_str());
  LONG b = RegDeleteTreeW(HKEY_CLASSES_ROOT, progID.c_str());
  bool ok = (a == ERROR_SUCCESS || a == ERROR_FILE_NOT_FOUND) && (b == ERROR_SUCCESS || b == ERROR_FILE_NOT_FOUND);
  return ok ? S_OK : SELFREG_E_CLASS;
}

}  // extern "C"
