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
#include "job/Sample.h"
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
// connection time-out). The unit, or every voucher of the group, is in doubt,
// the run stops, the rest is not reached.
TEST_F(PgJobLink, InDoubtWhenTheServerCannotBeAskedAndTheRunStops) {
  struct Case {
    const char* name;
    bool refuse, hold;  // what new connections meet after the cut
    TcpProxy::Cut how;
    int commitInterval, nthCommit, inDoubt;
  } cases[] = {{"server gone", true, false, TcpProxy::Cut::AfterForwarding, 1, 4, 1},
               {"server frozen", false, true, TcpProxy::Cut::Freeze, 1, 4, 1},
               {"server gone after a group's commit", true, false, TcpProxy::Cut::AfterForwarding, 3, 2, 3}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    if (i > 0) SetUp();
    if (c.commitInterval > 1) inst_->AddBatchSetting("CommitInterval=" + std::to_string(c.commitInterval));
    proxy_->CutAt("COMMIT", c.nthCommit, c.how, kFirstVoid);
    proxy_->AfterCut(c.refuse, c.hold);
    RunOutcome r;
    const std::string name = "gone" + std::to_string(i);
    Record rec = Run(name, &r);
    EXPECT_EQ(r.status, 69) << r.output;
    EXPECT_EQ(r.output.rfind("lost the connection to the main database", 0), 0u) << r.output;
    EXPECT_EQ(rec.outcomes["committed"], 3) << r.output;
    EXPECT_EQ(rec.outcomes["in_doubt"], c.inDoubt) << r.output;
    EXPECT_EQ(rec.outcomes["rolled_back"], 0) << r.output;
    EXPECT_EQ(rec.summary["in_doubt"], c.inDoubt);
    EXPECT_EQ(rec.summary["not_reached"], kVouchers - 3 - c.inDoubt);
    EXPECT_EQ(rec.summary["not_reached_reason"], "connection lost");
    // The log tells no commit of a voucher in doubt.
    const std::vector<std::string> body = LogBody(inst_->Root() + "log/Q001" + name + ".htm");
    EXPECT_EQ(std::count(body.begin(), body.end(), "Commit !!"), 3);
    EXPECT_EQ(std::count(body.begin(), body.end(), "In doubt ??"), c.inDoubt);
    // The voucher in doubt was committed: it is nowhere reported rolled back.
    proxy_.reset();
    EXPECT_EQ(inst_->Done(), 3 + c.inDoubt);
    EXPECT_EQ(inst_->Untouched(), kVouchers - 3 - c.inDoubt);
  }
}

// A group of three (rows 4 to 6 in the job's order) whose COMMIT's answer is
// lost; between the cut and the reconnection another connection waits for
// the group's transaction to end and may change what the question will find.
// Every voucher the group committed is asked (one rolled back to its
// savepoint is not): all done, the group is committed and nothing is redone;
// none done, it is redone once; a voucher another run cancelled meanwhile is
// skipped in the redo; an answer that cannot be read or fits neither leaves
// the group's committed vouchers in doubt, named, never counted committed,
// and the run goes on.
TEST_F(PgJobLink, GroupWhoseCommitAnswerIsLostAsksEveryVoucher) {
  enum class Meanwhile { Nothing, OtherRunCancelsFirst, FirstRegenerated, LastRegenerated, QuestionCut };
  using Cut = TcpProxy::Cut;
  struct Case {
    const char* name;
    Cut how;
    Meanwhile meanwhile;
    bool middleFails;  // the group's second voucher is refused and rolled back to its savepoint
    int status, committed, rolledBack, inDoubt, skipped, redone, done, voided;
    const char* logged;
  } cases[] = {
      {"committed", Cut::AfterForwarding, Meanwhile::Nothing, false, 0, 10, 0, 0, 0, 0, 10, 10,
       "the database holds the vouchers committed"},
      {"rolled back", Cut::BeforeForwarding, Meanwhile::Nothing, false, 0, 10, 0, 0, 0, 1, 10, 10,
       "done again one by one"},
      {"committed, middle refused", Cut::AfterForwarding, Meanwhile::Nothing, true, 2, 9, 1, 0, 0, 0, 9, 9,
       "the database holds the vouchers committed"},
      {"rolled back, middle refused", Cut::BeforeForwarding, Meanwhile::Nothing, true, 2, 9, 1, 0, 0, 1, 9, 9,
       "done again one by one"},
      {"rolled back, one cancelled by another run", Cut::BeforeForwarding, Meanwhile::OtherRunCancelsFirst, false, 0,
       9, 0, 0, 1, 1, 10, 10, "was reset meanwhile, skipped"},
      {"committed, first made again", Cut::AfterForwarding, Meanwhile::FirstRegenerated, false, 2, 7, 0, 3, 0, 0, 9,
       10, "the database cannot tell whether it took effect"},
      {"committed, last made again", Cut::AfterForwarding, Meanwhile::LastRegenerated, false, 2, 7, 0, 3, 0, 0, 9, 10,
       "the database cannot tell whether it took effect"},
      {"committed, the question cut", Cut::AfterForwarding, Meanwhile::QuestionCut, false, 2, 7, 0, 3, 0, 0, 10, 10,
       "the database could not be asked whether it took effect"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    if (i > 0) SetUp();
    inst_->AddBatchSetting("CommitInterval=3");
    std::vector<std::string> group;
    for (const auto& row : inst_->Query("SELECT TA002 FROM demo.AJSTA ORDER BY TA001, TA002 OFFSET 3 LIMIT 3"))
      group.push_back(row.at(0));
    const std::string inGroup = "('" + group[0] + "','" + group[1] + "','" + group[2] + "')";
    if (c.middleFails) inst_->FailUpdatesOf("AJSTA", "TA002", group[1]);
    proxy_->CutAt("COMMIT", 2, c.how, kFirstVoid);
    proxy_->BeforeReconnecting([&] {
      // The row locks are held until the server has committed or rolled back.
      inst_->Query("SELECT TA002 FROM demo.AJSTA WHERE TA002 IN " + inGroup + " FOR UPDATE");
      const std::string& first = group[0];
      switch (c.meanwhile) {
        case Meanwhile::Nothing: break;
        case Meanwhile::OtherRunCancelsFirst:
          inst_->Exec("UPDATE demo.ACTTA SET TA010='V', FLAG=FLAG+1 WHERE TA002='" + first + "';"
                      "UPDATE demo.AJSTA SET TA005='', TA014='N' WHERE TA002='" + first + "';"
                      "UPDATE demo.NOTTB SET TB006='', TB007='' WHERE TB007='" + first + "';"
                      "UPDATE demo.NOTTD SET TD006='', TD007='' WHERE TD007='" + first + "';"
                      "UPDATE demo.NOTTF SET TF008='', TF009='' WHERE TF009='" + first + "';"
                      "UPDATE demo.NOTTL SET TL016='', TL017='' WHERE TL017='" + first + "'");
          break;
        case Meanwhile::FirstRegenerated:
        case Meanwhile::LastRegenerated: {
          // The header is generated again while its old voucher stays void.
          const std::string& no = c.meanwhile == Meanwhile::FirstRegenerated ? first : group[2];
          inst_->Exec("UPDATE demo.AJSTA SET TA005='" + no + "', TA014='Y' WHERE TA002='" + no + "'");
          break;
        }
        case Meanwhile::QuestionCut:
          proxy_->CutAt("SELECT TA014", 1, Cut::BeforeForwarding);
          break;
      }
    });
    RunOutcome r;
    Record rec = Run("group" + std::to_string(i), &r);
    EXPECT_EQ(proxy_->HookFailure(), "");
    EXPECT_EQ(proxy_->Cuts(), c.meanwhile == Meanwhile::QuestionCut ? 2 : 1);
    EXPECT_EQ(r.status, c.status) << r.output;
    const std::string counts = "selected 10, committed " + std::to_string(c.committed) + ", rolled back " +
                               std::to_string(c.rolledBack) + ", in doubt " + std::to_string(c.inDoubt) +
                               ", skipped " + std::to_string(c.skipped) + ", failed before 0, not reached 0\n";
    EXPECT_NE(r.output.find(counts), std::string::npos) << r.output;
    EXPECT_EQ(rec.outcomes["committed"], c.committed) << r.output;
    EXPECT_EQ(rec.outcomes["rolled_back"], c.rolledBack) << r.output;
    EXPECT_EQ(rec.outcomes["in_doubt"], c.inDoubt) << r.output;
    EXPECT_EQ(rec.summary["committed"], c.committed);
    EXPECT_EQ(rec.summary["in_doubt"], c.inDoubt);
    EXPECT_EQ(rec.summary["skipped"], c.skipped);
    // One line a voucher, whatever was done again.
    int units = 0;
    for (const auto& line : ReadResults(inst_->Root() + "log/Q001group" + std::to_string(i) + ".jsonl")) {
      if (line["type"] != "unit") continue;
      ++units;
      const std::string no = line["keys"]["journal_no"];
      const bool ofGroup = std::find(group.begin(), group.end(), no) != group.end();
      if (c.inDoubt > 0) {
        EXPECT_EQ(line["outcome"] == "in_doubt", ofGroup) << line.dump();
      }
      if (c.middleFails) {
        EXPECT_EQ(line["outcome"] == "rolled_back", no == group[1]) << line.dump();
      }
    }
    EXPECT_EQ(units, 10);
    // btsvr names the vouchers in doubt, each on a line of its own.
    for (const std::string& no : group) {
      const size_t at = r.output.find("journal_no=" + no + " ");
      const std::string line = at == std::string::npos ? "" : r.output.substr(at, r.output.find('\n', at) - at);
      EXPECT_EQ(line.find(": in doubt: the commit was sent") != std::string::npos, c.inDoubt > 0)
          << no << ": " << r.output;
    }
    const std::string logFile = inst_->Root() + "log/Q001group" + std::to_string(i) + ".htm";
    const std::string log = ReadFile(logFile);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // The log claims a commit only where the database holds one: in place of
    // its "Commit !!" a voucher in doubt has the lines of one in doubt alone,
    // naming it.
    const std::vector<std::string> body = LogBody(logFile);
    EXPECT_EQ(std::count(body.begin(), body.end(), "Commit !!"), c.committed) << log;
    EXPECT_EQ(std::count(body.begin(), body.end(), "In doubt ??"), c.inDoubt) << log;
    for (const std::string& no : group) {
      auto named = std::find_if(body.begin() + 1, body.end(), [&](const std::string& line) {
        return line.rfind("In doubt: row ", 0) == 0 && line.find(" journal_no=" + no + " ") != std::string::npos;
      });
      EXPECT_EQ(named != body.end(), c.inDoubt > 0) << no << ": " << log;
      if (named == body.end()) continue;
      EXPECT_EQ(*(named - 1), "In doubt ??") << log;
      EXPECT_NE(named->find(": the commit was sent but its answer was lost"), std::string::npos) << *named;
    }
    // A group in doubt stands out in the log as a voucher in doubt does.
    EXPECT_EQ(log.find(std::string(kFailureMarkOpen) + "In doubt: the commit was sent") != std::string::npos,
              c.inDoubt > 0)
        << log;
    // The group redone (a voucher after the cut question meets the lost
    // connection in a group of its own).
    const std::string redo = "transaction of 3 vouchers";
    int redone = 0;
    for (size_t at = log.find(redo); at != std::string::npos; at = log.find(redo, at + 1)) ++redone;
    EXPECT_EQ(redone, c.redone) << log;
    proxy_.reset();
    EXPECT_EQ(inst_->Done(), c.done);
    // Voided once, by this run or the other one; the refused voucher not at all.
    EXPECT_EQ(inst_->Count("SELECT COUNT(*) FROM demo.ACTTA WHERE FLAG = 2 AND TA010 = 'V'"), c.voided);
    EXPECT_EQ(inst_->Count("SELECT COUNT(*) FROM demo.ACTTA WHERE FLAG = 1 AND TA010 = 'N'"), 10 - c.voided);
  }
}

}  // namespace
}  // namespace helmsor::test
