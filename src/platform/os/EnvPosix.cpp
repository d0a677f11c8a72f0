// The Linux Env: files, libraries, the registry file, locale, user and clock.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include <dlfcn.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "helmsor/Exceptions.h"
#include "platform/values/CodePage.h"
#include "platform/values/DateTime.h"
#include "platform/os/Env.h"
#include "platform/os/Paths.h"

namespace helmsor {

namespace {

// LibraryDir also takes this function's address to find the module that holds this code, so it has
// to stay a real function linked into that module.
std::string SysError(int err) { return std::strerror(err); }

// Owns the dlopen handle. The destructor gives it back with dlclose, so a pointer got from Symbol
// must not be used once this object is gone. A name the library does not export gives null, not an
// exception.
class PosixDynLib : public DynLib {
 public:
  PosixDynLib(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  ~PosixDynLib() override { dlclose(handle_); }
  void* Symbol(const std::string& name) override { return dlsym(handle_, name.c_str()); }
  const std::string& Path() const override { return path_; }

 private:
  void* handle_;
  std::string path_;
};

// write may take fewer bytes than offered, so the loop goes on from where it stopped: of 10 bytes
// with 4 taken, p moves 4 on and left is 6. Empty content makes no call at all. On a throw the
// bytes already written stay in the file, and the descriptor is still the caller's to close.
void WriteAll(int fd, std::string_view content, const std::string& path) {
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    // A signal that came before any byte was written is no failure; the same bytes are offered
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EInOutError("Cannot write file \"" + path + "\": " + SysError(errno), errno);
    p += n;
    left -= static_cast<size_t>(n);
  }
}

double LocalDateTime(time_t seconds, long nanos) {
  // The local time of the last second asked for, per thread: a run asks the
  // clock for every row it reports, many times a second, and the time zone's
  // rules are consulted once a second instead.
  thread_local time_t lastSeconds = -1;
  thread_local DateTimeParts last;
  if (seconds != lastSeconds) {
    struct tm tm;
    localtime_r(&seconds, &tm);
    // struct tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    last.year = tm.tm_year + 1900;
    last.month = tm.tm_mon + 1;
    last.day = tm.tm_mday;
    last.hour = tm.tm_hour;
    last.minute = tm.tm_min;
    // A leap second may read as 60; it is held at 59.
    last.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    lastSeconds = seconds;
  }
  // The milliseconds go into a copy, so the cached parts stay good for the whole second. They are
  // cut, not rounded: 999999999 ns gives 999, never 1000.
  DateTimeParts p = last;
  p.msec = static_cast<int>(nanos / 1000000);
  return EncodeDateTime(p);
}

// The creation mode of FileAccess.
mode_t ModeOf(FileAccess access) { return access == FileAccess::Private ? 0600 : 0666; }

// A link where a file is to be written reads as ELOOP from O_NOFOLLOW: named.
std::string OpenError(int err) {
  return err == ELOOP ? "a link is in its place, which is never followed" : SysError(err);
}

// Owns the descriptor and makes each Append whole or nothing. That rests on size_ being the file's
// true length, so the file must start empty and have no other writer: ftruncate would cut off
// another writer's data too.
class PosixAppendableFile : public AppendableFile {
 public:
  PosixAppendableFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixAppendableFile() override { close(fd_); }
  void Append(std::string_view data) override {
    try {
      WriteAll(fd_, data, path_);
      // Counted only after the whole write succeeded, so in the handler below size_ is still the
      // length before this call.
      size_ += static_cast<off_t>(data.size());
    } catch (...) {
      // A line cut short by a full disk is taken back: the file keeps whole
      // lines only.
      if (ftruncate(fd_, size_) != 0) {
        // The write's own failure is the one reported.
      }
      throw;
    }
  }
  const std::string& Path() const override { return path_; }

 private:
  int fd_;
  std::string path_;
  off_t size_ = 0;  // a new file: what this object wrote
};

// The lock lasts as long as this object. The lock file itself is left in place when the lock is
// released.
class PosixFileLock : public FileLock {
 public:
  PosixFileLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFileLock() override { close(fd_); }  // closing the last descriptor releases the lock
  const std::string& Path() const override { return path_; }

 private:
  int fd_;
  std::string path_;
};

// The members hold nothing but the registry cache, which has its own mutex. Expected answers such
// as a missing file or a held lock come back as false or null; where a method throws, the
// exception carries an error number beside the text.
class PosixEnv : public Env {
 public:
  // stat follows links, so a link counts as what it leads to and one that leads nowhere is no
  // file. Only folders are excluded: a device or a pipe passes too. A failing stat, also for lack
  // of rights, reads as false.
  bool FileExists(const std::string& path) override {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  bool DirExists(const std::string& path) override {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  // lstat looks at the link itself, so a link that leads nowhere exists here although FileExists
  // and DirExists both deny it.
  bool PathExists(const std::string& path) override {
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0;
  }

  bool SpecialFileAt(const std::string& path) override {
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0 &&
           (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
  }

  void CreateDirs(const std::string& path) override {
    if (path.empty()) throw EOSError("Cannot create a folder with an empty name", ENOENT);
    std::string dir = IncludeTrailingSeparator(path);
    // Each separator ends one prefix to create: "/a/b/" gives "/a", then "/a/b". The search starts
    // at 1 because the root's own separator would give an empty name.
    for (size_t p = dir.find(kPathSep, 1); p != std::string::npos; p = dir.find(kPathSep, p + 1)) {
      std::string part = dir.substr(0, p);
      if (DirExists(part)) continue;
      // Another process may create the folder between the check and mkdir; EEXIST with a folder in
      // place is therefore success.
      if (mkdir(part.c_str(), 0777) != 0 && !(errno == EEXIST && DirExists(part))) {
        // "File exists" alone would not say that a file stands where a folder must.
        const int err = errno;
        const std::string why = err == EEXIST ? part + " is a file, not a folder" : SysError(err);
        throw EOSError("Cannot create folder \"" + path + "\": " + why, err);
      }
    }
  }

  // False means that the file, or a folder on the way to it, is not there; other failures throw.
  // *content is assigned only at the end, so it keeps its old value unless true is returned. An
  // empty file gives true and an empty string.
  bool ReadFile(const std::string& path, std::string* content) override {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT || errno == ENOTDIR) return false;
      throw EInOutError("Cannot read file \"" + path + "\": " + SysError(errno), errno);
    }
    std::string out;
    char buf[65536];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // Kept before close, which may set errno itself.
        int err = errno;
        close(fd);
        throw EInOutError("Cannot read file \"" + path + "\": " + SysError(err), err);
      }
      if (n == 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    *content = std::move(out);
    return true;
  }

  // Writes a new file beside path and renames it over path, so a reader finds either the old
  // content or the new, never a part. The temporary file must be in the same folder because rename
  // cannot cross file systems. A link at path is replaced itself, and the result has the mode from
  // access less the umask, not that of the old file.
  void WriteFileAtomic(const std::string& path, std::string_view content, FileAccess access) override {
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
      // The process id keeps processes apart, the counter the calls and threads within one:
      // "/x/a.txt" in process 42 gives "/x/a.txt.tmp42_0" first.
      temp = path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
      fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ModeOf(access));
      // Only a name already taken is tried again, with the next number; the 102nd taken name
      // (attempt 101) gives up.
      if (fd < 0 && (errno != EEXIST || attempt > 100))
        throw EInOutError("Cannot write file \"" + path + "\": " + SysError(errno), errno);
    }
    try {
      WriteAll(fd, content, path);
      // The data must be on disk before the rename, or a crash could leave path naming a file
      // without its content.
      if (fsync(fd) != 0) throw EInOutError("Cannot write file \"" + path + "\": " + SysError(errno), errno);
    } catch (...) {
      close(fd);
      unlink(temp.c_str());
      throw;
    }
    // When close fails the rename is not tried, and the old file stays as it was.
    if (close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
      int err = errno;
      unlink(temp.c_str());
      throw EInOutError("Cannot write file \"" + path + "\": " + SysError(err), err);
    }
  }

  // O_APPEND puts each write at the end the file has at that moment, also with other writers.
  // O_NOFOLLOW refuses a link only as the last part of the path; links among the folders above are
  // followed. The mode counts only when the file is created here.
  void AppendFile(const std::string& path, const std::string& content) override {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw EInOutError("Cannot append to file \"" + path + "\": " + OpenError(errno), errno);
    try {
      WriteAll(fd, content, path);
    } catch (...) {
      close(fd);
      throw;
    }
    if (close(fd) != 0) throw EInOutError("Cannot append to file \"" + path + "\": " + SysError(errno), errno);
  }

  // Unlike AppendFile, this refuses a file that already exists, which PosixAppendableFile needs as
  // it counts its size from 0.
  std::unique_ptr<AppendableFile> NewAppendableFile(const std::string& path) override {
    // O_EXCL refuses a link too, also one that leads nowhere.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      int err = errno;
      struct stat st;
      // open says EEXIST for a link as for a file; lstat tells them apart for the message. err was
      // kept first because lstat may change errno.
      std::string why = err == EEXIST && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)
                            ? "a link is in its place, which is never followed"
                            : SysError(err);
      throw EInOutError("Cannot create file \"" + path + "\": " + why, err);
    }
    return std::make_unique<PosixAppendableFile>(fd, path);
  }

  // Does not wait: null means that someone else holds the lock. flock belongs to the single open,
  // so a second call for the same path in this process gets null too while the first lock lives.
  std::unique_ptr<FileLock> LockFile(const std::string& path) override {
    // Read-only is enough for flock: a run under another user of the same
    // log folder can lock the file too. It stays empty.
    int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) throw EOSError("Cannot open the lock file \"" + path + "\": " + OpenError(errno), errno);
    int rc;
    do rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      int err = errno;
      close(fd);
      if (err == EWOULDBLOCK) return nullptr;
      throw EOSError("Cannot lock \"" + path + "\": " + SysError(err), err);
    }
    return std::make_unique<PosixFileLock>(fd, path);
  }

  void CreatePrivateDir(const std::string& path) override {
    std::string dir = IncludeTrailingSeparator(path);
    // The trailing separator has to go: lstat on "dir/" would follow a link and report the folder
    // behind it. The root "/" stays as it is.
    std::string bare = dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
    std::string parent = ExtractFilePath(bare);
    if (!parent.empty() && !DirExists(parent)) CreateDirs(parent);
    if (mkdir(bare.c_str(), 0700) == 0) {
      // A umask that takes the owner's own rights away is no reason to fail later.
      if (chmod(bare.c_str(), 0700) != 0)
        throw EOSError("Cannot create folder \"" + dir + "\": " + SysError(errno), errno);
    } else if (errno != EEXIST) {
      throw EOSError("Cannot create folder \"" + dir + "\": " + SysError(errno), errno);
    }
    // A folder just made and one found in place pass the same checks, since mkdir's EEXIST does
    // not tell what stands there or whose it is.
    struct stat st;
    if (lstat(bare.c_str(), &st) != 0) throw EOSError("Cannot read folder \"" + dir + "\": " + SysError(errno), errno);
    std::string wrong;
    // Any right for group or others refuses the folder: 0750 & 077 leaves 050, and the message
    // shows mode 750, one octal digit per shift. 0700 passes.
    if (!S_ISDIR(st.st_mode))
      wrong = S_ISLNK(st.st_mode) ? "it is a link" : "it is not a folder";
    else if (st.st_uid != geteuid())
      wrong = "it belongs to user id " + std::to_string(st.st_uid) + ", not to this user (" +
              std::to_string(geteuid()) + ")";
    else if ((st.st_mode & 077) != 0)
      wrong = "others may use it (mode " + std::to_string((st.st_mode >> 6) & 7) + std::to_string((st.st_mode >> 3) & 7) +
              std::to_string(st.st_mode & 7) + ")";
    if (!wrong.empty())
      throw EOSError("The private folder \"" + dir + "\" is refused: " + wrong, EACCES);
  }

  // Looks at the read bit for others alone: 0644 gives true, 0640 false. A file that cannot be
  // examined gives false.
  bool OthersMayRead(const std::string& path) override {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IROTH) != 0;
  }

  // An existing file at the target is replaced. Between file systems rename fails, and this
  // throws.
  void RenameFile(const std::string& from, const std::string& to) override {
    if (rename(from.c_str(), to.c_str()) != 0)
      throw EOSError("Cannot rename \"" + from + "\" to \"" + to + "\": " + SysError(errno), errno);
  }

  // Local time from the same conversion as Now, so the two values can be compared.
  double FileModifiedTime(const std::string& path) override {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
      throw EOSError("Cannot read the time of \"" + path + "\": " + SysError(errno), errno);
    return LocalDateTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  }

  void RemoveFile(const std::string& path) override {
    // A file that is not there is already removed.
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
      throw EOSError("Cannot remove file \"" + path + "\": " + SysError(errno), errno);
  }

  // A path that is not there is no error. Links inside the tree are removed themselves, not what
  // they lead to.
  void RemoveTree(const std::string& path) override {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (ec) throw EOSError("Cannot remove folder \"" + path + "\": " + ec.message(), ec.value());
  }

  std::string TempDir() override {
    std::string t = EnvironmentVariable("TMPDIR");
    return IncludeTrailingSeparator(t.empty() ? "/tmp" : t);
  }

  std::string StateDir() override {
    std::string state = EnvironmentVariable("XDG_STATE_HOME");
    // Only an absolute folder counts, as the base directory rules say.
    if (IsAbsolutePath(state)) return IncludeTrailingSeparator(state);
    std::string home = EnvironmentVariable("HOME");
    // An unset or relative HOME falls back to the user database. pw points into buf, so the folder
    // is copied into home while buf still exists.
    if (!IsAbsolutePath(home)) {
      char buf[4096];
      struct passwd pw, *found = nullptr;
      if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) home = found->pw_dir;
    }
    // Without any absolute home the result is empty, which a caller must check before adding a
    // file name.
    return IsAbsolutePath(home) ? IncludeTrailingSeparator(home) + ".local/state/" : std::string();
  }

  std::string ExecutableDir() override {
    char buf[4096];
    // readlink writes no terminating zero; the string is built from the length it returns.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n < 0) throw EOSError("Cannot find the program's folder: " + SysError(errno), errno);
    return ExtractFilePath(std::string(buf, static_cast<size_t>(n)));
  }

  std::string LibraryDir() override {
    Dl_info info{};
    // dladdr names the module that contains SysError: the shared library this code is linked into,
    // or else the program.
    if (dladdr(reinterpret_cast<void*>(&SysError), &info) == 0 || info.dli_fname == nullptr)
      return ExecutableDir();
    std::string path = info.dli_fname;
    // The program itself is named as it was started; ask the system instead.
    return IsAbsolutePath(path) ? ExtractFilePath(path) : ExecutableDir();
  }

  std::unique_ptr<DynLib> LoadLibrary(const std::string& path) override {
    dlerror();
    // RTLD_NOW makes an unresolved function fail here, not at its first call; RTLD_LOCAL keeps the
    // library's symbols from serving libraries loaded later.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* why = dlerror();
      // dlopen gives a text but no error number, so ENOENT is passed whatever the cause; only the
      // text tells it.
      throw EOSError("Cannot load library \"" + path + "\": " + (why ? why : "unknown error"), ENOENT);
    }
    return std::make_unique<PosixDynLib>(h, path);
  }

  const Registry& GetRegistry() override;

  // Found once per process and then kept, so a later change of the locale variables has no effect.
  int AnsiCodePage() override {
    static const int cp = [] {
      // The user's locale without changing the process's own.
      // Without a configured locale (the C/POSIX locale, as on most servers
      // and containers) there is no character set that holds Chinese texts;
      // bytes pass through it unchanged, so it is taken as UTF-8 instead of
      // turning every built-in Chinese text into '?'.
      locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
      // newlocale fails when the variables name a locale that is not installed; that too is taken
      // as UTF-8 (65001).
      if (!loc) return 65001;
      // The name belongs to the locale object, so it is copied before freelocale.
      std::string charset = nl_langinfo_l(CODESET, loc);
      freelocale(loc);
      if (charset == "ANSI_X3.4-1968" || charset == "ASCII") return 65001;
      return CodePageFromCharset(charset);
    }();
    return cp;
  }

  std::string UserName() override {
    char buf[4096];
    struct passwd pw, *found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name) return found->pw_name;
    return EnvironmentVariable("USER");
  }

  // Only differences between two values mean anything; setting the system's clock does not make
  // them jump. 2 s and 5500 ns give 2000005.
  int64_t SteadyMicros() override {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  }

  double Now() override {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return LocalDateTime(ts.tv_sec, ts.tv_nsec);
  }

  // An unset variable and an empty one both give "", so callers such as TempDir treat them alike.
  std::string EnvironmentVariable(const std::string& name) override {
    const char* v = getenv(name.c_str());
    return v ? v : "";
  }

  // Lists the process's connected stream sockets by going through its open descriptors. If the
  // folder cannot be opened, ec takes the error and the list is empty.
  std::vector<int64_t> StreamSockets() override {
    std::vector<int64_t> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
      // The name is held while strtol's end points into it.
      const std::string name = e.path().filename().string();
      char* end = nullptr;
      long fd = std::strtol(name.c_str(), &end, 10);
      if (*end != '\0') continue;
      struct stat st;
      int type = 0;
      socklen_t len = sizeof type;
      sockaddr_storage peer;
      socklen_t peerLen = sizeof peer;
      if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
      if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) continue;
      // Without a peer, as for a listening socket, this fails and the socket is left out.
      if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;
      out.push_back(fd);
    }
    return out;
  }

  // Ends the connection but leaves the descriptor open: its owner still has to close it, and the
  // number cannot pass to another file meanwhile. A thread blocked reading from the socket wakes
  // up.
  bool AbandonStreamSocket(int64_t socket) override {
    return shutdown(static_cast<int>(socket), SHUT_RDWR) == 0;
  }

 private:
  std::mutex registryMutex_;
  std::string registryPath_;
  // These start values are also the marks GetRegistry stores for a file that is not there.
  struct timespec registryTime_ = {-1, 0};
  off_t registrySize_ = -1;
  std::unique_ptr<MemRegistry> registry_;
  // Registries replaced after a change stay alive: a caller may still hold a
  // reference to the one it was given.
  std::vector<std::unique_ptr<MemRegistry>> retired_;
};

// Parses the file again only when its path, modification time or size differs from the last call.
// A missing file gives an empty registry, which is cached the same way. The returned reference
// stays good as long as this Env.
const Registry& PosixEnv::GetRegistry() {
  std::lock_guard<std::mutex> lock(registryMutex_);
  std::string path = RegistryFilePath();
  struct stat st;
  // Time and size are taken before the reading: a change made in between leaves the older marks
  // stored, so the next call sees a difference and reads again.
  bool exists = stat(path.c_str(), &st) == 0;
  struct timespec mtime = exists ? st.st_mtim : timespec{-1, 0};
  off_t size = exists ? st.st_size : -1;
  if (registry_ && path == registryPath_ && mtime.tv_sec == registryTime_.tv_sec &&
      mtime.tv_nsec == registryTime_.tv_nsec && size == registrySize_)
    return *registry_;
  std::string text;
  auto fresh = std::make_unique<MemRegistry>();
  // Done before any member changes: if reading or parsing throws, the earlier registry and its
  // marks stay, and the next call tries again.
  if (exists && ReadFile(path, &text)) *fresh = MemRegistry::Parse(text);
  if (registry_) retired_.push_back(std::move(registry_));
  registry_ = std::move(fresh);
  registryPath_ = path;
  registryTime_ = mtime;
  registrySize_ = size;
  return *registry_;
}

}  // namespace

// Created at the first call and shared by the whole process; the caller must not delete it.
Env* Env::Default() {
  static PosixEnv env;
  return &env;
}

}  // namespace helmsor
