// Env: the one door to the operating system.
//
// Every call the system makes on files, libraries, the registry, the locale,
// the user and the clock goes through the current Env. The build picks the
// default implementation (Linux: EnvPosix.cpp); a host hands its own to the
// libraries it loads through its hooks (helmsor/HostHooks.h), and tests replace
// it in their own process with SetCurrentEnv, usually an EnvWrapper that
// forwards everything and overrides what the test must control (see
// tests/support/FakeEnv.h). Callers never test the platform themselves.
//
// Failures raise EOSError (system calls) or EInOutError (reads and writes) with
// a message that names the path or library.
//
// Files are never written through a link planted at their own name: appends
// and creates refuse one, an atomic write replaces it. Files that may hold a
// password or a company's data are created private to the process user.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/Registry.h"

namespace helmsor {

// A loaded shared library; unloads itself when destroyed.
class DynLib {
 public:
  virtual ~DynLib() = default;
  // The address of an exported symbol, or nullptr when it has none.
  virtual void* Symbol(const std::string& name) = 0;
  virtual const std::string& Path() const = 0;
};

// A file open for appending. Every Append reaches the operating system before
// it returns, so a process that is killed afterwards loses none of it (a power
// loss may). Closes the file when destroyed.
class AppendableFile {
 public:
  virtual ~AppendableFile() = default;
  // Raises EInOutError naming the file.
  virtual void Append(std::string_view data) = 0;
  virtual const std::string& Path() const = 0;
};

// Who may read a file the Env creates: Shared is the process's default
// (0666 less the umask on Linux), Private the process user alone (0600).
enum class FileAccess { Shared, Private };

// An exclusive lock on a file, held until it is destroyed (or the process
// ends, however it ends).
class FileLock {
 public:
  virtual ~FileLock() = default;
  virtual const std::string& Path() const = 0;
};

class Env {
 public:
  virtual ~Env() = default;

  // The implementation for this platform; lives as long as the process.
  static Env* Default();

  // --- files and folders. Folder names end with the separator.
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirExists(const std::string& path) = 0;
  // Creates the folder and every missing parent. Raises EOSError.
  virtual void CreateDirs(const std::string& path) = 0;
  // Reads a whole file; false when it does not exist. Raises EInOutError on a
  // read failure.
  virtual bool ReadFile(const std::string& path, std::string* content) = 0;
  // True when anything is at the path, a link too (also one that leads
  // nowhere); the link itself is not followed.
  virtual bool PathExists(const std::string& path) = 0;
  // True when a device, a pipe or a socket is at the path (not a file, a
  // folder or a link): nothing that may be moved aside or replaced.
  virtual bool SpecialFileAt(const std::string& path) = 0;
  // Writes a whole file in one piece through a temporary file in the same
  // folder and a rename, so readers never see half a file. A link at the
  // path is replaced, never followed. A loaded library at the path is
  // replaced too (Windows: renamed aside first, see EnvWin.cpp); the process
  // that loaded it keeps running the old code. Raises EInOutError.
  virtual void WriteFileAtomic(const std::string& path, std::string_view content,
                               FileAccess access = FileAccess::Shared) = 0;
  // Appends to a file, creating it private to the user. Refuses a link at
  // the path. Raises EInOutError.
  virtual void AppendFile(const std::string& path, const std::string& content) = 0;
  // Creates a new file, private to the user, for appending. Refuses a file
  // or a link that is already at the path. Raises EInOutError.
  virtual std::unique_ptr<AppendableFile> NewAppendableFile(const std::string& path) = 0;
  // Takes an exclusive lock on the file (created empty when missing, readable
  // by all so that another user's runs can lock it too; a link refused);
  // nullptr when another process holds it. Raises EOSError when the file
  // cannot be opened.
  virtual std::unique_ptr<FileLock> LockFile(const std::string& path) = 0;
  // Creates a folder private to the user (the missing parents as
  // CreateDirs does). One already there must be a folder, not a link, owned
  // by the user and closed to everyone else; otherwise raises EOSError
  // naming the folder and what is wrong with it.
  virtual void CreatePrivateDir(const std::string& path) = 0;
  // True when users other than the owner (and its group) may read the file.
  virtual bool OthersMayRead(const std::string& path) = 0;
  // Removes a file; one that is not there counts as removed. Raises EOSError.
  virtual void RemoveFile(const std::string& path) = 0;
  // Renames a file within its file system; an existing target is replaced.
  // Raises EOSError naming both.
  virtual void RenameFile(const std::string& from, const std::string& to) = 0;
  // The local time a file was last written, as ERP date-time. Raises EOSError.
  virtual double FileModifiedTime(const std::string& path) = 0;
  // Removes a folder and everything below it; links inside are removed, never
  // followed. One that is not there counts as removed. Raises EOSError.
  virtual void RemoveTree(const std::string& path) = 0;
  virtual std::string TempDir() = 0;        // with trailing separator ($TMPDIR, else /tmp/)
  // The user's own folder for what programs keep between runs, with trailing
  // separator ($XDG_STATE_HOME, else ~/.local/state/); empty when the user
  // has no home folder.
  virtual std::string StateDir() = 0;
  virtual std::string ExecutableDir() = 0;  // with trailing separator
  // The folder of the shared library this code was linked into (the
  // executable's folder for a program linked with it), with trailing separator.
  virtual std::string LibraryDir() = 0;

  // --- shared libraries (loaded with every symbol bound at once, kept local).
  // Raises EOSError naming the file and the loader's reason when it cannot load.
  virtual std::unique_ptr<DynLib> LoadLibrary(const std::string& path) = 0;

  // --- the registry stand-in (read-only). Linux reads the export file at
  // RegistryFilePath() and reads it again when the path or the file changes;
  // a missing file is an empty registry. The reference stays valid for the
  // life of the Env.
  virtual const Registry& GetRegistry() = 0;

  // --- locale, user, clock.
  virtual int AnsiCodePage() = 0;        // 936, 950, 65001, 1252, ...
  virtual std::string UserName() = 0;    // the process user
  virtual double Now() = 0;              // local time as ERP date-time, with ms
  // Microseconds on a clock that only moves forward at a steady rate (not
  // the time of day; its zero means nothing), for measuring elapsed time.
  virtual int64_t SteadyMicros() = 0;
  virtual std::string EnvironmentVariable(const std::string& name) = 0;

  // --- network connections of this process, for abandoning one whose peer
  // never answers (a database server that froze): a blocked read on it then
  // returns at once as if the peer had closed it. Sockets are the system's
  // handles (file descriptors on Linux). A platform without the means lists
  // none and abandons none, and a statement there waits as long as its
  // server.
  // The connected stream sockets open now.
  virtual std::vector<int64_t> StreamSockets() { return {}; }
  // Shuts the socket down both ways, leaving the handle to its owner; false
  // when it could not be.
  virtual bool AbandonStreamSocket(int64_t /*socket*/) { return false; }
};

// The Env every caller uses: the one SetCurrentEnv set, else the host hooks'
// Env, else Env::Default().
Env* CurrentEnv();
// Replaces the current Env of this binary (nullptr restores the host's or the
// default) and returns the replacement it ends (nullptr for none). Not owned.
Env* SetCurrentEnv(Env* env);

// A folder of this system's own below the user's StateDir(), created private
// to the user ("<state>/helmsor/<name>/"), for the records a run keeps when
// its configured folder cannot take them. Raises EOSError naming the folder
// and the reason: no state folder, or one that is shared or not the user's.
std::string PrivateStateFolder(const std::string& name);

// An outside library the ERP loads by name ("X.dll"), under this platform's
// file name: from folder when the file is there, otherwise through the
// system's library search by the bare name, which never looks in the current
// directory. Raises EOSError as Env::LoadLibrary does.
std::unique_ptr<DynLib> LoadNamedLibrary(const std::string& folder, const std::string& erpName);

// Forwards every call to a target; tests derive from it and override a few.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env* target) : target_(target) {}
  Env* Target() const { return target_; }

  bool FileExists(const std::string& p) override { return target_->FileExists(p); }
  bool DirExists(const std::string& p) override { return target_->DirExists(p); }
  void CreateDirs(const std::string& p) override { target_->CreateDirs(p); }
  bool ReadFile(const std::string& p, std::string* c) override { return target_->ReadFile(p, c); }
  bool PathExists(const std::string& p) override { return target_->PathExists(p); }
  bool SpecialFileAt(const std::string& p) override { return target_->SpecialFileAt(p); }
  void WriteFileAtomic(const std::string& p, std::string_view c, FileAccess a = FileAccess::Shared) override {
    target_->WriteFileAtomic(p, c, a);
  }
  void AppendFile(const std::string& p, const std::string& c) override { target_->AppendFile(p, c); }
  std::unique_ptr<AppendableFile> NewAppendableFile(const std::string& p) override {
    return target_->NewAppendableFile(p);
  }
  std::unique_ptr<FileLock> LockFile(const std::string& p) override { return target_->LockFile(p); }
  void CreatePrivateDir(const std::string& p) override { target_->CreatePrivateDir(p); }
  bool OthersMayRead(const std::string& p) override { return target_->OthersMayRead(p); }
  void RemoveFile(const std::string& p) override { target_->RemoveFile(p); }
  void RenameFile(const std::string& f, const std::string& t) override { target_->RenameFile(f, t); }
  double FileModifiedTime(const std::string& p) override { return target_->FileModifiedTime(p); }
  void RemoveTree(const std::string& p) override { target_->RemoveTree(p); }
  std::string TempDir() override { return target_->TempDir(); }
  std::string StateDir() override { return target_->StateDir(); }
  std::string ExecutableDir() override { return target_->ExecutableDir(); }
  std::string LibraryDir() override { return target_->LibraryDir(); }
  std::unique_ptr<DynLib> LoadLibrary(const std::string& p) override { return target_->LoadLibrary(p); }
  const Registry& GetRegistry() override { return target_->GetRegistry(); }
  int AnsiCodePage() override { return target_->AnsiCodePage(); }
  std::string UserName() override { return target_->UserName(); }
  double Now() override { return target_->Now(); }
  int64_t SteadyMicros() override { return target_->SteadyMicros(); }
  std::string EnvironmentVariable(const std::string& n) override { return target_->EnvironmentVariable(n); }
  std::vector<int64_t> StreamSockets() override { return target_->StreamSockets(); }
  bool AbandonStreamSocket(int64_t s) override { return target_->AbandonStreamSocket(s); }

 private:
  Env* target_;
};

}  // namespace helmsor
