// The folder of the loaded library, from its module handle.
#include "QVDownLoad.h"
#include "platform/values/WinText.h"

namespace qvdownload {

using helmsor::win::Narrow;

std::string LibraryFolder() {
  HMODULE self = nullptr;
  // Finds the module by an address inside it, since a null handle would name the program's
  // executable; the load count stays as it was.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&LibraryFolder), &self))
    return {};
  wchar_t path[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(self, path, MAX_PATH * 4);
  // A return of the full 1040 characters means the path was cut.
  if (n == 0 || n >= MAX_PATH * 4) return {};
  std::string p = Narrow(std::wstring(path, n));
  size_t sep = p.find_last_of("\\/");
  return sep == std::string::npos ? std::string() : p.substr(0, sep + 1);
}

}  // namespace qvdownload
