// btsvr: a stand-in for the ERP's batch server and the administrator's tool
// of an installation. It loads a batch-job library, drives one run through
// its export and reports the result; it encodes passwords, creates and
// checks installations, and carries the embedded demo.
#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "Demo.h"
#include "ExitStatus.h"
#include "JsonParams.h"

#ifndef HELMSOR_VERSION
#define HELMSOR_VERSION "unknown"
#endif

namespace {

using namespace btsvr;

int Usage(const std::string& why) {
  std::cerr << "btsvr: " << why << " (see btsvr --help)\n";
  return kExitUsage;
}

int Dispatch(const std::string& command, const std::vector<std::string>& args) {
  if (command == "--help" || command == "-h" || (command == "help" && args.empty())) {
    PrintHelp();
    return kExitOk;
  }
  if (command == "help" && args.size() == 1 && args[0] == "params") {
    std::cout << ParamsHelpText();
    return kExitOk;
  }
  if (command == "help" && args.size() == 1 && PrintCommandHelp(args[0])) return kExitOk;
  // "btsvr COMMAND --help" (or -h) anywhere among its arguments asks for its usage, not a run.
  for (const std::string& a : args)
    if ((a == "--help" || a == "-h") && PrintCommandHelp(command)) return kExitOk;
  if (command == "--version" || command == "version") {
    std::cout << "btsvr " HELMSOR_VERSION "\n";
    return kExitOk;
  }
  if (command == "run") return RunCommand(args);
  if (command == "demo") return RunDemo(args);
  if (command == "encode-password") return EncodePasswordCommand(args);
  if (command == "check") return CheckCommand(args);
  if (command == "install") return InstallCommand(args);
  if (command == "help") return Usage("help knows 'params' and the commands only");
  return Usage("unknown command '" + command + "'");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command");
  std::string command = args.front();
  args.erase(args.begin());
  try {
    return Dispatch(command, args);
  } catch (const UsageError& e) {
    return Usage(e.what());
  } catch (const std::exception& e) {
    std::cerr << "btsvr: " << e.what() << "\n";
    return kExitRaised;
  }
}
