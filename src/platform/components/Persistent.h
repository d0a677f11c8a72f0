// TPersistent: the root of every class with published properties.
//
// An object keeps the values of its ordinal and string properties in a small
// store keyed by the class table's entries (a property never written reads as
// its default), and its class properties as members that the table reaches
// through ObjectProp. A class publishes with HS_PUBLISHED(Class) in its
// declaration and defines StaticClass() with its table. Writes through the
// store call PropChanged, where a class keeps dependent values right (a
// font's size with its height, a gauge's progress inside its range).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/components/TypInfo.h"

#define HS_PUBLISHED(Class)                                       \
 public:                                                          \
  static const ::helmsor::TClassInfo& StaticClass();              \
  const ::helmsor::TClassInfo& ClassType() const override { return StaticClass(); }

// The definition of Class::StaticClass() with its own table entries.
#define HS_CLASS_TABLE(Class, Base, ...)                                               \
  const ::helmsor::TClassInfo& Class::StaticClass() {                                  \
    static const ::helmsor::TClassInfo info{#Class, &Base::StaticClass(), {__VA_ARGS__}}; \
    return info;                                                                       \
  }

namespace helmsor {

class TPersistent {
 public:
  TPersistent() = default;
  virtual ~TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;

  static const TClassInfo& StaticClass();
  virtual const TClassInfo& ClassType() const { return StaticClass(); }
  const char* ClassName() const { return ClassType().name; }
  bool InheritsFrom(std::string_view className) const { return ClassType().InheritsFrom(className); }

  // The raw value of one of this object's ordinal or string properties (an
  // Integer or a String variant), read or written without conversion.
  Variant ReadProp(const TPropInfo& p) const;
  void WriteProp(const TPropInfo& p, const Variant& value);

  // Published string properties by name (ignoring case): false when there is
  // no string property of that name.
  virtual bool GetStrProp(const std::string& name, std::string* value) const;
  virtual bool SetStrProp(const std::string& name, const std::string& value);

 protected:
  virtual void PropChanged(const TPropInfo& /*p*/) {}
  // Store access for the typed accessors of derived classes; the name must be
  // one of the class's published properties.
  int64_t Ord(std::string_view name) const;
  void SetOrd(std::string_view name, int64_t value);
  std::string Str(std::string_view name) const;
  void SetStr(std::string_view name, const std::string& value);
  // Writes without PropChanged (for the hook's own dependent values).
  void StoreOrd(std::string_view name, int64_t value);
  void StoreProp(const TPropInfo& p, const Variant& value);
  // ReadProp(p).AsInt() without a copy of the value (a gauge's step reads
  // three).
  int64_t OrdOf(const TPropInfo& p) const;

 private:
  const TPropInfo& Prop(std::string_view name) const;
  // The value stored for a property without a getter, else its default.
  const Variant& Stored(const TPropInfo& p) const;
  std::vector<std::pair<const TPropInfo*, Variant>> values_;
};

namespace detail {
template <class>
struct MemberOf;
template <class C, class M>
struct MemberOf<M C::*> {
  using Class = C;
};
}  // namespace detail

// A class property whose object is the member `member` of the publishing
// class (named inside that class's StaticClass, so private members work).
template <auto member>
TPropInfo ObjectProp(const char* name, const TTypeInfo& type) {
  using C = typename detail::MemberOf<decltype(member)>::Class;
  TPropInfo p;
  p.name = name;
  p.type = &type;
  p.object = [](const TPersistent& self) -> TPersistent* {
    return &(const_cast<C&>(static_cast<const C&>(self)).*member);
  };
  return p;
}

// The type of a class property (kind Class) with the declared class's name.
#define HS_CLASS_TYPE(fn, cname)                                          \
  inline const ::helmsor::TTypeInfo& fn() {                               \
    static const ::helmsor::TTypeInfo t{cname, ::helmsor::TTypeKind::Class, {}}; \
    return t;                                                             \
  }

}  // namespace helmsor
