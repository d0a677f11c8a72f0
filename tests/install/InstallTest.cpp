// The installation library: what it writes is what the configuration reads,
// the schema step creates every table of a file or none, and it never touches
// a table that is there already.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/HelmsorINI.h"
#include "config/LibServer.h"
#include "db/PgTestServer.h"
#include "install/Database.h"
#include "install/Install.h"
#include "platform/os/Registry.h"
#include "support/FakeEnv.h"
#include "support/TestSupport.h"

namespace helmsor::test {
namespace {

namespace hi = helmsor::install;

// Everything this installation writes stays below dir. The file names are appended without a
// separator, so TempDir::Path() must end in one. dbType keeps its default here, and the tests for
// other products overwrite it.
hi::Installation SQLiteAt(const TempDir& dir) {
  hi::Installation inst;
  inst.registryFile = dir.Path() + "registry.reg";
  inst.registry.serverDir = dir.Path();
  inst.ini.logDir = dir.Path() + "log/";
  inst.companies = {"C1", "C2"};
  return inst;
}

// Goes through the text form instead of handing over the struct, so a test sees the settings as
// RegistryText writes them. The registry file on disk is not read.
MemRegistry RegistryOf(const hi::Installation& inst) { return MemRegistry::Parse(hi::RegistryText(inst.registry)); }

TEST(InstallTest, TheConfigurationReadsWhatWasWritten) {
  TempDir dir;
  hi::Installation inst = SQLiteAt(dir);
  // The quote and the backslash in the folder name must survive the escaping in the registry text.
  // Only the string's way there and back matters here.
  inst.registry.serverDir = dir.Path() + "odd \"folder\\\"/";
  inst.registry.values = {{"ProfileType", "0"}};
  inst.ini.dbType = kDBTypePostgreSQL;
  inst.ini.server = "db.example.com";
  inst.ini.user = "erp";
  // A semicolon and a quote can both end a value early in an ini file or a connection text, so
  // this password shows that the encoding carries them through.
  inst.ini.password = "s3cr;et\"";
  inst.ini.commandTimeOut = 90;
  hi::WriteServerIni(dir.Path(), inst.ini);
  std::string text = ReadFile(dir.Path() + "HelmsorS.ini");
  EXPECT_EQ(text.find(inst.ini.password), std::string::npos) << "the password is stored encoded";
  EXPECT_NE(text.find("XXXXXX=" + EncodeSQLSa(inst.ini.password) + "\r\n"), std::string::npos) << text;
  // Its coding is no secret: the file is the installing user's alone.
  EXPECT_EQ(std::filesystem::status(dir.Path() + "HelmsorS.ini").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  FakeEnv env;
  env.Reg() = RegistryOf(inst);
  std::string path;
  ASSERT_TRUE(env.Reg().ReadString(RegRoot::LocalMachine, kHelmsorRegKey, "ServerPath", &path));
  EXPECT_EQ(path, inst.registry.serverDir);
  // From here on ServerPath must name the folder that HelmsorS.ini was written to, no longer the
  // odd one.
  env.Reg().SetString(RegRoot::LocalMachine, kHelmsorRegKey, "ServerPath", dir.Path());
  // THelmsorIniS takes no arguments, so the fake environment has to be in force before it is
  // constructed.
  ScopedEnv scope(&env);
  THelmsorIniS ini;
  ASSERT_EQ(ini.FErrorCode, "");
  EXPECT_EQ(ini.FDBType, kDBTypePostgreSQL);
  // In row 0, column 1 is the user, column 2 the password decoded again and column 7 the command
  // time-out.
  EXPECT_EQ(ini.FDBSettings.At(0, 1).AsString(), "erp");
  EXPECT_EQ(ini.FDBSettings.At(0, 2).AsString(), inst.ini.password);
  EXPECT_EQ(ini.FDBSettings.At(0, 7).AsInt(), 90);
}

TEST(InstallTest, SQLiteInstallationHasEveryTableWhereARunLooks) {
  TempDir dir;
  hi::Installation inst = SQLiteAt(dir);
  inst.registry.serviceLibDir = "/opt/helmsor/lib";
  hi::Install(inst);
  // The library folder was given without a trailing slash, so the slash before TolvanS.so has to
  // be added when the entry is written.
  EXPECT_NE(ReadFile(inst.registryFile).find("[HKEY_CLASSES_ROOT\\TolvanS.Class1\\InprocServer32]\r\n"
                                             "@=\"/opt/helmsor/lib/TolvanS.so\""),
            std::string::npos);
  MemRegistry reg = RegistryOf(inst);
  // An empty company name opens the main database, any of the listed names that company's own.
  hi::Database main(reg, "");
  for (const char* t : {"MSGCHT", "QVRMC", "FILELIST", "TOLVAN_SYSINFO", "TOLVAN_UDFTIMES"}) EXPECT_TRUE(main.HasTable(t)) << t;
  EXPECT_FALSE(main.HasTable("ACTTA"));
  for (const char* company : {"C1", "C2"}) {
    EXPECT_TRUE(FileExists(dir.Path() + company + ".db"));
    hi::Database db(reg, company);
    for (const char* t : {"ADMMF", "AJSTA", "ACTTA", "ACTTB", "NOTTD", "NOTTL"}) EXPECT_TRUE(db.HasTable(t)) << t;
    EXPECT_FALSE(db.HasTable("MSGCHT"));
  }
}

TEST(InstallTest, ExistingTablesAreNeverTouched) {
  TempDir dir;
  hi::Installation inst = SQLiteAt(dir);
  inst.companies = {};
  // Writes only the ini file. A full hi::Install would create the very tables whose creation is
  // tested below.
  hi::WriteServerIni(dir.Path(), inst.ini);
  MemRegistry reg = RegistryOf(inst);
  // One table of one company is enough to stop the whole installation.
  hi::Database(reg, "C2").Exec("CREATE TABLE NOTTL (X TEXT)");
  try {
    hi::CreateInstallationTables(reg, {"C1", "C2"});
    FAIL() << "an existing table was accepted";
  } catch (const hi::InstallError& e) {
    EXPECT_NE(std::string(e.what()).find("company database C2 already has NOTTL (company.sql)"), std::string::npos)
        << e.what();
  }
  // The main database and C1 precede C2 in the work, so they stay empty only if the refusal comes
  // before any table is kept.
  EXPECT_FALSE(hi::Database(reg, "").HasTable("MSGCHT"));
  EXPECT_FALSE(hi::Database(reg, "C1").HasTable("ADMMF"));
  // Without C2 the same call goes through, which also shows that the refused one left nothing in
  // the way. The company's entry comes last in the result.
  std::vector<hi::Created> made = hi::CreateInstallationTables(reg, {"C1"});
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0].database, "main database");
  EXPECT_EQ(made[0].tables, (std::vector<std::string>{"MSGCHT", "QVRMC", "FILELIST"}));
  EXPECT_EQ(made[2].database, "company database C1");
  EXPECT_EQ(made[2].file, "company.sql");
  // An older ACTTB of another shape, with data.
  hi::Database(reg, "C3").ExecScript("CREATE TABLE ACTTB (X TEXT); INSERT INTO ACTTB VALUES ('kept')");
  try {
    hi::CreateSchemaTables(reg, "company.sql", "C3");
    FAIL() << "an existing table was accepted";
  } catch (const hi::InstallError& e) {
    EXPECT_NE(std::string(e.what()).find("company database C3 already has ACTTB"), std::string::npos) << e.what();
  }
  hi::Database c3(reg, "C3");
  EXPECT_FALSE(c3.HasTable("ACTTA")) << "nothing of the file is created";
  // Column X and its row are still there, so the old table was neither dropped nor replaced.
  EXPECT_EQ(c3.Query("SELECT X FROM ACTTB"), (hi::Rows{{"kept"}}));
  // The call for C1 has filled the main database by now, so running its file again must be
  // refused.
  EXPECT_THROW(hi::CreateSchemaTables(reg, "main.sql"), hi::InstallError);
  EXPECT_THROW(hi::CreateSchemaTables(reg, "company.sql", "C3; DROP TABLE X"), hi::InstallError);
}

TEST(InstallTest, ProductsWithoutAnInstallerAreRefusedByName) {
  for (uint8_t code : {kDBTypeMSSQL, kDBTypeOracle, kDBTypeDB2}) {
    TempDir dir;
    hi::Installation inst = SQLiteAt(dir);
    inst.ini.dbType = code;
    inst.ini.server = "db.example.com";
    try {
      hi::Install(inst);
      // ADD_FAILURE records the failure and lets the loop go on to the next product, where FAIL
      // would leave the test.
      ADD_FAILURE() << "installed on " << ProductFor(code).name;
    } catch (const hi::InstallError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("cannot be installed on ") + ProductFor(code).name),
                std::string::npos)
          << e.what();
    }
    EXPECT_FALSE(FileExists(inst.registryFile)) << "no installation looks complete";
  }
}

TEST(InstallTest, PostgreSQLCompaniesAreSchemasOfTheMainDatabase) {
  PgServer server = PgServer::FromEnvironment();
  if (!server.Available()) GTEST_SKIP() << "no PostgreSQL test server (HELMSOR_TEST_PG_PORT unset)";
  PgTestDatabase database(server);
  TempDir dir;
  hi::Installation inst = SQLiteAt(dir);
  inst.ini.dbType = kDBTypePostgreSQL;
  inst.ini.server = server.host;
  inst.ini.port = server.port;
  inst.ini.user = server.user;
  inst.ini.dbName = database.Name();
  hi::Install(inst);
  MemRegistry reg = RegistryOf(inst);
  hi::Database c2(reg, "C2");
  // PostgreSQL folds unquoted names to lower case, so HasTable is asked in lower case here and in
  // upper case below.
  EXPECT_TRUE(c2.HasTable("ajsta"));
  c2.ExecScript("INSERT INTO ADMMF (MF001) VALUES ('U1'); INSERT INTO ADMMF (MF001) VALUES ('U2')");
  // Counting the rows as c2.admmf from the main database proves that the company is a schema,
  // since PostgreSQL does not reach into another database by such a name.
  EXPECT_EQ(hi::Database(reg, "").Query("SELECT COUNT(*) FROM c2.admmf"), (hi::Rows{{"2"}}));
  EXPECT_FALSE(hi::Database(reg, "").HasTable("ADMMF"));
  EXPECT_THROW(hi::CreateSchemaTables(reg, "company.sql", "C1"), hi::InstallError);
}

}  // namespace
}  // namespace helmsor::test
