// Published properties: the run-time type information of the component model.
//
// Every persistent class (platform/components/Persistent.h) has one TClassInfo: its name,
// its parent's and a table of the properties it publishes. A property has a
// name and a type; the type's kind says how it is read and written. Names of
// properties compare ignoring ASCII case; a class's own entry hides one of the
// same name in an ancestor. Tables are built once, on first use, and never
// change afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "helmsor/Exceptions.h"
#include "helmsor/Variant.h"

namespace helmsor {

class TPersistent;

enum class TTypeKind : uint8_t { Integer, Enumeration, Set, String, Class };

struct TTypeInfo {
  const char* name;  // "Integer", "TColor", "TComboBoxStyle", "TStrings", ...
  TTypeKind kind;
  // Enumeration: its identifiers in ordinal order; set: the identifiers of its
  // element type (bit i of the value is identifier i).
  std::vector<const char*> idents;
};

struct TPropInfo {
  const char* name = "";
  const TTypeInfo* type = nullptr;
  // The value a property kept by the object's property store has before it is
  // first written: an Integer variant for ordinal kinds, a String for strings.
  Variant def;
  // Properties kept outside the store (a member of the class) have both.
  Variant (*get)(const TPersistent& self) = nullptr;
  void (*set)(TPersistent& self, const Variant& value) = nullptr;
  // Class properties: the object the property holds (owned by self).
  TPersistent* (*object)(const TPersistent& self) = nullptr;
};

struct TClassInfo {
  const char* name;
  const TClassInfo* parent;  // nullptr for the root
  std::vector<TPropInfo> props;

  // This class's own entry, else the nearest ancestor's; nullptr when none.
  const TPropInfo* Find(std::string_view propName) const;
  // True for this class and its ancestors, by name ignoring case.
  bool InheritsFrom(std::string_view className) const;
  // Every published property, the root class's first, each name once.
  std::vector<const TPropInfo*> PropList() const;
  // Class names from this class to the root.
  std::vector<std::string> Chain() const;
};

// A property the object does not have, or a write of a kind it cannot take.
class EPropertyError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EPropertyError"; }
};
// A value that does not convert to the property's type.
class EPropertyConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EPropertyConvertError"; }
};

// Built-in types shared by many classes.
const TTypeInfo& TypeInteger();
const TTypeInfo& TypeString();
const TTypeInfo& TypeBoolean();  // enumeration False, True

// Table entries.
TPropInfo OrdProp(const char* name, const TTypeInfo& type, int64_t def = 0);
TPropInfo BoolProp(const char* name, bool def = false);
TPropInfo StrProp(const char* name, const TTypeInfo& type = TypeString(), std::string def = {});

// Look-up. nullptr when the object (or the property) is absent.
const TPropInfo* GetPropInfo(const TPersistent* obj, std::string_view name);
bool IsPublishedProp(const TPersistent* obj, std::string_view name);

// Typed access; each raises EPropertyError for a missing property or one of
// another kind.
int64_t GetOrdProp(const TPersistent* obj, std::string_view name);
void SetOrdProp(TPersistent* obj, std::string_view name, int64_t value);
std::string GetStrProp(const TPersistent* obj, std::string_view name);
void SetStrProp(TPersistent* obj, std::string_view name, const std::string& value);
std::string GetEnumProp(const TPersistent* obj, std::string_view name);
void SetEnumProp(TPersistent* obj, std::string_view name, std::string_view ident);
// A set as its identifiers joined by ",", in brackets when asked.
std::string GetSetProp(const TPersistent* obj, std::string_view name, bool brackets = false);
void SetSetProp(TPersistent* obj, std::string_view name, std::string_view text);
// The object a class property holds; nullptr when obj has no class property
// of that name (no error).
TPersistent* GetObjectProp(const TPersistent* obj, std::string_view name);

// The generic reader and writer. The reader gives ordinals as numbers, an
// enumeration as its identifier and a set as its list without brackets. The
// writer converts: an integer from a number or a decimal ("$"/"0x" hex) text,
// an enumeration from an ordinal number, a Boolean or an identifier, a set
// from a mask or a bracketed or bare list of identifiers, a string from any
// value's text. A class property cannot be written through it.
Variant GetPropValue(const TPersistent* obj, std::string_view name);
void SetPropValue(TPersistent* obj, std::string_view name, const Variant& value);

// Enumeration identifiers. GetEnumValue is -1 for an unknown identifier
// (ignoring case); GetEnumName is "" for an ordinal out of range.
int GetEnumValue(const TTypeInfo& type, std::string_view ident);
std::string GetEnumName(const TTypeInfo& type, int64_t ordinal);
std::string SetToString(const TTypeInfo& type, int64_t mask, bool brackets);
// Raises EPropertyConvertError naming an identifier the set does not have.
int64_t StringToSet(const TTypeInfo& type, std::string_view text);

// Registered identifier-to-integer conversions of integer types (colours
// "clBlue", character sets "GB2312_CHARSET", ...). The colour and character
// set conversions are registered from the start.
using TIdentToInt = bool (*)(std::string_view ident, int64_t* value);
using TIntToIdent = bool (*)(int64_t value, std::string* ident);
void RegisterIntegerConsts(const TTypeInfo& type, TIdentToInt identToInt, TIntToIdent intToIdent);
TIdentToInt FindIdentToInt(const TTypeInfo& type);
TIntToIdent FindIntToIdent(const TTypeInfo& type);

}  // namespace helmsor
