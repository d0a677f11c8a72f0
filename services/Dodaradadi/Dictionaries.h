// Where the translation library finds OpenCC's configurations (s2tw.json,
// tw2s.json) and, beside them, their dictionaries. On Linux a bare name,
// which OpenCC looks up in its data folder (Debian's libopencc-data); on
// Windows the full path of the file in the "opencc" folder beside the
// library itself, so an installation carries its own dictionaries.
#pragma once

#include <string>

namespace dodaradadi {

std::string ConfigPath(const char* name);

}  // namespace dodaradadi
