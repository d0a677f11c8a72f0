// The behaviour every database backend owes the components, written once and
// run for each backend: instantiate DbConformance with a BackendCase.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/QvADO.h"
#include "support/TestSupport.h"

namespace helmsor::test {

struct BackendCase {
  std::string name;
  // Makes a fresh, empty database for one test (dir is the test's temporary
  // folder) and returns its connection string; an empty text skips the test
  // (the backend's server is not reachable here).
  std::function<std::string(const std::string& dir)> makeDatabase;
  // Creates T(ID integer primary key, NAME text of 40, AMOUNT float,
  // STAMP date-time) on a connection to that database.
  std::vector<std::string> createTables;
};
// Test names show the case, not its bytes.
inline void PrintTo(const BackendCase& p, std::ostream* os) { *os << p.name; }

class DbConformance : public ::testing::TestWithParam<BackendCase> {
 protected:
  void SetUp() override;
  // A new connection to the test's database, open.
  std::unique_ptr<TQvADOConnection> Connect();
  // Runs one statement on the fixture's connection.
  void Exec(const std::string& sql);
  int64_t Count(TQvADOConnection& c, const std::string& where = "");

  TempDir dir_;
  std::string connectionString_;
  std::unique_ptr<TQvADOConnection> db_;
};

}  // namespace helmsor::test
