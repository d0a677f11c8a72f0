// What only a database server can do to a run, on PostgreSQL through ODBC:
// refuse the login, be unreachable, stop, restart or freeze in the middle of
// a run, lose the answer to a COMMIT (through a proxy on loopback). btsvr runs
// the real library; the cases every product shares are in the conformance
// suite.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "job/JobRunner.h"
#include "job/PgJobInstallation.h"
#include "support/TcpProxy.h"

namespace helmsor::test {
namespace {

struct RunOutcome {
  int status = -1;
  std::string output;
};

RunOutcome RunJob(PgJobInstallation& inst, const std::string& mode, const std::string& logName) {
  Finished f = inst.Btsvr(mode, logName);
  return {f.status, f.out};
}

// True when text appears in any file below folder.
bool AnyFileMentions(const std::string& folder, const std::string& text) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file() && ReadFile(e.path().string()).find(text) != std::string::npos) return true;
  return false;
}

class PgJob : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.Available()) GTEST_SKIP() << "no PostgreSQL test server (HELMSOR_TEST_PG_PORT unset)";
    inst_ = std::make_unique<PgJobInstallation>(server_);
    inst_->AddCompany();
  }
  PgServer server_ = PgServer::FromEnvironment();
  std::unique_ptr<PgJobInstallation> inst_;
};

TEST_F(PgJob, WrongPasswordOrNoServerFailsWithoutShowingThePassword) {
  inst_->AddVouchers(3);
  const std::string secret = "Sec;ret-Pa55";
  struct Case {
    const char* name;
    std::string user, password, port;
  } cases[] = {{"wrong password", server_.pwUser, secret, server_.port},
               {"no server", server_.pwUser, secret, "1"}};
  const std::string headline = "cannot connect to the main database " + inst_->DatabaseName() + ": ";
  const std::string why[] = {"password authentication failed for user \"" + server_.pwUser + "\"",
                             "Connection refused"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    inst_->WriteIni(c.user, c.password, c.port);
    RunOutcome r = RunJob(*inst_, "1", std::string("fail") + (c.port == "1" ? "1" : "2"));
    // The database's own reason leads, and nothing is attempted.
    EXPECT_EQ(r.status, 69) << c.name << ": " << r.output;
    EXPECT_EQ(r.output.rfind(headline, 0), 0u) << c.name << ": " << r.output;
    EXPECT_NE(r.output.substr(0, r.output.find('\n')).find(why[i]), std::string::npos) << c.name << ": " << r.output;
    EXPECT_NE(r.output.find("; see btsvr check"), std::string::npos) << c.name << ": " << r.output;
    EXPECT_EQ(r.output.find("qryMain"), std::string::npos) << c.name << ": " << r.output;
    EXPECT_EQ(r.output.find("Commits: 3"), std::string::npos) << c.name << ": " << r.output;
    EXPECT_EQ(r.output.find(secret), std::string::npos) << c.name << ": " << r.output;
    EXPECT_FALSE(AnyFileMentions(inst_->Root(), secret)) << c.name;
  }
  EXPECT_EQ(inst_->Untouched(), 3);
  // The right password gets the same run through.
  inst_->Exec("GRANT USAGE ON SCHEMA demo, public TO " + server_.pwUser + ";"
              "GRANT ALL ON ALL TABLES IN SCHEMA demo, public TO " + server_.pwUser);
  inst_->WriteIni(server_.pwUser, server_.password, server_.port);
  RunOutcome ok = RunJob(*inst_, "1", "ok");
  EXPECT_EQ(ok.status, 0) << ok.output;
  EXPECT_EQ(inst_->Done(), 3);
}

// The outcomes of a results file's unit lines, and its summary.
struct Record {
  std::map<std::string, int> outcomes;
  nlohmann::json summary;
};
Record ReadRecord(const std::string& file) {
  Record r;
  for (const nlohmann::json& line : ReadResults(file)) {
    if (line["type"] == "unit") ++r.outcomes[line["outcome"].get<std::string>()];
    if (line["type"] == "summary") r.summary = line;
  }
  return r;
}

// Runs through a proxy that drops or freezes the link after the fourth
// COMMIT went out: what the database holds of that voucher is what the run
// reports, and a server that stays away stops the run.
class PgJobLink : public PgJob {
 protected:
  void SetUp() override {
    PgJob::SetUp();
    if (IsSkipped()) return;
    inst_->AddVouchers(kVouchers);
    proxy_ = std::make_unique<TcpProxy>(server_.host, server_.port);
    inst_->WriteIni(server_.user, "", proxy_->Port(), 2, 1);
  }
  Record Run(const std::string& logName, RunOutcome* r) {
    *r = RunJob(*inst_, "1", logName);
    return ReadRecord(inst_->Root() + "log/Q001" + logName + ".jsonl");
  }
  static constexpr int kVouchers = 10;
  // The first voucher's void statement: the COMMITs after it are the units'.
  static constexpr const char* kFirstVoid = "TA010='V'";
  std::unique_ptr<TcpProxy> proxy_;
};

// Connected again, the run asks the database and reports what it holds: the
// commit that reached the server as committed, the one that did not as done
// again; alone and in a group of three.
TEST_F(PgJobLink, CommitWhoseAnswerIsLostIsReportedAsTheDatabaseHoldsIt) {
  struct Case {
    const char* name;
    TcpProxy::Cut how;
    int commitInterval, nthCommit;
    const char* logged;
  } cases[] = {
      {"reached the server", TcpProxy::Cut::AfterForwarding, 1, 4, "the database holds the unit committed"},
      {"never reached it", TcpProxy::Cut::BeforeForwarding, 1, 4, "the database does not hold the unit"},
      {"group reached the server", TcpProxy::Cut::AfterForwarding, 3, 2, "the database holds the vouchers committed"},
      {"group never reached it", TcpProxy::Cut::BeforeForwarding, 3, 2, "done again one by one"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    if (i > 0) SetUp();
    if (c.commitInterval > 1) inst_->AddBatchSetting("CommitInterval=" + std::to_string(c.commitInterval));
    proxy_->CutAt("COMMIT", c.nthCommit, c.how, kFirstVoid);
    RunOutcome r;
    const std::string name = "cut" + std::to_string(i);
    Record rec = Run(name, &r);
    EXPECT_EQ(proxy_->Cuts(), 1);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(rec.outcomes["committed"], kVouchers) << r.output;
    EXPECT_EQ(rec.summary["committed"], kVouchers);
    EXPECT_EQ(rec.summary["in_doubt"], 0);
    EXPECT_EQ(inst_->Done(), kVouchers);
    EXPECT_NE(ReadFile(inst_->Root() + "log/Q001" + name + ".htm").find(c.logged), std::string::npos);
  }
}

// Nobody to ask: the server is gone, or frozen (the commit is abandoned
// after the command time-out and the grace, the new connection after the
// connection time-out). The unit is in doubt, the run stops, the rest is
// not reached.
TEST_F(PgJobLink, InDoubtWhenTheServerCannotBeAskedAndTheRunStops) {
  struct Case {
    const char* name;
    bool refuse, hold;  // what new connections meet after the cut
    TcpProxy::Cut how;
  } cases[] = {{"server gone", true, false, TcpProxy::Cut::AfterForwarding},
               {"server frozen", false, true, TcpProxy::Cut::Freeze}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    if (i > 0) SetUp();
    proxy_->CutAt("COMMIT", 4, c.how, kFirstVoid);
    proxy_->AfterCut(c.refuse, c.hold);
    RunOutcome r;
    Record rec = Run("gone" + std::to_string(i), &r);
    EXPECT_EQ(r.status, 69) << r.output;
    EXPECT_EQ(r.output.rfind("lost the connection to the main database", 0), 0u) << r.output;
    EXPECT_EQ(rec.outcomes["committed"], 3) << r.output;
    EXPECT_EQ(rec.outcomes["in_doubt"], 1) << r.output;
    EXPECT_EQ(rec.outcomes["rolled_back"], 0) << r.output;
    EXPECT_EQ(rec.summary["in_doubt"], 1);
    EXPECT_EQ(rec.summary["not_reached"], kVouchers - 4);
    EXPECT_EQ(rec.summary["not_reached_reason"], "connection lost");
    // The voucher in doubt was committed: it is nowhere reported rolled back.
    proxy_.reset();
    EXPECT_EQ(inst_->Done(), 4);
    EXPECT_EQ(inst_->Untouched(), kVouchers - 4);
  }
}

// The processes of a server: its postmaster (from the data folder's pid
// file) and the postmaster's children.
std::vector<pid_t> ServerProcesses(const PgServer& server) {
  std::string pidFile = ReadFile(server.dir + "/data/postmaster.pid");
  const pid_t postmaster = static_cast<pid_t>(std::stol(pidFile.substr(0, pidFile.find('\n'))));
  std::vector<pid_t> out = {postmaster};
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat;
    try {
      stat = ReadFile(e.path().string() + "/stat");
    } catch (...) {
      continue;
    }
    // pid (comm) state ppid ...
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == postmaster) out.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return out;
}

// A run on a server of the test's own, which the test stops, freezes or
// cuts off once the run has cancelled some vouchers.
class PgJobMidRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PgServer::FromEnvironment().Available()) GTEST_SKIP() << "no PostgreSQL test server";
    server_ = std::make_unique<PgPrivateServer>();
    inst_ = std::make_unique<PgJobInstallation>(server_->Server());
    inst_->AddCompany();
  }
  // Starts btsvr on n vouchers and returns once it has cancelled some.
  void Start(int n, const std::string& logName) {
    inst_->AddVouchers(n);
    logName_ = logName;
    run_ = std::thread([this] {
      done_ = inst_->Btsvr("1", logName_);
      finished_ = true;
    });
    for (int i = 0; i < 4000 && inst_->Done() < 10; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Waits for the run; its output.
  std::string Finish() {
    run_.join();
    return done_.out;
  }
  int Status() const { return done_.status; }
  Record Results() const { return ReadRecord(inst_->Root() + "log/Q001" + logName_ + ".jsonl"); }

  std::unique_ptr<PgPrivateServer> server_;
  std::unique_ptr<PgJobInstallation> inst_;
  std::string logName_;
  std::thread run_;
  std::atomic<bool> finished_{false};
  Finished done_;
};

// The server stops in the middle of a run: the run tries to connect again
// for MainConnectionTimeOut, then stops; every voucher is either done
// completely or untouched, and a second run after the restart finishes the
// rest.
TEST_F(PgJobMidRun, ServerStopsNothingHalfDoneAndASecondRunFinishes) {
  const int n = 1000;
  inst_->WriteIni(server_->Server().user, "", server_->Server().port, 2, 120);
  Start(n, "first");
  server_->Pause();
  std::string first = Finish();
  EXPECT_EQ(Status(), 69) << first;
  EXPECT_EQ(first.rfind("lost the connection to the main database", 0), 0u) << first;
  EXPECT_NE(first.find("(connection lost)"), std::string::npos) << first;
  Record rec = Results();
  EXPECT_LE(rec.outcomes["rolled_back"] + rec.outcomes["in_doubt"], 1) << first;

  server_->Resume();
  inst_->Reconnect();
  int64_t done = inst_->Done(), untouched = inst_->Untouched();
  EXPECT_EQ(done + untouched, n) << "half-done vouchers after the stop; " << first;
  EXPECT_GT(untouched, 0) << "the run finished before the server stopped";
  EXPECT_EQ(rec.summary["not_reached"].get<int64_t>() + rec.outcomes["rolled_back"] + rec.outcomes["in_doubt"],
            untouched + (done - rec.outcomes["committed"]))
      << first;

  RunOutcome second = RunJob(*inst_, "1", "second");
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("Commits: " + std::to_string(untouched) + " Records, RollBacks: 0"),
            std::string::npos)
      << second.output;
  EXPECT_EQ(inst_->Done(), n);
}

// The server restarts in the middle of a run: back within
// MainConnectionTimeOut, the run goes on and cancels every voucher once.
TEST_F(PgJobMidRun, ServerRestartIsRiddenOut) {
  const int n = 1000;
  inst_->WriteIni(server_->Server().user, "", server_->Server().port, 30, 120);
  Start(n, "restart");
  server_->Pause();
  server_->Resume();
  std::string text = Finish();
  EXPECT_EQ(Status(), 0) << text;
  inst_->Reconnect();
  EXPECT_EQ(inst_->Done(), n);
  EXPECT_EQ(Results().outcomes["committed"], n) << text;
}

// The run's server process is terminated in the middle: one reconnect, the
// lost voucher done again, every voucher cancelled once.
TEST_F(PgJobMidRun, TerminatedBackendEndsInOneReconnect) {
  const int n = 400;
  Start(n, "term");
  inst_->Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
              "AND pid <> pg_backend_pid()");
  std::string text = Finish();
  EXPECT_EQ(Status(), 0) << text;
  inst_->Reconnect();
  EXPECT_EQ(inst_->Done(), n);
  EXPECT_EQ(Results().outcomes["committed"], n) << text;
  EXPECT_NE(ReadFile(inst_->Root() + "log/Q001term.htm").find("Connected to the database again"), std::string::npos);
}

// The server freezes in the middle of a run (postmaster and backends under
// SIGSTOP): the run does not wait for it. The statement or commit in hand is
// abandoned after MainCommandTimeOut and the grace, connecting again fails
// after MainConnectionTimeOut, the run stops with exit 69, and nothing it
// reported contradicts what the database holds once it runs again.
TEST_F(PgJobMidRun, FrozenServerStopsTheRunInsteadOfKeepingItWaiting) {
  const int n = 300;
  inst_->WriteIni(server_->Server().user, "", server_->Server().port, 2, 1);
  Start(n, "frozen");
  std::vector<pid_t> frozen = ServerProcesses(server_->Server());
  for (pid_t p : frozen) kill(p, SIGSTOP);
  // A run that still waits after a minute would wait for ever: let the
  // server go on so that the test ends, and fail.
  for (int i = 0; i < 600 && !finished_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const bool gaveUp = finished_;
  for (pid_t p : frozen) kill(p, SIGCONT);
  std::string text = Finish();
  ASSERT_TRUE(gaveUp) << "the run waited for the frozen server; " << text;
  EXPECT_EQ(Status(), 69) << text;
  EXPECT_EQ(text.rfind("lost the connection to the main database", 0), 0u) << text;

  Record rec = Results();
  EXPECT_EQ(rec.summary["not_reached_reason"], "connection lost") << text;
  EXPECT_GT(rec.summary["not_reached"].get<int>(), 0) << text;
  EXPECT_LE(rec.outcomes["in_doubt"] + rec.outcomes["rolled_back"], 1) << text;
  inst_->Reconnect();
  const int64_t done = inst_->Done();
  EXPECT_EQ(done + inst_->Untouched(), n) << "half-done vouchers; " << text;
  EXPECT_GE(done, rec.outcomes["committed"]) << text;
  EXPECT_LE(done, rec.outcomes["committed"] + rec.outcomes["in_doubt"]) << text;
}

}  // namespace
}  // namespace helmsor::test
