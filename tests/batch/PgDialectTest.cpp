// Every statement form of database type 4 (PostgreSQL) run on a real server
// through the framework's own preparation: audit columns, "$$" prefix (the
// company database COMP is the schema comp of the main database), binding.
#include <gtest/gtest.h>

#include "batch/PgProbe.h"
#include "db/Product.h"

namespace helmsor::test {
namespace {

constexpr uint8_t kPostgreSQL = 4;

class PgDialect : public PgProbeTest {};

TEST_F(PgDialect, AuditedInsertAndWrappingFlag) {
  probe_.Run("INSERT INTO $$ACTTA (TA001, TA002, TA010) VALUES (:A, :B, 'N')", Texts({"V1", "0001"}));
  EXPECT_EQ(Value("SELECT CREATOR || '/' || USR_GROUP || '/' || CREATE_DATE || '/' || FLAG FROM comp.ACTTA"),
            "U'1/G1/20240301101500123/1");
  probe_.FAutoAudit = false;
  probe_.Run("UPDATE $$ACTTA SET FLAG=998 WHERE TA001='V1'");
  probe_.FAutoAudit = true;
  const char* update = " UPDATE $$ACTTA SET TA010='V'  WHERE TA001=:TA001 AND TA002=:TA002 ";
  probe_.Run(update, Texts({"V1", "0001"}));
  EXPECT_EQ(Value("SELECT TA010 || FLAG || MODIFIER FROM comp.ACTTA"), "V999U'1");
  probe_.Run(update, Texts({"V1", "0001"}));
  EXPECT_EQ(Value("SELECT FLAG FROM comp.ACTTA"), "1");
}

TEST_F(PgDialect, FrameworkFormsRun) {
  const Product& d = ProductFor(kPostgreSQL);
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
