// The calling convention of the GB/BIG5 translation library "Dodaradadi".
//
// The framework loads the library by name at run time and looks its entry
// points up by these names; the library is a separate product, so nothing but
// bytes crosses the boundary and no memory is allocated on one side and freed
// on the other.
//
// GBtoBIG5 and BIG5toGB each convert one text: `length` bytes at `text`
// (GB text in code page 936, resp. BIG5 text in code page 950; need not be
// terminated, may be empty with `text` null). The converted text goes to the
// caller's buffer of `capacity` bytes, without a terminator:
//   - the return value is the full length of the converted text in bytes;
//   - when it is at most `capacity`, the whole text is in `buffer`;
//   - when it is larger, `buffer` is left untouched: call again with a buffer
//     of at least that size (the conversion is a pure function of its input,
//     so the second call gives the same text);
//   - -1 means the conversion could not be done at all (for example the
//     library's dictionaries are missing); DodaradadiLastError, when the
//     library exports it, then tells why, in a text owned by the library and
//     valid until the calling thread's next call.
// A character that the target code page cannot hold comes out as that code
// page's default character ('?'), never as a broken byte sequence; so does
// an input byte sequence that is not valid in the source code page.
//
// GetBIG5Data, GetGBData and SaveOrder are looked up but never called; a
// library may leave them out.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define DODARADADI_GB_TO_BIG5 "GBtoBIG5"
#define DODARADADI_BIG5_TO_GB "BIG5toGB"
#define DODARADADI_LAST_ERROR "DodaradadiLastError"

#ifdef __cplusplus
extern "C" {
#endif
typedef int64_t (*DodaradadiConvertFunc)(const char* text, size_t length, char* buffer, size_t capacity);
typedef const char* (*DodaradadiLastErrorFunc)(void);
#ifdef __cplusplus
}
#endif
