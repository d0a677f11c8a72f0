// Condition values as a job's parameter array holds them: any value, range or
// list, nested or not, either builds a condition or raises one of the
// framework's own exceptions; quotes in the text always pair up, so no value
// can end its literal early.
#include <cstdint>
#include <string>
#include <vector>

#include "../FuzzCheck.h"
#include "helmsor/Exceptions.h"
#include "lib/Conditions.h"

namespace {

using helmsor::Variant;

// Reads the fuzzer's bytes as a small variant tree.
class VariantReader {
 public:
  VariantReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  Variant Read(int depth) {
    switch (Byte() % 8) {
      case 0: return Variant();
      case 1: return Variant::Null();
      case 2: return Variant(static_cast<int32_t>(Byte()) - 100);
      case 3: return Variant(static_cast<double>(Byte()) / 7.0);
      case 4: return Variant(std::string(1, static_cast<char>(4)));
      case 5: return Variant(std::string(1, static_cast<char>(5)));
      case 6: {
        if (depth > 3) return Variant();
        std::vector<Variant> items(Byte() % 5);
        for (Variant& item : items) item = Read(depth + 1);
        return Variant::ArrayOf(std::move(items));
      }
      default: return Variant(Text());
    }
  }

 private:
  uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
  std::string Text() {
    size_t n = Byte() % 12;
    std::string s;
    while (n-- && p_ < end_) s += static_cast<char>(*p_++);
    return s;
  }
  const uint8_t* p_;
  const uint8_t* end_;
};

bool QuotesPair(const std::string& text) {
  size_t quotes = 0;
  for (char c : text) quotes += c == '\'';
  return quotes % 2 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace helmsor;
  if (size < 1) return 0;
  int option = data[0] % 4;
  VariantReader reader(data + 1, size - 1);
  Variant value = reader.Read(0);
  std::string where = "Where A=1", cond;
  try {
    BuildCondition(where, "T.COL", value, option, cond);
    FUZZ_CHECK(QuotesPair(cond) && QuotesPair(where));
    cond.clear();
    BuildListCondition(where, "T.COL", value, cond);
    FUZZ_CHECK(QuotesPair(cond) && QuotesPair(where));
    if (value.IsArray()) {
      GetConditionKind(value);
      GetParamValue(value, 0, option - 1, option - 2);
    }
  } catch (const Exception&) {
    // EVariantError and EConvertError are how a bad value is refused.
  }
  return 0;
}
