// The run's record as an unattended run needs it: no record, no work; a
// record lost in the middle of a run stops it with every commit recorded;
// two runs on one log name each keep their own; no file follows a link
// planted at its name; the files are the user's own.
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include <sqlite3.h>

#include "Conformance.h"
#include "RecordLines.h"
#include "config/LibServer.h"
#include "platform/os/EnvDefaults.h"
#include "platform/values/DateTime.h"
#include "support/FakeEnv.h"
#include "support/HostEnv.h"
#include "support/TestSupport.h"

namespace helmsor::test {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

unsigned ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 01000u;
}

// The one file below folder (empty when there is not exactly one).
std::string OnlyFileIn(const std::string& folder) {
  std::vector<std::string> files;
  if (fs::exists(folder))
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().string());
  return files.size() == 1 ? files[0] : std::string();
}

// The value after "label" on its own line of a btsvr output.
std::string Named(const std::string& out, const std::string& label) {
  size_t at = out.find("\n" + label);
  if (at == std::string::npos) return {};
  at += label.size() + 1;
  return out.substr(at, out.find('\n', at) - at);
}

}  // namespace

// As another user (the tests run as root), with a log folder that user may
// not write and a fallback folder another user made first: nothing runs,
// nothing changes, and the result names both paths and their reasons.
TEST(NoRecord, AnUnwritableLogFolderAndAForeignFallbackChangeNothingAndExit73) {
  // The other user must reach the built program and library: a build below a
  // folder closed to other users (a clone in a 0700 temporary folder) cannot
  // be run as that user at all.
  const std::string probe = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups -- /bin/sh -c "
                            "'test -x \"$0\" && test -r \"$1\"' '" + BuiltProgram("btsvr") + "' '" +
                            BuiltLibrary("VCHX12S") + "' >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0)
    GTEST_SKIP() << "user 65534 cannot reach " << BuiltLibrary("VCHX12S") << ": a folder above it is closed to other users";
  std::unique_ptr<Installation> inst = MakeSQLiteInstallation();
  Seed(*inst, {D("J1", "0001"), D("J1", "0002")});
  fs::create_directories(inst->LogDir());
  const std::string state = inst->WorkDir() + "state/";
  fs::create_directories(state + "helmsor/results");
  // The installation is the other user's to read and to change, but for the log folder.
  for (const auto& e : fs::recursive_directory_iterator(inst->WorkDir()))
    fs::permissions(e.path(), e.is_directory() ? fs::perms::all : fs::perms(0666));
  fs::permissions(inst->WorkDir(), fs::perms::all);
  fs::permissions(inst->LogDir(), fs::perms(0555));
  fs::permissions(state + "helmsor", fs::perms(0755));
  JobArgs a;
  a.runAs = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  a.environment = {"XDG_STATE_HOME=" + state, "HOME=/nonexistent"};
  int status = -1;
  Outcome o = RunBtsvr(*inst, a, "U", {}, &status);
  EXPECT_EQ(status, 73) << o.error;
  EXPECT_NE(o.error.find("Nothing was done: no record can be kept: the results file cannot be written ("),
            std::string::npos)
      << o.error;
  EXPECT_NE(o.error.find(inst->LogDir()), std::string::npos) << o.error;
  EXPECT_NE(o.error.find("Permission denied"), std::string::npos) << o.error;
  EXPECT_NE(o.error.find(state + "helmsor/\" is refused: it belongs to user id 0"), std::string::npos) << o.error;
  a.fileName = "UJ";
  Outcome json = RunBtsvr(*inst, a, "U", {"--json"}, &status);
  EXPECT_EQ(status, 73) << json.error;
  EXPECT_NE(json.error.find("\"status\":\"no_record\""), std::string::npos) << json.error;
  EXPECT_TRUE(CancelledInDatabase(*inst).empty());
  EXPECT_EQ(HalfDone(*inst), 0);
  EXPECT_TRUE(fs::is_empty(inst->LogDir()));
  EXPECT_TRUE(fs::is_empty(state + "helmsor/results"));
}

// A results file that cannot take another line in the middle of the run
// (the fault-injecting Env of the host): the unit in hand, or the open
// group, finishes; nothing more starts; every committed voucher has its
// line, the rest of the record in the user's fallback folder, which names
// the file it continues; and the run log says what was lost.
TEST(RecordLost, AResultsLineThatCannotBeWrittenStopsTheRunWithEveryCommitRecorded) {
  for (int k : {1, 4}) {
    SCOPED_TRACE("commit interval " + std::to_string(k));
    std::unique_ptr<Installation> inst = MakeSQLiteInstallation();
    SeedMany(*inst, 30);
    if (k > 1) inst->AddBatchSetting("CommitInterval=" + std::to_string(k));
    TempDir state;
    FakeEnv env;
    env.Reg() = MemRegistry::Parse(ReadFile(inst->RegistryFile()));
    env.SetStateDir(state.Path());
    env.FillDisk(inst->LogDir() + "Q0001.jsonl", 3000);
    Outcome o;
    {
      ScopedHostEnv host(&env);
      o = RunJob(*inst, JobParams({}), "0001");
    }
    EXPECT_NE(o.message.find("The results file cannot be written: "), std::string::npos) << o.message;
    EXPECT_NE(o.message.find("No space left on device"), std::string::npos) << o.message;
    // Every line that reached the disk is whole.
    std::vector<Json> first = ReadResults(inst->LogDir() + "Q0001.jsonl");
    std::string rest = OnlyFileIn(state.Path() + "helmsor/results/");
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(ModeOf(rest), 0600u);
    std::vector<Json> second = ReadResults(rest);
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second.front()["continues"], inst->LogDir() + "Q0001.jsonl");
    const Json& summary = second.back();
    ASSERT_EQ(summary["type"], "summary");
    EXPECT_EQ(summary["not_reached_reason"], "record lost") << summary;
    EXPECT_GT(summary["not_reached"].get<int>(), 0) << summary;
    std::string log = ReadFile(inst->LogDir() + "Q0001.htm");
    EXPECT_NE(log.find("The results file cannot be written: "), std::string::npos) << log;
    std::vector<std::string> committed = Units(first, "committed"), more = Units(second, "committed");
    committed.insert(committed.end(), more.begin(), more.end());
    std::set<std::string> recorded(committed.begin(), committed.end());
    EXPECT_EQ(recorded.size(), committed.size());
    EXPECT_EQ(recorded, CancelledInDatabase(*inst));
    EXPECT_EQ(summary["committed"].get<size_t>(), committed.size());
    EXPECT_EQ(summary["committed"].get<int>() + summary["not_reached"].get<int>(), 30) << summary;
    // The group in hand when the line failed finished; no other began.
    EXPECT_LE(Units(second).size(), static_cast<size_t>(k));
    EXPECT_EQ(HalfDone(*inst), 0);
  }
}

// The same on a real 64 KiB file system for the log folder, through btsvr,
// where it can be mounted (the tests run as root; elsewhere the case above
// covers it).
TEST(RecordLost, ARealFullLogDiskEndsWithExit74AndEveryCommitRecorded) {
  std::unique_ptr<Installation> inst = MakeSQLiteInstallation();
  SeedMany(*inst, 400);
  fs::create_directories(inst->LogDir());
  if (std::system(("mount -t tmpfs -o size=64k tmpfs " + inst->LogDir() + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  struct Unmount {
    std::string dir;
    ~Unmount() { std::system(("umount " + dir).c_str()); }
  } unmount{inst->LogDir()};
  const std::string state = inst->WorkDir() + "state/";
  JobArgs a;
  a.environment = {"XDG_STATE_HOME=" + state};
  int status = -1;
  Outcome o = RunBtsvr(*inst, a, "F", {"--json"}, &status);
  EXPECT_EQ(status, 74) << o.error;
  EXPECT_NE(o.error.find("\"status\":\"record_lost\""), std::string::npos) << o.error;
  EXPECT_NE(o.error.find("No space left on device"), std::string::npos) << o.error;
  // Whole lines only on the full disk; the rest in the fallback.
  std::vector<Json> first = ReadResults(inst->LogDir() + "QF.jsonl");
  std::string rest = OnlyFileIn(state + "helmsor/results/");
  ASSERT_FALSE(rest.empty()) << o.error;
  std::vector<Json> second = ReadResults(rest);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.back()["not_reached_reason"], "record lost");
  // The run log could not be written on the full disk either: the record says so.
  EXPECT_NE(second.back()["log_error"].get<std::string>().find("No space left on device"), std::string::npos);
  std::vector<std::string> committed = Units(first, "committed"), more = Units(second, "committed");
  committed.insert(committed.end(), more.begin(), more.end());
  EXPECT_EQ(std::set<std::string>(committed.begin(), committed.end()), CancelledInDatabase(*inst));
  EXPECT_LT(committed.size(), 400u);
  EXPECT_EQ(HalfDone(*inst), 0);
}

// Two runs on one log name at once: the second finds the name held and
// keeps its record under its run id; each printed path holds that run's
// whole record and nothing of the other's.
TEST(LogNameLock, TwoRunsOnOneLogNameEachKeepTheirOwnRecord) {
  std::unique_ptr<Installation> inst = MakeSQLiteInstallation();
  SeedMany(*inst, 6);
  // The first run holds its name while it waits for the database.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open((inst->WorkDir() + "DEMO.db").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  JobArgs a, b;
  a.fileName = "A";
  b.fileName = "B";
  ProcessId first = StartBtsvr(*inst, a, "L");
  auto waitFor = [](const std::string& file, const std::string& text) {
    for (int i = 0; i < 60000; ++i) {
      if (FileExists(file) && ReadFile(file).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  ASSERT_TRUE(waitFor(inst->LogDir() + "QL.jsonl", "\"type\":\"run\""));
  ProcessId second = StartBtsvr(*inst, b, "L");
  int statusB = -1, statusA = -1;
  // The second run's record is made before it waits for the database too.
  bool secondStarted = false;
  for (int i = 0; i < 60000 && !secondStarted; ++i) {
    for (const auto& e : fs::directory_iterator(inst->LogDir()))
      if (e.path().filename().string().rfind("QL-", 0) == 0 && e.path().extension() == ".jsonl") secondStarted = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  ASSERT_TRUE(secondStarted);
  WaitBtsvr(*inst, first, "A", &statusA);
  WaitBtsvr(*inst, second, "B", &statusB);
  std::string outA = ReadFile(inst->WorkDir() + "A.out"), outB = ReadFile(inst->WorkDir() + "B.out");
  EXPECT_EQ(statusA, 0) << outA;
  EXPECT_EQ(statusB, 0) << outB;
  EXPECT_NE(outB.find("record: another run holds the log name QL"), std::string::npos) << outB;
  std::set<std::string> logs, results;
  size_t committed = 0;
  for (const std::string* out : {&outA, &outB}) {
    std::string log = Named(*out, "run log: "), file = Named(*out, "results file: ");
    ASSERT_FALSE(log.empty()) << *out;
    ASSERT_FALSE(file.empty()) << *out;
    logs.insert(log);
    results.insert(file);
    std::vector<Json> lines = ReadResults(file);
    ASSERT_GE(lines.size(), 2u);
    // One run's lines only, first to last.
    for (const Json& l : lines) EXPECT_EQ(l["run"], lines.front()["run"]) << file;
    EXPECT_EQ(lines.front()["type"], "run");
    EXPECT_EQ(lines.front()["log"], log);
    EXPECT_EQ(lines.back()["type"], "summary");
    committed += Units(lines, "committed").size();
    std::string html = ReadFile(log);
    EXPECT_NE(html.find("Commits: " + std::to_string(Units(lines, "committed").size()) + " Records"),
              std::string::npos)
        << html;
  }
  EXPECT_EQ(logs.size(), 2u);
  EXPECT_EQ(results.size(), 2u);
  EXPECT_EQ(committed, 6u);
}

// A link planted where a record file goes is moved aside or replaced, never
// written through: the alert log, the results file, the HTML log and its
// temporary file.
TEST(PlantedLinks, NoRecordFileIsWrittenThroughALink) {
  std::unique_ptr<Installation> inst = MakeSQLiteInstallation();
  Seed(*inst, {D("J1", "0001")});
  fs::create_directories(inst->LogDir());
  const std::string target = inst->WorkDir() + "victim";
  auto linkAt = [&](const std::string& path) {
    return [&target, path] {
      fs::create_symlink(target, path);
      return std::vector<std::string>{path};
    };
  };
  auto runBtsvr = [&] {
    int status;
    RunBtsvr(*inst, {}, "P", {}, &status);
  };
  struct Case {
    const char* name;
    std::function<std::vector<std::string>()> plant;  // the links it planted
    std::function<void()> write;
  } cases[] = {
      {"alert log",
       [&] {
         setenv("HELMSOR_REGISTRY", inst->RegistryFile().c_str(), 1);
         std::string folder = inst->WorkDir() + "Log/";
         fs::create_directories(folder);
         std::string link = folder + "Alert_NORVEGenerator_" + FormatYYYYMMDD(Now()) + ".log";
         fs::create_symlink(target, link);
         return std::vector<std::string>{link};
       },
       [&] { WriteAlertLog("through the link?"); }},
      {"results file", linkAt(inst->LogDir() + "QP.jsonl"), runBtsvr},
      {"HTML log", linkAt(inst->LogDir() + "QP.htm"), runBtsvr},
      {"HTML log's temporary file",
       [&] {
         std::vector<std::string> links;
         for (int n = 0; n < 20; ++n) {
           links.push_back(inst->LogDir() + "Q0001.htm.tmp" + std::to_string(getpid()) + "_" + std::to_string(n));
           fs::create_symlink(target, links.back());
         }
         return links;
       },
       [&] { RunJob(*inst, JobParams({}), "0001"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool targetExists : {false, true}) {
      fs::remove(target);
      for (const auto& e : fs::directory_iterator(inst->LogDir())) fs::remove(e.path());
      if (targetExists) WriteFile(target, "kept");
      std::vector<std::string> links = c.plant();
      c.write();
      EXPECT_EQ(FileExists(target), targetExists);
      EXPECT_EQ(targetExists ? ReadFile(target) : "", targetExists ? "kept" : "");
      for (const std::string& l : links) fs::remove(l);
    }
  }
  fs::remove_all(inst->WorkDir() + "Log/");
}

// A results file asked for where a device or a pipe is (--results
// /dev/null): the run neither moves it aside nor writes there, and keeps its
// record in the fallback folder. A pipe stands in for the device here.
TEST(RecordFiles, ADeviceAtTheAskedPathIsLeftInPlaceAndTheRecordKeptElsewhere) {
  std::unique_ptr<Installation> inst = MakeSQLiteInstallation();
  Seed(*inst, {D("J1", "0001")});
  const std::string pipe = inst->WorkDir() + "results";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  int status = -1;
  Outcome o = RunBtsvr(*inst, {}, "D", {"--results", pipe}, &status);
  EXPECT_EQ(status, 0) << o.error;
  struct stat st;
  EXPECT_TRUE(lstat(pipe.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(inst->WorkDir()))
    if (e.path().filename().string().rfind("results", 0) == 0) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"results"});
  EXPECT_NE(o.resultsFile, pipe);
  int committed = 0;
  for (const Json& line : ReadResults(o.resultsFile)) committed += line["outcome"] == "committed";
  EXPECT_EQ(committed, 1);
  EXPECT_NE(o.error.find(pipe + ": a device, a pipe or a socket is there"), std::string::npos) << o.error;
}

// The run log and the results file may hold company data: the user's alone.
// A run whose database cannot be reached keeps its record where BATCHPath
// says, not in the fallback.
TEST(RecordFiles, AreTheUsersAloneAndStayBesideTheLogWhenTheDatabaseIsUnreachable) {
  std::unique_ptr<Installation> inst = MakeSQLiteInstallation();
  Seed(*inst, {D("J1", "0001")});
  int status = -1;
  Outcome o = RunBtsvr(*inst, {}, "M", {}, &status);
  EXPECT_EQ(status, 0) << o.error;
  EXPECT_EQ(ModeOf(inst->LogDir() + "QM.htm"), 0600u);
  EXPECT_EQ(ModeOf(inst->LogDir() + "QM.jsonl"), 0600u);
  fs::remove(inst->WorkDir() + "main.db");
  fs::create_directory(inst->WorkDir() + "main.db");
  o = RunBtsvr(*inst, {}, "X", {}, &status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(o.resultsFile, inst->LogDir() + "QX.jsonl") << o.error;
  EXPECT_EQ(o.error.find("results file not beside the log"), std::string::npos) << o.error;
}

}  // namespace helmsor::test
