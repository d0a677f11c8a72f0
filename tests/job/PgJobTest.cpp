// What only a database server can do to a run, on PostgreSQL through ODBC:
// refuse the login, be unreachable, lose the answer to a COMMIT or freeze
// (through a proxy on loopback); stopping, restarting and freezing the server
// itself are PgJobMidRunPosixTest.cpp's. btsvr runs the real library; the
// cases every product shares are in the conformance suite.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "job/PgJobRuns.h"
#include "support/TcpProxy.h"

namespace helmsor::test {
namespace {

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
  // The client library words a refused connection in the machine's language
  // (zh_CN under Wine): the server's address it names is the same in all.
  const std::string why[] = {"password authentication failed for user \"" + server_.pwUser + "\"",
                             "\"" + server_.host + "\""};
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

}  // namespace
}  // namespace helmsor::test
