// Variant conversions to text, numbers, Booleans and date-times.
#include <cmath>

#include "helmsor/AutoObject.h"
#include "helmsor/Variant.h"
#include "platform/values/CodePage.h"
#include "platform/values/DateTime.h"
#include "platform/values/FloatText.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

[[noreturn]] void CannotConvert(VarType from, const char* to) {
  throw EVariantError(std::string("Could not convert variant of type (") + VarTypeName(from) + ") into type (" + to +
                      ")");
}

// A float to an integer, rounding half to even as the variant conversions do.
int64_t RoundToInt(double v, VarType from) {
  double r = std::nearbyint(v);
  if (!std::isfinite(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0) CannotConvert(from, "Integer");
  return static_cast<int64_t>(r);
}

}  // namespace

std::string Variant::AsString() const {
  switch (type_) {
    case VarType::Empty: return {};
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte: return std::to_string(std::get<int64_t>(value_));
    case VarType::Boolean: return std::get<bool>(value_) ? "True" : "False";
    case VarType::Single: return FloatText(std::get<double>(value_), 7);
    case VarType::Double: return FloatText(std::get<double>(value_), 15);
    case VarType::Currency: return CurrencyText(std::get<int64_t>(value_));
    case VarType::Date: {
      double dt = std::get<double>(value_);
      std::string s = FormatDisplayDateTime(dt);
      DateTimeParts p = DecodeDateTime(dt);
      if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.msec == 0) s.resize(10);
      return s;
    }
    case VarType::String: return std::get<std::string>(value_);
    case VarType::WideString: return FromWide(std::get<std::u16string>(value_), VariantCodePage());
    default: CannotConvert(type_, "String");
  }
}

std::u16string Variant::AsWide() const {
  if (type_ == VarType::WideString) return std::get<std::u16string>(value_);
  if (type_ == VarType::Null || type_ == VarType::Dispatch || type_ == VarType::Array) CannotConvert(type_, "OleStr");
  return ToWide(AsString(), VariantCodePage());
}

double Variant::AsFloat() const {
  switch (type_) {
    case VarType::Empty: return 0;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte: return static_cast<double>(std::get<int64_t>(value_));
    case VarType::Currency: return static_cast<double>(std::get<int64_t>(value_)) / 10000.0;
    case VarType::Single:
    case VarType::Double:
    case VarType::Date: return std::get<double>(value_);
    case VarType::Boolean: return std::get<bool>(value_) ? -1 : 0;
    case VarType::String:
    case VarType::WideString: {
      double v;
      if (!ParseDecimal(AsString(), &v)) CannotConvert(type_, "Double");
      return v;
    }
    default: CannotConvert(type_, "Double");
  }
}

int64_t Variant::AsInt() const {
  switch (type_) {
    case VarType::Empty: return 0;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte: return std::get<int64_t>(value_);
    case VarType::Boolean: return std::get<bool>(value_) ? -1 : 0;
    case VarType::Currency: return RoundToInt(static_cast<double>(std::get<int64_t>(value_)) / 10000.0, type_);
    case VarType::Single:
    case VarType::Double:
    case VarType::Date: return RoundToInt(std::get<double>(value_), type_);
    case VarType::String:
    case VarType::WideString: {
      double v;
      if (!ParseDecimal(AsString(), &v)) CannotConvert(type_, "Integer");
      return RoundToInt(v, type_);
    }
    default: CannotConvert(type_, "Integer");
  }
}

bool Variant::AsBool() const {
  switch (type_) {
    case VarType::Empty: return false;
    case VarType::Boolean: return std::get<bool>(value_);
    case VarType::String:
    case VarType::WideString: {
      std::string s = Trim(AsString());
      if (SameText(s, "True")) return true;
      if (SameText(s, "False")) return false;
      double v;
      if (!ParseDecimal(s, &v)) CannotConvert(type_, "Boolean");
      return v != 0;
    }
    default:
      if (IsNumeric() || type_ == VarType::Date) return AsFloat() != 0;
      CannotConvert(type_, "Boolean");
  }
}

double Variant::AsDateTime() const {
  switch (type_) {
    case VarType::String:
    case VarType::WideString: {
      double dt;
      if (!ParseDateTime(Trim(AsString()), &dt)) CannotConvert(type_, "Date");
      return dt;
    }
    case VarType::Null:
    case VarType::Dispatch:
    case VarType::Array: CannotConvert(type_, "Date");
    default: return AsFloat();
  }
}

const std::shared_ptr<AutoObject>& Variant::AsObject() const {
  if (type_ != VarType::Dispatch) CannotConvert(type_, "Dispatch");
  return std::get<std::shared_ptr<AutoObject>>(value_);
}

bool Variant::Equals(double number) const {
  if (type_ == VarType::Null) return false;  // Null equals nothing
  return AsFloat() == number;
}

}  // namespace helmsor
