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

const char kUsage[] =
    "usage:\n"
    "  btsvr run --library PATH --params FILE [--registry FILE] [--json]\n"
    "            [--preview | --dry-run] [--results FILE]\n"
    "      Loads the batch-job library PATH (a bare file name is looked for in the\n"
    "      current folder first), runs it once with the parameter file and prints a\n"
    "      sentence, the result code and message, the counts and the paths of the run\n"
    "      log and the results file; --json prints one JSON object instead (status ok,\n"
    "      nothing_to_do, rolled_back, errors, stopped, raised or refused; counts,\n"
    "      result strings, log, results file, elapsed seconds).\n"
    "      --preview     list the rows the run would handle, in its order; change nothing\n"
    "      --dry-run     run every unit and roll it back; the report shows what would fail\n"
    "      --results F   write the results file (JSON Lines) to F instead of beside the log\n"
    "      The first SIGINT or SIGTERM stops the run after the unit in hand; a second ends\n"
    "      btsvr at once (the open transaction rolls back).\n"
    "  btsvr demo [--dir DIR] [--vouchers N] [--mode M] [--source S] [--log Y|N]\n"
    "             [--preview | --dry-run] [--install-only]\n"
    "      Creates the embedded demo installation and cancels its vouchers.\n"
    "  btsvr install --registry FILE --company NAME\n"
    "      Creates the tables of schema/<product>/ in the main database and the\n"
    "      company database NAME of the installation (SQLite, PostgreSQL); refuses\n"
    "      when any of them exists.\n"
    "  btsvr check --registry FILE [--company NAME]\n"
    "      Reads the configuration, connects, and reports every setting and problem.\n"
    "  btsvr encode-password\n"
    "      Reads a password (first line of standard input, or a prompt without echo)\n"
    "      and prints the form HelmsorS.ini stores (key XXXXXX).\n"
    "  btsvr help [params]    this text, or the shapes of the parameter file\n"
    "  btsvr --version\n"
    "Options take their value as --name VALUE or --name=VALUE.\n"
    "\n"
    "parameter file (btsvr help params has every shape with an example):\n"
    "  {\"queue\", \"company\", \"user\", \"connection\", \"logName\", \"job\"}; the job is\n"
    "  {\"cancel\": \"void\"|\"delete\", \"source\": \"all\"|\"NR\"|..., \"journalType\",\n"
    "  \"journalNumber\", \"created\", \"creator\"}, each condition one of {\"all\": true},\n"
    "  {\"eq\": X}, {\"list\": [...]}, {\"range\": [LOW, HIGH]}, {\"from\": X}, {\"to\": X};\n"
    "  or the job's positional array as the batch server hands it.\n"
    "\n"
    "environment:\n"
    "  HELMSOR_REGISTRY  the registry file (default /etc/helmsor/registry.reg);\n"
    "                    --registry FILE sets it for one command\n"
    "  TMPDIR            where the demo makes its folder (default /tmp)\n"
    "\n"
    "exit status:\n";

int Usage(const std::string& why) {
  std::cerr << "btsvr: " << why << " (see btsvr --help)\n";
  return kExitUsage;
}

void PrintHelp() {
  std::cout << kUsage;
  for (const ExitLine& l : kExitLines) {
    std::string n = std::to_string(l.status);
    std::cout << "  " << n << std::string(4 - n.size(), ' ') << l.meaning << "\n";
  }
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
  if (command == "--version" || command == "version") {
    std::cout << "btsvr " HELMSOR_VERSION "\n";
    return kExitOk;
  }
  if (command == "run") return RunCommand(args);
  if (command == "demo") return RunDemo(args);
  if (command == "encode-password") return EncodePasswordCommand(args);
  if (command == "check") return CheckCommand(args);
  if (command == "install") return InstallCommand(args);
  if (command == "help") return Usage("help knows 'params' only");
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
