// btsvr as an operator runs it: the real program, the real test library, a
// real installation; its exit status tells what happened.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BtsvrRun.h"
#include "support/Installation.h"

namespace helmsor::test {
namespace {

// Runs the btsvr program as a separate process against a throwaway installation and checks what an
// operator can observe: exit status, printed text, log, results file and database rows. A test
// seeds ITEMS, lets the fixture write a parameter file and build the argument string, then passes
// that string to Btsvr. Paths of written files are read back from the program's own output and
// then parsed. Googletest builds a new fixture for each test, so rows and logs carry over between
// runs of one test but not between tests.
class BtsvrTest : public ::testing::Test {
 protected:
  // The mode names the file and is pasted unescaped into the JSON as the job's second element, so
  // it must be plain text. Calling again with the same mode rewrites the same file.
  std::string Params(const std::string& mode) {
    std::string file = inst_.Root() + "run-" + mode + ".json";
    // Queue "Q9" and log name "01" together give the log file name Q901.htm, which later tests
    // look for.
    WriteFile(file, R"({"queue": "Q9", "company": "C1", "user": "U1",
      "job": ["", ")" + mode + R"(", {"list": ["x", "y"]}, {"range": [1, 2]}, {"null": true}, null, "Y", ""],
      "connection": "COMP", "logName": "01"})");
    return file;
  }
  // Only builds the arguments and starts nothing, so a test can append options such as --results
  // before handing them to Btsvr.
  std::string Run(const std::string& params) {
    return "run --library " + BuiltLibrary("TestJobS") + " --params " + params;
  }
  Installation inst_;
};

TEST_F(BtsvrTest, ExitStatusFollowsTheRun) {
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a'), (2, 'b')");
  Outcome clean = Btsvr(Run(Params("rows")));
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_NE(clean.out.find("result message: Commits: 2 Records, RollBacks: 0 Records; "), std::string::npos)
      << clean.out;

  // The row named 'fail' is refused and rolled back; one such row is enough to turn status 0 into
  // 2.
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (3, 'fail')");
  EXPECT_EQ(Btsvr(Run(Params("rows"))).status, 2);
  // A selection that finds nothing is not an error: it has its own status.
  EXPECT_EQ(Btsvr(Run(Params("norows"))).status, 5);
}

TEST_F(BtsvrTest, NoteOfAFailedUserDefinedFieldStepIsAnError) {
  // The Tolvan service starts, but its database has no user-defined-field
  // settings, so the run's "GetUDFTimes" call fails and the summary gets a note.
  WriteFile(inst_.RegistryFile(), ReadFile(inst_.RegistryFile()) +
                                      "\r\n[HKEY_CLASSES_ROOT\\TolvanS.Class1\\InprocServer32]\r\n@=\"" +
                                      BuiltLibrary("TolvanS") + "\"\r\n");
  inst_.ExecMain("DROP TABLE TOLVAN_UDFTIMES");
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a')");
  Outcome o = Btsvr(Run(Params("udf")));
  // The row itself is committed; the note follows the counts on a line of its own.
  EXPECT_NE(o.out.find("Commits: 1 Records, RollBacks: 0 Records\r\n(Error in Query User Define Data"),
            std::string::npos)
      << o.out;
  // Status 1 rather than 2: no row was rolled back, yet the failed step keeps the run from
  // reporting 0.
  EXPECT_EQ(o.status, 1) << o.out;
}

TEST_F(BtsvrTest, BadInputIsOneLineAndItsOwnStatus) {
  // This file is valid JSON of the wrong shape, the next one is not JSON at all; both must end in
  // 65.
  std::string bad = inst_.Root() + "bad.json";
  WriteFile(bad, R"(["only", "three", "elements"])");
  std::string broken = inst_.Root() + "broken.json";
  WriteFile(broken, "{ not json");
  // 64 is for the command line, 66 for a parameter file that is missing or is a folder, 65 for its
  // content and 72 for the library. The --commit-interval cases use the broken file on purpose: it
  // alone gives 65, so getting 64 shows that the option is checked first.
  struct Case {
    std::string args;
    int status;
  } cases[] = {
      {"", 64},
      {"run --library x.so", 64},
      {"frobnicate", 64},
      {Run(inst_.Root() + "missing.json"), 66},
      {Run(inst_.Root()), 66},
      {Run(bad), 65},
      {Run(broken), 65},
      {Run(broken) + " --commit-interval 0", 64},
      {Run(broken) + " --commit-interval 10x", 64},
      {Run(broken) + " --commit-interval", 64},
      {"run --library " + inst_.Root() + "none.so --params " + Params("rows"), 72},
      {"run --library " + BuiltLibrary("TolvanS") + " --params " + Params("rows"), 72},
  };
  for (const Case& c : cases) {
    Outcome o = Btsvr(c.args);
    EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.out;
    // Exactly one newline means a single, terminated message line; an added usage text would fail
    // here.
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1) << c.args << "\n" << o.out;
  }
}

TEST_F(BtsvrTest, ProgressIsDrawnOnATerminalOnly) {
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a'), (2, 'b'), (3, 'fail')");
  // The library finds the host's painter through the hooks btsvr exports;
  // script(1) gives btsvr a terminal.
  Finished onTerminal =
      RunProcess({"/usr/bin/script", "-qec", BuiltProgram("btsvr") + " " + Run(Params("rows")), "/dev/null"});
  // script copies what the terminal shows to its own output, which is captured here; /dev/null
  // only takes its typescript file.
  EXPECT_NE(onTerminal.out.find("-[Q9]"), std::string::npos) << onTerminal.out;
  // A rolled back row counts as done, so three rows with one refusal read 3/3.
  EXPECT_NE(onTerminal.out.find("3/3  1 rolled back"), std::string::npos) << onTerminal.out;
  EXPECT_NE(onTerminal.out.find("3 of 3 done, 1 rolled back, in "), std::string::npos) << onTerminal.out;

  Outcome piped = Btsvr(Run(Params("rows")));
  EXPECT_EQ(piped.out.find("-[Q9]"), std::string::npos) << piped.out;
}

// The lines of a results file, each parsed.
TEST_F(BtsvrTest, RowWhoseBeforeOneBatchFailsIsCountedAndTheRunFails) {
  // Row 2 fails before its unit starts; row 3 raises only after its commit. That makes two
  // commits, no rollback and one failed before, and the status is still 2.
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a'), (2, 'before'), (3, 'after')");
  Outcome o = Btsvr(Run(Params("rows")));
  EXPECT_EQ(o.status, 2) << o.out;
  EXPECT_NE(o.out.find("Commits: 2 Records, RollBacks: 0 Records, Failed before: 1 Records; "), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("committed 2, rolled back 0, in doubt 0, skipped 0, failed before 1, not reached 0"), std::string::npos) << o.out;
  EXPECT_EQ(Named(o.out, "run log: "), inst_.LogDir() + "Q901.htm");
  std::vector<nlohmann::json> lines = Results(Named(o.out, "results file: "));
  // One opening line, three row lines and the summary make five, so lines[n] belongs to the nth
  // row and lines[4] is the summary.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2]["outcome"], "failed_before");
  EXPECT_EQ(lines[2]["keys"]["id"], "2");
  EXPECT_EQ(lines[2]["reason"], "before the row");
  // AfterOneBatch raising after its commit leaves the unit committed.
  EXPECT_EQ(lines[3]["outcome"], "committed");
  EXPECT_EQ(lines[4]["failed_before"], 1);
}

TEST_F(BtsvrTest, LogThatCannotBeWrittenIsNamedAndTheResultsFileFallsBack) {
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a')");
  // A log folder below a plain file cannot be made.
  WriteFile(inst_.Root() + "plain", "x");
  std::string ini = ReadFile(inst_.IniFile());
  // "BATCHPath=" is 10 characters long, so the replacement starts at the value and covers exactly
  // the old log folder's length, leaving the rest of the file as it was.
  WriteFile(inst_.IniFile(), ini.replace(ini.find("BATCHPath=") + 10, inst_.LogDir().size(), inst_.Root() + "plain/log/"));
  std::string state = inst_.Root() + "state/";
  // Setting XDG_STATE_HOME keeps the fallback file inside the test's own folder instead of the
  // home of whoever runs the tests.
  Outcome o = Btsvr(Run(Params("rows")), {.env = {"XDG_STATE_HOME=" + state}});
  // The row is committed all the same; the unwritten log alone raises the status to 1.
  EXPECT_EQ(o.status, 1) << o.out;
  EXPECT_NE(o.out.find("run log not written: " + inst_.Root() + "plain/log/Q901.htm: "), std::string::npos) << o.out;
  std::string results = Named(o.out, "results file: ");
  // The fallback is the user's own, private folder.
  EXPECT_EQ(results.rfind(state + "helmsor/results/Q901-", 0), 0u) << o.out;
  // The comparison is for equality with mode 0700, so a single group or other bit fails it.
  EXPECT_EQ(std::filesystem::status(state + "helmsor/results").permissions(), std::filesystem::perms::owner_all);
  std::vector<nlohmann::json> lines = Results(results);
  ASSERT_EQ(lines.size(), 3u);
  // The record says from its first line that the log cannot be written.
  EXPECT_NE(lines[0]["log_error"].get<std::string>().find("plain/log/Q901.htm: "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1]["outcome"], "committed");
  EXPECT_NE(lines[2]["log_error"].get<std::string>().find("plain/log/Q901.htm: "), std::string::npos) << lines[2];
}

TEST_F(BtsvrTest, ResultsFileGoesWhereAsked) {
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a'), (2, 'fail')");
  // The test does not create the folder "out", so the run has to.
  std::string file = inst_.Root() + "out/results.jsonl";
  Outcome o = Btsvr(Run(Params("rows")) + " --results " + file);
  EXPECT_EQ(o.status, 2) << o.out;
  EXPECT_EQ(Named(o.out, "results file: "), file);
  std::vector<nlohmann::json> lines = Results(file);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2]["outcome"], "rolled_back");
  EXPECT_EQ(lines[2]["reason"], "row refused: fail");
}

TEST_F(BtsvrTest, ResultsFileOfARunThatRaisedSaysSo) {
  // The preparation raises: the summary line must not read as a clean run.
  Outcome o = Btsvr(Run(Params("raise")));
  EXPECT_EQ(o.status, 3) << o.out;
  std::vector<nlohmann::json> lines = Results(Named(o.out, "results file: "));
  // Just the opening line and the summary: the run raised before it reached a row.
  ASSERT_EQ(lines.size(), 2u) << o.out;
  EXPECT_EQ(lines[1]["type"], "summary");
  EXPECT_EQ(lines[1]["closed"], false) << lines[1];
  EXPECT_EQ(lines[1]["raised"], "the job's table is missing") << lines[1];

  // The counterpart: a run that finishes is marked closed, and the "raised" key is absent rather
  // than empty.
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a')");
  lines = Results(Named(Btsvr(Run(Params("rows"))).out, "results file: "));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2]["closed"], true) << lines[2];
  EXPECT_FALSE(lines[2].contains("raised")) << lines[2];
}

TEST_F(BtsvrTest, ResultsFileElsewhereStillKeepsTheEarlierLog) {
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a')");
  Outcome first = Btsvr(Run(Params("rows")) + " --results " + inst_.Root() + "first.jsonl");
  ASSERT_EQ(first.status, 0) << first.out;
  // Read before the second run, which writes its own log under the same name, Q901.htm.
  std::string firstLog = ReadFile(inst_.LogDir() + "Q901.htm");
  Outcome second = Btsvr(Run(Params("rows")) + " --results " + inst_.Root() + "second.jsonl");
  ASSERT_EQ(second.status, 0) << second.out;
  std::string aside;
  // The dash in "Q901-" tells the log set aside from the current Q901.htm, and the extension check
  // passes over files of other kinds.
  for (const auto& entry : std::filesystem::directory_iterator(inst_.LogDir()))
    if (entry.path().filename().string().rfind("Q901-", 0) == 0 && entry.path().extension() == ".htm")
      aside = entry.path().string();
  ASSERT_FALSE(aside.empty()) << "the first run's log was overwritten";
  EXPECT_EQ(ReadFile(aside), firstLog);
}

TEST_F(BtsvrTest, PreviewAndDryRunOfASingleStepRunChangeNothing) {
  // A single-step job has no rows to list: its preview must not run the step.
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a')");
  for (const char* option : {"--preview", "--dry-run"}) {
    // Clears the mark before each option, so a 0 afterwards shows that this option left the row
    // alone, whatever the previous pass did.
    inst_.ExecCompany("UPDATE ITEMS SET DONE=0");
    Outcome o = Btsvr(Run(Params("single")) + " " + option);
    EXPECT_EQ(o.status, 0) << option << "\n" << o.out;
    EXPECT_EQ(inst_.QueryCompany("SELECT DONE FROM ITEMS WHERE ID=1"), "0") << option << "\n" << o.out;
  }
}

TEST_F(BtsvrTest, IdentifierHoldingANulIsRefusedWithItsCause) {
  inst_.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a')");
  std::string file = inst_.Root() + "holds-nul.json";  // not "nul.json": NUL is a device name on Windows
  WriteFile(file, R"({"queue": "Q9", "company": "C1", "user": "U\u00001",
    "job": ["", "rows", "Y", ""], "connection": "COMP", "logName": "01"})");
  Outcome o = Btsvr(Run(file));
  EXPECT_EQ(o.status, 65) << o.out;
  EXPECT_NE(o.out.find("user: holds a NUL character"), std::string::npos) << o.out;
  // DONE is still 0, so the refusal came before the job touched a row.
  EXPECT_EQ(inst_.QueryCompany("SELECT DONE FROM ITEMS WHERE ID=1"), "0");
}

TEST_F(BtsvrTest, HelpListsTheExitStatuses) {
  Outcome o = Btsvr("--help");
  EXPECT_EQ(o.status, 0);
  // The 4 is searched with its surrounding blanks, since a bare "4" would already be found inside
  // "64".
  for (const char* s : {"  4 ", "64", "65", "66", "72"}) EXPECT_NE(o.out.find(s), std::string::npos);
}

}  // namespace
}  // namespace helmsor::test
