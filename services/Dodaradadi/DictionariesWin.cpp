// The "opencc" folder beside Dodaradadi.dll. OpenCC opens its files with the
// narrow C library calls, which take the ANSI code page: the path is handed
// over in it.
#include "Dictionaries.h"
#include "platform/values/WinText.h"

namespace dodaradadi {

std::string ConfigPath(const char* name) {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ConfigPath), &self);
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return name;  // no folder to look in: OpenCC reports the missing file
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  path.resize(path.find_last_of(L"\\/") + 1);
  return helmsor::win::Narrow(path) + "opencc\\" + name;
}

}  // namespace dodaradadi
