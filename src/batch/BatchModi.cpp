// Modification libraries: a customer's own build of a batch-job library,
// named after the program with "S" and the platform's library ending, kept in
// one of the installation's modification folders and brought up to date from
// the main database's file list before it is loaded.
#include <exception>
#include <optional>

#include "batch/BaseBatchSD.h"
#include "batch/BaseBatchSDU.h"
#include "batch/ModiController.h"
#include "platform/os/Env.h"
#include "platform/os/Host.h"
#include "platform/os/Paths.h"
#include "platform/values/Text.h"
#include "update/CheckFileUpdate.h"

namespace helmsor {

TBTSvr::TBTSvr(std::unique_ptr<DynLib> lib, TDLLBaseSvrController* controller)
    : FLibHandle(std::move(lib)), FController(controller) {}

TBTSvr::~TBTSvr() {
  // The controller's code lives in the library: destroy it first.
  delete FController;
  FController = nullptr;
  FLibHandle.reset();
}

bool FindModiLibrary(TdmBatch& module, const std::string& name, std::string* file) {
  const TStringList* folders = module.FWorkDLLPaths.get();
  if (folders == nullptr || folders->Count() == 0) return false;
  const std::string libName = PlatformLibraryName(name + "S.DLL");
  std::string fallback, error;
  for (const std::string& folder : folders->Lines()) {
    std::string candidate = folder + libName;
    if (CurrentEnv()->FileExists(candidate) && CheckFileUpdate(candidate, &error, module.dbBatch)) {
      *file = candidate;
      return true;
    }
    if (fallback.empty() && UpperCase(folder).find("S_PKG") != std::string::npos) fallback = folder;
  }
  if (fallback.empty()) fallback = (*folders)[0];
  *file = fallback + libName;
  return CheckFileUpdate(*file, &error, module.dbBatch);
}

bool TdmBatch::LoadModiServer(const std::string& name, std::unique_ptr<TBTSvr>& server) {
  std::string file;
  if (!FindModiLibrary(*this, name, &file)) return false;
  std::unique_ptr<DynLib> lib;
  try {
    lib = CurrentEnv()->LoadLibrary(file);
  } catch (const std::exception&) {
    return false;
  }
  auto getController = reinterpret_cast<GetSvrControllerFunc>(lib->Symbol(HELMSOR_CONTROLLER_EXPORT));
  if (getController == nullptr) return false;
  HandHostHooks(*lib);
  TDLLBaseSvrController* controller = nullptr;
  std::optional<ELibraryException> raised;
  try {
    controller = getController();
  } catch (...) {
    // Copied while the library is loaded; only then is it unloaded.
    raised.emplace(CopyOfCurrentException(file));
  }
  if (raised) {
    lib.reset();
    throw *raised;
  }
  if (controller == nullptr) return false;
  server = std::make_unique<TBTSvr>(std::move(lib), new TModiController(controller, file));
  return true;
}

}  // namespace helmsor
