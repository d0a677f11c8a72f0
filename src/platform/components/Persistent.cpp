/*
 * Implements the property store behind published classes: a short list of pairs, each holding a
 * table entry's address and a value. The named accessors resolve a name through Prop and then go
 * through ReadProp, OrdOf or WriteProp, which prefer an entry's own getter or setter to the store.
 * WriteProp ends in PropChanged, while StoreOrd and StoreProp write silently so that the hook can
 * adjust dependent values without calling itself.
 */
#include "platform/components/Persistent.h"

namespace helmsor {

const TClassInfo& TPersistent::StaticClass() {
  static const TClassInfo info{"TPersistent", nullptr, {}};
  return info;
}

// Entries are matched by address, not by name, so p must be the entry from the class table and not
// a copy. The returned reference may point into values_ and must not be held across a write, which
// can move the elements.
const Variant& TPersistent::Stored(const TPropInfo& p) const {
  for (const auto& [prop, value] : values_)
    if (prop == &p) return value;
  return p.def;
}

Variant TPersistent::ReadProp(const TPropInfo& p) const { return p.get != nullptr ? p.get(*this) : Stored(p); }

int64_t TPersistent::OrdOf(const TPropInfo& p) const {
  return p.get != nullptr ? p.get(*this).AsInt() : Stored(p).AsInt();
}

void TPersistent::WriteProp(const TPropInfo& p, const Variant& value) {
  // The order of the checks matters: objects are refused first, then a setter takes over
  // completely, without the store or PropChanged. A getter with no setter means read-only.
  if (p.type->kind == TTypeKind::Class) throw EPropertyError(std::string("Property ") + p.name + " holds an object");
  if (p.set != nullptr) {
    p.set(*this, value);
    return;
  }
  if (p.get != nullptr) throw EPropertyError(std::string("Property ") + p.name + " is read-only");
  bool found = false;
  for (auto& [prop, v] : values_)
    if (prop == &p) v = value, found = true;
  if (!found) values_.emplace_back(&p, value);
  // Called after the value is stored, so the hook reads the new one. It also runs when the value
  // has not changed.
  PropChanged(p);
}

// On false, *value is left as it was.
bool TPersistent::GetStrProp(const std::string& name, std::string* value) const {
  const TPropInfo* p = ClassType().Find(name);
  if (p == nullptr || p->type->kind != TTypeKind::String) return false;
  *value = ReadProp(*p).AsString();
  return true;
}

bool TPersistent::SetStrProp(const std::string& name, const std::string& value) {
  const TPropInfo* p = ClassType().Find(name);
  if (p == nullptr || p->type->kind != TTypeKind::String) return false;
  WriteProp(*p, Variant(value));
  return true;
}

const TPropInfo& TPersistent::Prop(std::string_view name) const {
  const TPropInfo* p = ClassType().Find(name);
  if (p == nullptr) throw EPropertyError(std::string(ClassName()) + " has no property " + std::string(name));
  return *p;
}

int64_t TPersistent::Ord(std::string_view name) const { return OrdOf(Prop(name)); }
void TPersistent::SetOrd(std::string_view name, int64_t value) { WriteProp(Prop(name), Variant(value)); }
std::string TPersistent::Str(std::string_view name) const { return ReadProp(Prop(name)).AsString(); }
void TPersistent::SetStr(std::string_view name, const std::string& value) { WriteProp(Prop(name), Variant(value)); }

void TPersistent::StoreOrd(std::string_view name, int64_t value) { StoreProp(Prop(name), Variant(value)); }

void TPersistent::StoreProp(const TPropInfo& p, const Variant& value) {
  for (auto& [prop, v] : values_)
    if (prop == &p) {
      v = value;
      return;
    }
  values_.emplace_back(&p, value);
}

}  // namespace helmsor
