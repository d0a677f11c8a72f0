// Whether the loader of this process still holds a library (by the path it
// was loaded from), asked without loading it.
#pragma once

#include <string>

namespace helmsor::test {

bool LibraryLoaded(const std::string& path);

}  // namespace helmsor::test
