// What only a database server can do to a run, on PostgreSQL through ODBC:
// refuse the login, be unreachable, stop in the middle of a run. btsvr runs the
// real library; the cases every product shares are in the conformance suite.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "job/PgJobInstallation.h"

namespace helmsor::test {
namespace {

struct RunOutcome {
  int status = -1;
  std::string output;
};

RunOutcome RunJob(PgJobInstallation& inst, const std::string& mode, const std::string& logName) {
  std::string out = inst.Root() + logName + ".out";
  int rc = std::system(inst.Command(mode, logName, out).c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(out)};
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
  for (const Case& c : cases) {
    inst_->WriteIni(c.user, c.password, c.port);
    RunOutcome r = RunJob(*inst_, "1", std::string("fail") + (c.port == "1" ? "1" : "2"));
    EXPECT_NE(r.status, 0) << c.name << ": " << r.output;
    // The set-up swallowed the connect failure; the first statement reports it.
    EXPECT_NE(r.output.find("qryMain"), std::string::npos) << c.name << ": " << r.output;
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

// The server stops in the middle of a run: every voucher is either done
// completely or untouched, the run reports the failure, and a second run
// after the restart finishes the rest.
TEST(PgJobServerStop, NothingHalfDoneAndASecondRunFinishes) {
  if (!PgServer::FromEnvironment().Available()) GTEST_SKIP() << "no PostgreSQL test server";
  PgPrivateServer server;
  auto inst = std::make_unique<PgJobInstallation>(server.Server());
  inst->AddCompany();
  const int n = 1000;
  inst->AddVouchers(n);
  std::string out = inst->Root() + "first.out";
  std::string cmd = inst->Command("1", "first", out);
  int status = -1;
  std::thread run([&] { status = std::system(cmd.c_str()); });
  // Stop the server once the run has committed some vouchers.
  for (int i = 0; i < 2000 && inst->Done() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server.Pause();
  run.join();
  std::string first = ReadFile(out);
  EXPECT_NE(WEXITSTATUS(status), 0) << first;

  server.Resume();
  inst->Reconnect();
  int64_t done = inst->Done(), untouched = inst->Untouched();
  EXPECT_EQ(done + untouched, n) << "half-done vouchers after the stop; " << first;
  EXPECT_GT(untouched, 0) << "the run finished before the server stopped";

  RunOutcome second = RunJob(*inst, "1", "second");
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("Commits: " + std::to_string(untouched) + " Records, RollBacks: 0"),
            std::string::npos)
      << second.output;
  EXPECT_EQ(inst->Done(), n);
}

}  // namespace
}  // namespace helmsor::test
