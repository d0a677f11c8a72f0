/*
 * Loads a library by its ERP name, preferring the file in the given folder and otherwise leaving
 * the search to the loader.
 */
#include "platform/os/Env.h"
#include "platform/os/Paths.h"

namespace helmsor {

std::unique_ptr<DynLib> LoadNamedLibrary(const std::string& folder, const std::string& erpName) {
  Env* env = CurrentEnv();
  const std::string name = PlatformLibraryName(erpName);
  const std::string beside = IncludeTrailingSeparator(folder) + name;
  return env->LoadLibrary(env->FileExists(beside) ? beside : name);
}

}  // namespace helmsor
