/*
 * Checks the connection string built from the "DBE Setting" section for each database product. For
 * writes a fresh "HelmsorS.ini" with an encoded password, loads it through a temporary
 * THelmsorIniS and returns the string. Ordinary values are compared as whole strings; awkward
 * passwords are also parsed back, to show that they stay inside one field. Two quoting styles are
 * involved: double quotes for SQL Server's provider and braces for ODBC.
 */
#include <gtest/gtest.h>

#include "config/ConfigEnv.h"
#include "config/HelmsorINI.h"
#include "config/LibServer.h"
#include "db/ConnectionString.h"

namespace helmsor {
namespace {

class MainConnectionStringTest : public ::testing::Test {
 protected:
  void SetUp() override { env.SetKey("ServerPath", Srv()); }
  std::string Srv() { return env.Root() + "srv/"; }
  // The connection string of a "DBE Setting" section with these lines and
  // the given password.
  std::string For(const std::string& lines, const std::string& password = "pw") {
    // The password has to be encoded here because loading decodes it. The file is replaced on each
    // call, so no key survives from an earlier case, and the lines continue the same section.
    test::WriteFile(Srv() + "HelmsorS.ini", "[DBE Setting]\r\nXXXXXX=" + EncodeSQLSa(password) + "\r\n" + lines);
    return THelmsorIniS().GetConnectionString();
  }
  test::ConfigEnv env;
};

// An ODBC value without its braces.
std::string Unbraced(const std::string& v) {
  // Values that needed no braces come back unchanged, so the caller can compare plain and quoted
  // passwords alike.
  if (v.size() < 2 || v.front() != '{' || v.back() != '}') return v;
  std::string out;
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    out += v[i];
    // Skips the second half of a doubled brace: "{p}}w;}" gives p, one closing brace, w and the
    // semicolon, that is "p}w;".
    if (v[i] == '}') ++i;
  }
  return out;
}

// Has no section header and no MainDBType, so a case can put further keys in front of it and gets
// SQL Server when it names no type.
const char kServer[] = "MainUserName=erp\r\nMainDBName=LEADER\r\nMainServerName=db01\r\nMainConnectionTimeOut=15\r\n";

// The cases also fix the defaults: without keys the connection time-out is 300 and the ODBC
// command time-out 3000. A port appears only when configured, a relative SQLite file is placed
// below the server folder, and the synchronous value loses its outer spaces.
TEST_F(MainConnectionStringTest, OrdinaryValuesPerProduct) {
  struct Case {
    std::string lines, expected;
  } cases[] = {
      {kServer,
       "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=erp;Initial Catalog=LEADER;"
       "Data Source=db01;Auto Translate=False;Connect Timeout=15;Extended Properties=\"Command Timeout=3000\""},
      {"MainDBType=sqlite\r\nMainDBName=data/main.db\r\nMainConnectionTimeOut=30\r\n",
       "Provider=SQLite;Data Source=" + Srv() + "data/main.db;Busy Timeout=30"},
      {"MainDBType=SQLITE\r\nMainDBName=/var/erp/main.db\r\n", "Provider=SQLite;Data Source=/var/erp/main.db;Busy Timeout=300"},
      {"MainDBType=SQLITE\r\nMainDBName=/var/erp/main.db\r\nMainSynchronous= OFF \r\n",
       "Provider=SQLite;Data Source=/var/erp/main.db;Busy Timeout=300;Synchronous=OFF"},
      {std::string("MainDBType=PGSQL\r\nMainServerPort=5433\r\n") + kServer,
       "Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=db01;Port=5433;Database=LEADER;UID=erp;PWD=pw;Connect Timeout=15;Command Timeout=3000;CommLog=0;Debug=0"},
      {std::string("MainDBType=Oracle\r\n") + kServer,
       "Provider=MSDASQL;Driver={Oracle};Server=db01;Database=LEADER;UID=erp;PWD=pw;Connect Timeout=15;Command Timeout=3000"},
      {std::string("MainDBType=DB2\r\nMainODBCDriver=My DB2\r\n") + kServer,
       "Provider=MSDASQL;Driver={My DB2};Server=db01;Database=LEADER;UID=erp;PWD=pw;Connect Timeout=15;Command Timeout=3000"},
      // The configuration may let the PostgreSQL driver write its own log files.
      {std::string("MainDBType=POSTGRESQL\r\nMainODBCLog=Y\r\nMainCommandTimeOut=7\r\n") + kServer,
       "Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=db01;Database=LEADER;UID=erp;PWD=pw;Connect Timeout=15;"
       "Command Timeout=7;CommLog=1;Debug=1"},
      // Naming SQL Server's default driver changes nothing.
      {std::string("MainODBCDriver=ODBC Driver 18 for SQL Server\r\n") + kServer,
       "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=erp;Initial Catalog=LEADER;"
       "Data Source=db01;Auto Translate=False;Connect Timeout=15;Extended Properties=\"Command Timeout=3000\""},
      {std::string("MainODBCDriver=FreeTDS\r\n") + kServer,
       "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=erp;Initial Catalog=LEADER;"
       "Data Source=db01;Auto Translate=False;Connect Timeout=15;Extended Properties=\"Command Timeout=3000\";"
       "ODBC Driver=FreeTDS"},
  };
  for (const Case& c : cases) EXPECT_EQ(For(c.lines), c.expected);
}

TEST_F(MainConnectionStringTest, PasswordsThatNeedQuotingStayOneField) {
  // Each password holds something a parser could take for structure. Unquoted, "a;Provider=x"
  // would end the password at "a" and add a second Provider field.
  const std::string passwords[] = {"a;Provider=x", "say \"hi\"", " lead", "trail ", "{b}race}", "k=v", "'q"};
  const std::string products[] = {"MSSQL", "POSTGRESQL", "SQLITE"};
  for (const std::string& product : products)
    for (const std::string& p : passwords) {
      std::string cs = For("MainDBType=" + product + "\r\n" + kServer, p);
      db::ConnectionString parsed = db::ConnectionString::Parse(cs);
      if (product == "MSSQL") {
        EXPECT_EQ(parsed.Get("Password"), p) << cs;
        // The field count catches a password that splits: nine fields are what this product's
        // string has with an ordinary password.
        EXPECT_EQ(parsed.Items().size(), 9u) << cs;
      } else if (product == "POSTGRESQL") {
        EXPECT_EQ(Unbraced(parsed.Get("PWD")), p) << cs;
        // Ten fields, since kServer sets no port. The parser leaves the ODBC braces in place, so
        // they are removed before comparing.
        EXPECT_EQ(parsed.Items().size(), 10u) << cs;
      } else {
        EXPECT_EQ(parsed.Items().size(), 3u) << cs;
      }
    }
}

// An equals sign, a semicolon, a brace, a double quote or a leading space each force double quotes
// around the value, and inner double quotes are doubled. The password say "hi" is therefore
// written as "say ""hi""".
TEST_F(MainConnectionStringTest, AdoValuesAreQuotedWhereTheyHoldStructure) {
  struct Case {
    std::string password, field;
  } cases[] = {
      {"plain", "Password=plain;"},          {"k=v", "Password=\"k=v\";"},
      {"{braced}", "Password=\"{braced}\";"},
      {"a{b", "Password=\"a{b\";"},          {"a}b", "Password=\"a}b\";"},
      {"say \"hi\"", "Password=\"say \"\"hi\"\"\";"}, {"a;b", "Password=\"a;b\";"},
      {" lead", "Password=\" lead\";"},
  };
  for (const Case& c : cases) {
    std::string cs = For(kServer, c.password);
    // The semicolon in front ties the match to the start of a field; Password is never first,
    // because Provider precedes it.
    EXPECT_NE(cs.find(";" + c.field), std::string::npos) << cs;
  }
}

// A closing brace would end the value early, so it is doubled in the driver name as well as in the
// password. The driver is braced in any case, the password only when its content calls for it.
TEST_F(MainConnectionStringTest, BracesInOdbcValuesAreDoubled) {
  EXPECT_EQ(For(std::string("MainDBType=PGSQL\r\nMainODBCDriver=Odd}Driver\r\n") + kServer, "p}w;"),
            "Provider=MSDASQL;Driver={Odd}}Driver};Server=db01;Database=LEADER;UID=erp;PWD={p}}w;};Connect Timeout=15;Command Timeout=3000;CommLog=0;Debug=0");
}

}  // namespace
}  // namespace helmsor
