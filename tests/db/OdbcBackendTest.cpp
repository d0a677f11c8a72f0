// The ODBC backend against the driver manager and a real PostgreSQL server.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "db/PgTestServer.h"
#include "db/Product.h"
#include "helmsor/Exceptions.h"
#include "platform/values/DateTime.h"
#include "support/FakeEnv.h"
#include "support/TcpProxy.h"

namespace helmsor::db {
namespace {

using test::PgServer;
using test::PgTestDatabase;

// True when secret appears in the message or any native record.
bool Mentions(const EDBEngineError& e, const std::string& secret) {
  if (std::string(e.what()).find(secret) != std::string::npos) return true;
  for (const auto& r : e.Errors())
    if (r.message.find(secret) != std::string::npos) return true;
  return false;
}

// Returns the error of a connection attempt that is meant to fail. If the attempt succeeds, the
// test is marked as failed and an error with no records comes back, so check that Errors() is not
// empty before reading its first record. Exceptions of other types pass through.
EDBEngineError ConnectError(const std::string& cs) {
  try {
    test::PgConnect(cs);
  } catch (const EDBEngineError& e) {
    return e;
  }
  ADD_FAILURE() << "connected: " << cs;
  return EDBEngineError("", {});
}

TEST(OdbcBackend, UnknownDriverIsAnEngineErrorWithItsSqlState) {
  EDBEngineError e = ConnectError("Provider=MSDASQL;Driver={No Such Driver};Server=db9;Database=M;UID=u;PWD=Hidden77");
  bool notFound = false;
  // One record with either state is enough, wherever it stands in the list.
  for (const auto& r : e.Errors()) notFound = notFound || r.sqlState == "IM002" || r.sqlState == "01000";
  EXPECT_TRUE(notFound) << e.what();
  EXPECT_NE(std::string(e.what()).find("'M' on server 'db9'"), std::string::npos) << e.what();
  EXPECT_FALSE(Mentions(e, "Hidden77"));
}

class OdbcPg : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp before db_ and c_ are made, so both stay null without a server.
    if (!server_.Available()) GTEST_SKIP() << "no PostgreSQL test server (HELMSOR_TEST_PG_PORT unset)";
    db_ = std::make_unique<PgTestDatabase>(server_);
    c_ = db_->Connect();
  }
  std::string Text(const std::string& sql) {
    auto rows = c_->Prepare(sql)->Query();
    return rows->RowCount() ? std::string(rows->Cell(0, 0).text) : std::string("<none>");
  }

  PgServer server_ = PgServer::FromEnvironment();
  // Declared before c_ because members are destroyed in reverse order: the connection goes first,
  // then the database is dropped.
  std::unique_ptr<PgTestDatabase> db_;
  std::unique_ptr<BackendConnection> c_;
};

TEST_F(OdbcPg, WrongPasswordAndClosedPortFailWithoutThePassword) {
  // The semicolon in the password would end its field early, so this also exercises the quoting in
  // PasswordConnectionString. The secret is then searched for as it was typed.
  EDBEngineError wrong = ConnectError(server_.PasswordConnectionString(db_->Name(), "Wrong;Pass77"));
  EXPECT_FALSE(Mentions(wrong, "Wrong;Pass77"));
  ASSERT_FALSE(wrong.Errors().empty());
  // Only the class of the state is compared: 08 covers connection failures in general, whatever
  // the last three characters are.
  EXPECT_EQ(wrong.Errors().front().sqlState.substr(0, 2), "08") << wrong.what();
  EXPECT_NE(std::string(wrong.what()).find(db_->Name()), std::string::npos) << wrong.what();
  // The right password gets in.
  EXPECT_NO_THROW(test::PgConnect(server_.PasswordConnectionString(db_->Name(), server_.password)));

  // Port 1 on this machine: nobody listens there.
  EDBEngineError closed = ConnectError("Provider=MSDASQL;Driver={" + server_.driver +
                                       "};Server=127.0.0.1;Port=1;Database=x;UID=u;PWD=Closed77");
  EXPECT_FALSE(Mentions(closed, "Closed77"));
  EXPECT_NE(std::string(closed.what()).find("127.0.0.1"), std::string::npos) << closed.what();
}

// The product's own connection string, with passwords shaped like the
// string's structure, logs in as the configured user on a server of the
// test's own (its password user changes its password): the driver reads
// each value exactly as configured, and one character more is refused.
TEST(OdbcPgLogin, PasswordsShapedLikeTheStringStillLogIn) {
  if (!PgServer::FromEnvironment().Available()) GTEST_SKIP() << "no PostgreSQL test server (HELMSOR_TEST_PG_PORT unset)";
  test::PgPrivateServer own;
  const PgServer& s = own.Server();
  std::string current = s.password;  // a role may change its own password
  const Product& pg = ProductFor(kDBTypePostgreSQL);
  const std::string passwords[] = {"{x}", "a;b", "x}};DSN=evil", "x};UID=" + s.user, " both ", "a\"b'c", "{", "}}"};
  for (const std::string& password : passwords) {
    SCOPED_TRACE("[" + password + "]");
    std::string literal;
    for (char c : password) literal += c == '\'' ? std::string("''") : std::string(1, c);
    test::PgExec(*test::PgConnect(s.PasswordConnectionString(s.database, current)),
                 "ALTER ROLE " + s.pwUser + " PASSWORD '" + literal + "'");
    current = password;
    MainDatabaseSettings m;
    m.server = s.host;
    m.port = s.port;
    m.database = s.database;
    m.user = s.pwUser;
    m.odbcDriver = s.driver;
    m.password = password;
    EXPECT_NO_THROW(test::PgConnect(pg.connectionString(m, pg)));
    m.password = password + "!";
    ConnectError(pg.connectionString(m, pg));
  }
}

// A command time-out of any size leaves a working connection: one far
// beyond a lifetime is as good as none, not a deadline already past.
TEST_F(OdbcPg, HugeCommandTimeOutStillRunsStatements) {
  for (const char* seconds : {"2147483647", "10000000000", "99999999999"}) {
    SCOPED_TRACE(seconds);
    auto c = test::PgConnect(db_->ConnectionString() + ";Command Timeout=" + seconds);
    EXPECT_NO_THROW(c->Prepare("SELECT pg_sleep(0.3)")->Query());
    EXPECT_FALSE(c->Lost());
  }
}

TEST_F(OdbcPg, EngineErrorsCarryEveryRecord) {
  try {
    c_->Prepare("SELECT * FROM NO_SUCH_TABLE")->Query();
    FAIL();
  } catch (const EDBEngineError& e) {
    ASSERT_FALSE(e.Errors().empty());
    EXPECT_EQ(e.Errors().front().sqlState, "42P01");
    // PostgreSQL folds unquoted names to lower case, so its message shows the table in that form,
    // while what() still quotes the statement as written.
    EXPECT_NE(e.Errors().front().message.find("no_such_table"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("SELECT * FROM"), std::string::npos) << e.what();
  }
  // The connection stays usable.
  EXPECT_EQ(Text("SELECT 'ok'"), "ok");
}

TEST_F(OdbcPg, BindsByVariantTypeAndReadsBySqlType) {
  test::PgExec(*c_, "CREATE TABLE T (I BIGINT, F DOUBLE PRECISION, D TIMESTAMP(3), S VARCHAR(40), N NUMERIC(5,0), "
                    "M NUMERIC(12,2), Z VARCHAR(4))");
  auto ins = c_->Prepare("INSERT INTO T VALUES (?,?,?,?,?,?,?)");
  ASSERT_EQ(ins->ParamCount(), 7);
  double stamp = EncodeDateTime({2024, 2, 29, 13, 5, 9, 123});
  // Each column gets a variant of a different kind, to check that binding follows the type of the
  // value. The text holds a quote, a semicolon and braces, which must pass through as plain data.
  ins->Bind(0, Variant::SmallInt(-7));
  ins->Bind(1, Variant(2.5));
  ins->Bind(2, Variant::Date(stamp));
  ins->Bind(3, Variant("it's; {x}"));
  ins->Bind(4, Variant(998));
  ins->Bind(5, Variant::Currency(12.25));
  ins->Bind(6, Variant::Null());
  EXPECT_EQ(ins->Execute(), 1);

  auto rows = c_->Prepare("SELECT I, F, D, S, N, M, Z FROM T")->Query();
  ASSERT_EQ(rows->RowCount(), 1);
  // The column comes back in lower case, yet FindColumn finds it under the upper-case name.
  EXPECT_EQ(rows->ColumnName(0), "i");
  EXPECT_EQ(rows->FindColumn("S"), 3);
  EXPECT_EQ(rows->Cell(0, 0).kind, CellKind::Integer);
  EXPECT_EQ(rows->Cell(0, 0).i, -7);
  EXPECT_EQ(rows->Cell(0, 1).kind, CellKind::Float);
  EXPECT_DOUBLE_EQ(rows->Cell(0, 1).f, 2.5);
  EXPECT_EQ(rows->Cell(0, 2).text, "2024-02-29 13:05:09.123");
  EXPECT_EQ(rows->Cell(0, 3).text, "it's; {x}");
  // A NUMERIC without decimals is read as an integer, while M with its two decimals is read as a
  // float.
  EXPECT_EQ(rows->Cell(0, 4).kind, CellKind::Integer);
  EXPECT_EQ(rows->Cell(0, 4).i, 998);
  EXPECT_DOUBLE_EQ(rows->Cell(0, 5).f, 12.25);
  EXPECT_EQ(rows->Cell(0, 6).kind, CellKind::Null);
}

TEST_F(OdbcPg, TextsTravelInTheProcessCodePage) {
  test::FakeEnv env;
  // The fixture's connection was opened before this switch, so the code page must be honoured when
  // texts are sent and read, not just at connect time.
  env.SetCodePage(936);
  // Declared after env, so it is destroyed first and never outlives the object it points to.
  test::ScopedEnv scoped(&env);
  const std::string gb = "\xC6\xBE\xD6\xA4";  // 凭证 in GB
  test::PgExec(*c_, "CREATE TABLE G (S VARCHAR(10))");
  // The value is four bytes for two characters. The server must count a length of 2, and reading
  // must give the same four bytes back.
  auto ins = c_->Prepare("INSERT INTO G VALUES (?)");
  ins->Bind(0, Variant(gb));
  ins->Execute();
  EXPECT_EQ(Text("SELECT S FROM G"), gb);
  // Stored as the characters themselves, not as bytes.
  EXPECT_EQ(Text("SELECT CAST(LENGTH(S) AS VARCHAR) FROM G"), "2");
  // A long text arrives in pieces.
  std::string longText(10000, 'x');
  EXPECT_EQ(Text("SELECT REPEAT('x', 10000)"), longText);
}

TEST_F(OdbcPg, TransactionsCommitAndRollBack) {
  test::PgExec(*c_, "CREATE TABLE R (K INTEGER)");
  // A second connection sees only committed rows, so what it reads proves what the first one
  // really stored.
  auto other = db_->Connect();
  c_->Begin();
  test::PgExec(*c_, "INSERT INTO R VALUES (1)");
  // The refused second Begin must leave the first transaction open, as the Rollback after it still
  // has to undo row 1.
  EXPECT_THROW(c_->Begin(), EDatabaseError);
  c_->Rollback();
  c_->Begin();
  test::PgExec(*c_, "INSERT INTO R VALUES (2)");
  c_->Commit();
  // Auto-commit is back on: this one is visible at once.
  test::PgExec(*c_, "INSERT INTO R VALUES (3)");
  auto rows = other->Prepare("SELECT K FROM R ORDER BY K")->Query();
  // Row 1 was rolled back, so just the committed 2 and the auto-committed 3 remain.
  ASSERT_EQ(rows->RowCount(), 2);
  EXPECT_EQ(rows->Cell(0, 0).i, 2);
  EXPECT_EQ(rows->Cell(1, 0).i, 3);
  EXPECT_THROW(c_->Commit(), EDatabaseError);
}

// Statements whose outcome nobody reads wait inside a transaction for the
// next statement, SendHeld or the commit, and go with it; outside one they
// run at once; a rollback drops them.
TEST_F(OdbcPg, HeldStatementsGoWithTheNextOneAndFailWhereTheyAreSent) {
  test::PgExec(*c_, "CREATE TABLE H (K INTEGER, V VARCHAR(8))");
  auto other = db_->Connect();
  auto count = [&](BackendConnection& c) { return c.Prepare("SELECT COUNT(*) FROM H")->Query()->Cell(0, 0).i; };
  auto insert = c_->Prepare("INSERT INTO H VALUES (?, ?)");
  auto held = [&](int k, const char* v) {
    insert->Bind(0, Variant(k));
    insert->Bind(1, Variant(v));
    insert->ExecuteLater("InsertH");
  };
  held(1, "out");  // no transaction: at once
  EXPECT_EQ(count(*other), 1);

  c_->Begin();
  held(2, "it's");  // a quote inside a value the driver puts in as a literal
  held(3, "b");
  EXPECT_EQ(count(*other), 1);
  EXPECT_EQ(count(*c_), 3);  // sent with the count, in the same transaction
  held(4, "c");
  c_->Commit();  // sent with the commit
  EXPECT_EQ(count(*other), 4);
  EXPECT_EQ(Text("SELECT V FROM H WHERE K=2"), "it's");

  c_->Begin();
  held(5, "d");
  c_->Rollback();
  EXPECT_EQ(count(*other), 4);

  // A failing held statement fails where it is sent, naming it; the
  // transaction is then rolled back as after any failed statement.
  auto bad = c_->Prepare("INSERT INTO H VALUES (?, 'far too long for the column')");
  c_->Begin();
  held(6, "e");
  bad->Bind(0, Variant(7));
  bad->ExecuteLater("InsertTooLong");
  try {
    c_->SendHeld();
    ADD_FAILURE() << "no failure";
  } catch (const EDBEngineError& e) {
    EXPECT_NE(std::string(e.what()).find("InsertTooLong (INSERT INTO H"), std::string::npos) << e.what();
    EXPECT_FALSE(c_->Lost());
  }
  c_->Rollback();
  EXPECT_EQ(count(*other), 4);
  // And at the commit: the commit fails, nothing of the transaction stays.
  c_->Begin();
  held(8, "f");
  bad->Bind(0, Variant(9));
  bad->ExecuteLater("InsertTooLong");
  EXPECT_THROW(c_->Commit(), EDBEngineError);
  EXPECT_EQ(count(*other), 4);
  EXPECT_EQ(count(*c_), 4);  // auto-commit is back on, the connection usable
}

// A query sent after held statements (a voucher's check after its
// transaction's BEGIN or a savepoint) is prepared on the server once and goes
// as its EXECUTE: it reads its own rows every time, with a quoted '?' left
// alone, and a failure names it.
TEST_F(OdbcPg, QueryAfterHeldStatementsIsPreparedOnceAndReadsItsRows) {
  test::PgExec(*c_, "CREATE TABLE Q (K INTEGER, V VARCHAR(8))");
  test::PgExec(*c_, "INSERT INTO Q VALUES (1, 'a'), (2, 'b?'), (3, 'c')");
  auto check = c_->Prepare("SELECT V, K FROM Q WHERE K >= ? AND V <> '?' ORDER BY K");
  auto held = c_->Prepare("UPDATE Q SET V = ? WHERE K = ?");
  for (int round = 0; round < 3; ++round) {
    c_->Begin();
    held->Bind(0, Variant("x" + std::to_string(round)));
    held->Bind(1, Variant(3));
    held->ExecuteLater("UpdateQ");
    check->Bind(0, Variant(round + 1));
    auto rows = check->Query();  // the update goes with it
    ASSERT_EQ(rows->RowCount(), 3 - round);
    EXPECT_EQ(std::string(rows->ColumnName(0)), "v");
    EXPECT_EQ(rows->Cell(rows->RowCount() - 1, 1).i, 3);
    EXPECT_EQ(std::string(rows->Cell(rows->RowCount() - 1, 0).text), "x" + std::to_string(round));
    c_->Commit();
  }
  EXPECT_EQ(Text("SELECT CAST(COUNT(*) AS VARCHAR) FROM pg_prepared_statements WHERE name LIKE 'helmsor_held_%' AND "
                 "statement LIKE '%FROM Q WHERE K >=%'"),
            "1");

  // A parameter whose type the server cannot tell without its literal: the
  // PREPARE is refused, undone, and the text goes as before, in the same
  // transaction, the held update with it.
  auto untyped = c_->Prepare("SELECT V FROM Q WHERE ? IS NOT NULL AND K = 3");
  c_->Begin();
  for (const char* value : {"z1", "z2"}) {
    held->Bind(0, Variant(value));
    held->Bind(1, Variant(3));
    held->ExecuteLater("UpdateQ");
    untyped->Bind(0, Variant("w"));
    auto rows = untyped->Query();
    ASSERT_EQ(rows->RowCount(), 1);
    EXPECT_EQ(std::string(rows->Cell(0, 0).text), value);  // the held update went first
  }
  c_->Commit();
  EXPECT_EQ(Text("SELECT V FROM Q WHERE K = 3"), "z2");

  auto failing = c_->Prepare("SELECT 10 / ? FROM Q");
  c_->Begin();
  held->Bind(0, Variant("y"));
  held->Bind(1, Variant(1));
  held->ExecuteLater("UpdateQ");
  failing->Bind(0, Variant(0));
  try {
    failing->Query();
    ADD_FAILURE() << "no failure";
  } catch (const EDBEngineError& e) {
    EXPECT_NE(std::string(e.what()).find("UpdateQ (UPDATE Q"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("SELECT 10 /"), std::string::npos) << e.what();
  }
  c_->Rollback();
  EXPECT_EQ(Text("SELECT V FROM Q WHERE K = 1"), "a");
}

// Statements sent together still keep the command time-out: one waiting on
// another connection's row lock is cancelled by the server after it, fails
// on its own, and leaves the connection usable (it is not taken for a lost
// one, as the watchdog would after the grace).
TEST_F(OdbcPg, HeldStatementsKeepTheCommandTimeOut) {
  test::PgExec(*c_, "CREATE TABLE W (K INTEGER, V VARCHAR(8))");
  test::PgExec(*c_, "INSERT INTO W VALUES (1, 'a')");
  auto timed = test::PgConnect(db_->ConnectionString() + ";Extended Properties=\"Command Timeout=1\"");
  auto locker = db_->Connect();
  locker->Begin();
  test::PgExec(*locker, "UPDATE W SET V = 'locked' WHERE K = 1");
  timed->Begin();
  // A statement of its own first, as the job's check is: the driver's
  // handling of its time-out must not undo the connection's.
  EXPECT_EQ(timed->Prepare("SELECT COUNT(*) FROM W")->Query()->Cell(0, 0).i, 1);
  auto update = timed->Prepare("UPDATE W SET V = ? WHERE K = 1");
  update->Bind(0, Variant("b"));
  update->ExecuteLater("UpdateW");
  auto started = std::chrono::steady_clock::now();
  try {
    timed->SendHeld();
    ADD_FAILURE() << "not timed out";
  } catch (const EDBEngineError& e) {
    EXPECT_NE(std::string(e.what()).find("UpdateW"), std::string::npos) << e.what();
  }
  auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_LT(waited, std::chrono::seconds(4));
  EXPECT_FALSE(timed->Lost());
  timed->Rollback();
  locker->Rollback();
  EXPECT_EQ(timed->Prepare("SELECT V FROM W")->Query()->Cell(0, 0).text, std::string("a"));
}

TEST_F(OdbcPg, RowCountsAndEmptyResults) {
  test::PgExec(*c_, "CREATE TABLE U (K INTEGER, V VARCHAR(5))");
  test::PgExec(*c_, "INSERT INTO U VALUES (1,'a'),(2,'a'),(3,'b')");
  auto upd = c_->Prepare("UPDATE U SET V='c' WHERE V=?");
  upd->Bind(0, Variant("a"));
  EXPECT_EQ(upd->Execute(), 2);
  // The prepared statement is used again with a new value. Matching nothing is a count of 0, not
  // an error.
  upd->Bind(0, Variant("zz"));
  EXPECT_EQ(upd->Execute(), 0);
  auto rows = c_->Prepare("SELECT K FROM U WHERE K > ?");
  rows->Bind(0, Variant(9));
  auto none = rows->Query();
  EXPECT_EQ(none->RowCount(), 0);
  // A result without rows still describes its columns.
  EXPECT_EQ(none->ColumnCount(), 1);
}

TEST_F(OdbcPg, CompanyDatabaseNameIsCheckedOnly) {
  // This test creates no DEMO_01, so a well-formed name passes without a database to match it. A
  // name with a semicolon and spaces, or an empty one, is refused.
  EXPECT_NO_THROW(c_->AttachCompanyDatabase("DEMO_01"));
  EXPECT_THROW(c_->AttachCompanyDatabase("x; DROP TABLE y"), EDatabaseError);
  EXPECT_THROW(c_->AttachCompanyDatabase(""), EDatabaseError);
}

TEST_F(OdbcPg, CommandTimeoutStopsALongStatement) {
  // The limit of 1 second travels inside the quoted Extended Properties and must reach the
  // statement: the 5-second sleep has to end in an engine error with at least one record.
  auto c = test::PgConnect(db_->ConnectionString() + ";Extended Properties=\"Command Timeout=1\"");
  try {
    c->Prepare("SELECT pg_sleep(5)")->Query();
    FAIL() << "not timed out";
  } catch (const EDBEngineError& e) {
    ASSERT_FALSE(e.Errors().empty());
  }
}

// A connection whose server process is gone says so; one whose statement
// the server refused does not.
TEST_F(OdbcPg, TerminatedBackendMakesTheConnectionLost) {
  EXPECT_THROW(c_->Prepare("SELECT * FROM NO_SUCH_TABLE")->Query(), EDBEngineError);
  EXPECT_FALSE(c_->Lost());
  std::string pid = Text("SELECT CAST(pg_backend_pid() AS TEXT)");
  auto other = db_->Connect();
  test::PgExec(*other, "SELECT pg_terminate_backend(" + pid + ")");
  EXPECT_THROW(c_->Prepare("SELECT 1")->Query(), EDBEngineError);
  EXPECT_TRUE(c_->Lost());
}

// The network drops the connection after the COMMIT went out: the commit
// raises, the connection is lost, and the server holds what was committed;
// the caller cannot tell from the failure alone.
TEST_F(OdbcPg, CommitWhoseAnswerIsLostLeavesTheConnectionLost) {
  test::PgExec(*c_, "CREATE TABLE D (K INTEGER)");
  test::TcpProxy proxy(server_.host, server_.port);
  std::string cs = db_->ConnectionString();
  auto viaProxy = test::PgConnect(cs.replace(cs.find(";Port=" + server_.port), 6 + server_.port.size(),
                                             ";Port=" + proxy.Port()));
  viaProxy->Begin();
  test::PgExec(*viaProxy, "INSERT INTO D VALUES (7)");
  proxy.CutAt("COMMIT", 1, test::TcpProxy::Cut::AfterForwarding);
  EXPECT_THROW(viaProxy->Commit(), EDBEngineError);
  EXPECT_EQ(proxy.Cuts(), 1);
  EXPECT_TRUE(viaProxy->Lost());
  // The server applies the COMMIT it received on its own time: the cut may
  // reach the client first.
  std::string count;
  for (int i = 0; i < 200 && (count = Text("SELECT CAST(COUNT(*) AS TEXT) FROM D")) != "1"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(count, "1");
}

// A server that stops answering (the proxy relays nothing more) does not
// keep a statement waiting past its command time-out and the grace: the
// statement is abandoned and the connection lost.
TEST_F(OdbcPg, StatementOnAFrozenServerIsAbandonedAfterTheTimeOut) {
  test::TcpProxy proxy(server_.host, server_.port);
  std::string cs = db_->ConnectionString();
  cs.replace(cs.find(";Port=" + server_.port), 6 + server_.port.size(), ";Port=" + proxy.Port());
  auto c = test::PgConnect(cs + ";Extended Properties=\"Command Timeout=1\"");
  EXPECT_EQ(c->Prepare("SELECT 41")->Query()->RowCount(), 1);
  proxy.CutAt("SELECT 42", 1, test::TcpProxy::Cut::Freeze);
  EXPECT_THROW(c->Prepare("SELECT 42")->Query(), EDBEngineError);
  EXPECT_TRUE(c->Lost());
}

}  // namespace
}  // namespace helmsor::db
