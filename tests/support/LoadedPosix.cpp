/*
 * Asks dlopen with RTLD_NOLOAD, and closes the counted reference a hit returns.
 */
#include <dlfcn.h>

#include "support/Loaded.h"

namespace helmsor::test {

bool LibraryLoaded(const std::string& path) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

}  // namespace helmsor::test
