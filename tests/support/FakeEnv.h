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
#include "platform/Env.h"
#include "platform/Registry.h"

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
  // A disk that fills up: every file opened for appending from now on takes
  // this many bytes in all, then raises EInOutError (ENOSPC) for the write
  // that does not fit, keeping none of it. A negative limit ends the fault.
  void FillDiskAfter(int64_t bytes) { diskRoom_ = bytes; }
  void FailCreateDirs(bool fail) { failCreateDirs_ = fail; }

  void SetNow(double erpDateTime) { now_ = erpDateTime; }
  // Fixes the steady clock; AdvanceSteady moves it on.
  void SetSteady(int64_t micros) { steady_ = micros; }
  void AdvanceSteady(int64_t micros) { steady_ = SteadyMicros() + micros; }
  void SetCodePage(int codePage) { codePage_ = codePage; }
  void SetUserName(std::string name) { userName_ = std::move(name); }
  // Overrides one variable; an empty value reads as unset.
  void SetVariable(const std::string& name, std::string value) { variables_[name] = std::move(value); }

  void CreateDirs(const std::string& p) override {
    if (failCreateDirs_) throw EOSError("Cannot create folder \"" + p + "\": injected failure", EACCES);
    EnvWrapper::CreateDirs(p);
  }
  void WriteFileAtomic(const std::string& p, std::string_view c, FileAccess a = FileAccess::Shared) override {
    if (failWrites_) throw EInOutError("Cannot write file \"" + p + "\": injected failure", ENOSPC);
    EnvWrapper::WriteFileAtomic(p, c, a);
  }
  void AppendFile(const std::string& p, const std::string& c) override {
    if (failWrites_) throw EInOutError("Cannot append to file \"" + p + "\": injected failure", ENOSPC);
    EnvWrapper::AppendFile(p, c);
  }
  std::unique_ptr<AppendableFile> NewAppendableFile(const std::string& p) override {
    if (failWrites_) throw EInOutError("Cannot append to file \"" + p + "\": injected failure", ENOSPC);
    std::unique_ptr<AppendableFile> file = EnvWrapper::NewAppendableFile(p);
    if (diskRoom_ < 0) return file;
    return std::make_unique<FullingFile>(std::move(file), &diskRoom_);
  }
  int AnsiCodePage() override { return codePage_ ? *codePage_ : EnvWrapper::AnsiCodePage(); }
  std::string UserName() override { return userName_ ? *userName_ : EnvWrapper::UserName(); }
  double Now() override { return now_ ? *now_ : EnvWrapper::Now(); }
  int64_t SteadyMicros() override { return steady_ ? *steady_ : EnvWrapper::SteadyMicros(); }
  std::string EnvironmentVariable(const std::string& n) override {
    auto it = variables_.find(n);
    return it != variables_.end() ? it->second : EnvWrapper::EnvironmentVariable(n);
  }

 private:
  class FullingFile : public AppendableFile {
   public:
    FullingFile(std::unique_ptr<AppendableFile> file, int64_t* room) : file_(std::move(file)), room_(room) {}
    void Append(std::string_view data) override {
      if (*room_ >= 0 && static_cast<int64_t>(data.size()) > *room_)
        throw EInOutError("Cannot write file \"" + Path() + "\": No space left on device (injected)", ENOSPC);
      file_->Append(data);
      if (*room_ >= 0) *room_ -= static_cast<int64_t>(data.size());
    }
    const std::string& Path() const override { return file_->Path(); }

   private:
    std::unique_ptr<AppendableFile> file_;
    int64_t* room_;
  };
  MemRegistry registry_;
  bool failWrites_ = false;
  int64_t diskRoom_ = -1;
  bool failCreateDirs_ = false;
  std::optional<double> now_;
  std::optional<int64_t> steady_;
  std::optional<int> codePage_;
  std::optional<std::string> userName_;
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
