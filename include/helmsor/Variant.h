// Variant: the ERP's tagged value, as exchanged with the batch server and the
// automation services.
//
// Kinds: unassigned (Empty), Null, small integer, integer, byte, Boolean,
// single, double, currency, date (days since 1899-12-30, time as fraction),
// 8-bit string (process code page), wide string (UTF-16), automation object,
// and arrays of one or two dimensions with their own bounds.
//
// Values copy deeply (an array copy is independent of its source), except
// automation objects, which are shared and reference-counted. Failed
// conversions raise EVariantError.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "helmsor/Exceptions.h"

namespace helmsor {

class AutoObject;  // helmsor/AutoObject.h
class Variant;

enum class VarType : uint8_t {
  Empty,
  Null,
  SmallInt,
  Integer,
  Single,
  Double,
  Currency,
  Date,
  String,
  Boolean,
  Byte,
  WideString,
  Dispatch,
  Array,
};

const char* VarTypeName(VarType t) noexcept;

struct ArrayBound {
  int32_t low = 0;
  int32_t high = -1;
  int32_t Count() const { return high - low + 1; }
};

struct VarArray {
  std::vector<ArrayBound> bounds;  // one entry per dimension
  std::vector<Variant> items;      // row-major, first dimension slowest
};

class Variant {
 public:
  Variant() = default;  // unassigned
  Variant(const Variant& other);
  // A moved-from variant is unassigned.
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant();

  Variant(int32_t v) : type_(VarType::Integer), value_(int64_t{v}) {}
  // An integer that fits 32 bits is an Integer; a larger one becomes a Double.
  Variant(int64_t v);
  Variant(bool v) : type_(VarType::Boolean), value_(v) {}
  Variant(double v) : type_(VarType::Double), value_(v) {}
  Variant(const char* v) : type_(VarType::String), value_(std::string(v)) {}
  Variant(std::string v) : type_(VarType::String), value_(std::move(v)) {}
  Variant(std::u16string v) : type_(VarType::WideString), value_(std::move(v)) {}
  Variant(const char16_t* v) : type_(VarType::WideString), value_(std::u16string(v)) {}
  Variant(std::shared_ptr<AutoObject> obj);

  // Makes this variant the String v; a variant that holds a String already
  // keeps its buffer, so a value set again for every row allocates nothing.
  void AssignText(std::string_view v) {
    // The common case inline: a text no longer than the one held (a key of a
    // fixed width, set again for every row) is moved into its buffer.
    if (type_ == VarType::String || type_ == VarType::Null)
      if (std::string* text = std::get_if<std::string>(&value_); text && v.size() <= text->size()) {
        type_ = VarType::String;
        // v may be a part of this text: moved before the end is cut.
        if (!v.empty()) std::char_traits<char>::move(text->data(), v.data(), v.size());
        text->resize(v.size());
        return;
      }
    AssignLongerText(v);
  }
  // Makes this variant Null. A String's buffer stays for the next AssignText
  // (it is not part of the value: a Null reads as any other), so a value
  // cleared and set again for every row allocates nothing.
  void SetNull() noexcept;

  static Variant Null();
  static Variant SmallInt(int16_t v);
  static Variant Byte(uint8_t v);
  static Variant Single(float v);
  static Variant Currency(double v);  // held as a scaled 1/10000 integer
  static Variant Date(double erpDateTime);
  // An array with the given bounds, every element unassigned.
  static Variant Array(std::vector<ArrayBound> bounds);
  // A one-dimensional array indexed from 0.
  static Variant ArrayOf(std::initializer_list<Variant> items);
  static Variant ArrayOf(std::vector<Variant> items);

  VarType Type() const noexcept { return type_; }
  bool IsEmpty() const noexcept { return type_ == VarType::Empty; }
  bool IsNull() const noexcept { return type_ == VarType::Null; }
  bool IsArray() const noexcept { return type_ == VarType::Array; }
  bool IsNumeric() const noexcept;
  bool IsString() const noexcept { return type_ == VarType::String || type_ == VarType::WideString; }
  // The stored text of a String variant (no copy), nullptr for any other type.
  const std::string* TextPtr() const noexcept {
    return type_ == VarType::String ? std::get_if<std::string>(&value_) : nullptr;
  }

  // Arrays. Dimensions are numbered from 1; Index raises for a non-array or an
  // index out of range.
  int DimCount() const;
  int32_t LowBound(int dim = 1) const;
  int32_t HighBound(int dim = 1) const;
  // A one-dimensional array's element in range is reached inline (jobs index
  // their value arrays for every row); anything else goes the checked way.
  Variant& operator[](int32_t i) {
    if (VarArray* a = OneDim(); a && i >= a->bounds[0].low && i <= a->bounds[0].high)
      return a->items[static_cast<size_t>(i - a->bounds[0].low)];
    return Element(i);
  }
  const Variant& operator[](int32_t i) const { return const_cast<Variant*>(this)->operator[](i); }
  Variant& At(int32_t i, int32_t j);
  const Variant& At(int32_t i, int32_t j) const;
  // The elements of a one-dimensional array indexed from 0 (element i is
  // (*ItemsFromZero())[i]); nullptr for any other value, whose elements are
  // reached through operator[] and its checks. For code that reads a value
  // array for every row.
  const std::vector<Variant>* ItemsFromZero() const noexcept;
  // Changes the high bound of a one-dimensional array, keeping its elements.
  void Redim(int32_t high);

  // Conversions. Unassigned converts to "", 0, False; Null raises. Texts are
  // read as trimmed decimal numbers, "True"/"False" or date-times; floats go to
  // integers rounded half to even; True is -1 as a number. Numbers print as
  // the shortest text with up to 15 significant digits (7 for a single), a
  // date as "yyyy/mm/dd hh:nn:ss" ("yyyy/mm/dd" when it has no time part).
  std::string AsString() const;
  std::u16string AsWide() const;
  int64_t AsInt() const;
  double AsFloat() const;
  bool AsBool() const;
  double AsDateTime() const;
  const std::shared_ptr<AutoObject>& AsObject() const;

  // Comparison with a number, as the job compares its cancel mode with 1: the
  // value is converted to a number first (raising when it is not numeric).
  bool Equals(double number) const;

 private:
  using Storage = std::variant<std::monostate, int64_t, double, bool, std::string, std::u16string,
                               std::shared_ptr<AutoObject>, std::unique_ptr<VarArray>>;
  Variant(VarType t, Storage s);
  void AssignLongerText(std::string_view v);  // AssignText's other cases
  const VarArray& Arr() const;
  VarArray& Arr();
  VarArray* OneDim() const noexcept {
    if (type_ != VarType::Array) return nullptr;
    VarArray* a = std::get_if<std::unique_ptr<VarArray>>(&value_)->get();
    return a->bounds.size() == 1 ? a : nullptr;
  }
  Variant& Element(int32_t i);  // any array, any index: checked, raising
  size_t Offset(const VarArray& a, std::initializer_list<int32_t> idx) const;

  VarType type_ = VarType::Empty;
  Storage value_;
};

}  // namespace helmsor
