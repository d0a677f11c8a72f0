// The documentation's examples run as written: every shell block marked
// "<!-- example: NAME -->" in README.md or docs/*.md runs with bash from a folder that holds the build's
// programs and libraries as build/bin/ and build/lib/ (as the repository's root does), and the exit statuses it
// documents are the ones btsvr --help lists. A command block not run here (a
// user's own installation, the machine's administrator, the test command
// itself) says so and why in a "<!-- not run: WHY -->" line before it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "BtsvrRun.h"
#include "db/PgTestServer.h"

namespace helmsor::test {
namespace {

// README.md and the documents of docs/, one after the other.
std::string Documentation() {
  std::string all = ReadFile(SourcePath("README.md"));
  for (const auto& entry : std::filesystem::directory_iterator(SourcePath("docs")))
    if (entry.path().extension() == ".md") all += "\n" + ReadFile(entry.path().string());
  return all;
}

// The text of the block of kind ("example" for sh, "output" for text) that
// follows the marker of name.
std::string Block(const std::string& kind, const std::string& name) {
  std::string readme = Documentation();
  std::string marker = "<!-- " + kind + ": " + name + " -->\n```" + (kind == "example" ? "sh" : "text") + "\n";
  size_t start = readme.find(marker);
  if (start == std::string::npos) return {};
  start += marker.size();
  return readme.substr(start, readme.find("\n```\n", start) - start + 1);
}
std::string Example(const std::string& name) { return Block("example", name); }

// Output as the documentation shows it: no trailing blanks, the time stamps
// of log names as 14 digits of X.
std::string Comparable(const std::string& text) {
  return std::regex_replace(std::regex_replace(text, std::regex(" +\n"), "\n"), std::regex("\\d{14}"),
                            "XXXXXXXXXXXXXX");
}

class ReadmeExample {
 public:
  // build/bin/, build/lib/ and build/MultiLanguage/ as the README's build
  // has them, whatever folders this build's generator chose.
  const std::string& Dir() const { return dir_.Path(); }
  ReadmeExample() {
    std::filesystem::create_directory(dir_.Path() + "build");
    std::filesystem::create_directory_symlink(HELMSOR_BUILT_BIN_DIR, dir_.Path() + "build/bin");
    std::filesystem::create_directory_symlink(HELMSOR_BUILT_LIB_DIR, dir_.Path() + "build/lib");
    std::filesystem::create_directory_symlink(HELMSOR_BUILT_LANG_DIR, dir_.Path() + "build/MultiLanguage");
  }
  // Runs the block with the environment given (NAME=value ...) and stdin.
  Outcome Run(const std::string& name, const std::string& env, const std::string& input = {}) const {
    WriteFile(dir_.Path() + "example.sh", Example(name));
    WriteFile(dir_.Path() + "input", input);
    Finished f = RunProcess({"/bin/sh", "-c", "cd " + dir_.Path() + " && env INST=" + dir_.Path() + "inst " + env +
                                                  " bash -euo pipefail example.sh < input"});
    return {f.status, f.out};
  }

 private:
  TempDir dir_;
};

TEST(Readme, TheSQLiteExampleRuns) {
  ASSERT_FALSE(Example("sqlite").empty());
  Outcome o = ReadmeExample().Run("sqlite", "");
  EXPECT_EQ(o.status, 0) << o.out;
}

TEST(Readme, TheDemoPrintsWhatItShows) {
  std::string shown = Block("output", "demo");
  ASSERT_FALSE(shown.empty());
  ReadmeExample example;
  Outcome o = example.Run("demo", "");
  ASSERT_EQ(o.status, 0) << o.out;
  // The documented folder and library path stand for this run's.
  std::string out = o.out;
  for (auto [from, to] : {std::pair{example.Dir() + "inst", std::string("/tmp/helmsor-demo")},
                          std::pair{std::filesystem::canonical(HELMSOR_BUILT_LIB_DIR).string() + "/",
                                    std::string("build/lib/")}})
    for (size_t at; (at = out.find(from)) != std::string::npos;) out.replace(at, from.size(), to);
  EXPECT_EQ(Comparable(out), Comparable(shown));
}

TEST(Readme, ThePostgreSQLInstallationRuns) {
  ASSERT_FALSE(Example("postgresql").empty());
  PgServer server = PgServer::FromEnvironment();
  if (!server.Available()) GTEST_SKIP() << "no PostgreSQL test server (HELMSOR_TEST_PG_PORT unset)";
  // The password login may create in the database what its owner could.
  std::string name = "readme_" + std::to_string(getpid());
  auto admin = PgConnect(server.ConnectionString(server.database));
  PgExec(*admin, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
  PgExec(*admin, "CREATE DATABASE " + name);
  PgExec(*admin, "GRANT ALL ON DATABASE " + name + " TO " + server.pwUser);
  PgExec(*PgConnect(server.ConnectionString(name)), "GRANT ALL ON SCHEMA public TO " + server.pwUser);
  std::string env = "PGHOST=" + server.host + " PGPORT=" + server.port + " PGUSER=" + server.pwUser +
                    " PGDATABASE=" + name + " PGPASSWORD='" + server.password + "'";
  Outcome o = ReadmeExample().Run("postgresql", env, server.password + "\n");
  PgExec(*admin, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_NE(o.out.find("check: no problems"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("Cancelled 1 voucher: see "), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find(server.password), std::string::npos) << o.out;
}

// The safe-run blocks of the operator's notes, on a demo installation whose
// run.json (in the folder the blocks run from) selects two vouchers, btsvr
// on the PATH and the registry file named by HELMSOR_REGISTRY, as an
// installation of the operator's own would have them: the preview as
// shown, its rows through jq, and the vouchers a run did not cancel, read
// from its results file.
TEST(Readme, TheSafeRunExamplesRunOnAnInstallation) {
  ReadmeExample example;
  const std::string inst = example.Dir() + "inst";
  ASSERT_EQ(Btsvr("demo --install-only --dir " + inst).status, 0);
  WriteFile(example.Dir() + "run.json",
            R"({"queue": "Q001", "company": "DEMO", "user": "DS", "connection": "DEMO", "logName": "0001",
 "job": {"cancel": "void", "source": "all", "journalType": {"list": ["NR01", "BK81"]},
         "journalNumber": {"range": ["20240500001", "20240500003"]},
         "created": {"all": true}, "creator": {"eq": "DS"}}})");
  const std::string env = "PATH=" + example.Dir() + "build/bin:$PATH HELMSOR_REGISTRY=" + inst + "/registry.reg";

  std::string shown = Block("output", "preview");
  ASSERT_FALSE(shown.empty());
  Outcome o = example.Run("preview", env);
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(Comparable(o.out), Comparable(shown));
  o = example.Run("preview-json", env);
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(o.out, "20240500003\n20240500001\n");

  // The notes document of journal 20240500001 is locked: its voucher is
  // rolled back, the other one cancelled.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((inst + "/DEMO.db").c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER LOCKED BEFORE UPDATE ON NOTTD WHEN OLD.TD007='20240500001' "
                         "BEGIN SELECT RAISE(ABORT, 'document locked by period close'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  Finished f = RunProcess({"/bin/sh", "-c", "cd " + example.Dir() + " && env " + env +
                                                " build/bin/btsvr run --library build/lib/VCHX12S.so --params run.json"});
  o = {f.status, f.out};
  ASSERT_NE(o.out.find("committed 1, rolled back 1,"), std::string::npos) << o.out;
  o = example.Run("failed-units", "");
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(o.out.rfind("NR01-20240500001 ", 0), 0u) << o.out;
  EXPECT_NE(o.out.find("(document locked by period close)"), std::string::npos) << o.out;
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1) << o.out;
}

// The PostgreSQL section works on a root shell, which has no sudo on a
// fresh server: the postgres user's commands go through runuser.
TEST(Readme, ThePostgreSQLSectionNeedsNoSudo) {
  std::string readme = Documentation();
  size_t start = readme.find("### A PostgreSQL installation");
  ASSERT_NE(start, std::string::npos);
  std::string section = readme.substr(start, readme.find("\n## ", start) - start);
  for (const char* command : {"createuser -P helmsor", "createdb -O helmsor helmsor"}) {
    size_t at = section.find(command);
    ASSERT_NE(at, std::string::npos) << command;
    size_t line = section.rfind('\n', at) + 1;
    EXPECT_EQ(section.substr(line, at - line), "    runuser -u postgres -- ") << command;
  }
  EXPECT_EQ(Example("postgresql").find("sudo"), std::string::npos);
}

TEST(Readme, ExitStatusTableIsBtsvrsOwn) {
  std::string readme = ReadFile(SourcePath("docs/operator.md"));
  // Long meanings are wrapped in the help: read them as one line each.
  std::string help = std::regex_replace(Btsvr("--help").out, std::regex("\n      "), " ");
  std::regex row(R"(\n\| (\d+) \| ([^|]+) \|)");
  int rows = 0;
  for (std::sregex_iterator it(readme.begin(), readme.end(), row), end; it != end; ++it) {
    std::string status = (*it)[1], meaning = std::regex_replace((*it)[2].str(), std::regex("`"), "");
    meaning = meaning.substr(0, meaning.find_last_not_of(' ') + 1);
    std::string line = "  " + status + std::string(4 - status.size(), ' ') + meaning + "\n";
    EXPECT_NE(help.find(line), std::string::npos) << line;
    ++rows;
  }
  EXPECT_GE(rows, 13);
}

// Every command block of README.md and docs/ (the Windows half has its own
// script) is an example run above or marked as not run: a shell block
// fenced as sh, or an indented block, which the documents keep for commands
// alone (output and files are fenced with their kind).
TEST(Readme, EveryCommandBlockRunsOrSaysWhyNot) {
  const std::set<std::string> run = {"demo", "sqlite", "postgresql", "preview", "preview-json", "failed-units"};
  std::vector<std::string> documents = {SourcePath("README.md")};
  for (const auto& entry : std::filesystem::directory_iterator(SourcePath("docs")))
    if (entry.path().extension() == ".md" && entry.path().filename() != "windows.md")
      documents.push_back(entry.path().string());
  const std::regex example("<!-- example: (\\S+) -->"), notRun("<!-- not run: .+ -->"),
      listItem(" *([-*]|\\d+\\.) .*");
  int examples = 0, marked = 0;
  for (const std::string& path : documents) {
    std::istringstream text(ReadFile(path));
    std::string line, previous, lastText;  // lastText: the last line with text before this one
    bool fenced = false, indented = false;
    for (int number = 1; std::getline(text, line); ++number) {
      std::string bare = line.substr(std::min(line.find_first_not_of(' '), line.size()));
      bool fence = bare.rfind("```", 0) == 0, inset = line.rfind("    ", 0) == 0;
      indented = indented && (inset || line.empty());
      bool shell = bare == "```sh" || bare == "```bash" || bare == "```console";
      bool command = !fenced && (fence ? shell
                                       : inset && !indented && previous.empty() &&
                                             !std::regex_match(line, listItem));
      if (fence) fenced = !fenced;
      if (command && !fence) indented = true;
      if (command) {
        std::smatch name;
        if (std::regex_match(lastText, name, example)) {
          EXPECT_TRUE(run.count(name[1])) << path << ":" << number << ": no test runs example " << name[1];
          ++examples;
        } else {
          EXPECT_TRUE(std::regex_match(lastText, notRun))
              << path << ":" << number << ": a command block neither run as an example nor marked "
              << "\"<!-- not run: WHY -->\": " << line;
          ++marked;
        }
      }
      if (!line.empty()) lastText = line;
      previous = line;
    }
  }
  EXPECT_EQ(examples, static_cast<int>(run.size()));
  std::cout << "command blocks: " << examples << " run as examples, " << marked << " marked not run\n";
}

}  // namespace
}  // namespace helmsor::test
