// Standard input on Windows: a console (its mode switched for the prompt) or
// a pipe or file, read byte by byte as on Linux.
#include <cstdio>

#include "Terminal.h"
#include "platform/WinText.h"

namespace btsvr {

namespace {
HANDLE In() { return GetStdHandle(STD_INPUT_HANDLE); }
}  // namespace

bool StdinIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(In(), &mode) != 0;
}

bool ReadStdinLine(std::string* line) {
  line->clear();
  char c;
  bool any = false;
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(In(), &c, 1, &n, nullptr)) return GetLastError() == ERROR_BROKEN_PIPE && any;
    if (n == 0) return any;
    any = true;
    if (c == '\n') break;
    line->push_back(c);
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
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
