// The host hooks handed to this library (helmsor/HostHooks.h) through its
// SetHostHooks export, or to a program by its own main. Dialogs and Env read
// them from here, so one rule decides what the host offers; the controller
// hands them on to each run's data module.
#pragma once

#include "helmsor/HostHooks.h"

namespace helmsor {

class DynLib;

// The hooks last handed in, or nullptr when none were (see HostHooks for the
// lifetime and the meaning of a null member).
const HostHooks* ProcessHostHooks();
void SetProcessHostHooks(const HostHooks* hooks);

// Hands this library's hooks to a library it loaded, when that library
// exports SetHostHooks (a modification library, a service); one that does not
// keeps its defaults.
void HandHostHooks(DynLib& lib);

}  // namespace helmsor

// Defines this library's SetHostHooks export; once per library.
#define HELMSOR_SET_HOST_HOOKS_EXPORT()                                                                \
  extern "C" __attribute__((visibility("default"))) void SetHostHooks(const helmsor::HostHooks* hooks) { \
    helmsor::SetProcessHostHooks(hooks);                                                               \
  }
