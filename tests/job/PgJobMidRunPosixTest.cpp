// What a server of the test's own does to a run when it stops, restarts,
// loses a backend or freezes (SIGSTOP) in the middle of it: POSIX signals and
// /proc, so Linux only.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "job/PgJobRuns.h"

namespace helmsor::test {
namespace {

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
