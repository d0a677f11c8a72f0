#include "Layout.h"

#include "platform/os/Env.h"
#include "platform/os/Paths.h"

namespace btsvr {

Layout ProgramLayout() {
  helmsor::Env* env = helmsor::CurrentEnv();
  std::string here = env->ExecutableDir();
  Layout installed{here + HELMSOR_INSTALLED_LIB_DIR "/", here + HELMSOR_INSTALLED_LANG_DIR "/"};
  if (env->FileExists(installed.libDir + helmsor::PlatformLibraryName("VCHX12S.dll"))) return installed;
  return {here + HELMSOR_BUILT_LIB_DIR "/", here + HELMSOR_BUILT_LANG_DIR "/"};
}

}  // namespace btsvr
