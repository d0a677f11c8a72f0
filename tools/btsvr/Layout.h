// Where btsvr finds the job library, the substitute services, the translation
// library and the language packs: relative to its own program file, in one of
// two layouts the build names (cmake/Install.cmake, the top CMakeLists.txt):
// - installed: bin/btsvr, lib/helmsor/, share/helmsor/MultiLanguage/;
// - built: wherever the generator put btsvr and the libraries (build/bin/ and
//   build/lib/, or a configuration's folder below each), build/MultiLanguage/.
// The installed layout wins when its job library is there.
#pragma once

#include <string>

namespace btsvr {

struct Layout {
  std::string libDir;   // the libraries' folder, with a trailing '/'
  std::string langDir;  // the language packs' folder, with a trailing '/'
};

// The layout around the running program (helmsor::CurrentEnv()'s ExecutableDir).
Layout ProgramLayout();

}  // namespace btsvr
