// What btsvr tells a script and a person: the JSON object of every status,
// the leading sentence, the configuration errors, the command-line
// conventions and the password encoder.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "BtsvrRun.h"
#include "config/HelmsorINI.h"
#include "support/Installation.h"

namespace helmsor::test {
namespace {

// The fixture for the tests of what btsvr prints. GoogleTest builds a new fixture, and so a new
// Installation, for each test, but the rounds of a loop inside one test share tables and files. A
// test adds rows to ITEMS, builds an argument line with Run and hands it to Btsvr or BtsvrStdout.
class BtsvrOutput : public ::testing::Test {
 protected:
  // A parameter file for the test job; job is the array's text.
  std::string Params(const std::string& job) {
    // One fixed name, so each call overwrites the parameters of the one before: run btsvr before
    // asking for the next. Queue "Q" with logName "1" gives the names Q1.htm and Q1.jsonl that the
    // tests expect in the log folder.
    std::string file = inst_.Root() + "run.json";
    WriteFile(file, R"({"queue": "Q", "company": "C1", "user": "U1", "connection": "COMP", "logName": "1", "job": )" +
                        job + "}");
    return file;
  }
  // Only builds the argument line, though it writes run.json on the way. Btsvr splits the line at
  // spaces, so neither a path nor an option may hold one; the trailing space left by empty options
  // is dropped there.
  std::string Run(const std::string& job, const std::string& options = {}) {
    return "run --library " + BuiltLibrary("TestJobS") + " --params " + Params(job) + " " + options;
  }
  Installation inst_;
};

TEST_F(BtsvrOutput, JsonTellsEveryStatus) {
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a'), (2, 'b')");
  // The rounds run in order on one table. The 'fail' row added for the fourth case is still there
  // for the fifth, so the dry run expects the same 2 commits and 1 rollback without an insert of
  // its own.
  struct Case {
    const char* job;
    const char* insert;  // rows added before the run
    const char* status;
    int exit;
    int commits, rollbacks;  // -1: none reported
    // Never null: its first character decides below whether dryRun must be true, so "" means an
    // ordinary run.
    const char* options = "";
  } cases[] = {
      {R"(["", "rows", null, null, null, null, "Y", ""])", nullptr, "ok", 0, 2, 0},
      {R"(["", "norows", null, null, null, null, "Y", ""])", nullptr, "nothing_to_do", 5, 0, 0},
      {R"(["", "nosql", null, null, null, null, "Y", ""])", nullptr, "errors", 1, 0, 0},
      {R"(["", "rows", null, null, null, null, "Y", ""])", "INSERT INTO ITEMS (ID, NAME) VALUES (3, 'fail')",
       "rolled_back", 2, 2, 1},
      {R"(["", "rows", null, null, null, null, "Y", ""])", nullptr, "rolled_back", 2, 2, 1, "--dry-run"},
      {"[]", nullptr, "raised", 3, -1, -1},
      {R"(["", {"list": []}])", nullptr, "refused", 65, -1, -1},
  };
  for (const Case& c : cases) {
    if (c.insert) inst_.ExecCompany(c.insert);
    Outcome o = BtsvrStdout(Run(c.job, std::string("--json ") + c.options));
    EXPECT_EQ(o.status, c.exit) << c.job << "\n" << o.out;
    // With false as third argument a parse failure gives a discarded value instead of an
    // exception, and the assertion below can then show the output. It has to be an ASSERT, since
    // j["status"] on a value that is no object would throw.
    nlohmann::json j = nlohmann::json::parse(o.out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << o.out;
    EXPECT_EQ(j["status"], c.status) << o.out;
    EXPECT_EQ(j["exitStatus"], c.exit) << o.out;
    EXPECT_EQ(j["dryRun"], *c.options != '\0') << o.out;
    // Runs that reached an end report numbers, a message and their files. The raised and refused
    // ones have null for the count and an error text instead.
    if (c.commits >= 0) {
      EXPECT_EQ(j["committed"], c.commits) << o.out;
      EXPECT_EQ(j["rolledBack"], c.rollbacks) << o.out;
      EXPECT_TRUE(j["resultMessage"].is_string()) << o.out;
      EXPECT_EQ(j["log"], inst_.LogDir() + "Q1.htm") << o.out;
      EXPECT_EQ(j["results"], inst_.LogDir() + "Q1.jsonl") << o.out;
    } else {
      EXPECT_TRUE(j["committed"].is_null()) << o.out;
      EXPECT_TRUE(j["error"].is_string()) << o.out;
    }
    EXPECT_TRUE(j["elapsedSeconds"].is_number()) << o.out;
    // Tests only that the keys exist, whatever the status, so that a script can look them up
    // without a check of its own; their value may be null.
    for (const char* k : {"resultCode", "log", "results"}) EXPECT_TRUE(j.contains(k)) << k;
  }
}

TEST_F(BtsvrOutput, APlainSentenceLeads) {
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a'), (2, 'b'), (3, 'fail')");
  Outcome o = Btsvr(Run(R"(["", "rows", null, null, null, null, "Y", ""])"));
  EXPECT_EQ(o.status, 2);
  // rfind with position 0 matches at the start or not at all, so this is a "begins with" test.
  // Btsvr captures both outputs, hence nothing on standard error may come before the sentence
  // either.
  EXPECT_EQ(o.out.rfind("Committed 2 records, 1 rolled back", 0), 0u) << o.out;
  EXPECT_NE(o.out.find("\nresult message: Commits: 2 Records, RollBacks: 1 Records; "), std::string::npos) << o.out;
}

// One run's counts have one name each, and the same number, in the sentence,
// --json, the results file's summary, --help and the README.
TEST_F(BtsvrOutput, CountsHaveOneVocabularyEverywhere) {
  // Five rows for the outcomes counted below. The expected numbers must add up to those selected:
  // 2 committed, 1 rolled back, 0 in doubt, 1 skipped, 1 failed before and 0 not reached make 5.
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a'), (2, 'fail'), (3, 'before'), (4, ''), (5, 'b')");
  const std::string job = R"(["", "keys", null, null, null, null, "Y", ""])";
  Outcome text = BtsvrStdout(Run(job));
  // Read before the second run starts: both runs have the same queue and logName, so their results
  // files share one path.
  std::vector<nlohmann::json> textResults = Results(Named(text.out, "results file: "));
  Outcome asJson = BtsvrStdout(Run(job, "--json"));
  nlohmann::json j = nlohmann::json::parse(asJson.out, nullptr, false);
  ASSERT_TRUE(j.is_object()) << asJson.out;
  ASSERT_FALSE(textResults.empty()) << text.out;
  std::vector<nlohmann::json> jsonResults = Results(j["results"]);
  ASSERT_FALSE(jsonResults.empty());
  // Named returns what follows its label, so "selected " is put back to let the loop treat all the
  // counts alike. The newline in the label ties it to the start of a line.
  const std::string counts = "selected " + Named(text.out, "\nselected ");
  const std::string help = Btsvr("--help").out, readme = ReadFile(SourcePath("docs/operator.md"));
  // The same count in its three spellings: words for people, camel case for --json, underscores
  // for the results file. A new count needs its entry here and its line in --help and
  // docs/operator.md.
  struct Count {
    const char* words;
    const char* json;
    const char* results;
    int expected;
  } names[] = {{"selected", "selected", "selected", 5},         {"committed", "committed", "committed", 2},
               {"rolled back", "rolledBack", "rolled_back", 1}, {"in doubt", "inDoubt", "in_doubt", 0},
               {"skipped", "skipped", "skipped", 1},           {"failed before", "failedBefore", "failed_before", 1},
               {"not reached", "notReached", "not_reached", 0}};
  for (const Count& c : names) {
    EXPECT_EQ(j[c.json], c.expected) << c.json << " " << asJson.out;
    // The summary is the last line of the results file, hence back().
    EXPECT_EQ(jsonResults.back()[c.results], c.expected) << c.results;
    EXPECT_EQ(textResults.back()[c.results], c.expected) << c.results;
    // The counts are one comma-separated line, so the looked-for text is "selected 5" first, then
    // ", committed 2" and so on. The value 5 marks the first entry, which works only while no
    // other count is 5.
    const std::string said = (c.expected == 5 ? "" : ", ") + std::string(c.words) + " " + std::to_string(c.expected);
    EXPECT_NE(counts.find(said), std::string::npos) << said << "\n" << text.out;
    EXPECT_NE(help.find("  " + std::string(c.words) + " / " + c.json + " / " + c.results + "\n"), std::string::npos)
        << c.words;
    EXPECT_NE(readme.find("| " + std::string(c.words) + " | `" + c.json + "` | `" + c.results + "` |"),
              std::string::npos)
        << c.words;
  }
  // The leading sentence leaves out the skipped row and the counts that are zero; the result
  // message below does tell the skipped one.
  EXPECT_EQ(text.out.rfind("Committed 2 records, 1 rolled back, 1 failed before: see ", 0), 0u) << text.out;
  EXPECT_NE(text.out.find("RollBacks: 1 Records, Skipped: 1 Records, Failed before: 1 Records; "), std::string::npos)
      << text.out;
  // With every row reached there is no reason to give: --json says null, the results file an empty
  // text.
  EXPECT_TRUE(j["notReachedReason"].is_null()) << asJson.out;
  EXPECT_EQ(jsonResults.back()["not_reached_reason"], "");
}

// The sentence names the rows that did not commit, with their reasons: the
// first ten, then how many more the results file holds.
TEST_F(BtsvrOutput, TheSentenceNamesTheFailedRows) {
  // n is the number of rows that do not commit: one 'before' and n - 1 'fail'. For 3 the fail rows
  // are ids 3 and 4, for 13 they are ids 3 to 14. The two values lie on either side of the limit
  // of ten named rows.
  for (int n : {3, 13}) {
    // Both rounds use one installation, so the rows of the first must go before the ids are used
    // again.
    inst_.ExecCompany("DELETE FROM ITEMS");
    inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a'), (2, 'before')");
    for (int id = 3; id < 2 + n; ++id) inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (" + std::to_string(id) + ", 'fail')");
    Outcome o = BtsvrStdout(Run(R"(["", "rows", null, null, null, null, "Y", ""])"));
    EXPECT_EQ(o.status, 2) << o.out;
    std::istringstream lines(o.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("Committed 1 record, " + std::to_string(n - 1) + " rolled back, 1 failed before: see ", 0), 0u)
        << o.out;
    std::getline(lines, line);
    EXPECT_EQ(line, "  row 2 id=2: failed before: before the row");
    // Row 2 has taken one of the ten places, so at most ids 3 to 11 follow. With n = 3 the bound
    // is min(5, 12) = 5 and two lines are read; with n = 13 it is 12 and nine are, leaving "and 3
    // more".
    for (int id = 3; id < std::min(2 + n, 12); ++id) {
      std::getline(lines, line);
      EXPECT_EQ(line, "  row " + std::to_string(id) + " id=" + std::to_string(id) +
                          ": rolled back: row refused: fail")
          << o.out;
    }
    std::getline(lines, line);
    const std::string results = Named(o.out, "results file: ");
    if (n > 10) {
      EXPECT_EQ(line, "  and " + std::to_string(n - 10) + " more: see the results file " + results) << o.out;
    } else {
      EXPECT_EQ(line.rfind("result code: ", 0), 0u) << o.out;
    }
  }
}

// A preview as JSON is one object, its rows an array inside it (jq reads it).
TEST_F(BtsvrOutput, PreviewAsJsonIsOneObjectWithItsRows) {
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a'), (2, 'b')");
  Outcome o = BtsvrStdout(Run(R"(["", "rows", null, null, null, null, "Y", ""])", "--preview --json"));
  EXPECT_EQ(o.status, 0) << o.out;
  // ordered_json keeps the keys as they were printed, where plain json would sort them. The dump
  // below therefore also fixes the order row, keys, action.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(o.out, nullptr, false);
  ASSERT_TRUE(j.is_object()) << o.out;
  EXPECT_EQ(j["rows"].dump(), R"([{"row":1,"keys":{"id":"1"},"action":"mark"},{"row":2,"keys":{"id":"2"},"action":"mark"}])");
}

TEST_F(BtsvrOutput, ConfigurationErrorsAreStatus78AndNameTheCause) {
  std::string job = R"(["", "rows", null, null, null, null, "Y", ""])";
  // Kept so that each case can spoil one of the two files and take the other as it was.
  std::string registry = ReadFile(inst_.RegistryFile()), ini = ReadFile(inst_.IniFile());
  struct Case {
    const char* fault;
    std::string registry, ini, options;
    std::string message;
  } cases[] = {
      {"no registry file", registry, ini, "--registry " + inst_.Root() + "none.reg",
       "cannot read registry file " + inst_.Root() + "none.reg"},
      {"no installation key", "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n",
       ini, "", "installation key: HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor is missing"},
      {"a Windows ServerPath",
       "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\r\n"
       "\"ServerPath\"=\"C:\\\\Helmsor\\\\\"\r\n",
       ini, "", "is not a folder on this machine"},
      {"no HelmsorS.ini", registry, "", "", "HelmsorS.ini: " + inst_.IniFile() + " does not exist"},
      {"unknown database type", registry, "[DBE Setting]\r\nMainDBType=SQLIGHT\r\n", "",
       "MainDBType=SQLIGHT is not a known product"},
  };
  for (const Case& c : cases) {
    WriteFile(inst_.RegistryFile(), c.registry);
    // An empty ini stands for a missing file, not an empty one. Every round writes or removes both
    // files, so no case inherits the fault of the one before.
    if (c.ini.empty())
      std::remove(inst_.IniFile().c_str());
    else
      WriteFile(inst_.IniFile(), c.ini);
    Outcome o = Btsvr(Run(job, c.options));
    EXPECT_EQ(o.status, 78) << c.fault << "\n" << o.out;
    EXPECT_NE(o.out.find(c.message), std::string::npos) << c.fault << "\n" << o.out;
  }
  // The registry the environment names, unreadable: the reason is the
  // system's ("Is a directory"; "Access is denied." on Windows).
  WriteFile(inst_.IniFile(), ini);
  // The ini was put back just above because the last case left an unknown database type in it,
  // which gives status 78 too. Now the folder given as registry file is the only fault.
  Outcome o = Btsvr(Run(job), {.env = {"HELMSOR_REGISTRY=" + inst_.Root()}});
  EXPECT_EQ(o.status, 78) << o.out;
  EXPECT_NE(o.out.find("cannot read registry file " + inst_.Root() + ": "), std::string::npos) << o.out;
}

TEST_F(BtsvrOutput, EveryCommandPrintsItsOwnUsage) {
  for (const char* command : {"run", "demo", "install", "check", "encode-password", "help"}) {
    for (const std::string& args : {std::string(command) + " --help", std::string(command) + " -h",
                                    "help " + std::string(command)}) {
      Outcome o = Btsvr(args);
      EXPECT_EQ(o.status, 0) << args << "\n" << o.out;
      EXPECT_EQ(o.out.rfind("usage:\n  btsvr " + std::string(command), 0), 0u) << args << "\n" << o.out;
      // The usage of check must hold its own line, so there the result is compared with itself;
      // for the other commands the line must be absent.
      EXPECT_EQ(o.out.find("  btsvr check"), command == std::string("check") ? o.out.find("  btsvr check") : std::string::npos)
          << args << ": only its own usage\n" << o.out;
    }
  }
  // Among other options too; nothing is run.
  Outcome o = Btsvr("run --library /nonexistent.so --params /nonexistent.json --help");
  // Neither path exists, so status 0 shows that the help came before the library or the parameters
  // were opened.
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_NE(o.out.find("--commit-interval K"), std::string::npos) << o.out;
}

TEST_F(BtsvrOutput, CommandLineConventions) {
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a')");
  std::string params = Params(R"(["", "rows", null, null, null, null, "Y", ""])");
  std::string lib = BuiltLibrary("TestJobS");
  // Splits the library's path into folder and file name, for the two cases that give the bare
  // name: it loads when the working folder is the library's and ends with 72 from another folder.
  std::string libDir = lib.substr(0, lib.rfind('/'));
  std::string bare = lib.substr(lib.rfind('/') + 1);
  struct Case {
    std::string args;
    int status;
    std::string output;
    std::string dir = {};  // the working folder
  } cases[] = {
      {"--version", 0, "btsvr "},
      {"run --library=" + lib + " --params=" + params + " --registry=" + inst_.RegistryFile(), 0,
       "Committed 1 record: see " + inst_.LogDir() + "Q1.htm"},
      {"run --library " + bare + " --params " + params, 0, "Committed", libDir},
      {"run --library " + bare + " --params " + params, 72, "cannot load", inst_.Root()},
      {"run --library " + lib + " --params " + params + " --params " + params, 64, "given twice"},
      {"run --library " + lib + " --params " + params + " --jsn", 64, "unknown option '--jsn'"},
      {"demo --log maybe", 64, "--log wants Y or N, not 'maybe'"},
      {"demo --vouchers 100001", 64, "--vouchers wants a number from 1 to 100000"},
      {"--help", 0, "HELMSOR_REGISTRY"},
      {"--help", 0, "{\"eq\": X}"},
      {"--help", 0, "78  the installation's configuration"},
      {"--help", 0, "5   nothing to do"},
  };
  for (const Case& c : cases) {
    Outcome o = Btsvr(c.args, {.dir = c.dir});
    EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.out;
    EXPECT_NE(o.out.find(c.output), std::string::npos) << c.args << "\n" << o.out;
  }
}

TEST_F(BtsvrOutput, EncodedPasswordsRoundTripThroughTheConfigurationReader) {
  // Chosen for what could go wrong on the way through an INI line: an empty value, a space, the
  // characters ; = and quotes, bytes outside ASCII, and a longer text.
  const char* passwords[] = {"secret", "", "p@ss word;=\"{}", "\xE5\xAF\x86\xE7\xA0\x81", "a-long-password-0123456789"};
  for (const char* pw : passwords) {
    // The password goes in on standard input, ended by a newline that must not become part of it;
    // the comparison below would fail if it did.
    Outcome o = BtsvrStdout("encode-password", {.input = std::string(pw) + "\n"});
    ASSERT_EQ(o.status, 0) << o.out;
    std::string encoded = o.out.substr(0, o.out.find('\n'));
    // find with an empty text matches at position 0, so the empty password would fail this check
    // whatever its encoding.
    if (*pw) {
      EXPECT_EQ(encoded.find(pw), std::string::npos) << encoded;
    }
    WriteFile(inst_.IniFile(), "[DBE Setting]\r\nMainDBType=SQLITE\r\nXXXXXX=" + encoded + "\r\n");
    // Made in each round after the file is written, so it reads this round's encoded text and not
    // an earlier one.
    THelmsorIniS ini;
    EXPECT_EQ(ini.FDBSettings.At(0, 2).AsString(), pw) << encoded;
  }
  // Run without any input given, which is an error of its own (66) and not the empty password
  // accepted above.
  Outcome none = Btsvr("encode-password");
  EXPECT_EQ(none.status, 66) << none.out;
}

}  // namespace
}  // namespace helmsor::test
