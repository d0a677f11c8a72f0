// btsvr encode-password: the stored form of a database password for
// "HelmsorS.ini", encoded by the configuration's own coding. The password is
// read from standard input (its first line) or, on a terminal, from a prompt
// with echo off, asked twice; it is never echoed or written anywhere else.
#include <cstdio>
#include <iostream>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "Terminal.h"
#include "config/LibServer.h"

namespace btsvr {

bool ReadStdinLine(std::string* line) {
  line->clear();
  char c;
  bool any = false;
  for (;;) {
    int n = ReadStdinByte(&c);
    if (n < 0) return false;
    if (n == 0) return any;
    any = true;
    if (c == '\n') break;
    line->push_back(c);
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

namespace {

void Wipe(std::string& s) {
  for (char& c : s) c = '\0';
  s.clear();
}

}  // namespace

int EncodePasswordCommand(const std::vector<std::string>& args) {
  CommandLine cl(args, {});
  std::string password;
  if (StdinIsTerminal()) {
    std::string again;
    if (!PromptWithoutEcho("Password: ", &password) || !PromptWithoutEcho("Password again: ", &again)) {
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
  } else if (!ReadStdinLine(&password)) {
    std::cerr << "btsvr: encode-password: no password on standard input (give it as the first line)\n";
    return kExitNoInput;
  }
  std::cout << helmsor::EncodeSQLSa(password) << "\n";
  Wipe(password);
  return kExitOk;
}

}  // namespace btsvr
