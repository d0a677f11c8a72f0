// btsvr's parameter file: any bytes either give the six-element parameter
// array or a ParamsError (nothing else escapes, nothing crashes, however deep
// the nesting or wild the numbers), and an accepted array is never nested
// deeper than the reader's limit.
#include <cstdint>
#include <string>

#include "../FuzzCheck.h"
#include "JsonParams.h"

namespace {

int Depth(const helmsor::Variant& v) {
  if (!v.IsArray()) return 0;
  int deepest = 0;
  for (int32_t i = v.LowBound(); i <= v.HighBound(); ++i) {
    int d = Depth(v[i]);
    if (d > deepest) deepest = d;
  }
  return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    helmsor::Variant params = btsvr::ParamsFromJson(text);
    FUZZ_CHECK(params.IsArray() && params.HighBound() - params.LowBound() == 5);
    FUZZ_CHECK(Depth(params) <= btsvr::kMaxNesting);
  } catch (const btsvr::ParamsError& e) {
    FUZZ_CHECK(*e.what() != '\0');
  }
  return 0;
}
