// Which journal headers a run selects: source types, conditions, the
// current-period limit, the rows left alone and the order.
#include <algorithm>

#include "Conformance.h"

namespace helmsor::test {

// Runs the Conformance tests once for each backend that Backends() returns. The backend's name
// becomes part of the test name, so names must be unique and hold only characters googletest
// accepts.
INSTANTIATE_TEST_SUITE_P(Products, Conformance, ::testing::ValuesIn(Backends()),
                         [](const ::testing::TestParamInfo<Backend>& i) { return i.param.name; });

namespace {

const char* kSourceTypes[] = {"NR", "NP", "81", "82", "84", "85", "86", "87", "88"};

// One doc of every source type of the notes module, journal type = "J" + type.
std::vector<Doc> OneOfEach() {
  std::vector<Doc> docs;
  for (const char* t : kSourceTypes) {
    docs.push_back(D(std::string("J") + t, "20240500001", t));
    // The nine docs share one journal number, and VoucherNo() falls back to it. Numbers such as
    // 2405NR and 240581 give each doc its own voucher, so cancelling one cannot change the
    // expected state of another.
    docs.back().voucherNo = std::string("2405") + t;
  }
  return docs;
}

}  // namespace

// One commit is expected for each selected doc. Option 4, for instance, must commit twice, for 84
// and 85, and leave the other seven docs as they were seeded.
TEST_P(Conformance, SourceTypeSelectsItsDocumentsAndUnlinksTheirTable) {
  struct Case {
    const char* source;
    std::vector<std::string> selected;
  } cases[] = {
      {"0", {"NR", "NP", "81", "82", "84", "85", "86", "87", "88"}},
      {"1", {"NR"}},
      {"2", {"NP"}},
      {"3", {"81", "82"}},
      {"4", {"84", "85"}},
      {"5", {"86", "87"}},
      {"6", {"88"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("source type ") + c.source);
    // A new installation for each case, because the previous run has already cancelled some of the
    // same docs.
    inst = GetParam().make();
    std::vector<Doc> docs = OneOfEach();
    Seed(*inst, docs);
    JobArgs a;
    a.source = Variant(c.source);
    Outcome o = Run(a);
    EXPECT_EQ(o.commits, static_cast<int>(c.selected.size())) << o.message;
    EXPECT_EQ(o.rollbacks, 0);
    for (const Doc& d : docs) {
      bool selected = std::find(c.selected.begin(), c.selected.end(), d.source) != c.selected.end();
      ExpectState(d, selected ? Cancelled(d, true) : Untouched(d));
    }
  }
}

// Six headers are seeded for each case, and the expected ones are named by journal type and number
// joined, such as A10002.
TEST_P(Conformance, ConditionShapesSelectTheirHeaders) {
  // Journal types A1/A2, numbers 0001..0003, creators DS/KL, created on
  // 20240101 and 20240301.
  auto docs = [] {
    std::vector<Doc> v;
    for (const char* t : {"A1", "A2"})
      for (const char* n : {"0001", "0002", "0003"}) {
        Doc d = D(t, n);
        // Both journal types use the numbers 0001 to 0003, so the type is put in front to keep the
        // six vouchers apart.
        d.voucherNo = std::string(t) + n;
        // Creator and creation date each single out a different number: 0002 is by KL and 0003 is
        // from March, while 0001 is neither. A condition applied to the wrong column therefore
        // selects visibly wrong headers.
        d.creator = std::string(n) == "0002" ? "KL" : "DS";
        d.created = std::string(n) == "0003" ? "20240301080000000" : "20240101080000000";
        v.push_back(d);
      }
    return v;
  };
  struct Case {
    const char* name;
    JobArgs args;
    std::vector<std::string> selected;  // type + number
  };
  // An empty Variant means no condition on that field.
  auto args = [](Variant type, Variant no, Variant date, Variant creator) {
    JobArgs a;
    a.journalType = type;
    a.journalNo = no;
    a.createDate = date;
    a.creator = creator;
    return a;
  };
  // Bounds are inclusive and an empty bound is open. In the last case the conditions combine: both
  // types keep all six headers, numbers 0001 to 0002 leave four, the date bound drops none of
  // these, and creator DS removes the two 0002 headers, leaving A10001 and A20001.
  Case cases[] = {
      {"no conditions", args({}, {}, {}, {}), {"A10001", "A10002", "A10003", "A20001", "A20002", "A20003"}},
      {"list of journal types", args(List({"A2"}), {}, {}, {}), {"A20001", "A20002", "A20003"}},
      {"range of numbers", args({}, Range("0002", "0003"), {}, {}), {"A10002", "A10003", "A20002", "A20003"}},
      {"equal bounds", args({}, Range("0002", "0002"), {}, {}), {"A10002", "A20002"}},
      {"upper bound only", args({}, Range("", "0001"), {}, {}), {"A10001", "A20001"}},
      {"plain value is a lower bound", args({}, Variant("0003"), {}, {}), {"A10003", "A20003"}},
      {"creation date from", args({}, {}, Range("20240201", ""), {}), {"A10003", "A20003"}},
      {"list of creators", args({}, {}, {}, List({"KL"})), {"A10002", "A20002"}},
      {"range given for a list column", args(Range("A1", "A9"), {}, {}, {}),
       {"A10001", "A10002", "A10003"}},  // the list of its two bounds: A1 and A9
      {"all together", args(List({"A1", "A2"}), Range("0001", "0002"), Range("", "20240201"), List({"DS"})),
       {"A10001", "A20001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inst = GetParam().make();
    std::vector<Doc> all = docs();
    Seed(*inst, all);
    Outcome o = Run(c.args);
    EXPECT_EQ(o.commits, static_cast<int>(c.selected.size())) << o.message;
    for (const Doc& d : all) {
      bool selected =
          std::find(c.selected.begin(), c.selected.end(), d.journalType + d.journalNo) != c.selected.end();
      ExpectState(d, selected ? Cancelled(d, true) : Untouched(d));
    }
  }
}

// A value reaches the statement as a literal: the table-prefix placeholder,
// quotes and the second byte 0x5C of BIG5 characters inside it are the
// value's own and select exactly the header that holds it.
TEST_P(Conformance, ValuesAreSelectedExactlyAsGiven) {
  // 許功蓋 in BIG5 ends every character with 0x5C; PostgreSQL's test
  // database holds UTF-8, where the same characters have no such byte.
  const bool big5 = GetParam().name == std::string("SQLite");
  const std::string xu = big5 ? "\xB3\x5C\xA5\x5C\xBB\x5C" : "許功蓋";
  // The placeholder and the quote appear alone, doubled, inside text and next to each other. With
  // xu + "'" the byte 0x5C stands directly before a quote in the BIG5 form, where treating it as
  // an escape would spoil the literal.
  const std::string values[] = {"A$$B", "$$", "A'$$'B", "O'Brien", "''", "'", xu, xu + "'", xu + "$$", "$$" + xu};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    inst = GetParam().make();
    // The second header differs in creator and must survive, so a condition that matches too much
    // fails as surely as one that matches nothing.
    Doc mine = D("A1", "0001"), other = D("A1", "0002");
    mine.creator = value;
    Seed(*inst, {mine, other});
    JobArgs a;
    a.creator = List({value.c_str()});
    Outcome o = Run(a);
    EXPECT_EQ(o.commits, 1) << o.message;
    ExpectState(mine, Cancelled(mine, true));
    ExpectState(other, Untouched(other));
  }
}

TEST_P(Conformance, CurrentPeriodOptionLimitsToThePeriodStart) {
  // The settings go in through ExecMain and the accounting tables through Exec, since they are
  // kept apart in the installation.
  inst->ExecMain(
      "INSERT INTO TOLVAN_SYSINFO (COMPANY, NAME, VALUE) VALUES ('DEMO', 'sys019', '2024');"
      "INSERT INTO TOLVAN_SYSINFO (COMPANY, NAME, VALUE) VALUES ('DEMO', 'sys015', '05');");
  // With MC014 at 2 the limit applies. Period 04 has a start date too, so picking the wrong period
  // row would let the header of 20240430 through.
  inst->Exec(
      "INSERT INTO ACTMC (MC001, MC014) VALUES ('01', '2');"
      "INSERT INTO ACTMH (MH001, MH002, MH003) VALUES ('2024', '04', '20240401');"
      "INSERT INTO ACTMH (MH001, MH002, MH003) VALUES ('2024', '05', '20240501');");
  Doc before = D("J1", "0001"), first = D("J1", "0002"), later = D("J1", "0003");
  // The dates sit on both sides of the start 20240501: the day before is left out, the start day
  // itself is included.
  before.date = "20240430";
  first.date = "20240501";
  later.date = "20240520";
  Seed(*inst, {before, first, later});
  Outcome o = Run({});
  EXPECT_EQ(o.commits, 2) << o.message;
  ExpectState(before, Untouched(before));
  ExpectState(first, Cancelled(first, true));
  ExpectState(later, Cancelled(later, true));
}

// With MC014 at 1 no lower limit applies, so even a header from 2020 is cancelled.
TEST_P(Conformance, OtherAccountingOptionSelectsEveryPeriod) {
  inst->Exec("INSERT INTO ACTMC (MC001, MC014) VALUES ('01', '1')");
  Doc old = D("J1", "0001");
  old.date = "20200101";
  Seed(*inst, {old});
  EXPECT_EQ(Run({}).commits, 1);
  ExpectState(old, Cancelled(old, true));
}

TEST_P(Conformance, HeadersWithoutAnOpenVoucherAreLeftAlone) {
  // Each doc misses exactly one requirement: a voucher row, an open status (V and C both fail),
  // the generated mark Y, or a source type of the notes module. XX has no notes table, so Seed
  // writes no notes row for it.
  Doc missing = D("J1", "0001"), voided = D("J1", "0002"), notGenerated = D("J1", "0003"), other = D("J1", "0004"),
      foreign = D("J1", "0005", "XX");
  missing.voucherRow = false;
  voided.status = "V";
  notGenerated.generated = "N";
  other.status = "C";
  Seed(*inst, {missing, voided, notGenerated, other, foreign});
  Snapshot(*inst);
  Rows before = Snapshot(*inst);
  Outcome o = Run({});
  EXPECT_NE(o.message.find("无符合的信息!!"), std::string::npos) << o.message;
  EXPECT_EQ(o.commits, 0);
  // Compares all the seeded tables in full, which also catches a change to a column that DocState
  // does not hold.
  EXPECT_EQ(Snapshot(*inst), before);
}

TEST_P(Conformance, HeadersAreHandledByJournalTypeAndNumber) {
  // Seeded out of order on purpose, so that insertion order cannot pass for the sorted one.
  std::vector<Doc> docs = {D("B2", "0002"), D("A1", "0009"), D("B2", "0001"), D("A1", "0010")};
  for (Doc& d : docs) d.voucherNo = d.journalType + d.journalNo;
  Seed(*inst, docs);
  Outcome o = Run({});
  ASSERT_EQ(o.commits, 4);
  std::vector<std::string> order;
  // The order is read from the logged header updates. TA001=' is seven characters long, so the
  // text after it is the value: two characters of type and four of number, giving A1-0009.
  // Changing the lengths in the seeded docs means changing them here.
  for (const std::string& line : LogBody(o.logFile))
    if (line.rfind("UPDATE AJSTA", 0) == 0) order.push_back(line.substr(line.find("TA001='") + 7, 2) + "-" +
                                                             line.substr(line.find("TA002='") + 7, 4));
  EXPECT_EQ(order, (std::vector<std::string>{"A1-0009", "A1-0010", "B2-0001", "B2-0002"}));
}

}  // namespace helmsor::test
