// What only the SQLite backend does: files, settings, company databases,
// the statement cache and waiting for another connection.
#include <fstream>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "db/QvADO.h"
#include "platform/values/Text.h"
#include "support/TestSupport.h"

namespace helmsor::test {
namespace {

// Gives each test a folder of its own for its database files. A test calls CreateDatabase before
// Open, because the string from Cs has no Mode=Create and a missing file is then an error.
// Connections made in a test body are destroyed before the folder member is.
class SQLiteTest : public ::testing::Test {
 protected:
  std::string Main() const { return dir_.Path() + "main.db"; }
  std::string Cs(const std::string& extra = "") const { return "Provider=SQLite;Data Source=" + Main() + extra; }

  // Creates the file name.db with table T in the test folder.
  void CreateDatabase(const std::string& name, const std::string& ddl = "CREATE TABLE T (ID INTEGER, NAME TEXT)") {
    TQvADOConnection c(nullptr, "dbCreate");
    c.SetConnectionString("Provider=SQLite;Mode=Create;Data Source=" + dir_.Path() + name + ".db");
    c.Open();
    Run(c, ddl);
  }
  static void Run(TQvADOConnection& c, const std::string& sql) {
    TQvADOQuery q(nullptr, "qryRun");
    q.SetConnection(&c);
    q.SQLAdd(sql);
    q.ExecSQL();
  }
  // Returns the first column of the first row as text. A result without rows also gives an empty
  // string, so a caller can't tell it from an empty value.
  static std::string Value(TQvADOConnection& c, const std::string& sql) {
    TQvADOQuery q(nullptr, "qryValue");
    q.SetConnection(&c);
    q.SQLAdd(sql);
    q.Open();
    return q.IsEmpty() ? "" : q.FieldByName(q.Rows()->ColumnName(0)).AsString();
  }
  std::unique_ptr<TQvADOConnection> Open(const std::string& extra = "") {
    auto c = std::make_unique<TQvADOConnection>(nullptr, "dbBatch");
    c->SetConnectionString(Cs(extra));
    c->Open();
    return c;
  }

  TempDir dir_;
};

// The error has to help find the wrong path, yet it may end up in a log, so it names the file and
// leaves the password out. The failed open must not create the file either.
TEST_F(SQLiteTest, MissingFileIsAnErrorNamingItAndNeverThePassword) {
  TQvADOConnection c(nullptr, "dbBatch");
  c.SetConnectionString(Cs(";User ID=sa;Password=Sesame77"));
  try {
    c.Open();
    FAIL() << "no exception";
  } catch (const EDBEngineError& e) {
    EXPECT_NE(e.Message().find(Main()), std::string::npos) << e.Message();
    EXPECT_EQ(e.Message().find("Sesame77"), std::string::npos) << e.Message();
    EXPECT_FALSE(e.Errors().empty());
  }
  EXPECT_FALSE(c.Connected());
  EXPECT_FALSE(FileExists(Main()));
}

TEST_F(SQLiteTest, WideConnectionStringReachesANonAsciiPath) {
  // 数据, by its characters (Windows reads a narrow path in its ANSI code page).
  const std::filesystem::path folder = std::filesystem::path(dir_.Path()) / std::filesystem::path(u8"\u6570\u636E");
  std::filesystem::create_directories(folder);
  TQvADOConnection c(nullptr, "dbBatch");
  c.SetConnectionString(u"Provider=SQLite;Mode=Create;Data Source=" +
                        std::u16string(dir_.Path().begin(), dir_.Path().end()) + u"\u6570\u636E/main.db");
  c.Open();
  EXPECT_TRUE(std::filesystem::exists(folder / "main.db"));
  EXPECT_EQ(c.ConnectionString().substr(0, 16), u"Provider=SQLite;");
}

// A setting is compared as a whole with what is allowed: the journal mode that begins with WAL but
// goes on with other text is refused, not cut short.
TEST_F(SQLiteTest, ProvidersAndSettingsOutOfTheirListsAreRefused) {
  struct Case {
    std::string cs, mention;
  } cases[] = {
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=srv", "Microsoft.Jet.OLEDB.4.0"},
      {"Data Source=" + Main(), "Provider"},
      {Cs(";Journal Mode=WAL DROP TABLE T"), "Journal Mode"},
      {Cs(";Synchronous=sometimes"), "Synchronous"},
      {Cs(";Busy Timeout=soon"), "Busy Timeout"},
      {Cs(";Command Timeout=-1"), "Command Timeout"},
      {Cs(";Mode=Overwrite"), "Mode"},
      {"", "empty"},
  };
  // The file has to exist, or the cases built on Cs could fail for the missing file and not for
  // their setting.
  CreateDatabase("main");
  for (const auto& c : cases) {
    TQvADOConnection conn(nullptr, "dbBatch");
    // This stands outside the try block, so the string must be accepted here and refused only by
    // Open.
    conn.SetConnectionString(c.cs);
    try {
      conn.Open();
      ADD_FAILURE() << "no exception for " << c.cs;
    } catch (const EDatabaseError& e) {
      EXPECT_NE(e.Message().find(c.mention), std::string::npos) << e.Message();
    }
  }
}

// The settings must reach the attached database as well as the main one, as SQLite keeps journal
// mode and synchronous per database. The time-out is given in seconds but reported in
// milliseconds: the default shows as 30000, and a setting of 2 as 2000.
TEST_F(SQLiteTest, WalAndSynchronousAreApplied) {
  CreateDatabase("main");
  CreateDatabase("P");
  auto db = Open();
  db->AttachCompanyDatabase("P");
  EXPECT_EQ(Value(*db, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(Value(*db, "PRAGMA synchronous"), "2");  // FULL
  EXPECT_EQ(Value(*db, "PRAGMA P.journal_mode"), "wal");
  EXPECT_EQ(Value(*db, "PRAGMA P.synchronous"), "2");
  EXPECT_EQ(Value(*db, "PRAGMA busy_timeout"), "30000");
  // WAL is recorded in the file, and leaving it needs the file to itself. The assignment below
  // opens the new connection before it destroys the old object, so the old one must be closed
  // first.
  db->Close();
  db = Open(";Journal Mode=delete;Synchronous=Normal;Busy Timeout=2");
  EXPECT_EQ(Value(*db, "PRAGMA journal_mode"), "delete");
  EXPECT_EQ(Value(*db, "PRAGMA synchronous"), "1");
  EXPECT_EQ(Value(*db, "PRAGMA busy_timeout"), "2000");
}

TEST_F(SQLiteTest, CompanyDatabaseIsReachedByItsName) {
  CreateDatabase("main");
  CreateDatabase("DEMO", "CREATE TABLE ACTTA (TA001 TEXT, TA010 TEXT)");
  auto db = Open();
  db->AttachCompanyDatabase("DEMO");
  // The name is compared without regard to case, as SQLite does with schema names, so the second
  // call finds DEMO already attached.
  db->AttachCompanyDatabase("demo");  // again: nothing happens
  db->StartTransaction();
  Run(*db, "INSERT INTO DEMO.ACTTA (TA001, TA010) VALUES ('1', 'N')");
  EXPECT_THROW(db->AttachCompanyDatabase("OTHER"), EDatabaseError);  // inside a transaction
  // The refused attach leaves the transaction open and usable, and the row inserted before it is
  // committed.
  db->Commit();
  EXPECT_EQ(Value(*db, "SELECT TA010 FROM DEMO.ACTTA WHERE TA001 = '1'"), "N");
  db->Close();
  // The row is in DEMO.db itself.
  TQvADOConnection direct(nullptr, "dbDirect");
  direct.SetConnectionString("Provider=SQLite;Data Source=" + dir_.Path() + "DEMO.db");
  direct.Open();
  EXPECT_EQ(Value(direct, "SELECT COUNT(*) FROM ACTTA"), "1");
}

// The name serves both as the schema name in SQL and as the file name beside the main database.
// Blanks, quotes, dots, slashes, semicolons and non-ASCII letters are therefore refused before a
// file is looked for.
TEST_F(SQLiteTest, CompanyNamesThatAreNoPlainIdentifierAreRefused) {
  CreateDatabase("main");
  auto db = Open();
  for (const char* name : {"", "a b", "P;DROP", "../P", "P.db", "x\"y", "公司"})
    EXPECT_THROW(db->AttachCompanyDatabase(name), EDatabaseError) << name;
  // NOFILE passes the check of the name and fails only because its file is missing. Attaching must
  // not create an empty database in its place.
  try {
    db->AttachCompanyDatabase("NOFILE");
    FAIL() << "no exception";
  } catch (const EDBEngineError& e) {
    EXPECT_NE(e.Message().find("NOFILE.db"), std::string::npos) << e.Message();
  }
  EXPECT_FALSE(FileExists(dir_.Path() + "NOFILE.db"));
}

// The values of a template are bound, not written into the statement that is compiled. Each stamp
// thus leads to the same text, UPDATE T SET NAME=? WHERE ID=?, and one cache entry serves all four
// rounds, although SQLText shows the stamp as a quoted literal.
TEST_F(SQLiteTest, TemplateSetAgainWithNewValuesKeepsOneCompiledStatement) {
  CreateDatabase("main");
  auto db = Open();
  Run(*db, "INSERT INTO T (ID, NAME) VALUES (1, 'a'), (2, 'b')");
  const int before = db->CachedStatementCount();
  TQvADOQuery q(nullptr, "qryTemp");
  q.SetConnection(db.get());
  // As an audited statement set again for every row, with a new time stamp.
  auto stamped = std::make_shared<const db::SqlTemplate>(std::vector<std::string>{"UPDATE T SET NAME=", " WHERE ID=:ID"});
  for (const char* stamp : {"20240101000000001", "it's: 2", "20240101000000003", "20240101000000004"}) {
    q.SetSQLTemplate(stamped, {stamp});
    EXPECT_EQ(q.SQLText(), "UPDATE T SET NAME=" + QuotedStr(stamp) + " WHERE ID=:ID\r\n");
    // Only :ID counts as a parameter. The stamp with a quote and a colon in it must not add one.
    EXPECT_EQ(q.ParamCount(), 1);
    EXPECT_TRUE(q.Params(0).Value().IsNull());  // cleared as with any new text
    // Setting the template cleared the parameter, so it has to be given again in each round.
    q.ParamByName("ID").SetAsInteger(1);
    q.ExecSQL();
    Run(*db, "SELECT 1");  // another statement in between
  }
  // The template's statement and the select.
  EXPECT_EQ(db->CachedStatementCount(), before + 2);
  TQvADOQuery check(nullptr, "qryCheck");
  check.SetConnection(db.get());
  check.SQLAdd("SELECT NAME FROM T ORDER BY ID");
  check.Open();
  EXPECT_EQ(check.FieldByName("NAME").AsString(), "20240101000000004");
  check.Next();
  EXPECT_EQ(check.FieldByName("NAME").AsString(), "b");
  // A plain text ends the template; its literals are compiled as written.
  q.SQLClear();
  q.SQLAdd("UPDATE T SET NAME='z' WHERE ID=2");
  EXPECT_EQ(q.SQLTemplate(), nullptr);
  q.ExecSQL();
  // The four are the template's statement, SELECT 1, the query of the check and this plain update.
  EXPECT_EQ(db->CachedStatementCount(), before + 4);
}

// A template's text is made only when asked for; what kind of statement it
// is comes from its first word, which may lie in the first piece or reach
// into a value; lines added to it keep the values in place.
TEST_F(SQLiteTest, TemplateTextAndFirstWordFollowTheValues) {
  struct Case {
    std::vector<std::string> pieces;
    std::string value;
    std::string firstWord;
  } cases[] = {
      {{" UPDATE T SET NAME=", " WHERE ID=1"}, "a", "UPDATE"},
      {{"select NAME FROM T WHERE NAME=", ""}, "b", "select"},
      {{"  ", " x"}, "v w", "'v"},       // the word is the value's literal
      {{"UPDATE", " T SET NAME='x'"}, "", "UPDATE''"},  // no blank after the first piece's word
  };
  for (const Case& c : cases) {
    TQvADOQuery q(nullptr, "qryT");
    auto t = std::make_shared<const db::SqlTemplate>(c.pieces);
    q.SetSQLTemplate(t, {c.value});
    q.SetSQLTemplate(t, {c.value});  // the same template again: only the values change
    EXPECT_EQ(q.FirstWord(), c.firstWord) << c.pieces[0];
    EXPECT_EQ(q.SQLText(), c.pieces[0] + QuotedStr(c.value) + c.pieces[1] + "\r\n");
  }
  TQvADOQuery q(nullptr, "qryT");
  q.SetSQLTemplate(std::make_shared<const db::SqlTemplate>(std::vector<std::string>{"UPDATE T SET NAME=", ""}), {"z"});
  q.SQLAdd("WHERE ID=1");  // ends the template, keeps its line as it reads
  EXPECT_EQ(q.SQLTemplate(), nullptr);
  EXPECT_EQ(q.SQLText(), "UPDATE T SET NAME='z'\r\nWHERE ID=1\r\n");
  EXPECT_EQ(q.FirstWord(), "UPDATE");
}

// ExecDirect finds the texts it ran last without the cache, and compiles
// them afresh on a connection opened again.
TEST_F(SQLiteTest, ExecDirectRunsItsTextsAgainAfterReopening) {
  CreateDatabase("main");
  auto db = Open();
  for (int round = 0; round < 2; ++round) {
    db->StartTransaction();
    // More texts than the few kept beside the cache, in turn.
    for (int i = 0; i < 3; ++i)
      for (const char* sp : {"SAVEPOINT A", "SAVEPOINT B", "SAVEPOINT C", "SAVEPOINT D", "SAVEPOINT E"})
        db->ExecDirect(sp);
    db->ExecDirect("RELEASE SAVEPOINT A");
    db->Commit();
    db->Close();
    db->Open();
  }
  EXPECT_THROW(db->ExecDirect("RELEASE SAVEPOINT NONE"), EDBEngineError);
}

TEST_F(SQLiteTest, StatementCacheReusesTheCompiledStatement) {
  CreateDatabase("main");
  auto db = Open();
  Run(*db, "INSERT INTO T (ID, NAME) VALUES (1, 'a')");
  TQvADOQuery q(nullptr, "qryMain");
  q.SetConnection(db.get());
  q.SQLAdd("SELECT NAME FROM T WHERE ID = :ID");
  // Taken after the text is set but before the query is prepared, so that the query's own
  // statement is the one entry counted further down.
  const int before = db->CachedStatementCount();
  q.ParamByName("ID").SetAsInteger(1);
  q.Open();
  // The cache is keyed by the text with ? in place of the parameter, including the line end that
  // SQLAdd appends. This is why the literal used after the loop ends in \r\n.
  std::shared_ptr<db::BackendStatement> first = db->CachedStatement(std::string(q.SQLText()).replace(q.SQLText().find(":ID"), 3, "?"));
  for (int i = 0; i < 20; ++i) {
    // What the framework does for every row.
    q.Close();
    q.UnPrepare();
    q.Prepare();
    // Even rounds ask for ID 2, which doesn't exist, and odd ones for ID 1. The record count then
    // shows that the reused statement runs with the new value and keeps no rows from the round
    // before.
    q.Params(0).SetAsInteger(i % 2 ? 1 : 2);
    q.Open();
    EXPECT_EQ(q.RecordCount(), i % 2 ? 1 : 0);
  }
  EXPECT_EQ(db->CachedStatementCount(), before + 1);
  EXPECT_EQ(db->CachedStatement("SELECT NAME FROM T WHERE ID = ?\r\n"), first);

  // The number is part of the text, so each round compiles a statement of its own. Ten more than
  // the cache can hold must push older ones out, and closing the connection empties it.
  for (size_t i = 0; i < TQvADOConnection::kStatementCacheSize + 10; ++i)
    Run(*db, "UPDATE T SET NAME = 'n' WHERE ID = " + std::to_string(i));
  EXPECT_EQ(db->CachedStatementCount(), static_cast<int>(TQvADOConnection::kStatementCacheSize));
  db->Close();
  EXPECT_EQ(db->CachedStatementCount(), 0);
}

TEST_F(SQLiteTest, OnlyOneStatementPerQuery) {
  CreateDatabase("main");
  auto db = Open();
  // The text is refused as a whole: the table is still there afterwards. A semicolon followed by
  // nothing but a comment is still one statement.
  EXPECT_THROW(Run(*db, "DELETE FROM T; DROP TABLE T"), EDatabaseError);
  EXPECT_EQ(Value(*db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'T'"), "1");
  Run(*db, "DELETE FROM T; -- trailing comment");
}

TEST_F(SQLiteTest, NoTimeToWaitFailsBusy) {
  CreateDatabase("main");
  auto a = Open();
  auto b = Open(";Busy Timeout=0");
  a->StartTransaction();
  Run(*a, "INSERT INTO T (ID) VALUES (1)");
  try {
    // Starting a transaction already takes the write lock, so the conflict shows here and not at
    // the first insert. With no time to wait it fails at once and leaves no transaction behind.
    b->StartTransaction();
    FAIL() << "no exception";
  } catch (const EDBEngineError& e) {
    ASSERT_FALSE(e.Errors().empty());
    // SQLite's extended codes keep the primary code in the low byte, so 517 and 5 both give 5
    // here.
    EXPECT_EQ(e.Errors()[0].code & 0xff, 5);  // SQLITE_BUSY
  }
  EXPECT_FALSE(b->InTransaction());
  a->Rollback();
}

// A statement that runs past the command time-out is interrupted and says so;
// the connection, its transaction state and the next statement are unharmed.
// Waiting for a lock is the busy time-out's, and a short statement after a
// long pause is not interrupted by a stale deadline.
TEST_F(SQLiteTest, CommandTimeOutInterruptsALongStatementOnly) {
  CreateDatabase("main");
  auto db = Open(";Command Timeout=1");
  Run(*db, "INSERT INTO T (ID) VALUES (1)");
  try {
    // The recursion has no end, and MAX can't return a row before it has seen them all, so only
    // the interrupt can stop this query.
    Value(*db, "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N) SELECT MAX(I) FROM N");
    FAIL() << "the endless statement was not interrupted";
  } catch (const EDBEngineError& e) {
    EXPECT_NE(std::string(e.what()).find("command time-out of 1 s"), std::string::npos) << e.what();
    ASSERT_FALSE(e.Errors().empty());
    EXPECT_EQ(e.Errors()[0].code & 0xff, 9);  // SQLITE_INTERRUPT
  }
  EXPECT_EQ(Value(*db, "SELECT COUNT(*) FROM T"), "1");
  // The pause is longer than the limit of 1 s. A deadline left over from an earlier statement
  // would have passed by now and would interrupt the next one.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  db->StartTransaction();
  Run(*db, "INSERT INTO T (ID) VALUES (2)");
  db->Commit();
  EXPECT_EQ(Value(*db, "SELECT COUNT(*) FROM T"), "2");
}

// A transaction begun after a company database was attached locks that
// database too, also when the connection ran transactions before attaching it.
TEST_F(SQLiteTest, TransactionAfterAttachingLocksTheCompanyDatabase) {
  CreateDatabase("main");
  CreateDatabase("P");
  auto db = Open();
  // Needed for the case: whatever the connection keeps from this first transaction must not leave
  // P out of the next one.
  db->StartTransaction();
  db->Commit();
  db->AttachCompanyDatabase("P");
  db->StartTransaction();
  TQvADOConnection other(nullptr, "dbOther");
  // Without a wait of zero, the insert would sit out the default time-out for a lock that this
  // same thread holds.
  other.SetConnectionString("Provider=SQLite;Busy Timeout=0;Data Source=" + dir_.Path() + "P.db");
  other.Open();
  EXPECT_THROW(Run(other, "INSERT INTO T (ID) VALUES (1)"), EDBEngineError);
  db->Rollback();
  // The same insert succeeds after the rollback, which shows that only the lock had stopped it.
  Run(other, "INSERT INTO T (ID) VALUES (1)");
}

// A unit's transaction locks the company database it writes, not the main
// database beside it: another connection writes the main database meanwhile.
// A company database with no table to name falls back to locking both.
TEST_F(SQLiteTest, TransactionWithACompanyDatabaseLeavesTheMainDatabaseFree) {
  CreateDatabase("main");
  CreateDatabase("P");
  auto db = Open();
  db->AttachCompanyDatabase("P");
  db->StartTransaction();
  TQvADOConnection company(nullptr, "dbCompany"), main(nullptr, "dbMain");
  company.SetConnectionString("Provider=SQLite;Busy Timeout=0;Data Source=" + dir_.Path() + "P.db");
  main.SetConnectionString("Provider=SQLite;Busy Timeout=0;Data Source=" + dir_.Path() + "main.db");
  company.Open();
  main.Open();
  EXPECT_THROW(Run(company, "INSERT INTO T (ID) VALUES (1)"), EDBEngineError);
  Run(main, "INSERT INTO T (ID) VALUES (1)");
  Run(*db, "INSERT INTO P.T (ID) VALUES (2)");
  db->Commit();
  EXPECT_EQ(Value(company, "SELECT COUNT(*) FROM T"), "1");

  // An empty company database: nothing to name, so BEGIN locks every file.
  {
    std::ofstream(dir_.Path() + "E.db").flush();
  }
  db->AttachCompanyDatabase("E");
  db->StartTransaction();
  EXPECT_THROW(Run(main, "INSERT INTO T (ID) VALUES (3)"), EDBEngineError);
  db->Rollback();
  Run(main, "INSERT INTO T (ID) VALUES (3)");
}

TEST_F(SQLiteTest, SecondWriterWaitsForTheFirst) {
  CreateDatabase("main");
  auto a = Open();
  // Far longer than the first writer holds its lock, so the second is expected to wait and not to
  // fail.
  auto b = Open(";Busy Timeout=60");
  a->StartTransaction();
  Run(*a, "INSERT INTO T (ID) VALUES (1)");
  std::atomic<bool> started{false};
  std::string failure;
  std::thread writer([&] {
    // An exception that left the thread would end the whole program, so its text is kept and
    // compared after the join. The join also makes it valid to read without a lock.
    try {
      started = true;
      b->StartTransaction();
      Run(*b, "INSERT INTO T (ID) VALUES (2)");
      b->Commit();
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  while (!started) std::this_thread::yield();
  // If b is slower than this, it starts after the commit and the test still passes, only without
  // having waited.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let b reach the lock
  a->Commit();
  writer.join();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(Value(*a, "SELECT COUNT(*) FROM T"), "2");
}

TEST_F(SQLiteTest, ValuesKeepTheirKinds) {
  // The columns have no type, so SQLite stores each value as it was bound. A numeric type would
  // turn the 17 digits bound to S into a number.
  CreateDatabase("main", "CREATE TABLE V (I, F, S, D, N)");
  auto db = Open();
  TQvADOQuery ins(nullptr, "qryIns");
  ins.SetConnection(db.get());
  ins.SQLAdd("INSERT INTO V VALUES (:I, :F, :S, :D, :N)");
  ins.Params(0).SetAsInteger(-7);
  ins.Params(1).SetAsFloat(0.1);
  ins.Params(2).SetAsString("20240229134559123");
  // Days are counted from 30 December 1899, so 45351 is 29 February 2024 and the half is noon.
  ins.Params(3).SetAsDateTime(45351.5);
  ins.Params(4).Clear();
  ins.ExecSQL();
  EXPECT_EQ(Value(*db, "SELECT typeof(I) || typeof(F) || typeof(S) || typeof(D) || typeof(N) FROM V"),
            "integerrealtexttextnull");
  EXPECT_EQ(Value(*db, "SELECT D FROM V"), "2024-02-29 12:00:00.000");
  EXPECT_EQ(Value(*db, "SELECT I FROM V"), "-7");
  EXPECT_EQ(Value(*db, "SELECT F FROM V"), "0.1");
  TQvADOQuery sel(nullptr, "qrySel");
  sel.SetConnection(db.get());
  sel.SQLAdd("SELECT S, D FROM V");
  sel.Open();
  // S holds digits only and is refused as a date, while D was stored in the date form and gives
  // back the same number.
  EXPECT_THROW(sel.FieldByName("S").AsDateTime(), EDatabaseError);
  EXPECT_DOUBLE_EQ(sel.FieldByName("D").AsDateTime(), 45351.5);
}

}  // namespace
}  // namespace helmsor::test
