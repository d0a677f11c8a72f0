// A translation library with the two conversion entry points only: it marks
// the text with the direction, so a test sees which entry point ran and that
// an empty text reached it.
#include <cstring>
#include <string>

#include "helmsor/Dodaradadi.h"

namespace {
int64_t Marked(const char* mark, const char* text, size_t length, char* buffer, size_t capacity) {
  std::string out = mark + std::string(text != nullptr ? text : "", length) + "]";
  if (out.size() <= capacity) std::memcpy(buffer, out.data(), out.size());
  return static_cast<int64_t>(out.size());
}
}  // namespace

extern "C" {
__attribute__((visibility("default"))) int64_t GBtoBIG5(const char* t, size_t n, char* b, size_t c) {
  return Marked("[big5:", t, n, b, c);
}
__attribute__((visibility("default"))) int64_t BIG5toGB(const char* t, size_t n, char* b, size_t c) {
  return Marked("[gb:", t, n, b, c);
}
}
