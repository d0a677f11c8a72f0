/*
 * Converts single values and arrays of one or two dimensions between Variant and VARIANT.
 * ToVARIANT and FromVARIANT switch on the type tag and hand arrays to ArrayToVARIANT and
 * ArrayFromVARIANT, which call them again for each element, so an element follows the same rules
 * as a value on its own. BSTRs and SAFEARRAYs made on the way out belong to the filled VARIANT and
 * go when it is cleared. A type or dimension count without a counterpart raises Exception.
 */
#include "platform/os/VariantComWin.h"

#include <string>
#include <vector>

#include "helmsor/Exceptions.h"
#include "platform/os/EnvDefaults.h"

namespace helmsor::win {

namespace {

// The length is passed along, so a text with embedded NULs keeps them. The cast holds because
// wchar_t has 16 bits on Windows.
BSTR Bstr(const std::u16string& s) {
  return SysAllocStringLen(reinterpret_cast<const wchar_t*>(s.data()), static_cast<UINT>(s.size()));
}

// rgIndices of SafeArray{Get,Put}Element name the dimensions in the order
// SafeArrayCreate was given them and SafeArrayGetLBound numbers them.
void ArrayToVARIANT(const Variant& v, VARIANT* out) {
  int dims = v.DimCount();
  if (dims < 1 || dims > 2) throw Exception("Cannot pass an array of " + std::to_string(dims) + " dimensions through COM");
  SAFEARRAYBOUND b[2];
  for (int d = 0; d < dims; ++d) {
    b[d].lLbound = v.LowBound(d + 1);
    // Both bounds are inclusive, hence the + 1: 1..3 gives 3 elements, an empty 1..0 gives 0.
    b[d].cElements = static_cast<ULONG>(v.HighBound(d + 1) - v.LowBound(d + 1) + 1);
  }
  SAFEARRAY* sa = SafeArrayCreate(VT_VARIANT, static_cast<UINT>(dims), b);
  if (sa == nullptr) throw Exception("Cannot create a SAFEARRAY");
  auto put = [&](const Variant& item, LONG* idx) {
    VARIANT e;
    VariantInit(&e);
    ToVARIANT(item, &e);
    HRESULT hr = SafeArrayPutElement(sa, idx, &e);
    // SafeArrayPutElement has stored a copy of its own, so e is cleared before the result is
    // looked at, on success and failure alike.
    VariantClear(&e);
    if (FAILED(hr)) throw Exception("Cannot fill a SAFEARRAY: " + ErrorText(static_cast<DWORD>(hr)));
  };
  try {
    for (int32_t i = v.LowBound(1); i <= v.HighBound(1); ++i) {
      if (dims == 1) {
        LONG idx[1] = {i};
        put(v[i], idx);
        continue;
      }
      for (int32_t j = v.LowBound(2); j <= v.HighBound(2); ++j) {
        LONG idx[2] = {i, j};
        put(v.At(i, j), idx);
      }
    }
  } catch (...) {
    // Releases the elements already copied in as well. out is not written until the loops are
    // done, so after a throw it still holds what the caller gave.
    SafeArrayDestroy(sa);
    throw;
  }
  out->vt = VT_ARRAY | VT_VARIANT;
  out->parray = sa;
}

Variant ArrayFromVARIANT(SAFEARRAY* sa, VARTYPE element) {
  UINT dims = SafeArrayGetDim(sa);
  if (dims < 1 || dims > 2) throw Exception("Cannot take an array of " + std::to_string(dims) + " dimensions from COM");
  std::vector<ArrayBound> bounds(dims);
  for (UINT d = 0; d < dims; ++d) {
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(sa, d + 1, &lo);
    SafeArrayGetUBound(sa, d + 1, &hi);
    bounds[d] = {lo, hi};
  }
  Variant out = Variant::Array(bounds);
  auto get = [&](LONG* idx) {
    VARIANT e;
    VariantInit(&e);
    HRESULT hr;
    if (element == VT_VARIANT) {
      hr = SafeArrayGetElement(sa, idx, &e);
    } else {
      // A typed array: read the element into a VARIANT of that type.
      e.vt = element;
      // The value members of the union start at one address, so a double or a BSTR lands in its
      // own member through &e.lVal. vt has to be set before: FromVARIANT chooses by it and
      // VariantClear frees a BSTR by it.
      hr = SafeArrayGetElement(sa, idx, &e.lVal);
    }
    if (FAILED(hr)) throw Exception("Cannot read a SAFEARRAY: " + ErrorText(static_cast<DWORD>(hr)));
    Variant item = FromVARIANT(e);
    VariantClear(&e);
    return item;
  };
  for (int32_t i = bounds[0].low; i <= bounds[0].high; ++i) {
    if (dims == 1) {
      LONG idx[1] = {i};
      out[i] = get(idx);
      continue;
    }
    for (int32_t j = bounds[1].low; j <= bounds[1].high; ++j) {
      LONG idx[2] = {i, j};
      out.At(i, j) = get(idx);
    }
  }
  return out;
}

}  // namespace

void ToVARIANT(const Variant& v, VARIANT* out) {
  switch (v.Type()) {
    case VarType::Empty: out->vt = VT_EMPTY; return;
    case VarType::Null: out->vt = VT_NULL; return;
    case VarType::SmallInt: out->vt = VT_I2; out->iVal = static_cast<SHORT>(v.AsInt()); return;
    case VarType::Byte: out->vt = VT_UI1; out->bVal = static_cast<BYTE>(v.AsInt()); return;
    case VarType::Integer: {
      int64_t n = v.AsInt();
      // VT_I4 is used wherever the number fits: 2147483647 goes out as VT_I4, 2147483648 as VT_I8.
      if (n >= INT32_MIN && n <= INT32_MAX) {
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(n);
      } else {
        out->vt = VT_I8;
        out->llVal = n;
      }
      return;
    }
    case VarType::Single: out->vt = VT_R4; out->fltVal = static_cast<float>(v.AsFloat()); return;
    case VarType::Double: out->vt = VT_R8; out->dblVal = v.AsFloat(); return;
    // A CY is a 64-bit integer counting ten-thousandths: 1.5 is stored as 15000.
    case VarType::Currency: out->vt = VT_CY; VarCyFromR8(v.AsFloat(), &out->cyVal); return;
    case VarType::Date: out->vt = VT_DATE; out->date = v.AsDateTime(); return;
    case VarType::Boolean: out->vt = VT_BOOL; out->boolVal = v.AsBool() ? VARIANT_TRUE : VARIANT_FALSE; return;
    case VarType::String: out->vt = VT_BSTR; out->bstrVal = Bstr(AnsiToWide(v.AsString())); return;
    case VarType::WideString: out->vt = VT_BSTR; out->bstrVal = Bstr(v.AsWide()); return;
    case VarType::Array: ArrayToVARIANT(v, out); return;
    case VarType::Dispatch: break;
  }
  throw Exception(std::string("Cannot pass a ") + VarTypeName(v.Type()) + " variant through COM");
}

Variant FromVARIANT(const VARIANT& in) {
  const VARIANT* v = &in;
  // A reference to a whole VARIANT is followed by pointer, without a copy; what it points at still
  // goes through the checks below.
  if (v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
  VARIANT plain;
  VariantInit(&plain);
  if (v->vt & VT_BYREF) {
    // VariantCopyInd reads through the reference into a value of its own.
    if (FAILED(VariantCopyInd(&plain, const_cast<VARIANT*>(v)))) throw Exception("Cannot read a by-reference VARIANT");
    // VariantCopyInd leaves no VT_BYREF in plain, so the nested call passes this block by.
    Variant out = FromVARIANT(plain);
    VariantClear(&plain);
    return out;
  }
  // The mask leaves the element type: VT_ARRAY | VT_BSTR gives VT_BSTR. This has to precede the
  // switch, whose cases match bare types.
  if (v->vt & VT_ARRAY) return ArrayFromVARIANT(v->parray, static_cast<VARTYPE>(v->vt & VT_TYPEMASK));
  switch (v->vt) {
    case VT_EMPTY: return Variant();
    case VT_NULL: return Variant::Null();
    case VT_I2: return Variant::SmallInt(v->iVal);
    case VT_UI1: return Variant::Byte(v->bVal);
    case VT_I1: return Variant(int32_t{v->cVal});
    case VT_UI2: return Variant(int32_t{v->uiVal});
    case VT_I4: return Variant(int32_t{v->lVal});
    case VT_INT: return Variant(int32_t{v->intVal});
    case VT_UI4: return Variant(int64_t{v->ulVal});
    case VT_UINT: return Variant(int64_t{v->uintVal});
    case VT_I8: return Variant(int64_t{v->llVal});
    case VT_R4: return Variant::Single(v->fltVal);
    case VT_R8: return Variant(v->dblVal);
    case VT_CY: {
      double d = 0;
      VarR8FromCy(v->cyVal, &d);
      return Variant::Currency(d);
    }
    case VT_DATE: return Variant::Date(v->date);
    case VT_BOOL: return Variant(v->boolVal != VARIANT_FALSE);
    // The length comes from the BSTR itself, so embedded NULs are kept; SysStringLen gives 0 for a
    // null BSTR.
    case VT_BSTR:
      return Variant(std::u16string(reinterpret_cast<const char16_t*>(v->bstrVal), SysStringLen(v->bstrVal)));
    default: break;
  }
  throw Exception("Cannot take a VARIANT of type " + std::to_string(v->vt) + " from COM");
}

}  // namespace helmsor::win
