// Runs as an operator makes them through btsvr: preview, dry run, the results
// file, a safe stop on SIGTERM, a killed run's record, an earlier log kept.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "Conformance.h"
#include "RecordLines.h"
#include "config/LibServer.h"
#include "job/PgJobInstallation.h"
#include "support/FaultVfs.h"
#include "support/TestSupport.h"

namespace helmsor::test {

namespace {

using Json = nlohmann::json;

// "  n journal_type=X journal_no=Y ... action" lines of a preview, as keys.
std::vector<std::string> PreviewKeys(const std::string& out) {
  std::vector<std::string> keys;
  std::smatch m;
  static const std::regex line(" *\\d+ journal_type=(\\S*) journal_no=(\\S*) .* (void|delete)\\n");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    keys.push_back((*it)[1].str() + "-" + (*it)[2].str());
  return keys;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (std::filesystem::exists(folder))
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int CommittedSoFar(Installation& inst) {
  return std::stoi(inst.Query("SELECT COUNT(*) FROM AJSTA WHERE TA014='N'")[0][0]);
}

// Waits until the run has committed at least n vouchers, then sends sig.
void SignalAfter(Installation& inst, pid_t pid, int n, int sig) {
  for (int i = 0; i < 600000; ++i) {
    int ws = 0;
    ASSERT_EQ(waitpid(pid, &ws, WNOHANG), 0) << "the run ended before the signal";
    if (CommittedSoFar(inst) >= n) {
      ASSERT_EQ(kill(pid, sig), 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  FAIL() << "the run did not get going";
}

}  // namespace

TEST_P(Conformance, PreviewListsExactlyWhatTheRunThenCancelsAndChangesNothing) {
  std::vector<Doc> docs = SeedMany(*inst, 30);
  Seed(*inst, {[] { Doc d = D("J0", "9999"); d.status = "V"; return d; }()});  // not selected
  Rows before = Snapshot(*inst);
  int status = -1;
  Outcome preview = RunBtsvr(*inst, {}, "P", {"--preview"}, &status);
  EXPECT_EQ(status, 0) << preview.error;
  EXPECT_EQ(Snapshot(*inst), before);
  EXPECT_TRUE(FilesIn(inst->LogDir()).empty()) << preview.error;
  std::vector<std::string> listed = PreviewKeys(preview.error);
  EXPECT_EQ(listed.size(), 30u) << preview.error;

  Outcome run = RunBtsvr(*inst, {}, "R", {}, &status);
  EXPECT_EQ(status, 0) << run.error;
  EXPECT_EQ(run.commits, 30);
  std::vector<Json> results = ReadResults(run.resultsFile);
  EXPECT_EQ(Units(results, "committed"), listed);
  std::set<std::string> cancelled = CancelledInDatabase(*inst);
  EXPECT_EQ(cancelled, std::set<std::string>(listed.begin(), listed.end()));
}

TEST_P(Conformance, DryRunReportsTheFailingVoucherWithItsReasonAndChangesNothing) {
  std::vector<Doc> docs = {D("J1", "0001"), D("J1", "0002"), D("J1", "0003", "84")};
  Seed(*inst, docs);
  inst->FailUpdatesOf("NOTTD", "TD001", NotesKey(docs[1]));
  Rows before = Snapshot(*inst);
  int status = -1;
  Outcome dry = RunBtsvr(*inst, {}, "D", {"--dry-run"}, &status);
  EXPECT_EQ(status, 2) << dry.error;
  EXPECT_EQ(Snapshot(*inst), before);
  std::vector<Json> results = ReadResults(dry.resultsFile);
  ASSERT_GE(results.size(), 5u) << dry.error;
  EXPECT_EQ(results.front()["type"], "run");
  EXPECT_EQ(results.front()["dry_run"], true);
  EXPECT_EQ(Units(results, "would_commit"), (std::vector<std::string>{"J1-0001", "J1-0003"}));
  EXPECT_EQ(Units(results, "rolled_back"), (std::vector<std::string>{"J1-0002"}));
  for (const Json& l : results) {
    if (l["type"] == "unit" && l["outcome"] == "rolled_back") {
      EXPECT_NE(l.value("reason", "").find("update refused by the test"), std::string::npos) << l.dump();
    }
  }
  EXPECT_EQ(results.back()["type"], "summary");
  EXPECT_EQ(results.back()["rolled_back"], 1);
  std::string log = ReadFile(dry.logFile);
  EXPECT_NE(log.find("DRY RUN"), std::string::npos);
  EXPECT_NE(log.find("RollBack reason: row 2 journal_type=J1 journal_no=0002"), std::string::npos) << log;

  // The real run then commits what the rehearsal said would commit.
  Outcome run = RunBtsvr(*inst, {}, "R", {}, &status);
  EXPECT_EQ(status, 2) << run.error;
  EXPECT_EQ(run.commits, 2) << run.message;
  std::vector<Json> real = ReadResults(run.resultsFile);
  EXPECT_EQ(Units(real, "committed"), (std::vector<std::string>{"J1-0001", "J1-0003"}));
  EXPECT_EQ(Units(real, "rolled_back"), (std::vector<std::string>{"J1-0002"}));
}

TEST_P(Conformance, DryRunWithACommitIntervalChangesNothing) {
  // Grouped commits would otherwise keep the rehearsal's vouchers.
  SeedMany(*inst, 20);
  Rows before = Snapshot(*inst);
  JobArgs a;
  a.commitInterval = 10;
  int status = -1;
  Outcome dry = RunBtsvr(*inst, a, "D", {"--dry-run"}, &status);
  EXPECT_EQ(status, 0) << dry.error;
  EXPECT_EQ(Snapshot(*inst), before);
  EXPECT_EQ(Units(ReadResults(dry.resultsFile), "would_commit").size(), 20u) << dry.error;
}

TEST_P(Conformance, SafeStopOnSigtermClosesTheRunAndTheNextRunFinishes) {
  const int n = 20000;
  std::vector<Doc> docs = SeedMany(*inst, n);
  JobArgs a;
  pid_t pid = StartBtsvr(*inst, a, "S");
  SignalAfter(*inst, pid, 50, SIGTERM);
  int status = -1;
  Outcome stopped = WaitBtsvr(*inst, pid, "S", &status);
  EXPECT_EQ(status, 4) << stopped.error;
  int done = CommittedSoFar(*inst);
  EXPECT_GT(done, 0);
  EXPECT_LT(done, n);
  EXPECT_EQ(stopped.commits, done) << stopped.message;
  EXPECT_NE(stopped.message.find("stopped after " + std::to_string(done) + " of " + std::to_string(n) + " rows"),
            std::string::npos)
      << stopped.message;
  // The log is saved with the summary; the results file is complete.
  EXPECT_NE(ReadFile(stopped.logFile).find("Commits: " + std::to_string(done) + " Records"), std::string::npos);
  std::vector<Json> results = ReadResults(stopped.resultsFile);
  ASSERT_FALSE(results.empty());
  const Json& summary = results.back();
  EXPECT_EQ(summary["type"], "summary");
  EXPECT_EQ(summary["stopped"], true);
  EXPECT_EQ(summary["committed"], done);
  EXPECT_EQ(summary["not_reached"], n - done);
  EXPECT_EQ(summary["not_reached_reason"], "stopped");
  EXPECT_EQ(summary["selected"], n);
  std::vector<std::string> committed = Units(results, "committed");
  EXPECT_EQ(std::set<std::string>(committed.begin(), committed.end()), CancelledInDatabase(*inst));

  Outcome rest = RunBtsvr(*inst, a, "S2", {}, &status);
  EXPECT_EQ(status, 0) << rest.error;
  EXPECT_EQ(rest.commits, n - done);
  EXPECT_EQ(CommittedSoFar(*inst), n);
}

TEST_P(KilledRun, LeavesAResultsFileThatMatchesTheDatabase) {
  // One transaction per voucher, and a hundred: a group's lines are written
  // only after its commit.
  for (int k : {0, 100}) {
    SCOPED_TRACE("commit interval " + std::to_string(k));
    inst = GetParam().make();
    const int n = 6000;
    SeedMany(*inst, n);
    JobArgs a;
    a.commitInterval = k;
    pid_t pid = StartBtsvr(*inst, a, "K");
    SignalAfter(*inst, pid, 30, SIGKILL);
    int status = 0;
    Outcome killed = WaitBtsvr(*inst, pid, "K", &status);
    EXPECT_EQ(status, -1);
    std::string file = inst->LogDir() + "QK.jsonl";
    std::vector<Json> results = ReadResults(file);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.front()["type"], "run");
    EXPECT_NE(results.back()["type"], "summary");
    std::vector<std::string> committed = Units(results, "committed");
    std::set<std::string> lines(committed.begin(), committed.end());
    std::set<std::string> database = CancelledInDatabase(*inst);
    // Every committed line is in the database. The process can die between a
    // commit and its lines, so the database may hold one unit of commit more
    // (a voucher, or a group): the one after the last line, in the run's order.
    for (const std::string& key : lines) EXPECT_TRUE(database.count(key)) << key;
    ASSERT_LE(database.size(), lines.size() + std::max(k, 1));
    EXPECT_GE(database.size(), lines.size());
  }
}

TEST_P(Conformance, SecondRunWithTheSameLogNameKeepsTheFirstLog) {
  Seed(*inst, {D("J1", "0001"), D("J1", "0002")});
  int status = -1;
  Outcome first = RunBtsvr(*inst, {}, "L", {}, &status);
  EXPECT_EQ(status, 0) << first.error;
  std::string firstLog = ReadFile(first.logFile);
  Outcome second = RunBtsvr(*inst, {}, "L", {}, &status);
  std::vector<std::string> files = FilesIn(inst->LogDir());
  // Two runs' logs and results files, and the lock file on the name.
  ASSERT_EQ(files.size(), 5u) << ::testing::PrintToString(files);
  EXPECT_TRUE(FileExists(inst->LogDir() + "QL.lock"));
  // The earlier pair is moved aside under one time-stamped name.
  std::string aside;
  for (const std::string& f : files)
    if (f.rfind("QL-", 0) == 0 && f.size() > 4 && f.substr(f.size() - 4) == ".htm") aside = f;
  ASSERT_FALSE(aside.empty()) << ::testing::PrintToString(files);
  EXPECT_EQ(ReadFile(inst->LogDir() + aside), firstLog);
  EXPECT_TRUE(FileExists(inst->LogDir() + aside.substr(0, aside.size() - 4) + ".jsonl"));
  EXPECT_NE(ReadFile(second.logFile).find("Commits: 0 Records"), std::string::npos);
}

}  // namespace helmsor::test

namespace helmsor::test {

namespace {

void ReplaceInFile(const std::string& file, const std::string& from, const std::string& to) {
  std::string text = ReadFile(file);
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " not in " << file;
  WriteFile(file, text.replace(at, from.size(), to));
}

}  // namespace

// Another connection holds the company database's write lock past the
// connection time-out: no voucher can begin, and each is reported with the
// lock as its reason instead of vanishing from the tallies.
TEST(HeldWriteLock, EveryVoucherThatCannotBeginIsReportedAndTheRunFails) {
  std::unique_ptr<Installation> inst = MakeSQLiteInstallation();
  Seed(*inst, {D("J1", "0001"), D("J1", "0002"), D("J1", "0003")});
  ReplaceInFile(inst->WorkDir() + "HelmsorS.ini", "MainConnectionTimeOut=60", "MainConnectionTimeOut=1");
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open((inst->WorkDir() + "DEMO.db").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  int status = -1;
  Outcome o = RunBtsvr(*inst, {}, "W", {}, &status);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(status, 2) << o.error;
  EXPECT_EQ(o.commits, 0) << o.message;
  EXPECT_EQ(o.rollbacks, 3) << o.message;
  std::vector<Json> results = ReadResults(o.resultsFile);
  EXPECT_EQ(Units(results, "rolled_back"), (std::vector<std::string>{"J1-0001", "J1-0002", "J1-0003"}));
  for (const Json& l : results)
    if (l["type"] == "unit") {
      EXPECT_NE(l.value("reason", "").find("the transaction could not begin"), std::string::npos) << l.dump();
      EXPECT_NE(l.value("reason", "").find("locked"), std::string::npos) << l.dump();
    }
  EXPECT_EQ(CommittedSoFar(*inst), 0);
}

// Each fault of the installation ends with a message that names its cause
// rather than only the first statement's "not open".
TEST(SetupFaults, EachNamesItsCause) {
  struct Case {
    const char* name;
    std::function<void(Installation&)> breakIt;
    std::vector<std::string> named;  // texts the result message must hold
  } cases[] = {
      {"registry file missing", [](Installation& i) { std::filesystem::remove(i.RegistryFile()); },
       {"has no key HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor", "which does not exist"}},
      {"registry file garbage", [](Installation& i) { WriteFile(i.RegistryFile(), "not a registry\x01\x02"); },
       {"has no key HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor", "not a registry export"}},
      {"HelmsorS.ini missing", [](Installation& i) { std::filesystem::remove(i.WorkDir() + "HelmsorS.ini"); },
       {"HelmsorS.ini does not exist"}},
      {"mistyped SQLite file",
       [](Installation& i) { ReplaceInFile(i.WorkDir() + "HelmsorS.ini", "MainDBName=main.db", "MainDBName=mian.db"); },
       {"cannot connect to the main database mian.db: unable to open database file", "; see btsvr check"}},
      {"mistyped MainDBType",
       [](Installation& i) { ReplaceInFile(i.WorkDir() + "HelmsorS.ini", "MainDBType=SQLITE", "MainDBType=SQLLITE"); },
       {"unknown MainDBType 'SQLLITE'"}},
      {"Windows-style ServerPath",
       [](Installation& i) {
         std::string text = ReadFile(i.RegistryFile());
         size_t at = text.find("\"ServerPath\"=");
         size_t end = text.find("\r\n", at);
         WriteFile(i.RegistryFile(), text.replace(at, end - at, "\"ServerPath\"=\"C:\\\\Helmsor\\\\Server\\\\\""));
       },
       {"written as a Windows folder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Installation> inst = MakeSQLiteInstallation();
    Seed(*inst, {D("J1", "0001")});
    c.breakIt(*inst);
    int status = -1;
    Outcome o = RunBtsvr(*inst, {}, "F", {}, &status);
    EXPECT_NE(status, 0) << o.error;
    for (const std::string& text : c.named) EXPECT_NE(o.message.find(text), std::string::npos) << o.error;
    // The run still leaves its record, in the fallback folder when it has no log folder.
    EXPECT_FALSE(o.resultsFile.empty()) << o.error;
  }
}

// A database file that cannot be opened stops the run before any row with
// the database's own reason first, for the main and the company database.
TEST(SetupFaults, UnreachableDatabaseFileIsStatus69WithTheReasonFirst) {
  struct Case {
    const char* name;
    const char* file;  // below the installation
    std::function<void(const std::string&)> breakIt;
    std::string headline;
  } cases[] = {
      {"corrupt main database", "main.db", [](const std::string& f) { WriteFile(f, std::string(4096, 'x')); },
       "cannot connect to the main database main.db: file is not a database; see btsvr check"},
      {"main database is a folder", "main.db",
       [](const std::string& f) {
         std::filesystem::remove(f);
         std::filesystem::create_directory(f);
       },
       "cannot connect to the main database main.db: unable to open database file: Is a directory; see btsvr check"},
      {"corrupt company database", "DEMO.db", [](const std::string& f) { WriteFile(f, std::string(4096, 'x')); },
       "cannot connect to the company database DEMO: file is not a database; see btsvr check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Installation> inst = MakeSQLiteInstallation();
    Seed(*inst, {D("J1", "0001")});
    c.breakIt(inst->WorkDir() + c.file);
    int status = -1;
    Outcome o = RunBtsvr(*inst, {}, "F", {}, &status);
    EXPECT_EQ(status, 69) << o.error;
    EXPECT_EQ(o.error.substr(0, o.error.find('\n')), c.headline) << o.error;
    EXPECT_EQ(o.message.rfind(c.headline, 0), 0u) << o.error;
    EXPECT_EQ(o.error.find("qryMain"), std::string::npos) << o.error;
  }
  // A file the process may not read (the fault layer says so, as the
  // superuser may read any file): the system's reason, not only the code.
  for (const char* file : {"main.db", "DEMO.db"}) {
    SCOPED_TRACE(file);
    std::unique_ptr<Installation> inst = MakeSQLiteInstallation();
    Seed(*inst, {D("J1", "0001")});
    inst->RouteThroughFaultVfs();
    Outcome o;
    {
      ScopedFault fault({FaultOp::Open, file});
      o = RunJob(*inst, JobParams({}), "F");
    }
    const std::string which = std::string(file) == "main.db" ? "main database main.db" : "company database DEMO";
    EXPECT_EQ(o.message.rfind("cannot connect to the " + which + ": unable to open database", 0), 0u) << o.message;
    EXPECT_NE(o.message.find(": Permission denied; see btsvr check; "), std::string::npos) << o.message;
    EXPECT_FALSE(o.raised) << o.error;
    EXPECT_EQ(Describe(StateOf(*inst, D("J1", "0001"))), Describe(Untouched(D("J1", "0001"))));
  }
}

}  // namespace helmsor::test

namespace helmsor::test {

// The server's own faults: each names the server and database, never the password.
TEST(PgSetupFaults, EachNamesItsCauseWithoutThePassword) {
  PgServer server = PgServer::FromEnvironment();
  if (!server.Available()) GTEST_SKIP() << "no PostgreSQL test server (HELMSOR_TEST_PG_PORT unset)";
  const std::string secret = "Wr0ng;Secret";
  struct Case {
    const char* name;
    std::string user, password, port, database;
    std::vector<std::string> named;
  } cases[] = {
      {"wrong port", server.user, "", "1", "", {"cannot connect to the main database ", "Connection refused"}},
      {"wrong database", server.user, "", server.port, "no_such_db",
       {"cannot connect to the main database no_such_db: ", "no_such_db\" does not exist"}},
      {"wrong password", server.pwUser, secret, server.port, "",
       {"cannot connect to the main database ", ": password authentication failed for user"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto inst = std::make_unique<PgJobInstallation>(server);
    inst->AddCompany();
    inst->WriteIni(c.user, EncodeSQLSa(c.password), c.port);
    if (!c.database.empty()) {
      std::string ini = ReadFile(inst->Root() + "HelmsorS.ini");
      WriteFile(inst->Root() + "HelmsorS.ini", std::regex_replace(ini, std::regex("MainDBName=[^\r]*"),
                                                                  "MainDBName=" + c.database));
    }
    int status = -1;
    Outcome o = RunBtsvr(*inst, {}, "F", {}, &status);
    EXPECT_EQ(status, 69) << o.error;
    for (const std::string& text : c.named) EXPECT_NE(o.message.find(text), std::string::npos) << o.error;
    EXPECT_EQ(o.error.find(secret), std::string::npos) << o.error;
  }
}

}  // namespace helmsor::test

namespace helmsor::test {

// The first signal waits for the unit in hand, which here waits for a write
// lock; the second ends the process at once and the unit never commits.
TEST(SafeStop, SecondSignalEndsTheRunAtOnce) {
  std::unique_ptr<Installation> inst = MakeSQLiteInstallation();
  Seed(*inst, {D("J1", "0001"), D("J1", "0002")});
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open((inst->WorkDir() + "DEMO.db").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  pid_t pid = StartBtsvr(*inst, {}, "T");
  // The results file's first line is written once the run is under way.
  auto waitFor = [&](const std::string& file, const std::string& text) {
    for (int i = 0; i < 60000; ++i) {
      int ws = 0;
      if (waitpid(pid, &ws, WNOHANG) != 0) return false;
      if (FileExists(file) && ReadFile(file).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  ASSERT_TRUE(waitFor(inst->LogDir() + "QT.jsonl", "\"type\":\"run\""));
  // A signal before the first unit begins stops the run there, with nothing
  // in hand; wait until the unit sleeps in the database's busy wait (the
  // run's only sleep: nanosleep or clock_nanosleep on this platform).
  auto sleepsInBusyWait = [&] {
    const std::string call = ReadFile("/proc/" + std::to_string(pid) + "/syscall");
    return call.rfind("35 ", 0) == 0 || call.rfind("230 ", 0) == 0;
  };
  // Seen once is enough: the busy wait wakes between its sleeps, so a second
  // look may find it awake.
  bool asleep = false;
  for (int i = 0; i < 60000 && !(asleep = sleepsInBusyWait()); ++i) {
    int ws = 0;
    ASSERT_EQ(waitpid(pid, &ws, WNOHANG), 0) << ReadFile(inst->WorkDir() + "T.out");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(asleep);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(waitFor(inst->WorkDir() + "T.out", "stopping after the current unit"));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  WaitBtsvr(*inst, pid, "T", &status);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(CommittedSoFar(*inst), 0);
  EXPECT_EQ(HalfDone(*inst), 0);
}

TEST_P(Conformance, TwoRunsAtOnceCountWhatTheyLeaveToEachOther) {
  const int n = 400;
  SeedMany(*inst, n);
  pid_t first = StartBtsvr(*inst, {}, "A");
  pid_t second = StartBtsvr(*inst, {}, "B");
  int statusA = -1, statusB = -1;
  Outcome a = WaitBtsvr(*inst, first, "A", &statusA);
  Outcome b = WaitBtsvr(*inst, second, "B", &statusB);
  int64_t commits = 0;
  for (const Outcome* o : {&a, &b}) {
    std::vector<Json> results = ReadResults(o->resultsFile);
    ASSERT_FALSE(results.empty()) << o->error;
    const Json& s = results.back();
    ASSERT_EQ(s["type"], "summary") << o->error;
    // Every selected row is accounted for: committed here or skipped as done by the other run.
    EXPECT_EQ(s["committed"].get<int64_t>() + s["skipped"].get<int64_t>(), s["selected"].get<int64_t>()) << o->error;
    EXPECT_EQ(s["rolled_back"], 0) << o->error;
    EXPECT_EQ(Units(results, "skipped").size(), s["skipped"].get<size_t>());
    commits += s["committed"].get<int64_t>();
  }
  EXPECT_EQ(commits, n);
}

}  // namespace helmsor::test
