/*
 * Lets tests call UnregisterServer without a platform check; it does nothing.
 */
#include "support/ServerRegistration.h"

namespace helmsor::test {

void UnregisterServer(const std::string&) {}

}  // namespace helmsor::test
