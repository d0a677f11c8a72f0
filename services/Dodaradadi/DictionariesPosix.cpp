// OpenCC's own data folder holds the configurations on Linux.
#include "Dictionaries.h"

namespace dodaradadi {

std::string ConfigPath(const char* name) { return name; }

}  // namespace dodaradadi
