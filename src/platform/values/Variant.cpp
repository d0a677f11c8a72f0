// Variant storage, copying and arrays. Conversions live in VariantConvert.cpp.
#include "helmsor/Variant.h"

#include <cmath>

#include "helmsor/AutoObject.h"

namespace helmsor {

namespace {
[[noreturn]] void Raise(const std::string& message) { throw EVariantError(message); }
}  // namespace

const char* VarTypeName(VarType t) noexcept {
  switch (t) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::SmallInt: return "Smallint";
    case VarType::Integer: return "Integer";
    case VarType::Single: return "Single";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    case VarType::Boolean: return "Boolean";
    case VarType::Byte: return "Byte";
    case VarType::WideString: return "OleStr";
    case VarType::Dispatch: return "Dispatch";
    case VarType::Array: return "Array";
  }
  return "Unknown";
}

Variant::Variant(VarType t, Storage s) : type_(t), value_(std::move(s)) {}

Variant::Variant(int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) {
    type_ = VarType::Integer;
    value_ = v;
  } else {
    type_ = VarType::Double;
    value_ = static_cast<double>(v);
  }
}

Variant::Variant(std::shared_ptr<AutoObject> obj) {
  if (obj) {
    type_ = VarType::Dispatch;
    value_ = std::move(obj);
  }
}

Variant::Variant(const Variant& other) : type_(other.type_) {
  if (auto* a = std::get_if<std::unique_ptr<VarArray>>(&other.value_))
    value_ = std::make_unique<VarArray>(**a);
  else
    std::visit(
        [this](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (!std::is_same_v<T, std::unique_ptr<VarArray>>) value_ = v;
        },
        other.value_);
}

Variant::Variant(Variant&& other) noexcept : type_(other.type_), value_(std::move(other.value_)) {
  other.type_ = VarType::Empty;
  other.value_ = std::monostate{};
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other && type_ != VarType::Array) {
    // Not an array, so other cannot live inside this variant: moved directly.
    type_ = other.type_;
    value_ = std::move(other.value_);
    other.type_ = VarType::Empty;
    other.value_ = std::monostate{};
  } else if (this != &other) {
    // Taken out first: other may live inside this variant's own array.
    Variant taken(std::move(other));
    type_ = taken.type_;
    value_ = std::move(taken.value_);
  }
  return *this;
}

void Variant::AssignLongerText(std::string_view v) {
  // A String, or a Null that kept a String's buffer (SetNull).
  if (std::string* text = std::get_if<std::string>(&value_);
      text && (type_ == VarType::String || type_ == VarType::Null)) {
    // assign allocates only when v outgrows the buffer.
    type_ = VarType::String;
    text->assign(v);
    return;
  }
  *this = Variant(std::string(v));
}

void Variant::SetNull() noexcept {
  if (type_ != VarType::String && type_ != VarType::Null) value_ = std::monostate{};
  type_ = VarType::Null;
}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant::~Variant() = default;

Variant Variant::Null() { return Variant(VarType::Null, std::monostate{}); }
Variant Variant::SmallInt(int16_t v) { return Variant(VarType::SmallInt, int64_t{v}); }
Variant Variant::Byte(uint8_t v) { return Variant(VarType::Byte, int64_t{v}); }
Variant Variant::Single(float v) { return Variant(VarType::Single, static_cast<double>(v)); }
Variant Variant::Currency(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 922337203685477.0) Raise("Currency value out of range");
  return Variant(VarType::Currency, static_cast<int64_t>(std::llround(v * 10000.0)));
}
Variant Variant::Date(double erpDateTime) { return Variant(VarType::Date, erpDateTime); }

Variant Variant::Array(std::vector<ArrayBound> bounds) {
  if (bounds.empty() || bounds.size() > 2) Raise("Variant arrays have one or two dimensions");
  size_t n = 1;
  for (const ArrayBound& b : bounds) {
    if (b.Count() < 0) Raise("Variant array bounds " + std::to_string(b.low) + ".." + std::to_string(b.high) + " are invalid");
    n *= static_cast<size_t>(b.Count());
  }
  auto a = std::make_unique<VarArray>();
  a->bounds = std::move(bounds);
  a->items.resize(n);
  return Variant(VarType::Array, std::move(a));
}

Variant Variant::ArrayOf(std::initializer_list<Variant> items) { return ArrayOf(std::vector<Variant>(items)); }

Variant Variant::ArrayOf(std::vector<Variant> items) {
  auto a = std::make_unique<VarArray>();
  a->bounds = {ArrayBound{0, static_cast<int32_t>(items.size()) - 1}};
  a->items = std::move(items);
  return Variant(VarType::Array, std::move(a));
}

bool Variant::IsNumeric() const noexcept {
  switch (type_) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
      return true;
    default:
      return false;
  }
}

const VarArray& Variant::Arr() const {
  if (type_ != VarType::Array) Raise(std::string("Variant is not an array (it holds ") + VarTypeName(type_) + ")");
  return *std::get<std::unique_ptr<VarArray>>(value_);
}

VarArray& Variant::Arr() { return const_cast<VarArray&>(static_cast<const Variant*>(this)->Arr()); }

int Variant::DimCount() const { return type_ == VarType::Array ? static_cast<int>(Arr().bounds.size()) : 0; }

int32_t Variant::LowBound(int dim) const {
  const VarArray& a = Arr();
  if (dim < 1 || dim > static_cast<int>(a.bounds.size()))
    Raise("Variant array has no dimension " + std::to_string(dim));
  return a.bounds[dim - 1].low;
}

int32_t Variant::HighBound(int dim) const {
  const VarArray& a = Arr();
  if (dim < 1 || dim > static_cast<int>(a.bounds.size()))
    Raise("Variant array has no dimension " + std::to_string(dim));
  return a.bounds[dim - 1].high;
}

size_t Variant::Offset(const VarArray& a, std::initializer_list<int32_t> idx) const {
  if (idx.size() != a.bounds.size())
    Raise("Variant array has " + std::to_string(a.bounds.size()) + " dimension(s), indexed with " +
          std::to_string(idx.size()));
  size_t offset = 0;
  size_t d = 0;
  for (int32_t i : idx) {
    const ArrayBound& b = a.bounds[d++];
    if (i < b.low || i > b.high)
      Raise("Variant array index " + std::to_string(i) + " out of bounds " + std::to_string(b.low) + ".." +
            std::to_string(b.high));
    offset = offset * static_cast<size_t>(b.Count()) + static_cast<size_t>(i - b.low);
  }
  return offset;
}

Variant& Variant::Element(int32_t i) {
  VarArray& a = Arr();
  return a.items[Offset(a, {i})];
}

const std::vector<Variant>* Variant::ItemsFromZero() const noexcept {
  const VarArray* a = OneDim();
  return a && a->bounds[0].low == 0 ? &a->items : nullptr;
}

Variant& Variant::At(int32_t i, int32_t j) {
  VarArray& a = Arr();
  return a.items[Offset(a, {i, j})];
}
const Variant& Variant::At(int32_t i, int32_t j) const {
  const VarArray& a = Arr();
  return a.items[Offset(a, {i, j})];
}

void Variant::Redim(int32_t high) {
  VarArray& a = Arr();
  if (a.bounds.size() != 1) Raise("Only a one-dimensional variant array can change its bound");
  if (high < a.bounds[0].low - 1) Raise("Variant array bound " + std::to_string(high) + " is below the low bound");
  a.bounds[0].high = high;
  a.items.resize(static_cast<size_t>(a.bounds[0].Count()));
}

}  // namespace helmsor
