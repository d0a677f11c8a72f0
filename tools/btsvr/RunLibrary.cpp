#include "RunLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <exception>
#include <memory>

#include "helmsor/SvrController.h"
#include "platform/CodePage.h"

namespace btsvr {

namespace {

// dlopen takes a name without a folder for one to look up in the system's
// library path; an operator who writes "VCHX12S.so" means the file here.
std::string LibraryFile(const std::string& path) {
  if (path.find('/') == std::string::npos && access(path.c_str(), F_OK) == 0) return "./" + path;
  return path;
}

struct Library {
  void* handle = nullptr;
  ~Library() {
    if (handle != nullptr) dlclose(handle);
  }
};

}  // namespace

RunResult RunLibrary(const std::string& libPath, const helmsor::Variant& params) {
  Library lib;
  lib.handle = dlopen(LibraryFile(libPath).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib.handle == nullptr) throw LibraryError("cannot load " + libPath + ": " + dlerror());
  auto get = reinterpret_cast<GetSvrControllerFunc>(dlsym(lib.handle, HELMSOR_CONTROLLER_EXPORT));
  if (get == nullptr) throw LibraryError(libPath + " has no export " HELMSOR_CONTROLLER_EXPORT);

  RunResult r;
  std::unique_ptr<helmsor::TDLLBaseSvrController> controller;
  try {
    controller.reset(get());
  } catch (const std::exception& e) {
    throw LibraryError(libPath + ": " HELMSOR_CONTROLLER_EXPORT " failed: " + e.what());
  }
  if (!controller) throw LibraryError(libPath + ": " HELMSOR_CONTROLLER_EXPORT " returned no controller");
  controller->Initialize();
  try {
    controller->Execute(params);
  } catch (const std::exception& e) {
    r.raised = true;
    r.error = e.what();
  } catch (...) {
    r.raised = true;
    r.error = "unknown exception";
  }
  r.code = helmsor::WideToUtf8(controller->GetResultCode());
  r.message = helmsor::WideToUtf8(controller->GetResultMessage());
  controller->ReleaseBatch();
  controller.reset();  // before the library is unloaded: its code lives there
  return r;
}

Outcome Judge(const RunResult& r) {
  if (r.raised) return Outcome::Raised;
  // A clean run records one entry: the closing commit/rollback summary, with
  // no note of a failed user-defined-field step after its " Records".
  size_t entries = 0;
  for (size_t p = r.code.find("E;-1"); p != std::string::npos; p = r.code.find("E;-1", p + 1)) ++entries;
  const std::string kRollBacks = "RollBacks: ";
  size_t count = r.message.find(kRollBacks);
  if (entries != 1 || r.message.rfind("Commits: ", 0) != 0 || count == std::string::npos) return Outcome::Errors;
  count += kRollBacks.size();
  size_t end = count;
  while (end < r.message.size() && r.message[end] >= '0' && r.message[end] <= '9') ++end;
  if (end == count || r.message.compare(end, std::string::npos, " Records; ") != 0) return Outcome::Errors;
  if (r.message.compare(count, end - count, "0") != 0) return Outcome::Rollbacks;
  return Outcome::Clean;
}

}  // namespace btsvr
