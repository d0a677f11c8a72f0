// A job that cannot tell whether a unit took effect (the framework's default
// check, here the test job's): the unit whose commit's answer was lost stays
// in doubt even once the connection is back; the run goes on, and btsvr says
// so with status 2. On PostgreSQL, through a proxy that drops the link right
// after the second unit's COMMIT went out.
#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <string>

#include "BtsvrRun.h"
#include "db/PgTestServer.h"
#include "support/Installation.h"
#include "support/TcpProxy.h"

namespace helmsor::test {
namespace {

TEST(BtsvrInDoubt, JobThatCannotTellLeavesTheUnitInDoubtAndTheRunGoesOn) {
  PgServer server = PgServer::FromEnvironment();
  if (!server.Available()) GTEST_SKIP() << "no PostgreSQL test server (HELMSOR_TEST_PG_PORT unset)";
  PgTestDatabase db(server);
  TempDir dir;
  InstallOnPg(server, db.Name(), dir.Path(), {"COMP"});
  auto c = db.Connect();
  PgExec(*c, "CREATE TABLE comp.ITEMS (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), DONE INTEGER DEFAULT 0, "
             "COMPANY VARCHAR(20) DEFAULT '', CREATOR VARCHAR(20) DEFAULT '', USR_GROUP VARCHAR(20) DEFAULT '', "
             "CREATE_DATE VARCHAR(17) DEFAULT '', MODIFIER VARCHAR(20) DEFAULT '', MODI_DATE VARCHAR(17) DEFAULT '', "
             "FLAG INTEGER DEFAULT 1)");
  PgExec(*c, "INSERT INTO comp.ITEMS (ID, NAME) SELECT g, 'item' || g FROM generate_series(1, 5) g");

  TcpProxy proxy(server.host, server.port);
  std::string ini = ReadFile(dir.Path() + "HelmsorS.ini");
  WriteFile(dir.Path() + "HelmsorS.ini",
            std::regex_replace(ini, std::regex("MainServerPort=[^\r\n]*"), "MainServerPort=" + proxy.Port()));
  proxy.CutAt("COMMIT", 2, TcpProxy::Cut::AfterForwarding, "DONE=1");

  std::string params = dir.Path() + "run.json";
  WriteFile(params, R"({"queue": "Q", "company": "C1", "user": "U1", "connection": "COMP", "logName": "1", )"
                    R"("job": ["", "rows", null, null, null, null, "Y", ""]})");
  Outcome o = Btsvr("run --library " + BuiltLibrary("TestJobS") + " --params " + params,
                    {.env = {"HELMSOR_REGISTRY=" + dir.Path() + "registry.reg"}});
  EXPECT_EQ(proxy.Cuts(), 1);
  EXPECT_EQ(o.status, 2) << o.out;
  EXPECT_EQ(o.out.rfind("Committed 4 records, 1 in doubt: see ", 0), 0u) << o.out;
  EXPECT_NE(o.out.find("\nselected 5, committed 4, rolled back 0, in doubt 1, skipped 0, failed before 0, not reached 0\n"),
            std::string::npos)
      << o.out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(o.out, m, std::regex("results file: ([^\n]*)"))) << o.out;
  const std::string results = ReadFile(m[1]);
  const std::regex inDoubt("\"outcome\":\"in_doubt\"");
  EXPECT_EQ(std::distance(std::sregex_iterator(results.begin(), results.end(), inDoubt), std::sregex_iterator()), 1)
      << results;
  // The commit reached the server: the database holds all five.
  auto rows = c->Prepare("SELECT CAST(COUNT(*) AS TEXT) FROM comp.ITEMS WHERE DONE = 1")->Query();
  EXPECT_EQ(std::string(rows->Cell(0, 0).text), "5");
}

}  // namespace
}  // namespace helmsor::test
