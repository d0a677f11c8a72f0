// "btsvr run" on an installation whose main database is PostgreSQL: the
// batch server's own program cancels the vouchers through the ODBC driver
// (on Windows through odbc32), each voucher done completely.
#include <gtest/gtest.h>

#include "job/JobRunner.h"
#include "job/PgJobInstallation.h"

namespace helmsor::test {
namespace {

TEST(PgBtsvrRun, CancelsTheVouchersThroughTheOdbcDriver) {
  PgServer server = PgServer::FromEnvironment();
  if (!server.Available()) GTEST_SKIP() << "no PostgreSQL test server (HELMSOR_TEST_PG_PORT unset)";
  PgJobInstallation inst(server);
  inst.AddCompany();
  inst.AddVouchers(6);
  int status = -1;
  Outcome o = RunBtsvr(inst, JobArgs{}, "0001", {}, &status);
  ASSERT_EQ(status, 0) << o.error;
  EXPECT_EQ(o.commits, 6) << o.message;
  EXPECT_EQ(o.rollbacks, 0) << o.message;
  EXPECT_EQ(inst.Done(), 6);
  EXPECT_EQ(inst.Untouched(), 0);
}

}  // namespace
}  // namespace helmsor::test
