// A translation library that lacks BIG5toGB.
#include "helmsor/Dodaradadi.h"

extern "C" {
__attribute__((visibility("default"))) int64_t GBtoBIG5(const char*, size_t, char*, size_t) { return 0; }
}
