// A probe module connected to a fresh database on the PostgreSQL test server,
// type code 4, with the company database COMP as the schema comp (installed
// by the installation library); tests skip without the server.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "batch/BatchFixture.h"
#include "db/PgTestServer.h"
#include "db/Product.h"
#include "support/Installation.h"

namespace helmsor::test {

class PgProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PgServer server = PgServer::FromEnvironment();
    if (!server.Available()) GTEST_SKIP() << "no PostgreSQL test server (HELMSOR_TEST_PG_PORT unset)";
    db_ = std::make_unique<PgTestDatabase>(server);
    InstallOnPg(server, db_->Name(), dir_.Path(), {"COMP"});
    probe_.dbBatch.SetConnectionString(db_->ConnectionString());
    probe_.dbBatch.Open();
    probe_.FDBType = kDBTypePostgreSQL;
    probe_.FCompanyID = "C1";
    probe_.FUserID = "U'1";  // a quote in an audit value
    probe_.FUserGroup = "G1";
    probe_.FAuditDate = "20240301101500123";
    probe_.FConnection = "COMP";
  }

  std::string Value(const std::string& sql) {
    TQvADOQuery q(nullptr, "qryCheck");
    q.SetConnection(&probe_.dbBatch);
    q.SQLAdd(sql);
    q.Open();
    return q.Eof() ? "<none>" : q.FieldByName(q.Rows()->ColumnName(0)).AsString();
  }

  TempDir dir_;
  std::unique_ptr<PgTestDatabase> db_;
  TdmProbe probe_;
};

}  // namespace helmsor::test
