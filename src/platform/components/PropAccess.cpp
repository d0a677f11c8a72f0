// Typed and generic access to published properties by name.
#include <cstdlib>

#include "platform/components/Graphics.h"
#include "platform/components/Persistent.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

const TPropInfo& Need(const TPersistent* obj, std::string_view name) {
  const TPropInfo* p = GetPropInfo(obj, name);
  if (p == nullptr) throw EPropertyError("Property " + std::string(name) + " does not exist");
  return *p;
}

// Guards the raw reads and writes below, so that a string is not handled as a number or the
// reverse. Class properties fail for either value of ordinal.
const TPropInfo& NeedKind(const TPersistent* obj, std::string_view name, bool ordinal) {
  const TPropInfo& p = Need(obj, name);
  TTypeKind k = p.type->kind;
  bool isOrdinal = k == TTypeKind::Integer || k == TTypeKind::Enumeration || k == TTypeKind::Set;
  if (k == TTypeKind::Class || isOrdinal != ordinal)
    throw EPropertyError("Property " + std::string(p.name) + " is not of type " + (ordinal ? "ordinal" : "string"));
  return p;
}

// A decimal or "$"/"0x" hexadecimal integer text; false when it is not one.
bool ParseInteger(std::string_view text, int64_t* out) {
  std::string s = Trim(text);
  bool neg = !s.empty() && s[0] == '-';
  std::string digits = neg ? s.substr(1) : s;
  int base = 10;
  // The minus sign is taken off before the prefix is looked at, so "-$10" becomes the digits "10"
  // in base 16 and gives -16. A lone "$" leaves nothing and is refused below.
  if (!digits.empty() && digits[0] == '$') digits.erase(0, 1), base = 16;
  else if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.erase(0, 2), base = 16;
  if (digits.empty()) return false;
  char* end = nullptr;
  // In base 16, "$80000008" is read as 2147483656 and then becomes -2147483640 through the 32-bit
  // cast, while "$FF" stays 255. The same number written in decimal stays positive.
  unsigned long long v = std::strtoull(digits.c_str(), &end, base);
  // strtoull stops at the first character it cannot use, so "12a" leaves end at the "a" and is
  // refused. It would also accept a sign of its own, hence the check that turns down "--5".
  if (*end != '\0' || digits[0] == '-' || digits[0] == '+') return false;
  // Hexadecimal colours are 32-bit patterns ("$80000008"): keep their sign.
  int64_t value = base == 16 && v <= 0xFFFFFFFFull ? static_cast<int32_t>(static_cast<uint32_t>(v)) : static_cast<int64_t>(v);
  *out = neg ? -value : value;
  return true;
}

// Turns a variant into the number that the store keeps for p's kind. For an enumeration an
// identifier is tried before a number: with the combo box styles "csSimple" and "1" both give 1,
// while "7" parses but fails the range check, as there are five names.
int64_t ToOrdinal(const TPropInfo& p, const Variant& value) {
  const TTypeInfo& t = *p.type;
  if (t.kind == TTypeKind::Integer) {
    if (!value.IsString()) return value.AsInt();
    int64_t v;
    if (!ParseInteger(value.AsString(), &v))
      throw EPropertyConvertError("Invalid property value " + value.AsString() + " for " + p.name);
    return v;
  }
  if (t.kind == TTypeKind::Set) return value.IsString() ? StringToSet(t, value.AsString()) : value.AsInt();
  // Enumeration.
  int64_t v;
  // A Boolean goes through AsBool, so True is ordinal 1 without relying on the number AsInt gives
  // for it.
  if (value.Type() == VarType::Boolean) v = value.AsBool() ? 1 : 0;
  else if (!value.IsString()) v = value.AsInt();
  else if ((v = GetEnumValue(t, value.AsString())) < 0 && !ParseInteger(value.AsString(), &v))
    throw EPropertyConvertError("Invalid property value " + value.AsString() + " for " + p.name);
  // Checked once for all the ways v can be obtained, since numbers as well as parsed text can lie
  // outside the names.
  if (v < 0 || v >= static_cast<int64_t>(t.idents.size()))
    throw EPropertyConvertError("Invalid property value " + value.AsString() + " for " + p.name);
  return v;
}

struct IdentConv {
  const TTypeInfo* type;
  TIdentToInt toInt;
  TIntToIdent toIdent;
};

std::vector<IdentConv>& Conversions();

}  // namespace

int64_t GetOrdProp(const TPersistent* obj, std::string_view name) {
  return obj->ReadProp(NeedKind(obj, name, true)).AsInt();
}
// Writes the number as it is, without ToOrdinal's range check for enumerations, so the caller has
// to pass a valid ordinal.
void SetOrdProp(TPersistent* obj, std::string_view name, int64_t value) {
  obj->WriteProp(NeedKind(obj, name, true), Variant(value));
}
std::string GetStrProp(const TPersistent* obj, std::string_view name) {
  return obj->ReadProp(NeedKind(obj, name, false)).AsString();
}
void SetStrProp(TPersistent* obj, std::string_view name, const std::string& value) {
  obj->WriteProp(NeedKind(obj, name, false), Variant(value));
}
std::string GetEnumProp(const TPersistent* obj, std::string_view name) {
  const TPropInfo& p = NeedKind(obj, name, true);
  return GetEnumName(*p.type, obj->ReadProp(p).AsInt());
}
// The text passes through ToOrdinal, so a number in text form works as well as an identifier.
void SetEnumProp(TPersistent* obj, std::string_view name, std::string_view ident) {
  const TPropInfo& p = NeedKind(obj, name, true);
  obj->WriteProp(p, Variant(ToOrdinal(p, Variant(std::string(ident)))));
}
std::string GetSetProp(const TPersistent* obj, std::string_view name, bool brackets) {
  const TPropInfo& p = NeedKind(obj, name, true);
  return SetToString(*p.type, obj->ReadProp(p).AsInt(), brackets);
}
void SetSetProp(TPersistent* obj, std::string_view name, std::string_view text) {
  const TPropInfo& p = NeedKind(obj, name, true);
  obj->WriteProp(p, Variant(StringToSet(*p.type, text)));
}

// Unlike the value accessors, this does not throw: an unknown name and a property that holds no
// object both give null, so callers must test the result.
TPersistent* GetObjectProp(const TPersistent* obj, std::string_view name) {
  const TPropInfo* p = GetPropInfo(obj, name);
  return p != nullptr && p->object != nullptr ? p->object(*obj) : nullptr;
}

// Enumerations and sets come back as text, sets without brackets. Integer and string properties
// come back as raw values.
Variant GetPropValue(const TPersistent* obj, std::string_view name) {
  const TPropInfo& p = Need(obj, name);
  switch (p.type->kind) {
    case TTypeKind::Enumeration: return Variant(GetEnumName(*p.type, obj->ReadProp(p).AsInt()));
    case TTypeKind::Set: return Variant(SetToString(*p.type, obj->ReadProp(p).AsInt(), false));
    case TTypeKind::Class: throw EPropertyError("Property " + std::string(p.name) + " holds an object");
    default: return obj->ReadProp(p);
  }
}

void SetPropValue(TPersistent* obj, std::string_view name, const Variant& value) {
  const TPropInfo& p = Need(obj, name);
  if (p.type->kind == TTypeKind::Class)
    throw EPropertyError("Property " + std::string(p.name) + " holds an object and cannot take a value");
  // Null is refused here, ahead of the conversions, for string properties too. ToOrdinal also
  // throws before WriteProp is reached, so a value that cannot be converted leaves the property
  // unchanged.
  if (value.IsNull()) throw EPropertyConvertError("Invalid property value (Null) for " + std::string(p.name));
  if (p.type->kind == TTypeKind::String) obj->WriteProp(p, Variant(value.AsString()));
  else obj->WriteProp(p, Variant(ToOrdinal(p, value)));
}

// Registration happens at start-up, before windows are read, like the
// platform's own unit initialisations; no lock.
void RegisterIntegerConsts(const TTypeInfo& type, TIdentToInt identToInt, TIntToIdent intToIdent) {
  // Only the address of type is kept, so the type object must live as long as the list.
  Conversions().push_back({&type, identToInt, intToIdent});
}

// Types are compared by address, so a second type object with the same name would not match. The
// first match wins, so a later registration for TypeColor() does not replace the built-in pair.
// Null means that no conversion is registered.
TIdentToInt FindIdentToInt(const TTypeInfo& type) {
  for (const IdentConv& c : Conversions())
    if (c.type == &type) return c.toInt;
  return nullptr;
}

TIntToIdent FindIntToIdent(const TTypeInfo& type) {
  for (const IdentConv& c : Conversions())
    if (c.type == &type) return c.toIdent;
  return nullptr;
}

namespace {
// The list is built on the first call, so a registration made during static initialisation in
// another unit already finds it, with the colour and charset pairs at the front.
std::vector<IdentConv>& Conversions() {
  static std::vector<IdentConv> list = {
      {&TypeColor(), &IdentToColor, &ColorToIdent},
      {&TypeFontCharset(), &IdentToCharset, &CharsetToIdent},
  };
  return list;
}
}  // namespace

}  // namespace helmsor
