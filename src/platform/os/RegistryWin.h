// The Windows registry behind the Registry interface (platform/os/Registry.h).
#pragma once

#include "platform/os/Registry.h"

namespace helmsor {

// The system's registry; lives as long as the process.
const Registry& SystemRegistryInstance();

}  // namespace helmsor
