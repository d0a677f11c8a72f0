// The Windows registry behind the Registry interface (platform/Registry.h).
#pragma once

#include "platform/Registry.h"

namespace helmsor {

// The system's registry; lives as long as the process.
const Registry& SystemRegistryInstance();

}  // namespace helmsor
