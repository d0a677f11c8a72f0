// The product table as the backends and the configuration ask it.
#include <gtest/gtest.h>

#include "db/Product.h"

namespace helmsor {
namespace {

// The same name is put to both lookups because a driver and a server may name one product
// differently. ODBC Driver 18 for SQL Server is found only as a driver and SQLite only as a
// server, while FreeTDS and the empty name are neither.
TEST(ProductTable, DriversAndServersNameTheirProduct) {
  struct Case {
    const char* name;
    int driverOf;  // -1 for none
    int dbmsOf;
  } cases[] = {
      {"PostgreSQL Unicode", kDBTypePostgreSQL, kDBTypePostgreSQL},
      {"PostgreSQL", kDBTypePostgreSQL, kDBTypePostgreSQL},
      {"ODBC Driver 18 for SQL Server", kDBTypeMSSQL, -1},
      {"Microsoft SQL Server", kDBTypeMSSQL, kDBTypeMSSQL},
      {"FreeTDS", -1, -1},
      {"DB2/LINUXX8664", kDBTypeDB2, kDBTypeDB2},
      {"Oracle", kDBTypeOracle, kDBTypeOracle},
      {"SQLite", -1, kDBTypeSQLite},
      {"", -1, -1},
  };
  for (const Case& c : cases) {
    const Product* driver = ProductOfOdbcDriver(c.name);
    const Product* dbms = ProductOfDbmsName(c.name);
    // An unknown name gives a null pointer, turned into -1 here so that the table can state it.
    EXPECT_EQ(driver ? driver->code : -1, c.driverOf) << c.name;
    EXPECT_EQ(dbms ? dbms->code : -1, c.dbmsOf) << c.name;
  }
}

TEST(ProductTable, ConfigurationNamesAndDefaults) {
  EXPECT_EQ(ProductCodeOf("pgsql"), kDBTypePostgreSQL);
  // An unlisted or empty name falls back to SQL Server instead of failing.
  EXPECT_EQ(ProductCodeOf("PARADOX"), kDBTypeMSSQL);
  EXPECT_EQ(ProductCodeOf(""), kDBTypeMSSQL);
  EXPECT_TRUE(ProductFor(kDBTypeSQLite).fileDatabase);
  EXPECT_TRUE(ProductFor(kDBTypeSQLite).attachCompanyDatabase);
  EXPECT_STREQ(ProductFor(kDBTypePostgreSQL).odbcDriver, "PostgreSQL Unicode");
  // Blanks around the company name are trimmed, and a name of blanks alone gives no prefix.
  EXPECT_EQ(ProductPrefix(ProductFor(kDBTypeMSSQL), " DEMO ", false), "DEMO.dbo.");
  EXPECT_EQ(ProductPrefix(ProductFor(kDBTypeDB2), "DEMO", true), "DEMO.");
  EXPECT_EQ(ProductPrefix(ProductFor(kDBTypeOracle), "  ", false), "");
}

}  // namespace
}  // namespace helmsor
