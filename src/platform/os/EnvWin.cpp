// The Windows Env: files by wide-character path, libraries through
// LoadLibraryExW, the real registry (or the registry file when
// HELMSOR_REGISTRY names one, so the same tests run on both platforms), the
// ANSI code page, the user and the clock. Paths are in the ANSI code page.
#include <atomic>
#include <filesystem>
#include <mutex>

#include "helmsor/Exceptions.h"
#include "platform/values/DateTime.h"
#include "platform/os/Env.h"
#include "platform/os/Paths.h"
#include "platform/os/RegistryWin.h"
#include "platform/values/WinText.h"

namespace helmsor {

namespace {

using win::ErrorText;
using win::Wide;

int Code(DWORD err) { return static_cast<int>(err); }

bool Missing(DWORD err) { return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND; }

class WinDynLib : public DynLib {
 public:
  WinDynLib(HMODULE module, std::string path) : module_(module), path_(std::move(path)) {}
  ~WinDynLib() override { FreeLibrary(module_); }
  void* Symbol(const std::string& name) override {
    return reinterpret_cast<void*>(GetProcAddress(module_, name.c_str()));
  }
  const std::string& Path() const override { return path_; }

 private:
  HMODULE module_;
  std::string path_;
};

void WriteAll(HANDLE h, std::string_view content, const std::string& path) {
  while (!content.empty()) {
    DWORD chunk = content.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(content.size());
    DWORD written = 0;
    if (!WriteFile(h, content.data(), chunk, &written, nullptr)) {
      DWORD err = GetLastError();
      throw EInOutError("Cannot write file \"" + path + "\": " + ErrorText(err), Code(err));
    }
    content.remove_prefix(written);
  }
}

// OPEN_ALWAYS appends to a file that is there; CREATE_NEW refuses one (a
// link too), for a file that must be new.
HANDLE OpenForAppend(const std::string& path, DWORD disposition = OPEN_ALWAYS) {
  HANDLE h = CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    throw EInOutError("Cannot append to file \"" + path + "\": " + ErrorText(err), Code(err));
  }
  return h;
}

double LocalDateTime(const SYSTEMTIME& t) {
  DateTimeParts p;
  p.year = t.wYear;
  p.month = t.wMonth;
  p.day = t.wDay;
  p.hour = t.wHour;
  p.minute = t.wMinute;
  p.second = t.wSecond;
  p.msec = t.wMilliseconds;
  return EncodeDateTime(p);
}

class WinFileLock : public FileLock {
 public:
  WinFileLock(HANDLE h, std::string path) : h_(h), path_(std::move(path)) {}
  ~WinFileLock() override { CloseHandle(h_); }  // closing the handle releases the lock
  const std::string& Path() const override { return path_; }

 private:
  HANDLE h_;
  std::string path_;
};

class WinAppendableFile : public AppendableFile {
 public:
  WinAppendableFile(HANDLE h, std::string path) : h_(h), path_(std::move(path)) {}
  ~WinAppendableFile() override { CloseHandle(h_); }
  void Append(std::string_view data) override { WriteAll(h_, data, path_); }
  const std::string& Path() const override { return path_; }

 private:
  HANDLE h_;
  std::string path_;
};

// Marks this module, for LibraryDir.
void ModuleMarker() {}

class WinEnv : public Env {
 public:
  bool FileExists(const std::string& path) override {
    DWORD a = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool DirExists(const std::string& path) override {
    DWORD a = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool PathExists(const std::string& path) override {
    return !path.empty() && GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  void CreateDirs(const std::string& path) override {
    if (path.empty()) throw EOSError("Cannot create a folder with an empty name", ERROR_PATH_NOT_FOUND);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(Wide(path)), ec);
    if (ec && !DirExists(path)) throw EOSError("Cannot create folder \"" + path + "\": " + InTheWay(path, ec), ec.value());
  }

  // "File exists" alone would not say that a file stands where a folder must.
  std::string InTheWay(const std::string& path, const std::error_code& ec) {
    for (size_t p = path.find_first_of("/\\", 1); p != std::string::npos; p = path.find_first_of("/\\", p + 1)) {
      std::string part = path.substr(0, p);
      DWORD a = GetFileAttributesW(Wide(part).c_str());
      if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)) return part + " is a file, not a folder";
    }
    return ErrorText(static_cast<DWORD>(ec.value()));
  }

  bool ReadFile(const std::string& path, std::string* content) override {
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD err = GetLastError();
      if (Missing(err)) return false;
      throw EInOutError("Cannot read file \"" + path + "\": " + ErrorText(err), Code(err));
    }
    std::string out;
    char buf[65536];
    for (;;) {
      DWORD n = 0;
      if (!::ReadFile(h, buf, sizeof buf, &n, nullptr)) {
        DWORD err = GetLastError();
        CloseHandle(h);
        throw EInOutError("Cannot read file \"" + path + "\": " + ErrorText(err), Code(err));
      }
      if (n == 0) break;
      out.append(buf, n);
    }
    CloseHandle(h);
    *content = std::move(out);
    return true;
  }

  // Windows files take the access of their folder (its inherited ACL); the
  // private folders are below the user's own profile.
  void WriteFileAtomic(const std::string& path, std::string_view content, FileAccess) override {
    static std::atomic<unsigned> counter{0};
    std::string temp;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; h == INVALID_HANDLE_VALUE; ++attempt) {
      temp = path + ".tmp" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(counter++);
      h = CreateFileW(Wide(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      DWORD err = GetLastError();
      if (h == INVALID_HANDLE_VALUE && (err != ERROR_FILE_EXISTS || attempt > 100))
        throw EInOutError("Cannot write file \"" + path + "\": " + ErrorText(err), Code(err));
    }
    try {
      WriteAll(h, content, path);
      if (!FlushFileBuffers(h)) {
        DWORD err = GetLastError();
        throw EInOutError("Cannot write file \"" + path + "\": " + ErrorText(err), Code(err));
      }
    } catch (...) {
      CloseHandle(h);
      DeleteFileW(Wide(temp).c_str());
      throw;
    }
    CloseHandle(h);
    DWORD err = ReplaceWith(temp, path);
    if (err != ERROR_SUCCESS) {
      DeleteFileW(Wide(temp).c_str());
      throw EInOutError("Cannot write file \"" + path + "\": " + ErrorText(err), Code(err));
    }
  }

  // Moves temp over path. Windows refuses to replace a file that is mapped
  // (a loaded library, the updated modification library of a run) but lets
  // it be renamed: such a file is moved aside first, to "<path>.<n>.old",
  // removed now if nothing holds it any more, else at the next replace of
  // the same file (or, with the rights for it, at the next restart). The
  // process that loaded it keeps the old code; the next load gets the new.
  DWORD ReplaceWith(const std::string& temp, const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    RemoveOldCopies(path);
    if (MoveFileExW(Wide(temp).c_str(), Wide(path).c_str(), flags)) return ERROR_SUCCESS;
    DWORD err = GetLastError();
    if (err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION && err != ERROR_USER_MAPPED_FILE) return err;
    std::string aside = path + "." + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(counter++) + ".old";
    if (!MoveFileExW(Wide(path).c_str(), Wide(aside).c_str(), 0)) return err;
    if (!MoveFileExW(Wide(temp).c_str(), Wide(path).c_str(), flags)) {
      DWORD second = GetLastError();
      MoveFileExW(Wide(aside).c_str(), Wide(path).c_str(), 0);
      return second;
    }
    if (!DeleteFileW(Wide(aside).c_str())) MoveFileExW(Wide(aside).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return ERROR_SUCCESS;
  }

  // The copies earlier replaces moved aside that nothing holds any more.
  void RemoveOldCopies(const std::string& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide(path + ".*.old").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    const std::string folder = path.substr(0, path.find_last_of("\\/") + 1);
    do {
      DeleteFileW(Wide(folder + win::Narrow(found.cFileName)).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }

  void AppendFile(const std::string& path, const std::string& content) override {
    HANDLE h = OpenForAppend(path);
    try {
      WriteAll(h, content, path);
    } catch (...) {
      CloseHandle(h);
      throw;
    }
    CloseHandle(h);
  }

  std::unique_ptr<AppendableFile> NewAppendableFile(const std::string& path) override {
    return std::make_unique<WinAppendableFile>(OpenForAppend(path, CREATE_NEW), path);
  }

  std::unique_ptr<FileLock> LockFile(const std::string& path) override {
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD err = GetLastError();
      throw EOSError("Cannot open the lock file \"" + path + "\": " + ErrorText(err), Code(err));
    }
    OVERLAPPED at = {};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      DWORD err = GetLastError();
      CloseHandle(h);
      if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) return nullptr;
      throw EOSError("Cannot lock \"" + path + "\": " + ErrorText(err), Code(err));
    }
    return std::make_unique<WinFileLock>(h, path);
  }

  void CreatePrivateDir(const std::string& path) override {
    CreateDirs(path);
    DWORD a = GetFileAttributesW(Wide(path).c_str());
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY) || (a & FILE_ATTRIBUTE_REPARSE_POINT))
      throw EOSError("The private folder \"" + path + "\" is refused: it is a link or not a folder",
                     ERROR_ACCESS_DENIED);
  }

  // Who may read a file is its ACL's business, which this does not read.
  bool OthersMayRead(const std::string&) override { return false; }
  // Windows keeps its devices (NUL, CON) out of folders.
  bool SpecialFileAt(const std::string&) override { return false; }

  void RenameFile(const std::string& from, const std::string& to) override {
    if (!MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
      DWORD err = GetLastError();
      throw EOSError("Cannot rename \"" + from + "\" to \"" + to + "\": " + ErrorText(err), Code(err));
    }
  }

  double FileModifiedTime(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    SYSTEMTIME utc, local;
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data) ||
        !FileTimeToSystemTime(&data.ftLastWriteTime, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
      DWORD err = GetLastError();
      throw EOSError("Cannot read the time of \"" + path + "\": " + ErrorText(err), Code(err));
    }
    return LocalDateTime(local);
  }

  void RemoveFile(const std::string& path) override {
    if (!DeleteFileW(Wide(path).c_str())) {
      DWORD err = GetLastError();
      if (!Missing(err)) throw EOSError("Cannot remove file \"" + path + "\": " + ErrorText(err), Code(err));
    }
  }

  void RemoveTree(const std::string& path) override {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(Wide(path)), ec);
    if (ec) throw EOSError("Cannot remove folder \"" + path + "\": " + ec.message(), ec.value());
  }

  std::string TempDir() override {
    wchar_t buf[MAX_PATH + 2];
    DWORD n = GetTempPathW(MAX_PATH + 2, buf);
    return IncludeTrailingSeparator(n ? win::Narrow(std::wstring(buf, n)) : std::string("C:\\Windows\\Temp"));
  }

  // The user's own local application data, below the profile only the user
  // (and administrators) may enter.
  std::string StateDir() override {
    std::string local = EnvironmentVariable("LOCALAPPDATA");
    return local.empty() ? local : IncludeTrailingSeparator(local);
  }

  std::string ExecutableDir() override { return ExtractFilePath(ModulePath(nullptr)); }

  std::string LibraryDir() override {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ModuleMarker), &self))
      return ExecutableDir();
    return ExtractFilePath(ModulePath(self));
  }

  // A name with a folder loads that file, its own dependencies looked up
  // beside it first; a bare name is searched in the program's folder, then
  // the system's, never in the current directory or along PATH.
  std::unique_ptr<DynLib> LoadLibrary(const std::string& path) override {
    bool bare = path.find_first_of("\\/") == std::string::npos;
    DWORD flags = bare ? LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                       : LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
    std::wstring name = Wide(bare ? path : FullPath(path));
    HMODULE m = LoadLibraryExW(name.c_str(), nullptr, flags);
    if (!m) {
      DWORD err = GetLastError();
      throw EOSError("Cannot load library \"" + path + "\": " + ErrorText(err), Code(err));
    }
    return std::make_unique<WinDynLib>(m, path);
  }

  const Registry& GetRegistry() override;

  int AnsiCodePage() override { return static_cast<int>(GetACP()); }

  std::string UserName() override {
    wchar_t buf[257];
    DWORD n = 257;
    if (GetUserNameW(buf, &n) && n > 0) return win::Narrow(std::wstring(buf, n - 1));
    return EnvironmentVariable("USERNAME");
  }

  int64_t SteadyMicros() override {
    static const int64_t freq = [] {
      LARGE_INTEGER f;
      QueryPerformanceFrequency(&f);
      return static_cast<int64_t>(f.QuadPart);
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<int64_t>(c.QuadPart / freq * 1000000 + c.QuadPart % freq * 1000000 / freq);
  }

  double Now() override {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return LocalDateTime(t);
  }

  std::string EnvironmentVariable(const std::string& name) override {
    std::wstring wname = Wide(name);
    DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) return "";
    std::wstring buf(n, L'\0');
    n = GetEnvironmentVariableW(wname.c_str(), buf.data(), n);
    buf.resize(n);
    return win::Narrow(buf);
  }

 private:
  static std::string ModulePath(HMODULE module) {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
      DWORD n = GetModuleFileNameW(module, buf.data(), static_cast<DWORD>(buf.size()));
      if (n == 0) {
        DWORD err = GetLastError();
        throw EOSError("Cannot find the program's folder: " + ErrorText(err), Code(err));
      }
      if (n < buf.size()) return win::Narrow(buf.substr(0, n));
      buf.resize(buf.size() * 2);
    }
  }

  static std::string FullPath(const std::string& path) {
    std::wstring w = Wide(path);
    DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring buf(n, L'\0');
    n = GetFullPathNameW(w.c_str(), n, buf.data(), nullptr);
    return win::Narrow(buf.substr(0, n));
  }

  // The registry file, when HELMSOR_REGISTRY names one: read again when the
  // path or the file changes, as on Linux.
  std::mutex registryMutex_;
  std::string registryPath_;
  FILETIME registryTime_{};
  int64_t registrySize_ = -2;
  std::unique_ptr<MemRegistry> registry_;
  std::vector<std::unique_ptr<MemRegistry>> retired_;
};

const Registry& WinEnv::GetRegistry() {
  // Asked of the current Env, as on Linux, so a test's Env can name the file.
  std::string path = CurrentEnv()->EnvironmentVariable("HELMSOR_REGISTRY");
  if (path.empty()) return SystemRegistryInstance();
  std::lock_guard<std::mutex> lock(registryMutex_);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  bool exists = GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data) != 0;
  int64_t size = exists ? (static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow) : -1;
  if (registry_ && path == registryPath_ && size == registrySize_ &&
      CompareFileTime(&data.ftLastWriteTime, &registryTime_) == 0)
    return *registry_;
  std::string text;
  auto fresh = std::make_unique<MemRegistry>();
  if (exists && ReadFile(path, &text)) *fresh = MemRegistry::Parse(text);
  if (registry_) retired_.push_back(std::move(registry_));
  registry_ = std::move(fresh);
  registryPath_ = path;
  registryTime_ = data.ftLastWriteTime;
  registrySize_ = size;
  return *registry_;
}

}  // namespace

Env* Env::Default() {
  static WinEnv env;
  return &env;
}

}  // namespace helmsor
