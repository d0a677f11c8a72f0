// The conformance suite on SQLite: a database file in the test's folder.
#include "DbConformance.h"

namespace helmsor::test {
namespace {

std::string MakeSQLiteDatabase(const std::string& dir) {
  const std::string file = dir + "main.db";
  TQvADOConnection create(nullptr, "dbCreate");
  create.SetConnectionString("Provider=SQLite;Data Source=" + file + ";Mode=Create");
  create.Open();
  return "Provider=SQLite;Data Source=" + file;
}

BackendCase SQLiteCase() {
  return {"SQLite", MakeSQLiteDatabase,
          {"CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), AMOUNT FLOAT, STAMP TEXT)"}};
}

INSTANTIATE_TEST_SUITE_P(SQLite, DbConformance, ::testing::Values(SQLiteCase()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace helmsor::test
