// Modification libraries: a customer's own build of a batch-job library,
// named after the program with "S" and the platform's library ending, kept in
// one of the installation's modification folders.
#include <exception>

#include "batch/BaseBatchSD.h"
#include "platform/Env.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace helmsor {

TBTSvr::TBTSvr(std::unique_ptr<DynLib> lib, TDLLBaseSvrController* controller)
    : FLibHandle(std::move(lib)), FController(controller) {}

TBTSvr::~TBTSvr() {
  // The controller's code lives in the library: destroy it first.
  delete FController;
  FController = nullptr;
  FLibHandle.reset();
}

namespace {

// The first folder holding the library wins; without one, the first folder
// whose name says it is the package folder, else the first folder. Bringing
// files up to date from the database's file list is not part of this server
// build, so a file is taken as it is.
bool FindModiLibrary(const TStringList* folders, const std::string& name, std::string* file) {
  if (folders == nullptr || folders->Count() == 0) return false;
  const std::string libName = PlatformLibraryName(name + "S.DLL");
  std::string fallback;
  for (const std::string& folder : folders->Lines()) {
    std::string candidate = folder + libName;
    if (CurrentEnv()->FileExists(candidate)) {
      *file = candidate;
      return true;
    }
    if (fallback.empty() && UpperCase(folder).find("S_PKG") != std::string::npos) fallback = folder;
  }
  if (fallback.empty()) fallback = (*folders)[0];
  *file = fallback + libName;
  return true;
}

}  // namespace

bool TdmBatch::LoadModiServer(const std::string& name, std::unique_ptr<TBTSvr>& server) {
  std::string file;
  if (!FindModiLibrary(FWorkDLLPaths.get(), name, &file)) return false;
  std::unique_ptr<DynLib> lib;
  try {
    lib = CurrentEnv()->LoadLibrary(file);
  } catch (const std::exception&) {
    return false;
  }
  auto getController = reinterpret_cast<GetSvrControllerFunc>(lib->Symbol(HELMSOR_CONTROLLER_EXPORT));
  if (getController == nullptr) return false;
  TDLLBaseSvrController* controller = getController();
  if (controller == nullptr) return false;
  server = std::make_unique<TBTSvr>(std::move(lib), controller);
  return true;
}

}  // namespace helmsor
