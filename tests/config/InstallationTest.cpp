// A server installation described by a registry file and "HelmsorS.ini"
// opens its SQLite main database through the database components.
#include <gtest/gtest.h>

#include "config/HelmsorINI.h"
#include "db/QvADO.h"
#include "support/Installation.h"

namespace helmsor {
namespace {

TEST(InstallationTest, ConnectionStringOpensTheMainDatabase) {
  test::Installation inst;
  inst.ExecMain("INSERT INTO MSGCHT VALUES ('E', '1', 'hello')");
  THelmsorIniS ini;
  ASSERT_EQ(ini.FErrorCode, "");
  EXPECT_EQ(ini.FServerPath, inst.Root());
  EXPECT_EQ(ini.FDBType, kDBTypeSQLite);
  EXPECT_EQ(ini.GetConnectionString(), "Provider=SQLite;Data Source=" + inst.MainDb() + ";Busy Timeout=30;Command Timeout=3000");

  TQvADOConnection conn;
  conn.SetConnectionString(ini.GetConnectionString());
  conn.Open();
  TQvADOQuery q;
  q.SetConnection(&conn);
  q.SQLAdd("SELECT MSG FROM MSGCHT WHERE ID = :id");
  q.ParamByName("id").SetAsString("1");
  q.Open();
  EXPECT_EQ(q.FieldByName("MSG").AsString(), "hello");
  q.Close();
  conn.Close();
}

}  // namespace
}  // namespace helmsor
