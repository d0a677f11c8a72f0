// Every statement form of database type 4 (PostgreSQL) run on a real server
// through the framework's own preparation: audit columns, "$$" prefix (the
// company database COMP is the schema comp of the main database), binding.
#include <gtest/gtest.h>

#include "batch/BatchFixture.h"
#include "batch/Dialect.h"
#include "db/PgTestServer.h"
#include "install/Install.h"

namespace helmsor::test {
namespace {

constexpr uint8_t kPostgreSQL = 4;

class PgDialect : public ::testing::Test {
 protected:
  void SetUp() override {
    PgServer server = PgServer::FromEnvironment();
    if (!server.Available()) GTEST_SKIP() << "no PostgreSQL test server (HELMSOR_TEST_PG_PORT unset)";
    db_ = std::make_unique<PgTestDatabase>(server);
    install::Installation inst;
    inst.registryFile = dir_.Path() + "registry.reg";
    inst.registry.serverDir = dir_.Path();
    inst.ini.product = install::Product::PostgreSQL;
    inst.ini.server = server.host;
    inst.ini.port = server.port;
    inst.ini.user = server.user;
    inst.ini.dbName = db_->Name();
    inst.ini.logDir = dir_.Path() + "log/";
    inst.companies = {"COMP"};
    install::Install(inst);
    probe_.dbBatch.SetConnectionString(db_->ConnectionString());
    probe_.dbBatch.Open();
    probe_.FDBType = kPostgreSQL;
    probe_.FCompanyID = "C1";
    probe_.FUserID = "U'1";  // a quote in an audit value
    probe_.FUserGroup = "G1";
    probe_.FAuditDate = "20240301101500123";
    probe_.FConnection = "COMP";
  }

  std::string Value(const std::string& sql) {
    TQvADOQuery q(nullptr, "qryCheck");
    q.SetConnection(&probe_.dbBatch);
    q.SQLAdd(sql);
    q.Open();
    return q.Eof() ? "<none>" : q.FieldByName(q.Rows()->ColumnName(0)).AsString();
  }

  const JobStatements& Job() const { return *DialectFor(kPostgreSQL).job; }

  TempDir dir_;
  std::unique_ptr<PgTestDatabase> db_;
  TdmProbe probe_;
};

TEST_F(PgDialect, AuditedInsertAndWrappingFlag) {
  probe_.Run("INSERT INTO $$ACTTA (TA001, TA002, TA010) VALUES (:A, :B, 'N')", Texts({"V1", "0001"}));
  EXPECT_EQ(Value("SELECT CREATOR || '/' || USR_GROUP || '/' || CREATE_DATE || '/' || FLAG FROM comp.ACTTA"),
            "U'1/G1/20240301101500123/1");
  probe_.FAutoAudit = false;
  probe_.Run("UPDATE $$ACTTA SET FLAG=998 WHERE TA001='V1'");
  probe_.FAutoAudit = true;
  probe_.Run(Job().updateACTTA, Texts({"V1", "0001"}));
  EXPECT_EQ(Value("SELECT TA010 || FLAG || MODIFIER FROM comp.ACTTA"), "V999U'1");
  probe_.Run(Job().updateACTTA, Texts({"V1", "0001"}));
  EXPECT_EQ(Value("SELECT FLAG FROM comp.ACTTA"), "1");
}

TEST_F(PgDialect, TheJobsStatementsRunAndDoWhatTheySay) {
  probe_.Run("INSERT INTO $$AJSTA (TA001, TA002, TA004, TA005, TA014, TA015) VALUES (:A,:B,:C,:D,'Y',:E)",
             Texts({"J1", "0001", "V1", "0001", "NR"}));
  probe_.Run("INSERT INTO $$AJSTA (TA001, TA002, TA004, TA005, TA014, TA015) VALUES (:A,:B,:C,:D,'Y',:E)",
             Texts({"J1", "0002", "V1", "0002", "NP"}));
  probe_.Run("INSERT INTO $$ACTTA (TA001, TA002) VALUES (:A,:B)", Texts({"V1", "0001"}));
  probe_.Run("INSERT INTO $$ACTTA (TA001, TA002, TA010) VALUES (:A,:B,'V')", Texts({"V1", "0002"}));
  probe_.Run("INSERT INTO $$ACTTB (TB001, TB002, TB003) VALUES (:A,:B,'1')", Texts({"V1", "0001"}));
  probe_.Run("INSERT INTO $$NOTTD (TD001, TD006, TD007) VALUES ('N1', :A, :B)", Texts({"V1", "0001"}));
  probe_.Run("INSERT INTO $$NOTTB (TB001, TB006, TB007) VALUES ('N2', :A, :B)", Texts({"V1", "0001"}));
  probe_.Run("INSERT INTO $$NOTTF (TF001, TF002, TF008, TF009) VALUES ('F', '1', :A, :B)", Texts({"V1", "0001"}));
  probe_.Run("INSERT INTO $$NOTTL (TL001, TL002, TL016, TL017) VALUES ('L', '1', :A, :B)", Texts({"V1", "0001"}));

  // The selection: only the header whose voucher is open, with a range and a
  // list condition of the framework's builders.
  probe_.Run(std::string(Job().selectionBase) + " AND J.TA015 IN('NR','NP') AND J.TA002 BETWEEN :LO AND :HI "
                                               " ORDER BY J.TA001, J.TA002 ",
             Texts({"0000", "9999"}));
  ASSERT_EQ(probe_.qryWork.RecordCount(), 1);
  EXPECT_EQ(probe_.qryWork.FieldByName("TA002").AsString(), "0001");
  EXPECT_EQ(probe_.qryWork.FieldByName("ta015").AsString(), "NR");

  probe_.Run(Job().headerGenerated, Texts({"J1", "0001"}));
  EXPECT_EQ(probe_.qryWork.RecordCount(), 1);

  const Variant voucher = Texts({"V1", "0001"});
  probe_.Run(Job().deleteACTTB, voucher);
  probe_.Run(Job().deleteACTTA, voucher);
  probe_.Run(Job().updateAJSTA, Texts({"J1", "0001"}));
  for (const char* unlink : {Job().unlinkNOTTD, Job().unlinkNOTTB, Job().unlinkNOTTF, Job().unlinkNOTTL})
    probe_.Run(unlink, voucher);

  EXPECT_EQ(Value("SELECT COUNT(*) FROM comp.ACTTA WHERE TA002='0001'"), "0");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM comp.ACTTB"), "0");
  EXPECT_EQ(Value("SELECT TA014 || '[' || TA005 || ']' || MODIFIER FROM comp.AJSTA WHERE TA002='0001'"), "N[]U'1");
  EXPECT_EQ(Value("SELECT TD006 || TD007 || TB006 || TB007 || TF008 || TF009 || TL016 || TL017 "
                  "FROM comp.NOTTD, comp.NOTTB, comp.NOTTF, comp.NOTTL"),
            "");
  probe_.Run(Job().headerGenerated, Texts({"J1", "0001"}));
  EXPECT_EQ(probe_.qryWork.RecordCount(), 0);
}

TEST_F(PgDialect, FrameworkFormsRun) {
  const Dialect& d = DialectFor(kPostgreSQL);
  // Server time, readable as a date-time.
  probe_.qryGetDay.SetSQLText(d.serverTimeSQL);
  probe_.qryGetDay.Open();
  EXPECT_GT(probe_.qryGetDay.FieldByName("TODAY").AsDateTime(), 40000.0);
  EXPECT_EQ(probe_.GetServerTimestamp().size(), 17u);
  // The one-row rule look-up and the option look-up of the Tolvan service.
  probe_.Run("INSERT INTO $$ADMMQ (MQ001, MQ002, MQ003) VALUES ('P1', '****', 'r1')");
  probe_.Run("INSERT INTO $$ADMMQ (MQ001, MQ002, MQ003) VALUES ('P1', 'K', 'r2')");
  probe_.Run(std::string(d.topSelect) + "MQ003 FROM $$ADMMQ WHERE MQ001=:P ORDER BY MQ002" + d.topLimit,
             Texts({"P1"}));
  EXPECT_EQ(probe_.qryWork.RecordCount(), 1);
  probe_.Run("Select MC014 FROM $$ACTMC as ACTMC");
  EXPECT_TRUE(probe_.qryWork.Eof());
  // The user's group, through the framework's own look-up.
  probe_.Run("INSERT INTO $$ADMMF (MF001, MF004) VALUES (:U, 'GRP')", Texts({"U'1"}));
  EXPECT_EQ(probe_.GetUserGroup(), "GRP");
}

}  // namespace
}  // namespace helmsor::test
