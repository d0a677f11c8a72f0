// The host hooks of this process (helmsor/HostHooks.h): the structure the
// executable exports as HELMSOR_HOST_HOOKS, looked up once. Dialogs and Env
// read their hooks from it, so one rule decides what the host offers.
#pragma once

#include "helmsor/HostHooks.h"

namespace helmsor {

// The executable's hooks, or nullptr when it exports none. The pointer stays
// the same for the life of the process; the fields may change (see HostHooks).
HostHooks* ProcessHostHooks();

}  // namespace helmsor
