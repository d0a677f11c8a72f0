// An operator's "VCHX12S.dll" means the file in the current folder when it
// is there (as on Linux); the DLLs it needs are looked up beside it first.
#include "JobLibrary.h"
#include "RunLibrary.h"
#include "platform/values/WinText.h"

namespace btsvr {

JobLibrary::JobLibrary(const std::string& path) {
  std::wstring file = helmsor::win::Wide(path);
  std::wstring full(MAX_PATH, L'\0');
  DWORD n = GetFullPathNameW(file.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  DWORD flags = LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
  if (n > 0 && n < full.size() && GetFileAttributesW(full.c_str()) != INVALID_FILE_ATTRIBUTES) {
    full.resize(n);
    file = full;
    flags |= LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR;
  }
  handle_ = LoadLibraryExW(file.c_str(), nullptr, flags);
  if (handle_ == nullptr) throw LibraryError("cannot load " + path + ": " + helmsor::win::ErrorText(GetLastError()));
}

JobLibrary::~JobLibrary() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* JobLibrary::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace btsvr
