// The few C library calls of POSIX that the tools and the tests use, for the
// Windows build, where the build force-includes this header (never on Linux):
// setenv/unsetenv (the C runtime's copy and the process's environment block,
// which the Env reads), mkdtemp, realpath and localtime_r.
#pragma once

#include <direct.h>
#include <process.h>
#include <sys/stat.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifdef __cplusplus
// The process's environment block, which the Env reads (windows.h stays out).
extern "C" __declspec(dllimport) int __stdcall SetEnvironmentVariableA(const char* name, const char* value);

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name) != nullptr) return 0;
  SetEnvironmentVariableA(name, value);
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) {
  SetEnvironmentVariableA(name, nullptr);
  return _putenv_s(name, "") == 0 ? 0 : -1;
}

// templ ends in "XXXXXX"; tries fresh names until a folder can be made.
inline char* mkdtemp(char* templ) {
  size_t n = strlen(templ);
  if (n < 6) return (errno = EINVAL), nullptr;
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned seed = static_cast<unsigned>(time(nullptr)) ^ static_cast<unsigned>(_getpid() << 16);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    for (size_t i = n - 6; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      templ[i] = kChars[(seed >> 16) % 36];
    }
    if (_mkdir(templ) == 0) return templ;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

inline char* realpath(const char* path, char* resolved) {
  char* r = _fullpath(resolved, path, 260);
  if (r == nullptr) return nullptr;
  // The C runtime's stat refuses a folder named with a trailing separator.
  size_t n = strlen(r);
  while (n > 3 && (r[n - 1] == '\\' || r[n - 1] == '/')) r[--n] = '\0';
  struct _stat64 st;
  return _stat64(r, &st) == 0 ? r : nullptr;
}

inline struct tm* localtime_r(const time_t* t, struct tm* out) { return localtime_s(out, t) == 0 ? out : nullptr; }
#endif
