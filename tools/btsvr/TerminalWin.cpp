// Standard input on Windows: a console (its mode switched for the prompt) or
// a pipe or file, read byte by byte as on Linux.
#include <cstdio>

#include "Terminal.h"
#include "platform/os/EnvDefaults.h"
#include "platform/values/WinText.h"

namespace btsvr {

namespace {
HANDLE In() { return GetStdHandle(STD_INPUT_HANDLE); }
}  // namespace

bool StdinIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(In(), &mode) != 0;
}

int ReadStdinByte(char* c) {
  DWORD n = 0;
  if (!ReadFile(In(), c, 1, &n, nullptr)) return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  return static_cast<int>(n);
}

void WriteTerminalText(const std::string& text) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0, written = 0;
  if (!GetConsoleMode(err, &mode)) {
    fputs(text.c_str(), stderr);
    return;
  }
  fflush(stderr);
  std::u16string wide = helmsor::AnsiToWide(text);
  WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

bool PromptWithoutEcho(const char* question, std::string* answer) {
  DWORD old = 0;
  if (!GetConsoleMode(In(), &old)) return false;
  if (!SetConsoleMode(In(), (old & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT)) return false;
  fputs(question, stderr);
  fflush(stderr);
  bool ok = ReadStdinLine(answer);
  fputs("\n", stderr);
  SetConsoleMode(In(), old);
  return ok;
}

}  // namespace btsvr
