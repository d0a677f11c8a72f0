// btsvr encode-password: the stored form of a database password for
// "HelmsorS.ini", encoded by the configuration's own coding. The password is
// read from standard input (its first line) or, on a terminal, from a prompt
// with echo off, asked twice; it is never echoed or written anywhere else.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "config/LibServer.h"

namespace btsvr {

namespace {

// Reads one line from fd without the line end; false at end of input before
// any character or on a read error.
bool ReadLine(int fd, std::string* line) {
  line->clear();
  char c;
  bool any = false;
  for (;;) {
    ssize_t n = read(fd, &c, 1);
    if (n < 0) return false;
    if (n == 0) return any;
    any = true;
    if (c == '\n') break;
    line->push_back(c);
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

// Asks on the terminal with echo switched off; restores the terminal however
// the read ends.
bool Prompt(const char* question, std::string* answer) {
  termios old{};
  if (tcgetattr(STDIN_FILENO, &old) != 0) return false;
  termios quiet = old;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ECHONL;
  // Echo goes off before the question shows, so nothing typed after it echoes.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return false;
  fputs(question, stderr);
  fflush(stderr);
  bool ok = ReadLine(STDIN_FILENO, answer);
  tcsetattr(STDIN_FILENO, TCSANOW, &old);
  return ok;
}

void Wipe(std::string& s) {
  for (char& c : s) c = '\0';
  s.clear();
}

}  // namespace

int EncodePasswordCommand(const std::vector<std::string>& args) {
  CommandLine cl(args, {});
  std::string password;
  if (isatty(STDIN_FILENO)) {
    std::string again;
    if (!Prompt("Password: ", &password) || !Prompt("Password again: ", &again)) {
      std::cerr << "btsvr: encode-password: cannot read the password from the terminal\n";
      return kExitNoInput;
    }
    bool same = password == again;
    Wipe(again);
    if (!same) {
      Wipe(password);
      std::cerr << "btsvr: encode-password: the two passwords differ; nothing was encoded\n";
      return kExitBadParams;
    }
  } else if (!ReadLine(STDIN_FILENO, &password)) {
    std::cerr << "btsvr: encode-password: no password on standard input (give it as the first line)\n";
    return kExitNoInput;
  }
  std::cout << helmsor::EncodeSQLSa(password) << "\n";
  Wipe(password);
  return kExitOk;
}

}  // namespace btsvr
