// Between the framework's Variant and COM's VARIANT, for the automation
// calls on Windows (ComObjWin.cpp, the services' COM server). Texts: a String
// (process code page) and a WideString go out as BSTR; a BSTR comes back as a
// WideString. Arrays of one or two dimensions travel as SAFEARRAYs of
// VARIANT with their bounds. An object does not cross: raises Exception.
// Only windows.h-including files see this header.
#pragma once

#include "helmsor/Variant.h"
#include "platform/values/WinText.h"

#include <oleauto.h>

namespace helmsor::win {

// Fills *out (which must be VariantInit'ed or cleared); the caller clears it.
void ToVARIANT(const Variant& v, VARIANT* out);
// Reads v, following VT_BYREF; raises Exception for a type it cannot hold.
Variant FromVARIANT(const VARIANT& v);

}  // namespace helmsor::win
