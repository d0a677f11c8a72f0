// btsvr: a stand-in for the ERP's batch server. It loads a batch-job library,
// drives one run through its export and reports the result.
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Demo.h"
#include "HostRun.h"
#include "JsonParams.h"
#include "RunLibrary.h"
#include "helmsor/Exceptions.h"

namespace {

// Exit statuses.
enum Exit {
  kClean = 0,         // the run finished and recorded only its closing summary, no rollbacks
  kErrors = 1,        // the run recorded errors
  kRollbacks = 2,     // the run rolled back at least one unit of work
  // Also the status for a std::exception that escapes a command in main, so 3 can come from a
  // failure outside Execute.
  kRaised = 3,        // Execute raised an exception
  kStopped = 4,       // a stop request (SIGINT, SIGTERM) ended the run before its last row
  // 64 to 66 match EX_USAGE, EX_DATAERR and EX_NOINPUT of sysexits.h; 67 has a meaning of its own
  // here.
  kUsage = 64,        // bad command line
  kBadParams = 65,    // the parameter file is not valid JSON or has the wrong shape
  kNoInput = 66,      // the parameter file cannot be read
  kNoLibrary = 67,    // the library does not load or lacks the export
};

// The status list at the end repeats the Exit values by hand, so a change to one must be made in
// the other.
const char kHelp[] =
    "usage:\n"
    "  btsvr run --library PATH --params FILE.json [--preview | --dry-run] [--results FILE]\n"
    "            [--commit-interval K]\n"
    "      Loads the batch-job library PATH, runs it once with the parameter array in\n"
    "      FILE.json and prints the result code and message, the counts and the paths\n"
    "      of the run log and the results file.\n"
    "      --preview     list the rows the run would handle, in its order; change nothing\n"
    "      --dry-run     run every unit and roll it back; the report shows what would fail\n"
    "      --results F   write the results file (JSON Lines) to F instead of beside the log\n"
    "      --commit-interval K  K vouchers per database transaction, in place of\n"
    "                    CommitInterval of [BATCH Setting] (1, the default, commits each)\n"
    "      The first SIGINT or SIGTERM stops the run after the unit in hand; a second ends\n"
    "      btsvr at once (the open transaction rolls back).\n"
    "  btsvr demo [--dir DIR] [--vouchers N] [--mode M] [--source S] [--log Y|N]\n"
    "             [--lang CHS|CHT|ENG] [--preview | --dry-run]\n"
    "      Creates the embedded demo installation and cancels its vouchers; --lang\n"
    "      installs the language packs and sets the interface code page.\n"
    "  btsvr --help\n"
    "\n"
    "exit status:\n"
    "  0   the run finished; only the closing summary was recorded, no rollbacks\n"
    "  1   the run recorded errors, or its summary notes a failed user-defined-field step\n"
    "  2   at least one selected row was left undone (rolled back or not started)\n"
    "  3   the run raised an exception\n"
    "  4   the run was stopped on request before its last row\n"
    "  64  bad usage\n"
    "  65  the parameter file is malformed or has the wrong shape\n"
    "  66  the parameter file cannot be read\n"
    "  67  the library cannot be loaded or lacks GetSvrController\n";

// Hands the status back so that a caller can report and leave in one return statement. Messages go
// to standard error, which keeps standard output for the results.
int Fail(int status, const std::string& line) {
  std::cerr << "btsvr: " << line << "\n";
  return status;
}

// Checks everything that can be checked cheaply before the library is loaded: arguments, then the
// parameter file, then its JSON. The switches go straight into HostRunOptions(), the same object
// the exported host hooks point the library to, so they must be set before RunLibrary.
int Run(const std::vector<std::string>& args) {
  std::string library, paramsFile;
  for (size_t i = 0; i < args.size(); ++i) {
    // An option that takes a value matches only when another argument follows; a trailing
    // "--library" drops through to the "unexpected argument" failure. A repeated option keeps its
    // last value.
    if (args[i] == "--library" && i + 1 < args.size())
      library = args[++i];
    else if (args[i] == "--params" && i + 1 < args.size())
      paramsFile = args[++i];
    else if (args[i] == "--preview")
      btsvr::HostRunOptions().preview = true;
    else if (args[i] == "--dry-run")
      btsvr::HostRunOptions().dryRun = true;
    else if (args[i] == "--results" && i + 1 < args.size())
      btsvr::HostRunOptions().resultsFile = args[++i];
    else if (args[i] == "--commit-interval" && i + 1 < args.size()) {
      const std::string& k = args[++i];
      int value = 0;
      auto [end, ec] = std::from_chars(k.data(), k.data() + k.size(), value);
      // from_chars stops at the first character it cannot use, so the end must be checked too:
      // "10x" gives 10 but leaves "x". "0" fails the range test, "99999999999" overflows int and
      // sets ec, and an empty value sets ec as well.
      if (ec != std::errc() || end != k.data() + k.size() || value < 1)
        return Fail(kUsage, "--commit-interval needs a whole number of at least 1, not '" + k + "'");
      btsvr::HostRunOptions().commitInterval = value;
    } else
      return Fail(kUsage, "unexpected argument '" + args[i] + "' (see btsvr --help)");
  }
  if (library.empty() || paramsFile.empty()) return Fail(kUsage, "run needs --library and --params (see btsvr --help)");
  // Tested after the loop because the two switches may come in either order.
  if (btsvr::HostRunOptions().preview && btsvr::HostRunOptions().dryRun)
    return Fail(kUsage, "--preview and --dry-run exclude each other (see btsvr --help)");

  std::ifstream in(paramsFile, std::ios::binary);
  // On Linux a directory can be opened like a file and fails only when it is read, hence the
  // separate test.
  if (!in || std::filesystem::is_directory(paramsFile)) return Fail(kNoInput, "cannot read parameter file " + paramsFile);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail(kNoInput, "cannot read parameter file " + paramsFile);

  helmsor::Variant params;
  try {
    params = btsvr::ParamsFromJson(text);
  } catch (const btsvr::ParamsError& e) {
    // The parser's message is prefixed with the file name, since the parser is given only the
    // text.
    return Fail(kBadParams, paramsFile + ": " + e.what());
  }

  btsvr::RunResult r;
  // Comes before RunLibrary so that a stop request is already handled when the run begins.
  btsvr::InstallSafeStop();
  try {
    r = btsvr::RunLibrary(library, params);
  } catch (const btsvr::LibraryError& e) {
    // Only a LibraryError means status 67; another exception passes on to main and ends as
    // kRaised.
    return Fail(kNoLibrary, e.what());
  }
  std::cout << "result code: " << r.code << "\n";
  std::cout << "result message: " << r.message << "\n";
  btsvr::PrintOutcome(r);
  // A raised run does not return early: its code, message and counts are printed first, and Judge
  // still picks the status.
  if (r.raised) std::cerr << "btsvr: the run raised: " << r.error << "\n";
  // The number Judge returns becomes the exit status unchanged, so its values must agree with Exit
  // and the help text.
  return static_cast<int>(btsvr::Judge(r));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Fail(kUsage, "no command (see btsvr --help)");
  std::string command = args.front();
  // The command word is removed so that Run and RunDemo see only their own options.
  args.erase(args.begin());
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kHelp;
    return 0;
  }
  try {
    if (command == "run") return Run(args);
    if (command == "demo") return btsvr::RunDemo(args);
  } catch (const std::exception& e) {
    return Fail(kRaised, e.what());
  }
  // Reached only when neither command matched, as both return from inside the try block.
  return Fail(kUsage, "unknown command '" + command + "' (see btsvr --help)");
}
