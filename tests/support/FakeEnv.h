// FakeEnv: the Env of tests. Forwards to the real Env and takes over what a
// test must control: the registry (in memory, filled by the test), failures
// of writes and folder creation, the clock, the code page, the user name and
// environment variables. ScopedEnv installs an Env for one scope.
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <map>
#include <optional>
#include <string>

#include "helmsor/Exceptions.h"
#include "platform/os/Env.h"
#include "platform/os/Registry.h"

namespace helmsor::test {

class FakeEnv : public EnvWrapper {
 public:
  explicit FakeEnv(Env* target = Env::Default()) : EnvWrapper(target) {}

  // The registry every reader sees; starts empty (every key missing).
  MemRegistry& Reg() { return registry_; }
  const Registry& GetRegistry() override { return registry_; }

  // Fault injection: writes (WriteFileAtomic, AppendFile, NewAppendableFile) raise EInOutError,
  // CreateDirs raises EOSError, as a full disk or a denied folder would.
  void FailWrites(bool fail) { failWrites_ = fail; }
  // A disk that fills up: the files whose path begins with prefix (a
  // folder, or one file) written from now on (appended to, or written whole)
  // take this many bytes in all; a write that does not fit raises
  // EInOutError (ENOSPC) and keeps none of it.
  void FillDisk(const std::string& prefix, int64_t room) { diskRoom_[prefix] = room; }
  void FailCreateDirs(bool fail) { failCreateDirs_ = fail; }

  void SetNow(double erpDateTime) { now_ = erpDateTime; }
  // Fixes the steady clock; AdvanceSteady moves it on.
  void SetSteady(int64_t micros) { steady_ = micros; }
  void AdvanceSteady(int64_t micros) { steady_ = SteadyMicros() + micros; }
  void SetCodePage(int codePage) { codePage_ = codePage; }
  void SetUserName(std::string name) { userName_ = std::move(name); }
  // The user's state folder (the records' private fallback), with trailing '/'.
  void SetStateDir(std::string folder) { stateDir_ = std::move(folder); }
  // Overrides one variable; an empty value reads as unset.
  void SetVariable(const std::string& name, std::string value) { variables_[name] = std::move(value); }

  void CreateDirs(const std::string& p) override {
    if (failCreateDirs_) throw EOSError("Cannot create folder \"" + p + "\": injected failure", EACCES);
    EnvWrapper::CreateDirs(p);
  }
  void WriteFileAtomic(const std::string& p, std::string_view c, FileAccess a = FileAccess::Shared) override {
    if (failWrites_) throw EInOutError("Cannot write file \"" + p + "\": injected failure", ENOSPC);
    if (int64_t* room = RoomFor(p)) Take(room, p, c.size());
    EnvWrapper::WriteFileAtomic(p, c, a);
  }
  void AppendFile(const std::string& p, const std::string& c) override {
    if (failWrites_) throw EInOutError("Cannot append to file \"" + p + "\": injected failure", ENOSPC);
    EnvWrapper::AppendFile(p, c);
  }
  std::unique_ptr<AppendableFile> NewAppendableFile(const std::string& p) override {
    if (failWrites_) throw EInOutError("Cannot append to file \"" + p + "\": injected failure", ENOSPC);
    std::unique_ptr<AppendableFile> file = EnvWrapper::NewAppendableFile(p);
    int64_t* room = RoomFor(p);
    if (room == nullptr) return file;
    return std::make_unique<FillingFile>(std::move(file), room);
  }
  int AnsiCodePage() override { return codePage_ ? *codePage_ : EnvWrapper::AnsiCodePage(); }
  std::string UserName() override { return userName_ ? *userName_ : EnvWrapper::UserName(); }
  std::string StateDir() override { return stateDir_ ? *stateDir_ : EnvWrapper::StateDir(); }
  double Now() override { return now_ ? *now_ : EnvWrapper::Now(); }
  int64_t SteadyMicros() override { return steady_ ? *steady_ : EnvWrapper::SteadyMicros(); }
  std::string EnvironmentVariable(const std::string& n) override {
    auto it = variables_.find(n);
    return it != variables_.end() ? it->second : EnvWrapper::EnvironmentVariable(n);
  }

 private:
  static void Take(int64_t* room, const std::string& path, size_t size) {
    if (static_cast<int64_t>(size) > *room)
      throw EInOutError("Cannot write file \"" + path + "\": No space left on device (injected)", ENOSPC);
    *room -= static_cast<int64_t>(size);
  }
  int64_t* RoomFor(const std::string& path) {
    for (auto& [folder, room] : diskRoom_)
      if (path.rfind(folder, 0) == 0) return &room;
    return nullptr;
  }
  class FillingFile : public AppendableFile {
   public:
    FillingFile(std::unique_ptr<AppendableFile> file, int64_t* room) : file_(std::move(file)), room_(room) {}
    void Append(std::string_view data) override {
      Take(room_, Path(), data.size());
      file_->Append(data);
    }
    const std::string& Path() const override { return file_->Path(); }

   private:
    std::unique_ptr<AppendableFile> file_;
    int64_t* room_;  // the FakeEnv's, which outlives the files of its runs
  };
  MemRegistry registry_;
  bool failWrites_ = false;
  std::map<std::string, int64_t> diskRoom_;
  bool failCreateDirs_ = false;
  std::optional<double> now_;
  std::optional<int64_t> steady_;
  std::optional<int> codePage_;
  std::optional<std::string> userName_, stateDir_;
  std::map<std::string, std::string> variables_;
};

// Makes env the current Env of this program until the end of the scope, then
// restores the one before. Libraries it loads see it only through the host
// hooks (support/HostEnv.h).
class ScopedEnv {
 public:
  explicit ScopedEnv(Env* env) : previous_(SetCurrentEnv(env)) {}
  ~ScopedEnv() { SetCurrentEnv(previous_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  Env* previous_;
};

}  // namespace helmsor::test
