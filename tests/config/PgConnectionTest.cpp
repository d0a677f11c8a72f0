// The main database on the real PostgreSQL test server, reached through the
// connection string the configuration builds: the login and statement
// time-outs of "DBE Setting" hold, and the driver writes no log files of its
// own unless the configuration asks for them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "config/ConfigEnv.h"
#include "config/HelmsorINI.h"
#include "db/PgTestServer.h"
#include "db/QvADO.h"
#include "helmsor/Exceptions.h"

namespace helmsor::test {
namespace {

class PgConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    server = PgServer::FromEnvironment();
    if (!server.Available()) GTEST_SKIP() << "no PostgreSQL test server (HELMSOR_TEST_PG_PORT unset)";
    env.SetKey("ServerPath", env.Root());
  }
  // The connection string of a PostgreSQL "DBE Setting" with these lines.
  std::string For(const std::string& host, const std::string& port, const std::string& database,
                  const std::string& lines) {
    WriteFile(env.Root() + "HelmsorS.ini", "[DBE Setting]\r\nMainDBType=POSTGRESQL\r\nMainServerName=" + host +
                                               "\r\nMainServerPort=" + port + "\r\nMainDBName=" + database +
                                               "\r\nMainUserName=" + server.user + "\r\n" + lines);
    return THelmsorIniS().GetConnectionString();
  }
  PgServer server;
  ConfigEnv env;
};

TEST_F(PgConnection, CommandTimeOutEndsAWaitForARowLock) {
  PgTestDatabase db(server);
  auto holder = db.Connect();
  PgExec(*holder, "CREATE TABLE T (ID INTEGER PRIMARY KEY, V INTEGER)");
  PgExec(*holder, "INSERT INTO T VALUES (1, 1)");
  holder->Begin();
  PgExec(*holder, "UPDATE T SET V=2 WHERE ID=1");  // holds the row until the rollback below

  TQvADOConnection conn;
  conn.SetConnectionString(For(server.host, server.port, db.Name(), "MainCommandTimeOut=1\r\n"));
  conn.Open();
  TQvADOQuery q(nullptr, "qryLocked");
  q.SetConnection(&conn);
  q.SetSQLText("UPDATE T SET V=3 WHERE ID=1");
  EXPECT_THROW(q.ExecSQL(), EDBEngineError);
  holder->Rollback();
  // The connection stays usable, and without the lock the statement runs.
  q.ExecSQL();
  EXPECT_EQ(q.RowsAffected(), 1);
}

TEST_F(PgConnection, ConnectionTimeOutEndsALoginThatIsNeverAnswered) {
  // A socket that takes connections into its backlog and never answers.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length), 0);

  TQvADOConnection conn;
  conn.SetConnectionString(
      For("127.0.0.1", std::to_string(ntohs(addr.sin_port)), "silent", "MainConnectionTimeOut=1\r\n"));
  EXPECT_THROW(conn.Open(), EDBEngineError);
  close(listener);
}

// The driver's log files of one process: "psqlodbc_..." or "mylog_..." in the
// temporary folder, named with the process number and written since `since`
// (a file of an earlier process with the same number does not count).
bool DriverLogOf(pid_t pid, std::filesystem::file_time_type since) {
  const std::string tail = std::to_string(pid) + ".log";
  for (const auto& e : std::filesystem::directory_iterator("/tmp")) {
    std::string name = e.path().filename().string();
    if (name.rfind("psqlodbc_", 0) != 0 && name.rfind("mylog_", 0) != 0) continue;
    std::error_code ec;
    if (std::filesystem::last_write_time(e.path(), ec) < since || ec) continue;
    if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0 &&
        !isdigit(static_cast<unsigned char>(name[name.size() - tail.size() - 1])))
      return true;
  }
  return false;
}

// Connects and runs a statement in a child process, so that only this
// connection can have written the child's log files; returns the child.
pid_t ConnectInChild(const std::string& cs) {
  pid_t child = fork();
  if (child == 0) {
    int rc = 0;
    try {
      TQvADOConnection conn;
      conn.SetConnectionString(cs);
      conn.Open();
      TQvADOQuery q(nullptr, "qryOne");
      q.SetConnection(&conn);
      q.SetSQLText("SELECT 1 AS ONE");
      q.Open();
    } catch (...) {
      rc = 1;
    }
    _exit(rc);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return child;
}

TEST_F(PgConnection, DriverLogFilesOnlyWhenTheConfigurationAsksForThem) {
  PgTestDatabase db(server);
  // File times may lag the clock by a tick: a second's margin is far less
  // than the time since any earlier process could have had the same number.
  auto since = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(1);
  pid_t quiet = ConnectInChild(For(server.host, server.port, db.Name(), ""));
  EXPECT_FALSE(DriverLogOf(quiet, since));
  pid_t logged = ConnectInChild(For(server.host, server.port, db.Name(), "MainODBCLog=Y\r\n"));
  bool written = DriverLogOf(logged, since);
  EXPECT_TRUE(written);
  // The files the asked-for log left behind.
  for (const auto& e : std::filesystem::directory_iterator("/tmp")) {
    std::string name = e.path().filename().string();
    if (written && name.find(std::to_string(logged) + ".log") != std::string::npos &&
        (name.rfind("psqlodbc_", 0) == 0 || name.rfind("mylog_", 0) == 0))
      std::filesystem::remove(e.path());
  }
}

}  // namespace
}  // namespace helmsor::test
