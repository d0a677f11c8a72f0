// The commands of btsvr besides the demo; each takes the arguments after its
// name and returns the exit status (ExitStatus.h). Usage errors raise
// UsageError (CommandLine.h).
#pragma once

#include <iostream>
#include <string>
#include <vector>

namespace btsvr {

void PrintHelp();
// Prints the usage of one command; false when there is no such command.
bool PrintCommandHelp(const std::string& command, std::ostream& out = std::cout);
int RunCommand(const std::vector<std::string>& args);
int EncodePasswordCommand(const std::vector<std::string>& args);
int CheckCommand(const std::vector<std::string>& args);
int InstallCommand(const std::vector<std::string>& args);

// Makes FILE the registry every later reading uses (HELMSOR_REGISTRY), or
// leaves the environment's choice when file is empty. Returns a problem
// text when the file cannot be read, else empty.
std::string UseRegistry(const std::string& file);

}  // namespace btsvr
