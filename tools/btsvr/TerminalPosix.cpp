/*
 * Reads standard input byte by byte and runs the password prompt on a POSIX terminal, switching
 * echo off around ReadStdinLine and then putting the saved settings back.
 */
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "Terminal.h"

namespace btsvr {

bool StdinIsTerminal() { return isatty(STDIN_FILENO); }

int ReadStdinByte(char* c) {
  ssize_t n = read(STDIN_FILENO, c, 1);
  return n < 0 ? -1 : static_cast<int>(n);
}

void WriteTerminalText(const std::string& text) { fputs(text.c_str(), stderr); }

bool PromptWithoutEcho(const char* question, std::string* answer) {
  termios old{};
  if (tcgetattr(STDIN_FILENO, &old) != 0) return false;
  termios quiet = old;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // ECHONL still echoes the newline, so later output starts on a fresh line.
  quiet.c_lflag |= ECHONL;
  // Echo goes off before the question shows, so nothing typed after it echoes.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return false;
  fputs(question, stderr);
  fflush(stderr);
  bool ok = ReadStdinLine(answer);
  // Restored before ok is returned, so a failed read does not leave the terminal silent.
  tcsetattr(STDIN_FILENO, TCSANOW, &old);
  return ok;
}

}  // namespace btsvr
