// Standard input as a terminal, for the password prompt (TerminalPosix.cpp,
// TerminalWin.cpp).
#pragma once

#include <string>

namespace btsvr {

bool StdinIsTerminal();
// One byte of standard input: 1 read, 0 at its end, -1 on a read error.
int ReadStdinByte(char* c);
// One line of standard input without its line end (a trailing CR goes too);
// false at end of input before any character or on a read error (Password.cpp).
bool ReadStdinLine(std::string* line);
// Asks on standard error with echo switched off and reads one line; the
// terminal is restored however the read ends. False when it cannot.
bool PromptWithoutEcho(const char* question, std::string* answer);
// Writes text in the process code page to standard error, a terminal: on
// Windows through the console's wide-character output, so the console's own
// code page does not matter.
void WriteTerminalText(const std::string& text);

}  // namespace btsvr
