#include "platform/values/WinText.h"
#include "support/Loaded.h"

namespace helmsor::test {

// GetModuleHandle takes no reference: nothing to give back.
bool LibraryLoaded(const std::string& path) { return GetModuleHandleW(win::Wide(path).c_str()) != nullptr; }

}  // namespace helmsor::test
