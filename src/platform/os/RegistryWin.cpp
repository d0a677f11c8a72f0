// The real registry, read-only: HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT
// through the registry API; names and values in the process code page.
#include "platform/os/RegistryWin.h"

#include "platform/values/WinText.h"

namespace helmsor {

namespace {

HKEY RootKey(RegRoot root) { return root == RegRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT; }

class SystemRegistry : public Registry {
 public:
  bool KeyExists(RegRoot root, const std::string& key) const override {
    HKEY k = nullptr;
    if (RegOpenKeyExW(RootKey(root), win::Wide(key).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
  }

  bool ReadString(RegRoot root, const std::string& key, const std::string& name, std::string* value) const override {
    std::wstring wkey = win::Wide(key), wname = win::Wide(name);
    DWORD bytes = 0;
    // REG_EXPAND_SZ values come back expanded, as REG_SZ.
    const DWORD flags = RRF_RT_REG_SZ;
    if (RegGetValueW(RootKey(root), wkey.c_str(), wname.c_str(), flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
      return false;
    std::wstring buf(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
    if (RegGetValueW(RootKey(root), wkey.c_str(), wname.c_str(), flags, nullptr, buf.data(), &bytes) != ERROR_SUCCESS)
      return false;
    buf.resize(wcsnlen(buf.c_str(), buf.size()));
    *value = win::Narrow(buf);
    return true;
  }
};

}  // namespace

const Registry& SystemRegistryInstance() {
  static SystemRegistry registry;
  return registry;
}

}  // namespace helmsor
