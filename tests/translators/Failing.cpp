// A translation library whose conversions fail and say why.
#include "helmsor/Dodaradadi.h"

extern "C" {
__attribute__((visibility("default"))) int64_t GBtoBIG5(const char*, size_t, char*, size_t) { return -1; }
__attribute__((visibility("default"))) int64_t BIG5toGB(const char*, size_t, char*, size_t) { return -1; }
__attribute__((visibility("default"))) const char* DodaradadiLastError() { return "dictionary s2tw.json missing"; }
}
