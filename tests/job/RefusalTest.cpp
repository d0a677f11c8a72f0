// Runs the job refuses: each records its error, and nothing changes.
#include "Conformance.h"

namespace helmsor::test {

// Spoils a run's input, either its arguments or the accounting set-up in the database, and
// compares a snapshot from just before the run with one from after it. The first test walks a
// table of cases, each on a fresh installation with two seeded vouchers that a valid run could
// have touched. The second bypasses JobArgs and hands RunJob a raw array that ends too early.
TEST_P(Conformance, RefusedRunsRecordTheirErrorAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(JobArgs&, Installation&)> setup;
    // Compared as a prefix of the message, so a case may stop at the colon and leave the detail
    // open.
    std::string error;
  };
  Case cases[] = {
      {"empty cancel mode", [](JobArgs& a, Installation&) { a.mode = Variant(""); },
       "Invalid job parameter 1 (cancel mode): '' is not a number"},
      {"text cancel mode", [](JobArgs& a, Installation&) { a.mode = Variant("all"); },
       "Invalid job parameter 1 (cancel mode): 'all' is not a number"},
      {"source type out of range", [](JobArgs& a, Installation&) { a.source = Variant("7"); },
       "Invalid job parameter 2 (source type): '7' is not one of 0 to 6"},
      {"source type not a number", [](JobArgs& a, Installation&) { a.source = Variant("NR"); },
       "Invalid job parameter 2 (source type): 'NR' is not one of 0 to 6"},
      {"condition with a null tag",
       [](JobArgs& a, Installation&) { a.journalNo = Variant::ArrayOf({Variant::Null(), Variant("1")}); },
       "Invalid job parameter 4 (journal number condition): "},
      {"current period without a start date",
       [](JobArgs&, Installation& i) {
         // The settings name period '06' of '2024' while ACTMH gets a row for '05' only, so no
         // start date is found.
         i.ExecMain("INSERT INTO TOLVAN_SYSINFO (COMPANY, NAME, VALUE) VALUES ('DEMO', 'sys019', '2024');"
                    "INSERT INTO TOLVAN_SYSINFO (COMPANY, NAME, VALUE) VALUES ('DEMO', 'sys015', '06');");
         i.Exec("INSERT INTO ACTMC (MC001, MC014) VALUES ('01', '2');"
                "INSERT INTO ACTMH (MH001, MH002, MH003) VALUES ('2024', '05', '20240501');");
       },
       "The accounting option limits the cancellation to the current period, but period '06' of year '2024' has "
       "no start date in ACTMH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inst = GetParam().make();
    Seed(*inst, {D("J1", "0001"), D("J1", "0002", "81")});
    JobArgs a;
    c.setup(a, *inst);
    // Taken after setup, so that rows a case inserts itself belong to the starting state.
    Rows before = Snapshot(*inst);
    Outcome o = Run(a);
    EXPECT_FALSE(o.raised) << o.error;
    EXPECT_EQ(o.message.rfind(c.error, 0), 0u) << o.message;
    // The refusal and the closing summary, nothing else.
    EXPECT_EQ(o.code, "E;-1; E;-1; ");
    EXPECT_EQ(o.commits, 0);
    EXPECT_EQ(o.rollbacks, 0);
    EXPECT_EQ(Snapshot(*inst), before);
  }
}

TEST_P(Conformance, TooShortJobParameterArrayIsRefused) {
  Seed(*inst, {D("J1", "0001")});
  Rows before = Snapshot(*inst);
  // Parameters count from 0: five elements fill 0 to 4, so number 5 is the first one absent.
  Outcome o = RunJob(*inst, Variant::ArrayOf({Variant("VCHX12"), Variant("1"), Variant("0"), Variant("Y"),
                                              Variant("")}));
  EXPECT_EQ(o.message.rfind("Invalid job parameter 5 (creation date condition): ", 0), 0u) << o.message;
  EXPECT_EQ(Snapshot(*inst), before);
}

}  // namespace helmsor::test
