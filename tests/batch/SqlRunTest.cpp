// Statements prepared by the framework and run for real on a SQLite company
// database: audit columns, FLAG wrapping, parameter binding.
#include <gtest/gtest.h>

#include <vector>

#include "BatchFixture.h"
#include "db/Product.h"
#include "platform/components/Dialogs.h"
#include "support/FakeEnv.h"

namespace helmsor::test {
namespace {

class Messages : public DialogHandler {
 public:
  Messages() { SetDialogHandler(this); }
  ~Messages() override { SetDialogHandler(nullptr); }
  void ShowMessage(const std::string& text) override { shown.push_back(text); }
  DialogAnswer AskAbortRetry(const std::string&) override { return DialogAnswer::Abort; }
  std::vector<std::string> shown;
};

class SqlRun : public ::testing::Test, public ConnectedProbe {
 protected:
  std::string Item(const std::string& column, int id = 1) {
    return inst.QueryCompany("SELECT " + column + " FROM ITEMS WHERE ID=" + std::to_string(id));
  }
};

TEST_F(SqlRun, SetUpChoosesTheSQLiteDialect) {
  EXPECT_EQ(probe.FDBType, 3);
  EXPECT_EQ(probe.qryGetDay.SQL()[0], ProductFor(3).serverTimeSQL);
  std::string stamp = probe.GetServerTimestamp();
  EXPECT_EQ(stamp.size(), 17u);
  EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos);
}

// Milliseconds from a to b, two stamps less than a day apart.
int64_t StampMillis(const std::string& a, const std::string& b) {
  auto ms = [](const std::string& s) {
    return std::stoll(s.substr(8, 2)) * 3600000 + std::stoll(s.substr(10, 2)) * 60000 +
           std::stoll(s.substr(12, 2)) * 1000 + std::stoll(s.substr(14, 3));
  };
  return (ms(b) - ms(a) + 86400000) % 86400000;
}

// A reading of the server's clock serves for a second, carried on by the
// steady clock; after that the server is asked again. A server that cannot
// tell its time leaves the local clock, read every time.
TEST_F(SqlRun, ServerClockIsReadOnceASecond) {
  FakeEnv env(CurrentEnv());
  ScopedEnv scoped(&env);
  env.SetSteady(5000000);
  std::string first = probe.GetServerTimestamp();
  env.AdvanceSteady(250000);
  EXPECT_EQ(StampMillis(first, probe.GetServerTimestamp()), 250);
  env.AdvanceSteady(749000);
  EXPECT_EQ(StampMillis(first, probe.GetServerTimestamp()), 999);
  env.AdvanceSteady(1000);
  // Asked again: the server's clock has moved on by far less than a second.
  EXPECT_LT(StampMillis(first, probe.GetServerTimestamp()), 900);
  EXPECT_EQ(probe.FToday.size(), 17u);

  probe.qryGetDay.SetSQLText("SELECT NO_SUCH_COLUMN AS TODAY");
  probe.ForgetServerClock();
  env.SetNow(45356.5);
  EXPECT_EQ(probe.GetServerTimestamp(), "20240305120000000");
  env.SetNow(45356.75);
  env.AdvanceSteady(1000);
  EXPECT_EQ(probe.GetServerTimestamp(), "20240305180000000");
}

// The SQLite form and the PostgreSQL form both advance FLAG 998, 999, 1.
TEST_F(SqlRun, AuditedUpdateWrapsFlagAfter999) {
  for (uint8_t form : {3, 4}) {
    inst.ExecCompany("DELETE FROM ITEMS; INSERT INTO ITEMS (ID, NAME, FLAG) VALUES (1, 'a', 998)");
    probe.FDBType = form;
    for (const char* expected : {"999", "1", "2"}) {
      probe.Run(" UPDATE $$ITEMS SET NAME='b' WHERE ID=:ID ", Variant::ArrayOf({Variant(1)}));
      EXPECT_EQ(Item("FLAG"), expected) << "form " << int(form);
    }
    EXPECT_EQ(Item("MODIFIER"), "U1");
    EXPECT_EQ(Item("COMPANY"), "C1");
    EXPECT_EQ(Item("length(MODI_DATE)"), "17");
  }
}

// The statement a job sets for every row, given its table prefix each time:
// the stamp is the template's bound value, so the text compiles once.
TEST_F(SqlRun, AuditedStatementSetForEveryRowCompilesOnce) {
  inst.ExecCompany("DELETE FROM ITEMS; INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a'), (2, 'b')");
  probe.Run(" UPDATE $$ITEMS SET NAME='x' WHERE ID=:ID ", Variant::ArrayOf({Variant(2)}));
  const int compiled = probe.dbBatch.CachedStatementCount();
  for (const char* stamp : {"20240101000000001", "20240101000000002", "it's no stamp"}) {
    probe.FAuditDate = stamp;
    probe.Run(" UPDATE $$ITEMS SET NAME='x' WHERE ID=:ID ", Variant::ArrayOf({Variant(1)}));
    EXPECT_EQ(Item("MODI_DATE"), stamp);
    ASSERT_NE(probe.qryWork.SQLTemplate(), nullptr);
    EXPECT_EQ(probe.qryWork.SQLText().find("$$"), std::string::npos) << probe.qryWork.SQLText();
    EXPECT_EQ(probe.qryWork.SQLText(), probe.ReplaceTablePrefix(probe.AddAuditColumns(" UPDATE $$ITEMS SET NAME='x' WHERE ID=:ID "), "COMP", false) + "\r\n");
  }
  EXPECT_EQ(probe.dbBatch.CachedStatementCount(), compiled);
  EXPECT_EQ(Item("FLAG"), "4");  // three audited updates from 1
}

TEST_F(SqlRun, InsertGetsItsFiveAuditColumnsAndQuotesStayData) {
  probe.FUserID = "O'Brien";
  probe.FUserGroup = "G1";
  probe.Run(" INSERT INTO $$ITEMS (ID, NAME) VALUES (:ID, :NAME) ", Variant::ArrayOf({Variant(7), Variant("n")}));
  EXPECT_EQ(Item("NAME", 7), "n");
  EXPECT_EQ(Item("COMPANY", 7), "C1");
  EXPECT_EQ(Item("CREATOR", 7), "O'Brien");
  EXPECT_EQ(Item("USR_GROUP", 7), "G1");
  EXPECT_EQ(Item("length(CREATE_DATE)", 7), "17");
  EXPECT_EQ(Item("FLAG", 7), "1");
}

TEST_F(SqlRun, ExecQueryNeedsAValuePerParameterAndIgnoresExtras) {
  inst.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a'), (2, 'b')");
  probe.FAutoAudit = false;
  Messages messages;
  probe.SetQuerySQL(probe.qryWork, " UPDATE $$ITEMS SET DONE=:D WHERE ID=:ID ");
  probe.ApplyTablePrefix("qryWork");

  EXPECT_FALSE(probe.ExecQuery(probe.qryWork, Variant::ArrayOf({Variant(5)})));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].find("Sql"), std::string::npos);
  EXPECT_EQ(Item("DONE"), "0");

  EXPECT_TRUE(probe.ExecQuery(probe.qryWork, Variant::ArrayOf({Variant(5), Variant(1)})));
  EXPECT_EQ(Item("DONE"), "5");
  EXPECT_TRUE(probe.ExecQuery(probe.qryWork, Variant::ArrayOf({Variant(6), Variant(2), Variant("extra")})));
  EXPECT_EQ(Item("DONE", 2), "6");
  EXPECT_EQ(messages.shown.size(), 1u);

  // An array indexed from 1 counts to its high bound and has no element 0.
  Variant fromOne = Variant::Array({ArrayBound{1, 2}});
  fromOne[1] = Variant(7);
  fromOne[2] = Variant(1);
  EXPECT_THROW(probe.ExecQuery(probe.qryWork, fromOne), EVariantError);
  EXPECT_EQ(Item("DONE"), "5");
  EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(SqlRun, ValuesAreBoundByTheirVariantType) {
  probe.FAutoAudit = false;
  probe.Run(" INSERT INTO $$ITEMS (ID, NAME, DONE) VALUES (:ID, :NAME, :DONE) ",
            Variant::ArrayOf({Variant::SmallInt(3), Variant("x'; DROP TABLE ITEMS; --"), Variant(2.5)}));
  probe.Run(" INSERT INTO $$ITEMS (ID, NAME) VALUES (:ID, :NAME) ", Variant::ArrayOf({Variant::Byte(4), Variant()}));
  EXPECT_EQ(Item("NAME", 3), "x'; DROP TABLE ITEMS; --");
  EXPECT_EQ(Item("DONE", 3), "2.5");
  EXPECT_EQ(Item("NAME", 4), "");
  EXPECT_EQ(Item("typeof(NAME)", 4), "text");
}

TEST_F(SqlRun, SelectInSmallLettersIsOpened) {
  inst.ExecCompany("INSERT INTO ITEMS (ID, NAME) VALUES (1, 'a')");
  probe.SetQuerySQL(probe.qryWork, " select NAME from $$ITEMS where ID=:ID ");
  probe.ApplyTablePrefix("qryWork");
  EXPECT_TRUE(probe.ExecQuery(probe.qryWork, Variant::ArrayOf({Variant(1)})));
  ASSERT_TRUE(probe.qryWork.Active());
  EXPECT_EQ(probe.qryWork.FieldByName("NAME").AsString(), "a");
}

TEST_F(SqlRun, DeleteIsStoredUnchanged) {
  const char* sql = " DELETE FROM $$ITEMS WHERE ID=:ID ";
  probe.SetQuerySQL(probe.qryWork, sql);
  EXPECT_EQ(probe.qryWork.SQL()[0], sql);
  EXPECT_TRUE(probe.qryWork.Prepared());
}

}  // namespace
}  // namespace helmsor::test
