// The text of "btsvr --help": the commands, the parameter file in brief,
// the environment, the counts (from Counts.h) and the exit statuses (from
// ExitStatus.h); and each command's own usage.
#include <iostream>
#include <string>

#include "Commands.h"
#include "Counts.h"
#include "ExitStatus.h"

namespace btsvr {

namespace {

// Each command's usage, as "btsvr COMMAND --help" prints it.
struct CommandUsage {
  // Compared exactly, case included, with the name the user typed.
  const char* command;
  // Printed as it stands, so it carries its own indentation and line breaks and must end with a
  // newline; the next entry or closing text follows directly.
  const char* text;
};

// The order here is the order in "btsvr --help". A command without an entry is unknown to
// PrintCommandHelp, which then returns false. The demo's defaults, language names and code pages
// are written out as plain text, so a change to Options in Demo.cpp or to the table in
// DemoLang.cpp has to be repeated here.
constexpr CommandUsage kCommands[] = {
    {"run",
     "  btsvr run --library PATH --params FILE [--registry FILE] [--json]\n"
     "            [--preview | --dry-run] [--results FILE] [--commit-interval K]\n"
     "      Loads the batch-job library PATH (a bare file name is looked for in the\n"
     "      current folder first), runs it once with the parameter file and prints a\n"
     "      sentence naming the rows that did not commit, the result code and message,\n"
     "      the counts and the paths of the run log and the results file; --json prints\n"
     "      one JSON object instead (status ok, nothing_to_do, rolled_back, errors,\n"
     "      stopped, raised, refused, unreachable, connection_lost, no_record or\n"
    "      record_lost; counts, result strings, log, results file,\n"
     "      elapsed seconds; with --preview the rows as the array \"rows\").\n"
     "      --preview     list the rows the run would handle, in its order; change nothing\n"
     "      --dry-run     run every unit and roll it back; the report shows what would fail\n"
     "      --results F   write the results file (JSON Lines) to F instead of beside the log\n"
     "      --commit-interval K  K vouchers per database transaction, in place of\n"
     "                    CommitInterval of [BATCH Setting] (1, the default, commits each)\n"
     "      The first SIGINT or SIGTERM stops the run after the unit in hand; a second ends\n"
     "      btsvr at once (the open transaction rolls back).\n"},
    {"demo",
     "  btsvr demo [--dir DIR] [--vouchers N] [--mode M] [--source S] [--log Y|N]\n"
     "             [--lang CHS|CHT|ENG] [--preview | --dry-run] [--install-only]\n"
     "      Creates the embedded demo installation and cancels its vouchers.\n"
     "      --dir DIR     the installation folder (created; reused when it holds one)\n"
     "      --vouchers N  generated vouchers in a new installation (default 18)\n"
     "      --mode M      1 voids the vouchers, any other number deletes them (default 1)\n"
     "      --source S    source documents: 0 all, 1 NR, 2 NP, 3 81/82, 4 84/85, 5 86/87, 6 88\n"
     "      --log Y|N     write the HTML run log (default Y)\n"
     "      --lang L      install the language packs and set the interface code page of L\n"
     "                    (CHS 936, CHT 950, ENG 437)\n"
     "      --preview     list the vouchers the run would cancel; change nothing\n"
     "      --dry-run     cancel every voucher and roll it back; report what would fail\n"
     "      --install-only  create the installation and stop (for btsvr run on it)\n"},
    {"install",
     "  btsvr install --registry FILE --company NAME\n"
     "      Creates the tables of schema/<product>/ in the main database (when they\n"
     "      are not there yet) and in the company database NAME of the installation\n"
     "      (SQLite, PostgreSQL); refuses when the company's tables exist. On Windows\n"
     "      it first registers the services beside the job library with COM, as\n"
     "      regsvr32 does.\n"},
    {"check",
     "  btsvr check --registry FILE [--company NAME]\n"
     "      Reads the configuration, connects, and reports every setting and problem.\n"},
    {"encode-password",
     "  btsvr encode-password\n"
     "      Reads a password (first line of standard input, or a prompt without echo)\n"
     "      and prints the form HelmsorS.ini stores (key XXXXXX).\n"},
    {"help",
     "  btsvr help [params | COMMAND]    this text, the shapes of the parameter file,\n"
     "      or one command's usage (as btsvr COMMAND --help)\n"},
};

// Follows the last entry of kCommands without a break, which is why it opens with one more usage
// line before turning to the general text.
const char kUsageEnd[] =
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
    "  TMPDIR            where the demo makes its folder (default /tmp)\n";

// One entry: the head, then the text wrapped to the terminal's usual width,
// continued under itself.
void PrintEntry(std::string line, const std::string& text) {
  // Collects the characters of the current word until a space or the end of the text releases it.
  std::string word;
  // Always the length of line. The value 6 doubles as the sign that no text stands on the line
  // yet, so the head passed in must be exactly six characters wide, as both calls in PrintHelp
  // make it.
  size_t width = line.size();
  // Runs one step past the end: that extra step acts as a closing space and releases the last
  // word, which would otherwise be lost.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ' ') {
      word += text[i];
      continue;
    }
    // The sum leaves out the joining space, so a line can reach 79 columns: at width 70 a word of
    // 8 gives 78 and stays, while a word of 9 gives 79 and moves down. The second test keeps a
    // word too long for any line from causing an endless row of blank lines; it is printed whole
    // and overruns.
    if (width + word.size() > 78 && width > 6) {
      std::cout << line << "\n";
      line = std::string(6, ' ');
      width = 6;
    } else if (width > 6) {
      // The space goes before a word and not after it, so a wrapped line has no trailing blank and
      // the first word sits right behind the head.
      line += ' ';
      ++width;
    }
    line += word;
    width += word.size();
    word.clear();
  }
  // The loop prints a line when the next word no longer fits, so the last one is still waiting
  // here.
  std::cout << line << "\n";
}

}  // namespace

// Writes to out so that the same text can answer a help request on standard output or follow a
// usage error on standard error, as Usage in Demo.cpp does. Nothing is written when the command is
// not found, which leaves the message to the caller.
bool PrintCommandHelp(const std::string& command, std::ostream& out) {
  for (const CommandUsage& c : kCommands) {
    if (command != c.command) continue;
    out << "usage:\n" << c.text << "Options take their value as --name VALUE or --name=VALUE; btsvr --help\n"
        << "lists every command, the counts and the exit statuses.\n";
    return true;
  }
  return false;
}

// Counts and exit statuses are read from the tables in Counts.h and ExitStatus.h, so a new row
// there shows up here without a change to this function.
void PrintHelp() {
  std::cout << "usage:\n";
  for (const CommandUsage& c : kCommands) std::cout << c.text;
  std::cout << kUsageEnd;
  std::cout << "\ncounts, the same in the sentence, --json and the results file's summary\n"
               "(sentence / --json / results file):\n";
  for (const CountName& c : kCountNames) {
    std::cout << "  " << c.words << " / " << c.json << " / " << c.results << "\n";
    // A head of six blanks puts the meaning on lines of its own, indented below the three names.
    PrintEntry(std::string(6, ' '), c.meaning);
  }
  std::cout << "\nexit status:\n";
  for (const ExitLine& l : kExitLines) {
    std::string n = std::to_string(l.status);
    // Two blanks, the number and its padding make up the six columns PrintEntry expects: "0" gets
    // three blanks after it, "64" gets two. A status may have at most three characters to keep a
    // gap before the text; with more than four the unsigned subtraction would wrap round.
    PrintEntry("  " + n + std::string(4 - n.size(), ' '), l.meaning);
  }
}

}  // namespace btsvr
