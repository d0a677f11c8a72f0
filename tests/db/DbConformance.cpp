#include "DbConformance.h"

#include "platform/values/DateTime.h"

namespace helmsor::test {

void DbConformance::SetUp() {
  // An empty string ends SetUp at the skip, so db_ stays null and the test body does not run. The
  // tables come last because Exec needs the open db_.
  connectionString_ = GetParam().makeDatabase(dir_.Path());
  if (connectionString_.empty()) GTEST_SKIP() << GetParam().name << " is not available";
  db_ = Connect();
  for (const auto& ddl : GetParam().createTables) Exec(ddl);
}

std::unique_ptr<TQvADOConnection> DbConformance::Connect() {
  auto c = std::make_unique<TQvADOConnection>(nullptr, "dbTest");
  c->SetConnectionString(connectionString_);
  c->Open();
  return c;
}

void DbConformance::Exec(const std::string& sql) {
  TQvADOQuery q(nullptr, "qryExec");
  q.SetConnection(db_.get());
  q.SQLAdd(sql);
  q.ExecSQL();
}

// The where text is appended as it stands, so it must bring its own WHERE keyword; left empty, it
// counts the whole table. The connection is a parameter so that a test can count through a second
// one.
int64_t DbConformance::Count(TQvADOConnection& c, const std::string& where) {
  TQvADOQuery q(nullptr, "qryCount");
  q.SetConnection(&c);
  q.SQLAdd("SELECT COUNT(*) AS N FROM T " + where);
  q.Open();
  return q.FieldByName("N").AsInteger();
}

TEST_P(DbConformance, RollbackUndoesEveryQueryOfTheConnection) {
  // This row goes in before StartTransaction, so the rollback must leave it and its name alone.
  Exec("INSERT INTO T (ID, NAME) VALUES (1, 'kept')");
  TQvADOQuery ins(nullptr, "qryIns"), upd(nullptr, "qryUpd");
  ins.SetConnection(db_.get());
  upd.SetConnection(db_.get());
  ins.SQLAdd("INSERT INTO T (ID, NAME) VALUES (2, 'new')");
  upd.SQLAdd("UPDATE T SET NAME = 'changed' WHERE ID = 1");
  db_->StartTransaction();
  // Two separate query objects work inside the one transaction, which shows that it belongs to the
  // connection and not to a query.
  ins.ExecSQL();
  upd.ExecSQL();
  EXPECT_EQ(upd.RowsAffected(), 1);
  EXPECT_EQ(Count(*db_), 2);  // the transaction sees its own work
  db_->Rollback();
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_EQ(Count(*db_), 1);
  EXPECT_EQ(Count(*db_, "WHERE NAME = 'kept'"), 1);
}

TEST_P(DbConformance, CommitSurvivesReopening) {
  db_->StartTransaction();
  Exec("INSERT INTO T (ID, NAME) VALUES (1, 'voucher')");
  db_->Commit();
  // Closing first means that the new connection can only find the row if it was really committed.
  db_->Close();
  auto again = Connect();
  EXPECT_EQ(Count(*again, "WHERE NAME = 'voucher'"), 1);
}

TEST_P(DbConformance, CloseRollsBackAnOpenTransaction) {
  db_->StartTransaction();
  Exec("INSERT INTO T (ID) VALUES (1)");
  // Close meets a pending insert here and must discard it; the count of 0 after reopening proves
  // that it was not committed on the way out.
  db_->Close();
  db_->Open();
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_EQ(Count(*db_), 0);
}

TEST_P(DbConformance, StartTransactionTwiceRaisesAndKeepsTheFirst) {
  db_->StartTransaction();
  Exec("INSERT INTO T (ID) VALUES (1)");
  // The refused second start must not end or restart the first transaction: the row inserted
  // before it is still there to commit.
  EXPECT_THROW(db_->StartTransaction(), EDatabaseError);
  EXPECT_TRUE(db_->InTransaction());
  db_->Commit();
  EXPECT_EQ(Count(*db_), 1);
  // The commit above ended the transaction, so both calls now have nothing to act on and must
  // raise.
  EXPECT_THROW(db_->Commit(), EDatabaseError);
  EXPECT_THROW(db_->Rollback(), EDatabaseError);
}

TEST_P(DbConformance, ParamsByPositionAndByName) {
  TQvADOQuery ins(nullptr, "qryIns");
  ins.SetConnection(db_.get());
  ins.SQLAdd("INSERT INTO T (ID, NAME, AMOUNT)");
  ins.SQLAdd("VALUES (:ID, :NAME, :AMOUNT)");
  // The two added lines form one statement. Parameters are numbered from 0 in order of appearance,
  // so index 1 is NAME.
  ASSERT_EQ(ins.ParamCount(), 3);
  EXPECT_EQ(ins.Params(1).Name(), "NAME");
  for (int id = 1; id <= 3; ++id) {
    ins.Params(0).SetAsInteger(id);
    ins.Params(1).SetAsString("row" + std::to_string(id));
    ins.Params(2).SetAsFloat(id * 1.5);
    ins.ExecSQL();
  }
  TQvADOQuery sel(nullptr, "qrySel");
  sel.SetConnection(db_.get());
  sel.SQLAdd("SELECT NAME, AMOUNT FROM T WHERE ID = :Id AND NAME <> :skip");
  sel.ParamByName("id").SetAsInteger(2);  // names compare ignoring case
  // An empty text must stay distinct from NULL. If it were bound as NULL, the comparison NAME <>
  // NULL would not be true and no row would come back.
  sel.ParamByName("SKIP").SetAsString("");
  sel.Open();
  ASSERT_EQ(sel.RecordCount(), 1);
  EXPECT_EQ(sel.FieldByName("name").AsString(), "row2");
  EXPECT_DOUBLE_EQ(sel.FieldByName("AMOUNT").AsFloat(), 3.0);
  // Row 2 holds 2 * 1.5 = 3.0, and a whole float is written as text without a decimal part.
  EXPECT_EQ(sel.FieldByName("AMOUNT").AsString(), "3");
  EXPECT_THROW(sel.ParamByName("missing"), EDatabaseError);
  // The statement has two parameters, so index 2 is the first one out of range.
  EXPECT_THROW(sel.Params(2), EDatabaseError);
}

// A query told which columns it needs holds only those, in their order in
// the result, for that opening; the next opening holds every column again.
TEST_P(DbConformance, KeptColumnsAreTheOnlyOnesHeldForOneOpening) {
  Exec("INSERT INTO T (ID, NAME, AMOUNT) VALUES (1, 'first', 2.5)");
  Exec("INSERT INTO T (ID, NAME, AMOUNT) VALUES (2, NULL, 4)");
  TQvADOQuery sel(nullptr, "qrySel");
  sel.SetConnection(db_.get());
  sel.SQLAdd("SELECT ID, NAME, AMOUNT FROM T ORDER BY ID");
  sel.KeepOnlyColumns({"amount", "ID"});
  sel.Open();
  ASSERT_EQ(sel.FieldCount(), 2);
  ASSERT_EQ(sel.RecordCount(), 2);
  EXPECT_EQ(sel.FieldByName("ID").AsInteger(), 1);
  EXPECT_DOUBLE_EQ(sel.FieldByName("AMOUNT").AsFloat(), 2.5);
  EXPECT_THROW(sel.FieldByName("NAME"), EDatabaseError);
  sel.Next();
  EXPECT_EQ(sel.FieldByName("ID").AsInteger(), 2);
  sel.Close();
  sel.Open();
  EXPECT_EQ(sel.FieldCount(), 3);
  EXPECT_EQ(sel.FieldByName("NAME").AsString(), "first");
}

TEST_P(DbConformance, UnsetParamIsNull) {
  TQvADOQuery ins(nullptr, "qryIns");
  ins.SetConnection(db_.get());
  ins.SQLAdd("INSERT INTO T (ID, NAME) VALUES (:ID, :NAME)");
  // NAME is left without a value on purpose; the statement must still run and store NULL, not an
  // empty text.
  ins.ParamByName("ID").SetAsInteger(7);
  ins.ExecSQL();
  EXPECT_EQ(Count(*db_, "WHERE NAME IS NULL"), 1);
}

TEST_P(DbConformance, MissingFieldRaisesAndNamesIt) {
  TQvADOQuery q(nullptr, "qryMain");
  q.SetConnection(db_.get());
  q.SQLAdd("SELECT ID FROM T");
  q.Open();
  // FindField reports an unknown name with a null pointer, while FieldByName below raises for the
  // same name.
  EXPECT_EQ(q.FindField("NOSUCH"), nullptr);
  EXPECT_NE(q.FindField("id"), nullptr);
  try {
    q.FieldByName("NOSUCH");
    FAIL() << "no exception";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message().find("NOSUCH"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("qryMain"), std::string::npos) << e.Message();
  }
}

TEST_P(DbConformance, FailingStatementRaisesEngineErrorWithNativeCodes) {
  Exec("INSERT INTO T (ID) VALUES (1)");
  TQvADOQuery q(nullptr, "qryDup");
  q.SetConnection(db_.get());
  // ID is the primary key, so repeating the value 1 makes the engine itself refuse the row.
  q.SQLAdd("INSERT INTO T (ID) VALUES (1)");
  try {
    q.ExecSQL();
    FAIL() << "no exception";
  } catch (const EDBEngineError& e) {
    ASSERT_FALSE(e.Errors().empty());
    EXPECT_NE(e.Errors()[0].code, 0);
    EXPECT_FALSE(e.Errors()[0].message.empty());
    EXPECT_NE(e.Message().find("qryDup"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("INSERT INTO T"), std::string::npos) << e.Message();
  }
  // The statement stays usable after its failure.
  Exec("DELETE FROM T");
  // With the table emptied, the same query object runs the same text again and must succeed,
  // leaving exactly one row.
  q.ExecSQL();
  EXPECT_EQ(Count(*db_), 1);
}

TEST_P(DbConformance, DateTimeRoundTrip) {
  // A leap day with milliseconds shows up both calendar slips and lost fractions of a second.
  const double stamp = EncodeDateTime({2024, 2, 29, 13, 45, 59, 123});
  TQvADOQuery ins(nullptr, "qryIns");
  ins.SetConnection(db_.get());
  ins.SQLAdd("INSERT INTO T (ID, STAMP) VALUES (1, :STAMP)");
  ins.ParamByName("STAMP").SetAsDateTime(stamp);
  ins.ExecSQL();
  TQvADOQuery sel(nullptr, "qrySel");
  sel.SetConnection(db_.get());
  // The stamp is compared for equality in the database, so the stored value and the bound one must
  // agree to the millisecond for the row to be found.
  sel.SQLAdd("SELECT STAMP FROM T WHERE STAMP = :STAMP");
  sel.ParamByName("STAMP").SetAsDateTime(stamp);
  sel.Open();
  ASSERT_EQ(sel.RecordCount(), 1);
  EXPECT_EQ(FormatTimestamp(sel.FieldByName("STAMP").AsDateTime()), "20240229134559123");
}

TEST_P(DbConformance, RowSetWalk) {
  TQvADOQuery q(nullptr, "qryWalk");
  q.SetConnection(db_.get());
  q.SQLAdd("SELECT ID, NAME, AMOUNT FROM T ORDER BY ID");
  q.Open();
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.RecordCount(), 0);
  // With no rows there is still a field to ask for, and it reads as null instead of raising.
  EXPECT_TRUE(q.FieldByName("NAME").IsNull());
  q.Close();

  Exec("INSERT INTO T (ID, NAME, AMOUNT) VALUES (1, 'a', 0.5)");
  Exec("INSERT INTO T (ID, NAME, AMOUNT) VALUES (2, NULL, 2.25)");
  Exec("INSERT INTO T (ID, NAME, AMOUNT) VALUES (3, 'c', NULL)");
  // Reopening the same query runs it again, so it sees the rows inserted since it was closed.
  q.Open();
  EXPECT_FALSE(q.IsEmpty());
  EXPECT_EQ(q.RecordCount(), 3);
  std::vector<std::string> seen;
  for (q.First(); !q.Eof(); q.Next())
    seen.push_back(q.FieldByName("ID").AsString() + "|" + q.FieldByName("NAME").AsString() + "|" +
                   q.FieldByName("AMOUNT").AsString());
  // A null field gives an empty text, hence the gap in "2||2.25" and the bare end of "3|c|".
  EXPECT_EQ(seen, (std::vector<std::string>{"1|a|0.5", "2||2.25", "3|c|"}));
  // Past the end the last row stays current.
  q.Next();
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 3);
  EXPECT_TRUE(q.FieldByName("AMOUNT").IsNull());
  // First must clear the end state that the extra Next left in place, and bring back row 1.
  q.First();
  EXPECT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldByName("NAME").AsString(), "a");
}

TEST_P(DbConformance, OpenDataSetsAreListedAndClosedWithTheConnection) {
  TQvADOQuery a(nullptr, "qryA"), b(nullptr, "qryB");
  a.SetConnection(db_.get());
  b.SetConnection(db_.get());
  a.SQLAdd("SELECT ID FROM T");
  b.SQLAdd("SELECT NAME FROM T");
  a.Open();
  b.Open();
  ASSERT_EQ(db_->DataSetCount(), 2);
  // Closing through the list must act on the query itself and drop its entry, so b moves from
  // index 1 to index 0.
  db_->DataSets(0)->Close();
  EXPECT_FALSE(a.Active());
  ASSERT_EQ(db_->DataSetCount(), 1);
  EXPECT_EQ(db_->DataSets(0), &b);
  // The transaction is opened while b is still active, so that one Close has to end both.
  db_->StartTransaction();
  db_->Close();
  EXPECT_FALSE(b.Active());
  EXPECT_FALSE(db_->Connected());
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_EQ(db_->DataSetCount(), 0);
}

TEST_P(DbConformance, RunningWithoutAnOpenConnectionRaisesNamingTheQuery) {
  TQvADOQuery q(nullptr, "qryLonely");
  q.SQLAdd("SELECT ID FROM T");
  // The first pass has no connection at all; the second has one attached but closed. Both must
  // fail with an error that names the query.
  for (int attached = 0; attached < 2; ++attached) {
    if (attached) {
      q.SetConnection(db_.get());
      db_->Close();
    }
    try {
      q.Open();
      FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(e.Message().find("qryLonely"), std::string::npos) << e.Message();
    }
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
  }
}

TEST_P(DbConformance, ChangingTheTextClosesAndUnprepares) {
  TQvADOQuery q(nullptr, "qryMain");
  q.SetConnection(db_.get());
  q.SQLAdd("SELECT ID FROM T WHERE ID = :A");
  q.Prepare();
  q.Params(0).SetAsInteger(1);
  q.Open();
  ASSERT_TRUE(q.Active());
  ASSERT_TRUE(q.Prepared());
  // Replacing the line must close the result, drop the prepared statement and read the parameters
  // afresh, from one to two.
  q.SetSQLLine(0, "SELECT ID FROM T WHERE ID = :A OR ID = :B");
  EXPECT_FALSE(q.Active());
  EXPECT_FALSE(q.Prepared());
  EXPECT_EQ(q.ParamCount(), 2);
  EXPECT_EQ(db_->DataSetCount(), 0);
  // The text has a single line, so index 5 does not exist.
  EXPECT_THROW(q.SetSQLLine(5, "x"), EDatabaseError);
}

// A statement whose literal values change from run to run (an audited
// statement carries the row's time stamp) may be compiled once with its
// literals bound; it must still mean what its literals say, into columns of
// every type and in the result list.
TEST_P(DbConformance, LiteralsOfAChangingTextMeanWhatTheySay) {
  TQvADOQuery q(nullptr, "qryTemp");
  q.SetConnection(db_.get());
  for (int run = 1; run <= 3; ++run) {
    std::string n = std::to_string(run);
    // Quoted numbers go into integer and float columns here, and the doubled apostrophe must
    // arrive as a single one. In run 2 the values are '2', 'it''s 2' and '2.5'.
    q.SetSQLText("INSERT INTO T (ID, NAME, AMOUNT) VALUES ('" + n + "', 'it''s " + n + "', '" + n + ".5')");
    q.ExecSQL();
    q.SetSQLText("UPDATE T SET NAME='n" + n + "', AMOUNT=AMOUNT+'1' WHERE ID='" + n + "' AND NAME<>'x'");
    q.ExecSQL();
    // Literals also stand in the result list and in a concatenation. In run 2 NAME is n2 by now,
    // so K reads k2 and J reads n2-2.
    q.SetSQLText("SELECT ID, 'k" + n + "' AS K, NAME||'-'||'" + n + "' AS J FROM T WHERE NAME IN ('n" + n + "', 'y')");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1) << run;
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), run);
    EXPECT_EQ(q.FieldByName("K").AsString(), "k" + n);
    EXPECT_EQ(q.FieldByName("J").AsString(), "n" + n + "-" + n);
    q.Close();
  }
  // The last run stored 3.5 and added '1', which gives 4.5; joining texts instead of adding
  // numbers would not.
  EXPECT_EQ(Count(*db_, "WHERE AMOUNT = 4.5 AND NAME = 'n3'"), 1);
}

// A statement the engine refuses leaves the connection usable, not lost; a
// connection made again in place keeps the rows and the place of its open
// queries, ends the transaction it had, and runs statements anew.
TEST_P(DbConformance, RefusedStatementIsNotALostConnectionAndReconnectKeepsOpenRows) {
  Exec("INSERT INTO T (ID, NAME) VALUES (1, 'a')");
  Exec("INSERT INTO T (ID, NAME) VALUES (2, 'b')");
  EXPECT_THROW(Exec("INSERT INTO NO_SUCH_TABLE (ID) VALUES (1)"), EDBEngineError);
  EXPECT_FALSE(db_->Lost());
  TQvADOQuery walk(nullptr, "qryWalk"), ins(nullptr, "qryIns");
  walk.SetConnection(db_.get());
  ins.SetConnection(db_.get());
  walk.SQLAdd("SELECT ID, NAME FROM T ORDER BY ID");
  walk.Open();
  walk.Next();
  ins.SQLAdd("INSERT INTO T (ID, NAME) VALUES (:ID, 'x')");
  db_->StartTransaction();
  ins.ParamByName("ID").SetAsInteger(3);
  ins.ExecSQL();
  db_->Reconnect();
  EXPECT_TRUE(db_->Connected());
  EXPECT_FALSE(db_->Lost());
  EXPECT_FALSE(db_->InTransaction());
  ASSERT_TRUE(walk.Active());
  EXPECT_EQ(walk.FieldByName("NAME").AsString(), "b");
  EXPECT_EQ(Count(*db_), 2);  // the open transaction went with the old connection
  ins.ParamByName("ID").SetAsInteger(4);
  ins.ExecSQL();
  EXPECT_EQ(Count(*db_, "WHERE ID = 4"), 1);
}

}  // namespace helmsor::test
