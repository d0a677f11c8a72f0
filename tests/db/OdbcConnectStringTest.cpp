// ADO connection strings mapped to ODBC ones; no server needed.
#include <gtest/gtest.h>

#include <map>

#include "db/Product.h"
#include "db/backends/odbc/OdbcBackend.h"
#include "helmsor/Exceptions.h"
#include "platform/values/Text.h"

namespace helmsor::db {
namespace {

struct MapCase {
  const char* ado;
  const char* odbc;
  const char* server;
  const char* database;
  long loginTimeout;
  long queryTimeout;
};

class OdbcMapping : public ::testing::TestWithParam<MapCase> {};

TEST_P(OdbcMapping, MapsKeysAndTimeouts) {
  const MapCase& c = GetParam();
  OdbcTarget t = MapOdbcConnectionString(ConnectionString::Parse(c.ado));
  EXPECT_EQ(t.connectString, c.odbc);
  EXPECT_EQ(t.server, c.server);
  EXPECT_EQ(t.database, c.database);
  EXPECT_EQ(t.loginTimeout, c.loginTimeout);
  EXPECT_EQ(t.queryTimeout, c.queryTimeout);
}

INSTANTIATE_TEST_SUITE_P(
    Providers, OdbcMapping,
    ::testing::Values(
        // The configuration's own string for SQL Server.
        MapCase{"Provider=SQLOLEDB.1;Password=s3cr;Persist Security Info=True;User ID=sa;Initial Catalog=HMAIN;"
                "Data Source=DBSRV;Auto Translate=False;Connect Timeout=300;Extended Properties=\"Command Timeout=3000\"",
                "Driver={ODBC Driver 18 for SQL Server};Server=DBSRV;Database=HMAIN;UID=sa;PWD=s3cr", "DBSRV", "HMAIN",
                300, 3000},
        // The driver named in the string; SQL Server's "host,port" stays as it is.
        MapCase{"Provider=SQLNCLI11;Data Source=db1,1433;Initial Catalog=M;User ID=u;Password=p;"
                "ODBC Driver=ODBC Driver 17 for SQL Server",
                "Driver={ODBC Driver 17 for SQL Server};Server=db1,1433;Database=M;UID=u;PWD=p", "db1,1433", "M", -1, -1},
        // FreeTDS takes the port as a key of its own.
        MapCase{"Provider=MSOLEDBSQL;Data Source=db1,1444;Initial Catalog=M;User ID=u;Password=p;ODBC Driver=FreeTDS",
                "Driver={FreeTDS};Server=db1;Port=1444;Database=M;UID=u;PWD=p", "db1,1444", "M", -1, -1},
        // Values that would end their field are braced; braces inside doubled.
        MapCase{"Provider=SQLOLEDB;Data Source=srv;User ID=u;Password=\"a;b}c\";Connect Timeout=x",
                "Driver={ODBC Driver 18 for SQL Server};Server=srv;UID=u;PWD={a;b}}c}", "srv", "", -1, -1},
        MapCase{"Provider=SQLOLEDB;Data Source=srv;Integrated Security=SSPI;Initial Catalog=M",
                "Driver={ODBC Driver 18 for SQL Server};Server=srv;Database=M;Trusted_Connection=Yes", "srv", "M", -1,
                -1},
        // MSDASQL hands its keys to the driver manager.
        // The PostgreSQL driver rolls back the whole transaction on an error,
        // unless the string asks for its own level.
        MapCase{"Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=main;UID=u;PWD=p",
                "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=main;UID=u;PWD=p;Protocol=7.4-0",
                "127.0.0.1", "main", -1, -1},
        MapCase{"Provider=MSDASQL;Driver={PostgreSQL ANSI};Server=h;Protocol=7.4-2", "Driver={PostgreSQL ANSI};Server=h;Protocol=7.4-2",
                "h", "", -1, -1},
        MapCase{"Provider=MSDASQL.1;Data Source=ERPDSN;User ID=u;Password=p;Initial Catalog=M;Connect Timeout=15;"
                "Persist Security Info=False",
                "DSN=ERPDSN;UID=u;PWD=p;DATABASE=M", "ERPDSN", "M", 15, -1},
        MapCase{"Provider=MSDASQL;Extended Properties=\"DSN=ERP;UID=u;Command Timeout=60\"", "DSN=ERP;UID=u", "ERP",
                "", -1, 60},
        // The configuration's form: both time-outs read here, the driver's log
        // switches passed on, the product's own keys added after them.
        MapCase{"Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=h;Database=main;UID=u;PWD=p;"
                "Connect Timeout=5;Command Timeout=3;CommLog=0;Debug=0",
                "Driver={PostgreSQL Unicode};Server=h;Database=main;UID=u;PWD=p;CommLog=0;Debug=0;Protocol=7.4-0",
                "h", "main", 5, 3}));

TEST(OdbcMapping, ServesTheOdbcProvidersOnly) {
  for (const char* p : {"MSDASQL", "msdasql.1", "SQLOLEDB", "SQLOLEDB.1", "SQLNCLI10", "SQLNCLI11", "MSOLEDBSQL",
                        "MSOLEDBSQL19"})
    EXPECT_TRUE(IsOdbcProvider(p)) << p;
  for (const char* p : {"SQLite", "", "OraOLEDB.Oracle", "SQLOLEDB2"}) EXPECT_FALSE(IsOdbcProvider(p)) << p;
  EXPECT_THROW(MapOdbcConnectionString(ConnectionString::Parse("Provider=SQLite;Data Source=x")), EDatabaseError);
}

TEST(OdbcMapping, AStringWithoutDestinationFailsWithoutThePassword) {
  for (const char* cs : {"Provider=SQLOLEDB.1;User ID=sa;Password=Hidden77;Initial Catalog=M",
                         "Provider=MSDASQL;UID=sa;PWD=Hidden77"}) {
    try {
      MapOdbcConnectionString(ConnectionString::Parse(cs));
      ADD_FAILURE() << cs;
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(std::string(e.what()).find("Hidden77"), std::string::npos) << e.what();
    }
  }
}

// The string as a driver manager splits it: "key=value" fields ended by ';',
// a value in braces running to the '}' that is not doubled ("}}" stands for
// '}'). A key given twice keeps its first value, as drivers read it.
std::map<std::string, std::string> DriverView(const std::string& text) {
  std::map<std::string, std::string> keys;
  size_t i = 0;
  while (i < text.size()) {
    size_t eq = text.find('=', i);
    if (eq == std::string::npos) break;
    std::string key = text.substr(i, eq - i), value;
    i = eq + 1;
    if (i < text.size() && text[i] == '{') {
      for (++i; i < text.size(); ++i) {
        if (text[i] == '}' && (i + 1 >= text.size() || text[i + 1] != '}')) break;
        if (text[i] == '}') ++i;
        value += text[i];
      }
      ++i;  // the closing brace
    } else {
      size_t semi = text.find(';', i);
      value = text.substr(i, semi == std::string::npos ? std::string::npos : semi - i);
      i = semi == std::string::npos ? text.size() : semi;
    }
    keys.emplace(UpperCase(key), value);
    if (i < text.size() && text[i] == ';') ++i;
  }
  return keys;
}

// Both builders of the main database's string (SQL Server's ADO form and the
// ODBC form inside MSDASQL), mapped for the driver: each value arrives as it
// was given, and nothing in it becomes a key of its own.
TEST(OdbcMapping, ValuesReachTheDriverExactlyAsGiven) {
  const char* const values[] = {"{x}",   "a;b",    "x}};DSN=evil", "x};DSN=evil", "{",     "}",   "\"a\"",
                                "'a'",   "a\"b'c", " lead",        "trail ",      " both ", "a=b", "{a}b}",
                                "p w d", "plain"};
  for (uint8_t type : {kDBTypeMSSQL, kDBTypePostgreSQL}) {
    const Product& product = ProductFor(type);
    for (const char* value : values) {
      MainDatabaseSettings s;
      s.server = "srv";
      s.database = "M";
      s.user = value;
      s.password = value;
      OdbcTarget t = MapOdbcConnectionString(ConnectionString::Parse(product.connectionString(s, product)));
      std::map<std::string, std::string> seen = DriverView(t.connectString);
      SCOPED_TRACE(std::string(product.name) + " [" + value + "] " + t.connectString);
      EXPECT_EQ(seen["PWD"], value);
      EXPECT_EQ(seen["UID"], value);
      EXPECT_EQ(seen["DATABASE"], "M");
      EXPECT_EQ(t.password, value);
      EXPECT_FALSE(seen.count("DSN"));
    }
  }
}

}  // namespace
}  // namespace helmsor::db
