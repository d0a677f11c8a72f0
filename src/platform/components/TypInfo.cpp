/*
 * Looks up published properties along a class's parent chain, builds property table entries, and
 * converts enumeration and set values between identifiers and numbers. Look-ups hand out pointers
 * into the class tables themselves, so a table must not be altered while callers hold them. Name
 * comparisons go through SameText, and set parsing relies on the enumeration look-up for each
 * element.
 */
#include "platform/components/TypInfo.h"

#include "platform/components/Persistent.h"
#include "platform/values/Text.h"

namespace helmsor {

const TPropInfo* TClassInfo::Find(std::string_view propName) const {
  for (const TClassInfo* c = this; c != nullptr; c = c->parent)
    for (const TPropInfo& p : c->props)
      if (SameText(p.name, propName)) return &p;
  return nullptr;
}

bool TClassInfo::InheritsFrom(std::string_view className) const {
  for (const TClassInfo* c = this; c != nullptr; c = c->parent)
    if (SameText(c->name, className)) return true;
  return false;
}

// Walks the classes from root to this one, so an entry declared lower down overwrites the
// ancestor's pointer in place and keeps the ancestor's position. A root with A and B under a class
// with b and C gives A, b, C.
std::vector<const TPropInfo*> TClassInfo::PropList() const {
  std::vector<const TClassInfo*> chain;
  // Inserting at the front turns the child-to-parent walk into root-first order, which the
  // overwriting below depends on.
  for (const TClassInfo* c = this; c != nullptr; c = c->parent) chain.insert(chain.begin(), c);
  std::vector<const TPropInfo*> out;
  for (const TClassInfo* c : chain)
    for (const TPropInfo& p : c->props) {
      bool replaced = false;
      for (auto& q : out)
        if (SameText(q->name, p.name)) q = &p, replaced = true;
      if (!replaced) out.push_back(&p);
    }
  return out;
}

std::vector<std::string> TClassInfo::Chain() const {
  std::vector<std::string> out;
  for (const TClassInfo* c = this; c != nullptr; c = c->parent) out.emplace_back(c->name);
  return out;
}

const TTypeInfo& TypeInteger() {
  static const TTypeInfo t{"Integer", TTypeKind::Integer, {}};
  return t;
}
const TTypeInfo& TypeString() {
  static const TTypeInfo t{"string", TTypeKind::String, {}};
  return t;
}
const TTypeInfo& TypeBoolean() {
  static const TTypeInfo t{"Boolean", TTypeKind::Enumeration, {"False", "True"}};
  return t;
}

// Keeps the address of type, so the descriptor must outlive the entry; the function-local statics
// above do.
TPropInfo OrdProp(const char* name, const TTypeInfo& type, int64_t def) {
  TPropInfo p;
  p.name = name;
  p.type = &type;
  p.def = Variant(def);
  return p;
}

TPropInfo BoolProp(const char* name, bool def) { return OrdProp(name, TypeBoolean(), def ? 1 : 0); }

TPropInfo StrProp(const char* name, const TTypeInfo& type, std::string def) {
  TPropInfo p;
  p.name = name;
  p.type = &type;
  p.def = Variant(std::move(def));
  return p;
}

const TPropInfo* GetPropInfo(const TPersistent* obj, std::string_view name) {
  return obj == nullptr ? nullptr : obj->ClassType().Find(name);
}

bool IsPublishedProp(const TPersistent* obj, std::string_view name) { return GetPropInfo(obj, name) != nullptr; }

int GetEnumValue(const TTypeInfo& type, std::string_view ident) {
  std::string id = Trim(ident);
  for (size_t i = 0; i < type.idents.size(); ++i)
    if (SameText(type.idents[i], id)) return static_cast<int>(i);
  return -1;
}

std::string GetEnumName(const TTypeInfo& type, int64_t ordinal) {
  // The range check comes before the cast, since a negative ordinal would become a huge index.
  if (ordinal < 0 || ordinal >= static_cast<int64_t>(type.idents.size())) return {};
  return type.idents[static_cast<size_t>(ordinal)];
}

// Elements come out in identifier order; mask 5 over a, b, c gives "a,c". Bits beyond the last
// identifier are dropped silently.
std::string SetToString(const TTypeInfo& type, int64_t mask, bool brackets) {
  std::string out;
  for (size_t i = 0; i < type.idents.size(); ++i)
    if (mask & (int64_t{1} << i)) {
      if (!out.empty()) out += ',';
      out += type.idents[i];
    }
  return brackets ? "[" + out + "]" : out;
}

// Each bracket is optional on its own, and repeated elements set the same bit. For identifiers a,
// b, c the text "[a, c]" gives 1 | 4 = 5; "[]" gives 0.
int64_t StringToSet(const TTypeInfo& type, std::string_view text) {
  std::string s = Trim(text);
  if (!s.empty() && s.front() == '[') s.erase(0, 1);
  if (!s.empty() && s.back() == ']') s.pop_back();
  int64_t mask = 0;
  size_t start = 0;
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    if (comma == std::string::npos) comma = s.size();
    std::string ident = Trim(std::string_view(s).substr(start, comma - start));
    // Advances before the empty-element test, because continue would otherwise repeat the same
    // position forever. After the last element start is size + 1, which ends the loop.
    start = comma + 1;
    if (ident.empty()) continue;
    int v = GetEnumValue(type, ident);
    if (v < 0) throw EPropertyConvertError("Invalid property element: " + ident);
    mask |= int64_t{1} << v;
  }
  return mask;
}

}  // namespace helmsor
