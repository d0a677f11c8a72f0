// The conformance suite on PostgreSQL through ODBC: a fresh database on the
// test server for every test, dropped when the program ends. Skipped when the
// test command started no server.
#include <memory>
#include <vector>

#include "DbConformance.h"
#include "db/PgTestServer.h"

namespace helmsor::test {
namespace {

std::string MakePgDatabase(const std::string&) {
  static std::vector<std::unique_ptr<PgTestDatabase>> databases;
  PgServer server = PgServer::FromEnvironment();
  if (!server.Available()) return {};
  databases.push_back(std::make_unique<PgTestDatabase>(server));
  return databases.back()->ConnectionString();
}

BackendCase PostgreSQLCase() {
  return {"PostgreSQL", MakePgDatabase,
          {"CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), AMOUNT DOUBLE PRECISION, STAMP TIMESTAMP(3))"}};
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, DbConformance, ::testing::Values(PostgreSQLCase()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace helmsor::test
