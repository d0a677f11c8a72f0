// What a run does to each selected voucher: void or delete, reset, unlink,
// one transaction per voucher, and the log lines.
#include <algorithm>

#include "Conformance.h"
#include "support/TestSupport.h"

namespace helmsor::test {

TEST_P(Conformance, CancelModeOneVoidsAndOtherNumbersDelete) {
  struct Case {
    // The mode is judged by its numeric value: 1.0 voids just as 1 does, while 0, 2 and -3 delete.
    const char* mode;
    bool voids;
  } cases[] = {{"1", true}, {"1.0", true}, {"0", false}, {"2", false}, {"-3", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("cancel mode ") + c.mode);
    // Each mode needs a new installation, because the vouchers of the previous one are already
    // cancelled.
    inst = GetParam().make();
    std::vector<Doc> docs = {D("J1", "0001", "NR"), D("J1", "0002", "NP")};
    Seed(*inst, docs);
    JobArgs a;
    a.mode = Variant(c.mode);
    Outcome o = Run(a);
    EXPECT_EQ(o.commits, 2) << o.message;
    for (const Doc& d : docs) ExpectState(d, Cancelled(d, c.voids));
  }
}

TEST_P(Conformance, AllSourceTypesUnlinkEachRowInItsOwnTable) {
  // Types met again after others find their own table again.
  Doc nr = D("J1", "0001", "NR"), fund = D("J1", "0002", "84");
  std::vector<Doc> docs = {nr, fund, D("J1", "0003", "NR"), D("J1", "0004", "81"), D("J1", "0005", "84"),
                           D("J1", "0006", "NP"), D("J1", "0007", "81")};
  Seed(*inst, docs);
  Outcome o = Run({});
  EXPECT_EQ(o.commits, static_cast<int>(docs.size())) << o.message;
  for (const Doc& d : docs) ExpectState(d, Cancelled(d, true));
  std::vector<std::string> body = LogBody(o.logFile);
  // Voucher 0001 has source NR and is unlinked in NOTTD; voucher 0002 has source 84 and is
  // unlinked in NOTTL. Each is found by voucher type and number, not by its journal key.
  EXPECT_NE(std::find(body.begin(), body.end(), "UPDATE NOTTD SET TD006='', TD007=''   WHERE TD006='V100', TD007='0001'"),
            body.end());
  EXPECT_NE(std::find(body.begin(), body.end(), "UPDATE NOTTL SET TL016='', TL017=''   WHERE TL016='V100', TL017='0002'"),
            body.end());
}

TEST_P(Conformance, FailingUnlinkRollsThatVoucherBackAndTheNextGoesOn) {
  std::vector<Doc> docs = {D("J1", "0001"), D("J1", "0002"), D("J1", "0003")};
  Seed(*inst, docs);
  // The unlink comes after the voucher and its AJSTA header have been changed, so a failure here
  // shows whether those earlier changes are undone too.
  inst->FailUpdatesOf("NOTTD", "TD001", NotesKey(docs[1]));
  // Both modes run on the same installation, so their order matters: mode 1 commits 0001 and 0003
  // and leaves 0002 for mode 0.
  for (const char* mode : {"1", "0"}) {
    SCOPED_TRACE(std::string("cancel mode ") + mode);
    JobArgs a;
    a.mode = Variant(mode);
    Outcome o = Run(a);
    std::vector<std::string> body = LogBody(o.logFile);
    if (std::string(mode) == "1") {
      EXPECT_EQ(o.commits, 2) << o.message;
      EXPECT_EQ(o.rollbacks, 1);
      EXPECT_NE(std::find(body.begin(), body.end(), "RollBack !!"), body.end());
      ExpectState(docs[0], Cancelled(docs[0], true));
      ExpectState(docs[2], Cancelled(docs[2], true));
    } else {
      // The second run finds only the voucher that was rolled back.
      EXPECT_EQ(o.commits, 0) << o.message;
      EXPECT_EQ(o.rollbacks, 1);
    }
    ExpectState(docs[1], Untouched(docs[1]));
  }
}

TEST_P(Conformance, VoidLogLineIsFollowedByCommit) {
  Doc d = D("J1", "0001");
  // Voucher type and number differ from the journal key J1/0001, so the log shows which key a
  // statement uses: VX/Y123 for ACTTA and NOTTD, J1/0001 for AJSTA.
  d.voucherType = "VX";
  d.voucherNo = "Y123";
  Seed(*inst, {d});
  Outcome o = Run({});
  std::vector<std::string> body = LogBody(o.logFile);
  auto voided = std::find(body.begin(), body.end(), "UPDATE ACTTA SET TA010='V' WHERE TA001='VX' AND TA002='Y123' ");
  ASSERT_NE(voided, body.end()) << ReadFile(o.logFile);
  // The search starts at the void line, so an earlier commit cannot match.
  auto commit = std::find(voided, body.end(), "Commit !!");
  EXPECT_NE(commit, body.end());
  // The range includes the commit line itself. When none was found, commit is already the end, and
  // stepping past it would be undefined behaviour. The comparison is exact, so no other line may
  // stand between these four.
  EXPECT_EQ(std::vector<std::string>(voided, commit + (commit == body.end() ? 0 : 1)),
            (std::vector<std::string>{"UPDATE ACTTA SET TA010='V' WHERE TA001='VX' AND TA002='Y123' ",
                                      "UPDATE AJSTA SET TA005='', TA014='N' WHERE TA001='J1' AND TA002='0001' ",
                                      "UPDATE NOTTD SET TD006='', TD007=''   WHERE TD006='VX', TD007='Y123'",
                                      "Commit !!"}));
}

TEST_P(Conformance, DeleteLogLinesNameHeaderThenLines) {
  Seed(*inst, {D("J1", "0001")});
  JobArgs a;
  a.mode = Variant("0");
  std::vector<std::string> body = LogBody(Run(a).logFile);
  std::vector<std::string> want = {"DELTET ACTTA WHERE TA001='V100' AND TA002='0001' ",
                                   "DELTET ACTTB WHERE TB001='V100' AND TB002='0001' ",
                                   "UPDATE AJSTA SET TA005='', TA014='N' WHERE TA001='J1' AND TA002='0001' "};
  // A shorter log must stop the test here, since begin() + 3 would run past its end. Lines after
  // the third are not compared.
  ASSERT_GE(body.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(body.begin(), body.begin() + 3), want);
}

TEST_P(Conformance, TwoHeadersSharingOneVoucherAreBothReset) {
  for (const char* mode : {"1", "0"}) {
    SCOPED_TRACE(std::string("cancel mode ") + mode);
    inst = GetParam().make();
    Doc a = D("J1", "0001"), b = D("J1", "0002");
    // The first header's cancellation already voids or deletes SHARED. The second finds it in that
    // state and must still commit and reset its own header, which makes two commits.
    a.voucherNo = b.voucherNo = "SHARED";
    Seed(*inst, {a, b});
    JobArgs args;
    args.mode = Variant(mode);
    Outcome o = Run(args);
    EXPECT_EQ(o.commits, 2) << o.message;
    bool voids = std::string(mode) == "1";
    DocState sa = StateOf(*inst, a), sb = StateOf(*inst, b);
    EXPECT_EQ(sa.generated, "N");
    EXPECT_EQ(sb.generated, "N");
    EXPECT_EQ(sa.voucherNo, "");
    EXPECT_EQ(sb.voucherNo, "");
    // Voiding keeps the voucher with status V and its two lines. Deleting leaves no voucher to
    // read, so the status is empty and the line count 0.
    EXPECT_EQ(sa.status, voids ? "V" : "");
    EXPECT_EQ(sa.lines, voids ? 2 : 0);
    EXPECT_EQ(sa.ref, "/");
    EXPECT_EQ(sb.ref, "/");
  }
}

}  // namespace helmsor::test
