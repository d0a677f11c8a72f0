// Statement texts: the table prefix and the audit columns, as golden texts,
// built without a database.
#include <gtest/gtest.h>

#include <ostream>

#include "batch/BaseBatchSDU.h"
#include "db/Product.h"
#include "BatchFixture.h"

namespace helmsor::test {
namespace {

// dbType is the product code (0 SQL Server, 1 Oracle, 2 Db2, 3 SQLite, 4 PostgreSQL), and prefix
// goes into FConnection, from which the qualifier is built.
struct PrefixCase {
  uint8_t dbType;
  const char* prefix;
  const char* expected;
};
// Test names show the case, not its bytes.
inline void PrintTo(const PrefixCase& p, std::ostream* os) { *os << p.prefix; }

class PrefixText : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(PrefixText, WholeTextIsQualifiedAndTrimmed) {
  TdmProbe m;
  m.FDBType = GetParam().dbType;
  m.FConnection = GetParam().prefix;
  m.qryOther.SQLAdd(" SELECT J.* FROM $$AJSTA J, $$ACTTA C ");
  // "All" reaches qryOther without naming it. Both placeholders in the line are replaced, and the
  // blanks at its two ends go.
  m.ApplyTablePrefix("All");
  ASSERT_EQ(m.qryOther.SQL().Count(), 1);
  EXPECT_EQ(m.qryOther.SQL()[0], GetParam().expected);
}

// Codes 0 and 2 put ".dbo." between prefix and table, codes 1 and 4 a single dot: $$AJSTA with
// DEMO becomes DEMO.dbo.AJSTA or DEMO.AJSTA. An empty or blank prefix drops the separator as well
// and leaves the bare table name.
INSTANTIATE_TEST_SUITE_P(Products, PrefixText, ::testing::Values(
    PrefixCase{0, "DEMO", "SELECT J.* FROM DEMO.dbo.AJSTA J, DEMO.dbo.ACTTA C"},
    PrefixCase{1, "DEMO", "SELECT J.* FROM DEMO.AJSTA J, DEMO.ACTTA C"},
    PrefixCase{0, "", "SELECT J.* FROM AJSTA J, ACTTA C"},
    PrefixCase{1, "  ", "SELECT J.* FROM AJSTA J, ACTTA C"},
    PrefixCase{2, "DEMO", "SELECT J.* FROM DEMO.dbo.AJSTA J, DEMO.dbo.ACTTA C"},
    PrefixCase{4, "DEMO", "SELECT J.* FROM DEMO.AJSTA J, DEMO.ACTTA C"}));

TEST(TablePrefix, TextWithoutPlaceholderAndUnknownNamesAreLeftAlone) {
  TdmProbe m;
  m.FConnection = "DEMO";
  // Trimming is part of the replacement: without a placeholder the text keeps even its outer
  // blanks.
  m.qryMain.SQLAdd("  SELECT 1  ");
  m.qryOther.SQLAdd(" SELECT * FROM $$X ");
  m.ApplyTablePrefix("qryMain");
  // A name that matches no query is passed over without an exception, and qryOther keeps its
  // placeholder.
  m.ApplyTablePrefix("qryNone");
  EXPECT_EQ(m.qryMain.SQL()[0], "  SELECT 1  ");
  EXPECT_EQ(m.qryOther.SQL()[0], " SELECT * FROM $$X ");
}

TEST(TablePrefix, NameMatchesIgnoringCaseAndOnlyThatQuery) {
  TdmProbe m;
  m.FConnection = "DEMO";
  m.qryMain.SQLAdd(" SELECT * FROM $$AJSTA ");
  m.qryOther.SQLAdd(" SELECT * FROM $$ACTTA ");
  m.ApplyTablePrefix("qrymain");
  EXPECT_EQ(m.qryMain.SQL()[0], "SELECT * FROM DEMO.dbo.AJSTA");
  EXPECT_EQ(m.qryOther.SQL()[0], " SELECT * FROM $$ACTTA ");
}

TEST(TablePrefix, ByLineChangesOnlyLinesWithThePlaceholder) {
  // Here code 2 gets a single dot, unlike the whole-text replacement above, which gives it
  // ".dbo."; the two functions must not be taken as interchangeable for Db2.
  for (uint8_t dbType : {0, 1, 2}) {
    TdmProbe m;
    m.FDBType = dbType;
    m.qryMsg.SQLAdd(" Select MSG from $$MSGCHT ");
    m.qryMsg.SQLAdd(" WHERE TYPE=:IDType ");
    ApplyTablePrefixByLine(m, "qryMsg", "DEMO");
    EXPECT_EQ(m.qryMsg.SQL()[0], std::string("Select MSG from DEMO") + (dbType == 0 ? ".dbo." : ".") + "MSGCHT");
    EXPECT_EQ(m.qryMsg.SQL()[1], " WHERE TYPE=:IDType ");
    // The placeholder is gone by now, so this call has nothing to replace; it must merely pass.
    // The result of an empty prefix is checked below on a new probe, whose text still has its
    // placeholder.
    ApplyTablePrefixByLine(m, "qryMsg", "");
  }
  TdmProbe m;
  m.qryMsg.SQLAdd(" from $$MSGCHT");
  ApplyTablePrefixByLine(m, "qryMsg", "");
  EXPECT_EQ(m.qryMsg.SQL()[0], "from MSGCHT");
}

// The audit columns with fixed values: company C, user U, group G, date S.
struct AuditCase {
  // Also the suffix of the test's name through the lambda at the end of the table, so it must be
  // unique and made of letters, digits and underscores.
  const char* name;
  uint8_t dbType;
  const char* sql;
  const char* expected;
};
// Test names show the case, not its bytes.
inline void PrintTo(const AuditCase& p, std::ostream* os) { *os << p.name; }

class AuditText : public ::testing::TestWithParam<AuditCase> {};

TEST_P(AuditText, Golden) {
  TdmProbe m;
  m.FDBType = GetParam().dbType;
  m.FCompanyID = "C";
  m.FUserID = "U";
  m.FUserGroup = "G";
  // A fixed stamp keeps the clock out of the expected text.
  m.FAuditDate = "S";
  EXPECT_EQ(m.AddAuditColumns(GetParam().sql), GetParam().expected);
}

// An UPDATE gets its audit assignments directly after SET, an INSERT five more columns and values,
// and an INSERT with SELECT gets the values in front of FROM. The placeholder survives, even
// inside the FLAG expression, so the prefix can be applied afterwards. The wrap differs by
// product: from 999 Oracle's MOD(FLAG+1,1000) gives 0, while FLAG%999+1 gives 1. Spacing is part
// of the golden text.
INSTANTIATE_TEST_SUITE_P(Forms, AuditText, ::testing::Values(
    AuditCase{"VoidSqlServer", 0, " UPDATE $$ACTTA SET TA010='V'  WHERE TA001=:TA001 AND TA002=:TA002 ",
              "UPDATE $$ACTTA SET COMPANY='C', MODIFIER='U', MODI_DATE='S',  FLAG=(convert(int,$$ACTTA.FLAG))%999+1,"
              "TA010='V'  WHERE TA001=:TA001 AND TA002=:TA002"},
    AuditCase{"VoidOracle", 1,
              " UPDATE $$ACTTA SET TA010='V'  WHERE NVL(TA001,CHR(3))=NVL(:TA001,CHR(3)) AND  NVL(TA002,CHR(3))=NVL(:TA002,CHR(3)) ",
              "UPDATE $$ACTTA SET COMPANY='C', MODIFIER='U', MODI_DATE='S',  FLAG=MOD($$ACTTA.FLAG+1,1000), "
              "TA010='V'  WHERE NVL(TA001,CHR(3))=NVL(:TA001,CHR(3)) AND  NVL(TA002,CHR(3))=NVL(:TA002,CHR(3))"},
    AuditCase{"InsertValues", 0, " INSERT INTO $$NOTTB (TB001,TB002) VALUES (:A,'x') ",
              "INSERT INTO $$NOTTB (TB001,TB002,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "
              "VALUES (:A,'x','C','U','G','S',1)"},
    AuditCase{"InsertSelect", 1, "INSERT INTO $$NOTTB (TB001) SELECT TA001 FROM $$ACTTA",
              "INSERT INTO $$NOTTB (TB001,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "
              "SELECT TA001 ,'C','U','G','S',1 FROM  $$ACTTA"},
    AuditCase{"Db2", 2, "UPDATE $$T SET A=1",
              "UPDATE $$T SET COMPANY='C', MODIFIER='U', MODI_DATE='S',  FLAG=MOD(INTEGER($$T.FLAG),999)+1,A=1"},
    AuditCase{"SQLite", 3, "UPDATE $$T SET A=1",
              "UPDATE $$T SET COMPANY='C', MODIFIER='U', MODI_DATE='S',  FLAG=(CAST($$T.FLAG AS INTEGER))%999+1,A=1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AuditColumns, QuotationMarksAreDoubledAndBlankOverridesIgnored) {
  TdmProbe m;
  m.FCompanyID = "C'1";
  m.FUserID = "O'Neil";
  // Blanks alone do not count as an override, so the user stays O'Neil; the group below does
  // override, and its quotation mark is doubled too.
  m.FAuditUser = "   ";
  m.FAuditGroup = "G'";
  m.FAuditDate = "S";
  EXPECT_EQ(m.AddAuditColumns("INSERT INTO T (A) VALUES (1)"),
            "INSERT INTO T (A,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) VALUES (1,'C''1','O''Neil','G''','S',1)");
  // An override with any other character is used as it stands, with its blanks. The UPDATE writes
  // no group, so G' does not appear.
  m.FAuditUser = " X ";
  EXPECT_EQ(m.AddAuditColumns("UPDATE T SET A=1"),
            "UPDATE T SET COMPANY='C''1', MODIFIER=' X ', MODI_DATE='S',  FLAG=(convert(int,T.FLAG))%999+1,A=1");
}

// One module stamping the same UPDATE again and again (a job setting its
// statement for every row) must give what a fresh module gives each time,
// whatever changed in between.
TEST(AuditColumns, ARepeatedUpdateFollowsEveryChangeOfItsValues) {
  // From step to step the date, the user, the company, the product and then the statement change.
  // An INSERT comes between the last two runs of the same UPDATE, so a remembered text would show
  // there as the old date S2 instead of S4.
  struct Step {
    uint8_t dbType;
    const char* company;
    const char* user;
    const char* date;
    const char* sql;
  } steps[] = {
      {3, "C", "U", "S1", "UPDATE $$T SET A=1"}, {3, "C", "U", "S2", "UPDATE $$T SET A=1"},
      {3, "C", "V'", "S2", "UPDATE $$T SET A=1"}, {3, "D", "V'", "S2", "UPDATE $$T SET A=1"},
      {0, "D", "V'", "S2", "UPDATE $$T SET A=1"}, {0, "D", "V'", "S2", " UPDATE $$T SET A=2 "},
      {0, "D", "V'", "S3", "INSERT INTO T (A) VALUES (1)"}, {0, "D", "V'", "S4", " UPDATE $$T SET A=2 "},
  };
  // This probe lives through all the steps and may carry something over from one to the next;
  // fresh is built anew in each step and cannot, which makes it the reference.
  TdmProbe repeated;
  for (const Step& s : steps) {
    TdmProbe fresh;
    for (TdmProbe* m : {&repeated, &fresh}) {
      m->FDBType = s.dbType;
      m->FCompanyID = s.company;
      m->FUserID = s.user;
      m->FUserGroup = "G";
      m->FAuditDate = s.date;
    }
    EXPECT_EQ(repeated.AddAuditColumns(s.sql), fresh.AddAuditColumns(s.sql)) << s.sql << " " << s.date;
  }
}

TEST(AuditColumns, WithoutServerTheLocalClockStampsAndFillsFToday) {
  TdmProbe m;
  // Nothing is connected, so the stamp comes from the local clock: 17 digits, eight for the date,
  // six for the time and three for the milliseconds.
  std::string stamp = m.GetServerTimestamp();
  EXPECT_EQ(stamp.size(), 17u);
  EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(m.FToday, stamp);
}

TEST(Products, EveryCodeHasItsEntryAndUnknownCodesFallBack) {
  for (uint8_t code = 0; code <= 4; ++code) EXPECT_EQ(ProductFor(code).code, code);
  // A code without an entry gets the entry of SQL Server, code 0.
  EXPECT_EQ(ProductFor(9).code, 0);
  EXPECT_TRUE(ProductFor(0).detectVersion);
  for (uint8_t code = 1; code <= 4; ++code) EXPECT_FALSE(ProductFor(code).detectVersion);
}

// SQL Server keeps the ERP's time query; every other product has a form it
// can run (column TODAY, a date-time).
TEST(Products, ServerTimeQueryPerProduct) {
  // The index is the product code. SQLite's query turns a Julian day into a day count with the
  // time as its fraction: noon on 5 March 2024 is 2460375.0, less 2415018.5 gives 45356.5.
  const char* expected[] = {"Select TODAY=getdate()", "SELECT SYSDATE AS TODAY FROM DUAL",
                            "SELECT CURRENT TIMESTAMP AS TODAY FROM SYSIBM.SYSDUMMY1",
                            "SELECT julianday('now','localtime') - 2415018.5 AS TODAY",
                            "SELECT LOCALTIMESTAMP AS TODAY"};
  // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
  // addresses.
  for (uint8_t code = 0; code <= 4; ++code) EXPECT_STREQ(ProductFor(code).serverTimeSQL, expected[code]);
}

// Oracle rejects AS before a table alias; SQL Server keeps the ERP's text.
TEST(ProgramRuleField, StatementPerProduct) {
  // Both conditions use the parameters MQ001 and MQ002, also where the columns are named MC001 and
  // MC002, so a caller binds the same names for either table. A row with '****' in its second
  // column matches whatever :MQ002 holds.
  const char* admmq = " WHERE MQ001=:MQ001 AND (MQ002=:MQ002 OR MQ002='****') ";
  const char* efsmc = " WHERE MC001=:MQ001 AND (MC002=:MQ002 OR MC002='****') ";
  struct Case {
    uint8_t dbType;
    bool efsmc;
    // Put directly in front of the table name, so it has to bring its own separator: "DEMO.."
    // gives DEMO..ADMMQ, and an empty owner gives ADMMQ.
    const char* owner;
    std::string expected;
  } cases[] = {
      {0, false, "DEMO..", std::string(" SELECT MQ001,MQ002,MQ003 \r\n FROM DEMO..ADMMQ AS ADMMQ \r\n") + admmq},
      {0, true, "", std::string(" SELECT MC001,MC002,MC006 \r\n FROM EFSMC AS EFSMC \r\n") + efsmc},
      {1, false, "DEMO.", std::string(" SELECT MQ001,MQ002,MQ003 \r\n FROM DEMO.ADMMQ ADMMQ \r\n") + admmq},
      {1, true, "DEMO.", std::string(" SELECT MC001,MC002,MC006 \r\n FROM DEMO.EFSMC EFSMC \r\n") + efsmc},
      {2, false, "", std::string(" SELECT MQ001,MQ002,MQ003 \r\n FROM ADMMQ ADMMQ \r\n") + admmq},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramRuleFieldSQL(c.dbType, c.efsmc, c.owner), c.expected);
}

}  // namespace
}  // namespace helmsor::test
