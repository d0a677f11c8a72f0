// The file list of a PostgreSQL main database (schema/postgresql/main.sql):
// CheckFileUpdate reads it on the module's connection and updates a listed
// file from a real HTTP server.
#include <gtest/gtest.h>

#include "batch/BatchFixture.h"
#include "db/PgTestServer.h"
#include "support/Downloads.h"
#include "support/FakeEnv.h"
#include "support/Installation.h"
#include "platform/os/Registry.h"
#include "update/CheckFileUpdate.h"

namespace helmsor::test {
namespace {

// The download tests' machine with the upgrader switched on.
class UpgraderEnv : public DownloadEnv {
 public:
  // Without this value DownloadNewFile returns true before it compares anything, and the last step
  // of the test would still find build 1.
  explicit UpgraderEnv(const std::string& root) : DownloadEnv(root) {
    registry_.SetString(RegRoot::LocalMachine, "Software\\ZETQ\\Belvane", "GoAhead", "1");
  }
  const Registry& GetRegistry() override { return registry_; }

 private:
  MemRegistry registry_;
};

class PgFileList : public ::testing::Test {
 protected:
  void SetUp() override {
    PgServer server = PgServer::FromEnvironment();
    // The skip leaves SetUp at once, so db_ stays null and the test body does not run.
    if (!server.Available()) GTEST_SKIP() << "no PostgreSQL test server (HELMSOR_TEST_PG_PORT unset)";
    db_ = std::make_unique<PgTestDatabase>(server);
    InstallOnPg(server, db_->Name(), dir_.Path() + "install/", {});
    probe_.dbBatch.SetConnectionString(db_->ConnectionString());
    probe_.dbBatch.Open();
  }
  void Exec(const std::string& sql) {
    TQvADOQuery q;
    q.SetConnection(&probe_.dbBatch);
    q.SQLAdd(sql);
    q.ExecSQL();
  }

  // dir_ gives env_ its root and scoped_ takes the address of env_, so this order must stay.
  // probe_ comes last and is destroyed first, before the database object its connection depends
  // on.
  TempDir dir_;
  UpgraderEnv env_{dir_.Path()};
  ScopedEnv scoped_{&env_};
  std::unique_ptr<PgTestDatabase> db_;
  TdmProbe probe_;
};

TEST_F(PgFileList, ListedFileIsKeptWhenCurrentAndReplacedWhenNot) {
  HttpServer server;
  std::string file = dir_.Path() + "s_pkg/CustS.so", error;
  WriteFile(file, "build 1");
  EXPECT_TRUE(CheckFileUpdate(file, &error, probe_.dbBatch));  // not listed

  // Nothing is published yet, so a download would fail the check. True here means that the stamp
  // matched despite the time text after it.
  Exec("INSERT INTO FILELIST (FILENAME, PATH, MODIFY) VALUES ('custs.so', '" + server.Url() + "/Pkg', '" +
       StampOf("build 1") + " time:2024-03-07T09:05:04')");
  EXPECT_TRUE(CheckFileUpdate(file, &error, probe_.dbBatch));
  EXPECT_EQ(ReadFile(file), "build 1");

  // DownloadNewFile lower-cases the remote address, so /Pkg and CustS.so are fetched as
  // pkg/custs.so.zip. The entry inside keeps its case because the unpacked file is looked up as
  // CustS.so.
  server.Publish("pkg/custs.so.zip", ZipOf({{"CustS.so", "build 2"}}));
  Exec("UPDATE FILELIST SET MODIFY='" + StampOf("build 2") + "'");
  EXPECT_TRUE(CheckFileUpdate(file, &error, probe_.dbBatch)) << error;
  EXPECT_EQ(ReadFile(file), "build 2");
}

}  // namespace
}  // namespace helmsor::test
