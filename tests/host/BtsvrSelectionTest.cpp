// The selections of the parameter file, through btsvr and the real voucher
// job on the demo installation: every accepted shape cancels exactly the
// vouchers it says, every refused one names the element and what to write,
// and changes nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "BtsvrRun.h"

namespace helmsor::test {
namespace {

// The demo installation (18 generated vouchers: journal numbers
// 20240500001..18, journal types NR01, NP01, BK81, BK82, FD84..FD87, BK88 in
// turn, all created 20240510093000123 by DS), made anew for each case.
class DemoInstallation {
 public:
  // Throws because a GoogleTest ASSERT cannot be used in a constructor; the test then fails with
  // btsvr's output instead of going on with no database.
  DemoInstallation() {
    Outcome o = Btsvr("demo --install-only --dir " + dir_.Path() + "inst");
    if (o.status != 0) throw std::runtime_error("demo installation failed: " + o.out);
  }
  // Ends in a slash, since callers append file names directly.
  std::string Root() const { return dir_.Path() + "inst/"; }
  // params.json lies beside the installation, not in it, and is overwritten by each call. btsvr
  // has ended when this returns, so Cancelled may read the database at once.
  Outcome Run(const std::string& params, const std::string& options = {}) const {
    WriteFile(dir_.Path() + "params.json", params);
    return Btsvr("run --library " + BuiltLibrary("VCHX12S") + " --params " + dir_.Path() + "params.json --registry " +
                 Root() + "registry.reg " + options);
  }
  // The journal numbers (last two digits) of the vouchers no longer open.
  std::vector<int> Cancelled() const {
    // Looks into the database itself rather than trusting btsvr's report. Opened read-only, a
    // missing file is not created as an empty database.
    sqlite3* db = nullptr;
    sqlite3_open_v2((Root() + "DEMO.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // Open means TA010 is 'N'; any other value counts as cancelled. Only rows still in the table
    // can be found, so a deleted voucher would not show here. The order lets the result be
    // compared with the sorted lists of the cases.
    sqlite3_prepare_v2(db, "SELECT TA002 FROM ACTTA WHERE TA001='V100' AND TA010<>'N' ORDER BY TA002", -1, &st,
                       nullptr);
    std::vector<int> out;
    // Cuts off the first six characters, the year and month: "20240500005" leaves "00005", which
    // is 5.
    while (sqlite3_step(st) == SQLITE_ROW)
      out.push_back(std::stoi(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).substr(6)));
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }

 private:
  TempDir dir_;
};

// The members common to the parameter files, without braces: the caller opens the object before it
// and adds at least "job" after it.
const char kHead[] = R"("queue": "Q", "company": "DEMO", "user": "DS", "connection": "DEMO", "logName": "t")";

// The four conditions, each {"all": true} but the one named.
std::string AllBut(const std::string& name, const std::string& value) {
  // The value goes in as raw JSON text, so a case can pass a shape that is wrong on purpose. A
  // name that matches none of the four, such as "", leaves them all at {"all": true}.
  std::string f;
  for (const char* n : {"journalType", "journalNumber", "created", "creator"})
    f += std::string(f.empty() ? "" : ", ") + "\"" + n + "\": " + (name == n ? value : "{\"all\": true}");
  return f;
}

// A parameter file with the job object of these conditions.
std::string Named(const std::string& conditions, const std::string& source = "all") {
  // Inside this unnamed namespace it hides the Named of BtsvrRun.h, which also takes two strings
  // but cuts a line out of an output.
  return std::string("{") + kHead + R"(, "job": {"cancel": "void", "source": ")" + source + "\", " + conditions + "}}";
}

TEST(BtsvrSelection, EveryAcceptedShapeSelectsWhatItSays) {
  std::vector<int> all;
  for (int i = 1; i <= 18; ++i) all.push_back(i);
  // The expected numbers follow from the nine journal types taken in turn over 18 vouchers: NR01
  // falls on 1 and 10, NP01 on 2 and 11, BK88 on 9 and 18. Bounds are inclusive at both ends, so
  // 20240500003 to 20240500006 gives 3, 4, 5, 6. A condition that matches nothing is no error but
  // status 5.
  struct Case {
    const char* what;
    std::string params;
    std::vector<int> cancelled;
    int status;
  } cases[] = {
      {"all", Named(AllBut("", "")), all, 0},
      {"eq", Named(AllBut("journalNumber", R"({"eq": "20240500005"})")), {5}, 0},
      {"list", Named(AllBut("journalType", R"({"list": ["NR01", "NP01"]})")), {1, 2, 10, 11}, 0},
      {"eq on a list column", Named(AllBut("journalType", R"({"eq": "BK88"})")), {9, 18}, 0},
      {"range", Named(AllBut("journalNumber", R"({"range": ["20240500003", "20240500006"]})")), {3, 4, 5, 6}, 0},
      {"from", Named(AllBut("journalNumber", R"({"from": "20240500016"})")), {16, 17, 18}, 0},
      {"to", Named(AllBut("journalNumber", R"({"to": "20240500002"})")), {1, 2}, 0},
      {"created from", Named(AllBut("created", R"({"from": "20240511"})")), {}, 5},
      {"created range", Named(AllBut("created", R"({"range": ["20240510", "20240511"]})")), all, 0},
      {"creator", Named(AllBut("creator", R"({"eq": "XX"})")), {}, 5},
      {"source by name", Named(AllBut("", ""), "NP"), {2, 11}, 0},
      {"positional with mode",
       std::string("{") + kHead + R"(, "mode": "void", "job": ["VCHX12", null, 0, {"list": ["NR01"]},
         {"to": "20240500010"}, null, null, "Y", ""]})",
       {1, 10}, 0},
      {"positional plain value is a lower bound",
       std::string("{") + kHead + R"(, "job": ["VCHX12", 1, 0, null, "20240500016", null, null, "Y", ""]})",
       {16, 17, 18}, 0},
  };
  for (const Case& c : cases) {
    // A new one for each case, because a run that succeeds changes the vouchers the next case
    // would count on.
    DemoInstallation inst;
    Outcome o = inst.Run(c.params);
    EXPECT_EQ(o.status, c.status) << c.what << "\n" << o.out;
    EXPECT_EQ(inst.Cancelled(), c.cancelled) << c.what << "\n" << o.out;
  }
}

TEST(BtsvrSelection, SurprisingShapesAreRefusedAndNothingChanges) {
  // Puts the condition fourth in the array, which is why the messages for these cases say job[3]:
  // elements are counted from 0.
  auto positional = [](const std::string& cond) {
    return std::string("{") + kHead + R"(, "job": ["VCHX12", 1, 0, )" + cond + R"(, null, null, null, "Y", ""]})";
  };
  struct Case {
    std::string params;
    std::string message;
  } cases[] = {
      {Named(AllBut("journalType", R"({"list": []})")),
       R"(job.journalType.list: an empty list is no filter; write {"all": true})"},
      {Named(AllBut("journalType", R"(["NR01", "NP01"])")),
       R"(job.journalType: a plain array is not a condition; write {"list": ["NR01","NP01"]})"},
      {Named(AllBut("journalNumber", R"("20240500005")")),
       R"(job.journalNumber: a plain value selects "20240500005" and every journal number after it; write {"eq": "20240500005"})"},
      {Named(AllBut("journalType", R"({"range": ["BK81", "BK82"]})")),
       "job.journalType.range: the journal type is chosen from a list"},
      {Named(AllBut("journalNumber", "5")), "job.journalNumber: 5 is a number; write {\"eq\""},
      {Named(AllBut("journalNumber", R"({"eq": 5})")), "job.journalNumber.eq: 5 is a number; write it as a text, \"5\""},
      {Named(AllBut("journalNumber", "null")), R"(job.journalNumber: missing; write {"all": true})"},
      {Named(AllBut("creator", R"({"list": ["DS", ""]})")), "job.creator.list[1]: an empty value in a list"},
      {Named(AllBut("journalNumber", R"({"range": ["", null]})")), "a range with two open ends is no filter"},
      {Named(AllBut("journalNumber", R"({"eq": "1", "to": "2"})")), "a condition object has exactly one key"},
      {Named(AllBut("journalNumber", R"({"like": "2024%"})")), "unknown shape \"like\""},
      {std::string("{") + kHead + R"(, "job": {"cancel": 1, "source": "all"}})",
       R"(job.cancel: 1 is not a cancel mode; write "void" or "delete")"},
      {std::string("{") + kHead + R"(, "job": {"cancel": "void", "source": "NR"}})", "job.journalType: missing"},
      {std::string("{") + kHead + R"(, "job": {"cancel": "void", "source": "XY"}})",
       R"(job.source: "XY" is not a source type)"},
      {std::string("{") + kHead + R"(, "job": {"cancel": "void", "journaltype": {"all": true}}})",
       R"(job: unknown field "journaltype")"},
      {positional(R"({"list": []})"), "job[3].list: an empty list is no filter"},
      {positional(R"(["NR01", "NP01"])"), "job[3]: a plain array is read by position"},
      {std::string("{") + kHead + R"(, "mode": "void", "job": ["VCHX12", 2, 0, null, null, null, null, "Y", ""]})",
       "mode: job[1] holds the cancel mode already"},
      {"[1e999]", "a number is out of range"},
      {std::string("{") + kHead + R"(, "job": ["VCHX12", 1, 0, 123456789012345678901, null, null, null, "Y", ""]})",
       "job[3]: the number 1.2345678901234568e+20 is out of range; write it as a text"},
      {std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 64 levels"},
      // A NUL would cut the text short where the database reads it.
      {Named(AllBut("creator", R"({"eq": "D\u0000S"})")), "job.creator.eq: holds a NUL character"},
      {positional(R"({"list": ["NR01\u0000"]})"), "job[3].list[0]: holds a NUL character"},
      {R"({"queue": "Q", "company": "DEMO", "user": "D\u0000S", "connection": "DEMO", "logName": "t", "job": {}})",
       "user: holds a NUL character"},
      {R"(["Q", "DEMO", "DS", [], "DEMO", "t\u0000"])", "logName: holds a NUL character"},
      {std::string("{") + kHead + R"(, "job": {"cancel": "void", "source\u0000": "all"}})",
       "job: a key holds a NUL character"},
  };
  // One installation serves all the cases, since a refused run must leave it as it was.
  DemoInstallation inst;
  for (const Case& c : cases) {
    Outcome o = inst.Run(c.params);
    EXPECT_EQ(o.status, 65) << c.params << "\n" << o.out;
    EXPECT_NE(o.out.find(c.message), std::string::npos) << c.params << "\n" << o.out;
    // Exactly one newline in both outputs together: the refusal is a single line with nothing
    // before or after it, even for the parameter file that spans 200000 brackets.
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1) << o.out;
  }
  // Checked once after the last case: a voucher cancelled by any of them would still show here.
  EXPECT_TRUE(inst.Cancelled().empty());
}

TEST(BtsvrSelection, HelpParamsShowsEveryShape) {
  Outcome o = Btsvr("help params");
  EXPECT_EQ(o.status, 0);
  // Looked for letter by letter, so a change in the spacing of the help text fails too. The null
  // and array shapes occur in no case above; here only their mention in the help is tested.
  for (const char* s : {"{\"all\": true}", "{\"eq\": X}", "{\"list\": [X, ...]}", "{\"range\": [LOW, HIGH]}",
                        "{\"from\": X}", "{\"to\": X}", "{\"null\": true}", "{\"array\": [...]}", "\"mode\""})
    EXPECT_NE(o.out.find(s), std::string::npos) << s;
}

}  // namespace
}  // namespace helmsor::test
