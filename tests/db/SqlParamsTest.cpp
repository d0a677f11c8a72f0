#include <gtest/gtest.h>

#include <ostream>

#include "db/SqlParams.h"

namespace helmsor::db {
namespace {

struct ParamCase {
  const char* sql;
  const char* positional;
  std::vector<std::string> names;
};
// Test names show the case, not its bytes.
inline void PrintTo(const ParamCase& p, std::ostream* os) { *os << p.sql; }

class SqlParamsTraps : public ::testing::TestWithParam<ParamCase> {};

TEST_P(SqlParamsTraps, FindsOnlyRealParameters) {
  ParsedSql p = ParseSqlParams(GetParam().sql);
  EXPECT_EQ(p.positional, GetParam().positional);
  EXPECT_EQ(p.names, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqlParamsTraps,
    ::testing::Values(
        ParamCase{"SELECT * FROM T WHERE A=:A AND B = :b_2", "SELECT * FROM T WHERE A=? AND B = ?", {"A", "b_2"}},
        ParamCase{"SELECT ':X' FROM T WHERE A=:A", "SELECT ':X' FROM T WHERE A=?", {"A"}},
        ParamCase{"SELECT 'it''s :X' , :Y", "SELECT 'it''s :X' , ?", {"Y"}},
        ParamCase{"SELECT A::int, :B::text", "SELECT A::int, ?::text", {"B"}},
        ParamCase{"SELECT 1 -- :X here\nFROM T WHERE A=:A", "SELECT 1 -- :X here\nFROM T WHERE A=?", {"A"}},
        ParamCase{"SELECT /* :X\n:Y */ :Z", "SELECT /* :X\n:Y */ ?", {"Z"}},
        ParamCase{"SELECT \"a:B\", [c:D] FROM T WHERE E=:E", "SELECT \"a:B\", [c:D] FROM T WHERE E=?", {"E"}},
        ParamCase{"UPDATE T SET A=:V WHERE B=:V", "UPDATE T SET A=? WHERE B=?", {"V", "V"}},
        ParamCase{"SELECT a : b, ':", "SELECT a : b, ':", {}},
        ParamCase{"SELECT 'open :X", "SELECT 'open :X", {}},
        ParamCase{"INSERT INTO $$AJSTA (A) VALUES (:A)", "INSERT INTO $$AJSTA (A) VALUES (?)", {"A"}}));

}  // namespace
}  // namespace helmsor::db
