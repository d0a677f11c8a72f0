// The throwaway PostgreSQL server of the tests (scripts/pg-test-server.sh).
//
// The test command starts one shared server and exports its details as
// HELMSOR_TEST_PG_*; tests that need a server skip without them. Every test
// works in a database of its own (PgTestDatabase), so test programs can run
// at the same time. A test that stops the server starts a private one
// (PgPrivateServer) and never touches the shared one. Everything listens on
// 127.0.0.1 only.
#pragma once

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "db/Backend.h"
#include "db/ConnectionString.h"
#include "support/TestSupport.h"

namespace helmsor::test {

// The details of one server, as the script writes them.
struct PgServer {
  std::string dir, host, port, user, database, driver, pwUser, password;

  // From the environment (the shared server); empty port when there is none.
  static PgServer FromEnvironment() {
    auto get = [](const char* name) {
      const char* v = std::getenv(name);
      return std::string(v ? v : "");
    };
    return {get("HELMSOR_TEST_PG_DIR"),     get("HELMSOR_TEST_PG_HOST"),    get("HELMSOR_TEST_PG_PORT"),
            get("HELMSOR_TEST_PG_USER"),    get("HELMSOR_TEST_PG_DATABASE"), get("HELMSOR_TEST_PG_DRIVER"),
            get("HELMSOR_TEST_PG_PW_USER"), get("HELMSOR_TEST_PG_PASSWORD")};
  }
  bool Available() const { return !port.empty(); }

  // An ADO connection string for database db as the trusted test user.
  std::string ConnectionString(const std::string& db) const {
    return "Provider=MSDASQL;Driver={" + driver + "};Server=" + host + ";Port=" + port + ";Database=" + db +
           ";UID=" + user;
  }
  // The same for the password login.
  std::string PasswordConnectionString(const std::string& db, const std::string& pwd) const {
    return "Provider=MSDASQL;Driver={" + driver + "};Server=" + host + ";Port=" + port + ";Database=" + db +
           ";UID=" + pwUser + ";PWD=" + db::QuoteOdbcValue(pwd);
  }
};

inline std::unique_ptr<db::BackendConnection> PgConnect(const std::string& cs) {
  return db::ConnectBackend(db::ConnectionString::Parse(cs));
}

inline void PgExec(db::BackendConnection& c, const std::string& sql) { c.Prepare(sql)->Execute(); }

// A fresh database on a server, dropped with everything in it at the end.
class PgTestDatabase {
 public:
  explicit PgTestDatabase(const PgServer& server) : server_(server) {
    static std::atomic<int> counter{0};
    name_ = "ht_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
            std::to_string(std::rand() % 100000);
    auto admin = PgConnect(server_.ConnectionString(server_.database));
    PgExec(*admin, "CREATE DATABASE " + name_);
    PgExec(*admin, "GRANT ALL ON DATABASE " + name_ + " TO " + server_.pwUser);
  }
  ~PgTestDatabase() {
    try {
      auto admin = PgConnect(server_.ConnectionString(server_.database));
      PgExec(*admin, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {
      // The server may be gone (a private one stopped by its test).
    }
  }
  PgTestDatabase(const PgTestDatabase&) = delete;
  PgTestDatabase& operator=(const PgTestDatabase&) = delete;

  const std::string& Name() const { return name_; }
  std::string ConnectionString() const { return server_.ConnectionString(name_); }
  std::unique_ptr<db::BackendConnection> Connect() const { return PgConnect(ConnectionString()); }

 private:
  PgServer server_;
  std::string name_;
};

// A server of the test's own, which it may pause and resume.
class PgPrivateServer {
 public:
  PgPrivateServer() {
    envFile_ = dir_.Path() + "pg.env";
    if (Script("start") != 0) throw std::runtime_error("pg-test-server.sh start failed");
    std::ifstream in(envFile_);
    std::map<std::string, std::string> v;
    for (std::string line; std::getline(in, line);) {
      // export NAME='value'
      size_t eq = line.find('=');
      if (line.rfind("export ", 0) != 0 || eq == std::string::npos) continue;
      std::string value = line.substr(eq + 1);
      if (value.size() >= 2 && value.front() == '\'') value = value.substr(1, value.size() - 2);
      v[line.substr(7, eq - 7)] = value;
    }
    server_ = {v["HELMSOR_TEST_PG_DIR"],     v["HELMSOR_TEST_PG_HOST"],    v["HELMSOR_TEST_PG_PORT"],
               v["HELMSOR_TEST_PG_USER"],    v["HELMSOR_TEST_PG_DATABASE"], v["HELMSOR_TEST_PG_DRIVER"],
               v["HELMSOR_TEST_PG_PW_USER"], v["HELMSOR_TEST_PG_PASSWORD"]};
  }
  ~PgPrivateServer() { Script("stop"); }
  PgPrivateServer(const PgPrivateServer&) = delete;
  PgPrivateServer& operator=(const PgPrivateServer&) = delete;

  const PgServer& Server() const { return server_; }
  void Pause() { Check(Script("pause"), "pause"); }
  void Resume() { Check(Script("resume"), "resume"); }

 private:
  int Script(const std::string& command) {
    std::string cmd = "'" + SourcePath("scripts/pg-test-server.sh") + "' " + command + " '" + envFile_ +
                      "' >/dev/null 2>&1";
    return std::system(cmd.c_str());
  }
  static void Check(int rc, const std::string& what) {
    if (rc != 0) throw std::runtime_error("pg-test-server.sh " + what + " failed");
  }

  TempDir dir_;
  std::string envFile_;
  PgServer server_;
};

}  // namespace helmsor::test
