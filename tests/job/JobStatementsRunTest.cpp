// The job's statements of the standard form and of PostgreSQL run through
// the framework's own preparation (audit columns, "$$" prefix, binding) on a
// real SQLite company database and a real PostgreSQL server (the company
// database COMP is the schema comp of the main database there).
#include <gtest/gtest.h>

#include <memory>

#include "batch/BatchFixture.h"
#include "batch/PgProbe.h"
#include "job/Vchx12SQL.h"

namespace helmsor::test {
namespace {

class JobStatementsRun : public ::testing::Test, public ConnectedProbe {};

TEST_F(JobStatementsRun, StandardFormOnSQLite) {
  const JobStatements& job = *JobStatementsFor(3);
  // Voucher 1 is there to be updated and voucher 2 to be deleted with its one detail row, so
  // neither statement can hide the other's effect.
  inst.ExecCompany("INSERT INTO ACTTA (TA001, TA002, TA010, FLAG) VALUES ('A', '1', 'N', 1), ('A', '2', 'N', 1);"
                   "INSERT INTO ACTTB (TB001, TB002, TB003) VALUES ('A', '2', '0001')");
  Variant key1 = Texts({"A", "1"}), key2 = Texts({"A", "2"});
  probe.Run(job.updateACTTA, key1);
  probe.Run(job.deleteACTTA, key2);
  probe.Run(job.deleteACTTB, key2);
  // TA010 went from N to V and FLAG from 1 to 2, read here as one string.
  EXPECT_EQ(inst.QueryCompany("SELECT TA010 || FLAG FROM ACTTA WHERE TA002='1'"), "V2");
  EXPECT_EQ(inst.QueryCompany("SELECT count(*) FROM ACTTA"), "1");
  EXPECT_EQ(inst.QueryCompany("SELECT count(*) FROM ACTTB"), "0");
}

class PgJobStatements : public PgProbeTest {
 protected:
  const JobStatements& Job() const { return *JobStatementsFor(kDBTypePostgreSQL); }
};

TEST_F(PgJobStatements, RunAndDoWhatTheySay) {
  probe_.Run("INSERT INTO $$AJSTA (TA001, TA002, TA004, TA005, TA014, TA015) VALUES (:A,:B,:C,:D,'Y',:E)",
             Texts({"J1", "0001", "V1", "0001", "NR"}));
  probe_.Run("INSERT INTO $$AJSTA (TA001, TA002, TA004, TA005, TA014, TA015) VALUES (:A,:B,:C,:D,'Y',:E)",
             Texts({"J1", "0002", "V1", "0002", "NP"}));
  probe_.Run("INSERT INTO $$ACTTA (TA001, TA002) VALUES (:A,:B)", Texts({"V1", "0001"}));
  probe_.Run("INSERT INTO $$ACTTA (TA001, TA002, TA010) VALUES (:A,:B,'V')", Texts({"V1", "0002"}));
  probe_.Run("INSERT INTO $$ACTTB (TB001, TB002, TB003) VALUES (:A,:B,'1')", Texts({"V1", "0001"}));
  // One row goes into each of the four tables that refer to the voucher; the join near the end
  // relies on there being just one in each.
  probe_.Run("INSERT INTO $$NOTTD (TD001, TD006, TD007) VALUES ('N1', :A, :B)", Texts({"V1", "0001"}));
  probe_.Run("INSERT INTO $$NOTTB (TB001, TB006, TB007) VALUES ('N2', :A, :B)", Texts({"V1", "0001"}));
  probe_.Run("INSERT INTO $$NOTTF (TF001, TF002, TF008, TF009) VALUES ('F', '1', :A, :B)", Texts({"V1", "0001"}));
  probe_.Run("INSERT INTO $$NOTTL (TL001, TL002, TL016, TL017) VALUES ('L', '1', :A, :B)", Texts({"V1", "0001"}));

  // The selection: only the header whose voucher is open, with a range and a
  // list condition of the framework's builders.
  probe_.Run(std::string(Job().selectionBase) + " AND J.TA015 IN('NR','NP') AND J.TA002 BETWEEN :LO AND :HI "
                                               " ORDER BY J.TA001, J.TA002 ",
             Texts({"0000", "9999"}));
  // Both headers satisfy the added conditions: NR and NP are in the list, 0001 and 0002 lie
  // between 0000 and 9999. A count of 1 therefore shows that the base selection itself left out
  // 0002, whose voucher has TA010 = V.
  ASSERT_EQ(probe_.qryWork.RecordCount(), 1);
  EXPECT_EQ(probe_.qryWork.FieldByName("TA002").AsString(), "0001");
  // The lower-case name checks that field lookup ignores case.
  EXPECT_EQ(probe_.qryWork.FieldByName("ta015").AsString(), "NR");

  // Bound to the journal key, not the voucher key. It finds the header now and must find nothing
  // at the end, once updateAJSTA has run.
  probe_.Run(Job().headerGenerated, Texts({"J1", "0001"}));
  EXPECT_EQ(probe_.qryWork.RecordCount(), 1);

  // The delete and unlink statements share this key, while updateAJSTA takes the journal key J1,
  // 0001.
  const Variant voucher = Texts({"V1", "0001"});
  probe_.Run(Job().deleteACTTB, voucher);
  probe_.Run(Job().deleteACTTA, voucher);
  probe_.Run(Job().updateAJSTA, Texts({"J1", "0001"}));
  for (const char* unlink : {Job().unlinkNOTTD, Job().unlinkNOTTB, Job().unlinkNOTTF, Job().unlinkNOTTL})
    probe_.Run(unlink, voucher);

  EXPECT_EQ(Value("SELECT COUNT(*) FROM comp.ACTTA WHERE TA002='0001'"), "0");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM comp.ACTTB"), "0");
  // The brackets make an empty TA005 visible, and a null there would turn the whole concatenation
  // null. The apostrophe in U'1 must arrive in MODIFIER unchanged.
  EXPECT_EQ(Value("SELECT TA014 || '[' || TA005 || ']' || MODIFIER FROM comp.AJSTA WHERE TA002='0001'"), "N[]U'1");
  // One row from each table gives one joined row, so a reference left in any of the eight columns
  // would show up in the string.
  EXPECT_EQ(Value("SELECT TD006 || TD007 || TB006 || TB007 || TF008 || TF009 || TL016 || TL017 "
                  "FROM comp.NOTTD, comp.NOTTB, comp.NOTTF, comp.NOTTL"),
            "");
  probe_.Run(Job().headerGenerated, Texts({"J1", "0001"}));
  EXPECT_EQ(probe_.qryWork.RecordCount(), 0);
}

}  // namespace
}  // namespace helmsor::test
