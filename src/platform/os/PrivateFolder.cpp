// The system's private folders below the user's state folder.
#include <cerrno>

#include "helmsor/Exceptions.h"
#include "platform/os/Env.h"
#include "platform/os/Paths.h"

namespace helmsor {

std::string PrivateStateFolder(const std::string& name) {
  Env* env = CurrentEnv();
  std::string state = env->StateDir();
  if (state.empty())
    throw EOSError("The user has no folder for private records (neither XDG_STATE_HOME nor a home folder is set)",
                   ENOENT);
  // Both levels are the user's alone: a shared "helmsor" folder would let
  // another user swap the one below it.
  std::string own = state + "helmsor" + kPathSep;
  env->CreatePrivateDir(own);
  std::string folder = own + name + kPathSep;
  env->CreatePrivateDir(folder);
  return folder;
}

}  // namespace helmsor
