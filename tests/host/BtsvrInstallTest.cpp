// btsvr install and check, as an administrator uses them: an empty SQLite or
// PostgreSQL installation gets its tables, a second install touches nothing,
// a run then cancels a demo-sized sample, and check names every fault of a
// broken installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "BtsvrRun.h"
#include "config/LibServer.h"
#include "db/PgTestServer.h"
#include "services/Registration.h"
#include "support/ServerRegistration.h"

namespace helmsor::test {
namespace {

// CompanySample makes this many vouchers, and InstallThenRun expects the run to report as many
// cancelled.
constexpr int kVouchers = 18;

// The rows a run needs, written for a company table prefix (empty for a
// database of its own, "demo." for a schema).
std::string CompanySample(const std::string& p) {
  // Each statement ends in a semicolon and a newline because Exec splits the script at exactly
  // that pair; a last statement without it would be left out silently.
  std::string sql = "INSERT INTO " + p + "CMSMA (MA001, MA002) VALUES ('DEMO', 'Demo Co.');\n" +
                    "INSERT INTO " + p + "ADMMF (MF001, MF004) VALUES ('DS', 'FIN');\n" +
                    "INSERT INTO " + p + "ACTMC (MC001, MC014) VALUES ('01', '1');\n";
  for (int i = 1; i <= kVouchers; ++i) {
    // The numbers run from 'V1001' to 'V1018', with their quotes, so that n fits into the
    // statements as it is. The same number goes into AJSTA, ACTTA, ACTTB and NOTTD and ties the
    // four rows of one voucher together.
    std::string n = "'V" + std::to_string(1000 + i) + "'";
    sql += "INSERT INTO " + p + "AJSTA (TA001, TA002, TA004, TA005, TA006, TA014, TA015) VALUES ('NR01', " + n +
           ", 'V100', " + n + ", '20240510', 'Y', 'NR');\n";
    sql += "INSERT INTO " + p + "ACTTA (TA001, TA002, TA010) VALUES ('V100', " + n + ", 'N');\n";
    sql += "INSERT INTO " + p + "ACTTB (TB001, TB002, TB003) VALUES ('V100', " + n + ", '0001');\n";
    // TD001 only has to differ from row to row (NR1 to NR18); the voucher is named by TD006 and
    // TD007.
    sql += "INSERT INTO " + p + "NOTTD (TD001, TD006, TD007) VALUES ('NR" + std::to_string(i) + "', 'V100', " + n +
           ");\n";
  }
  return sql;
}

// These rows belong to the main database, so they carry no company prefix on either kind of
// database; the company stands in a column instead.
const char kMainSample[] =
    "INSERT INTO TOLVAN_SYSINFO (COMPANY, NAME, VALUE) VALUES ('DEMO', 'sys019', '2024');\n"
    "INSERT INTO TOLVAN_SYSINFO (COMPANY, NAME, VALUE) VALUES ('DEMO', 'sys015', '05');\n";

// Runs a script one statement at a time, in the order written. The first statement that throws
// ends it, and those before it have already been executed.
void Exec(db::BackendConnection& c, const std::string& sql) {
  // end is the place of the semicolon, so the statement is passed on without it, and start moves
  // on by two, past the newline. Text after the last such pair is not run, and a literal holding
  // the pair would be cut in two.
  size_t start = 0;
  for (size_t end; (end = sql.find(";\n", start)) != std::string::npos; start = end + 2)
    c.Prepare(sql.substr(start, end - start))->Execute();
}

// An installation folder with its registry file and configuration, and no
// database yet.
class EmptyInstallation {
 public:
  // Writes the registry file alone. The configuration depends on the database under test, so
  // WriteIni has to be called before Install. The paths pass through RegistryQuoted because a
  // backslash inside a quoted registry file value must be doubled.
  EmptyInstallation() {
    WriteFile(Registry(), "Windows Registry Editor Version 5.00\r\n\r\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\r\n"
                          "\"ServerPath\"=" + services::RegistryQuoted(Root()) + "\r\n\r\n"
                          "[HKEY_CLASSES_ROOT\\TolvanS.Class1\\InprocServer32]\r\n"
                          "@=" + services::RegistryQuoted(BuiltLibrary("TolvanS")) + "\r\n");
  }
  std::string Root() const { return dir_.Path(); }
  std::string Registry() const { return Root() + "registry.reg"; }
  // Replaces the whole file, so settings of an earlier call do not survive. dbe has to end with a
  // line break of its own, or the next section's header would run into its last setting.
  void WriteIni(const std::string& dbe) const {
    WriteFile(Root() + "HelmsorS.ini", "[DBE Setting]\r\n" + dbe + "[BATCH Setting]\r\nBATCHPath=log/\r\n");
  }
  // Install, Check and RunAll are fixed to the company DEMO; tests that need another company call
  // Btsvr themselves.
  Outcome Install() const { return Btsvr("install --registry " + Registry() + " --company DEMO"); }
  Outcome Check() const { return Btsvr("check --registry " + Registry() + " --company DEMO"); }
  // Cancels every voucher of the sample.
  Outcome RunAll() const {
    // Source and filters are all set to take everything, so the run selects whatever the sample
    // put in and the number it reports can be compared with kVouchers.
    WriteFile(Root() + "all.json", R"({"queue": "Q", "company": "DEMO", "user": "DS", "connection": "DEMO",
      "logName": "1", "job": {"cancel": "void", "source": "all", "journalType": {"all": true},
      "journalNumber": {"all": true}, "created": {"all": true}, "creator": {"all": true}}})");
    return Btsvr("run --library " + BuiltLibrary("VCHX12S") + " --params " + Root() + "all.json --registry " +
                 Registry());
  }

 private:
  TempDir dir_;
};

// The steps that SQLite and PostgreSQL share; only the way the sample gets in differs, hence the
// callback. The steps build on each other: the refused and the second install need the first one's
// tables, and the run needs the sample.
void InstallThenRun(const EmptyInstallation& inst, const std::function<void()>& addSample) {
  Outcome first = inst.Install();
  // A failed ASSERT leaves this helper only; the calling test still goes on with the lines after
  // its call.
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("created table AJSTA in the company database DEMO"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("created table MSGCHT in the main database"), std::string::npos) << first.out;

  // The same company again is refused for its own tables; the main
  // database's being there is no reason.
  Outcome again = inst.Install();
  EXPECT_EQ(again.status, 73) << again.out;
  EXPECT_NE(again.out.find("company database DEMO already has "), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("has MSGCHT"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("no table was created"), std::string::npos) << again.out;

  // A second company joins the installation.
  Outcome second = Btsvr("install --registry " + inst.Registry() + " --company C2");
  EXPECT_EQ(second.status, 0) << second.out;
  EXPECT_NE(second.out.find("created table AJSTA in the company database C2"), std::string::npos) << second.out;
  // The main database is already complete, so its tables are reported as kept and only those of C2
  // are created.
  EXPECT_NE(second.out.find("kept the tables of schema/"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("created table MSGCHT"), std::string::npos) << second.out;
  Outcome checkSecond = Btsvr("check --registry " + inst.Registry() + " --company C2");
  EXPECT_EQ(checkSecond.status, 0) << checkSecond.out;

  // DEMO is checked after its own refused install and after C2 has joined, so this also shows that
  // neither of them harmed it.
  Outcome check = inst.Check();
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("check: no problems"), std::string::npos) << check.out;

  // The sample comes after the checks: tables without rows must already pass, and the repeated
  // install has to be refused because of the tables, not because of data in them.
  addSample();
  Outcome run = inst.RunAll();
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Cancelled " + std::to_string(kVouchers) + " vouchers"), std::string::npos) << run.out;
}

TEST(BtsvrInstall, EmptySQLiteInstallationThenARun) {
  EmptyInstallation inst;
  inst.WriteIni("MainDBType=SQLITE\r\nMainDBName=main.db\r\n");
  InstallThenRun(inst, [&] {
    // MainDBName is a relative name, and the file is expected in the installation folder, where
    // the company's DEMO.db lies beside it.
    auto main = db::ConnectBackend(db::ConnectionString::Parse("Provider=SQLite;Data Source=" + inst.Root() + "main.db"));
    Exec(*main, kMainSample);
    auto company =
        db::ConnectBackend(db::ConnectionString::Parse("Provider=SQLite;Data Source=" + inst.Root() + "DEMO.db"));
    // The company has a database file of its own, so its tables need no prefix.
    Exec(*company, CompanySample(""));
  });
  // A main database with only a part of its tables is no installation to
  // build on: refused, naming what is there, and nothing made.
  auto main = db::ConnectBackend(db::ConnectionString::Parse("Provider=SQLite;Data Source=" + inst.Root() + "main.db"));
  // Both DEMO and C2 are installed by now, so this takes one table out of a complete main
  // database. C3 is a new company with no tables of its own, which leaves the main database as the
  // only reason to refuse.
  main->Prepare("DROP TABLE QVRMC")->Execute();
  Outcome partial = Btsvr("install --registry " + inst.Registry() + " --company C3");
  EXPECT_EQ(partial.status, 73) << partial.out;
  EXPECT_NE(partial.out.find("main database already has MSGCHT, FILELIST (main.sql) but not the rest of its tables"),
            std::string::npos)
      << partial.out;
  EXPECT_NE(partial.out.find("no table was created"), std::string::npos) << partial.out;
}

// Here one database holds everything: the main tables are reached without a prefix and the
// company's through the schema demo. Therefore a single connection can run both samples. Without a
// test server the test is skipped, not failed.
TEST(BtsvrInstall, EmptyPostgreSQLInstallationThenARun) {
  PgServer server = PgServer::FromEnvironment();
  if (!server.Available()) GTEST_SKIP() << "no PostgreSQL test server (HELMSOR_TEST_PG_PORT unset)";
  PgTestDatabase database(server);
  EmptyInstallation inst;
  inst.WriteIni("MainDBType=POSTGRESQL\r\nMainServerName=" + server.host + "\r\nMainServerPort=" + server.port +
                "\r\nMainDBName=" + database.Name() + "\r\nMainUserName=" + server.user +
                "\r\nMainODBCDriver=" + server.driver + "\r\n");
  InstallThenRun(inst, [&] {
    auto c = database.Connect();
    Exec(*c, kMainSample);
    Exec(*c, CompanySample("demo."));
  });
}

// Installs once, then lets each case spoil one thing and compares the status and the line that
// check prints for it.
TEST(BtsvrCheck, EachFaultIsNamed) {
  EmptyInstallation good;
  good.WriteIni("MainDBType=SQLITE\r\nMainDBName=main.db\r\n");
  ASSERT_EQ(good.Install().status, 0);
  // Copies of the good state, taken after the install. The loop writes them back before each case,
  // so faults do not add up. DEMO.db is not among them.
  std::string registry = ReadFile(good.Registry()), ini = ReadFile(good.Root() + "HelmsorS.ini");
  std::string mainDb = ReadFile(good.Root() + "main.db");
  struct Case {
    const char* fault;
    // Runs in the loop after the good state is back, not when the table is built; the lambdas
    // refer to good and registry, which outlive it.
    std::function<void()> breakIt;
    // 69 in the two cases where the settings can be read but the main database cannot be opened,
    // 78 in the others.
    int status;
    std::string line;
    std::string absent = {};  // advice that would be wrong here
  } cases[] = {
      {"registry file missing", [&] { std::filesystem::remove(good.Registry()); }, 78,
       "PROBLEM  registry file: cannot read registry file " + good.Registry() + ": No such file or directory"},
      {"registry file is a folder",  // the reason is the system's ("Is a directory", "Access is denied.")
       [&] {
         // The file has to go first, as a folder cannot be created under a name that a file still
         // holds.
         std::filesystem::remove(good.Registry());
         std::filesystem::create_directory(good.Registry());
       },
       78, "PROBLEM  registry file: cannot read registry file " + good.Registry() + ": "},
      {"no installation key",
       [&] { WriteFile(good.Registry(), "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n"); },
       78, "PROBLEM  installation key"},
      {"Windows ServerPath",
       [&] {
         // In the file the value reads "D:\\ERP\\" with doubled backslashes, which stands for the
         // folder D:\ERP on a Windows drive.
         WriteFile(good.Registry(), "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\QVR"
                                    "\\Helmsor]\r\n\"ServerPath\"=\"D:\\\\ERP\\\\\"\r\n");
       },
       78, "is not a folder on this machine"},
      {"HelmsorS.ini missing", [&] { std::filesystem::remove(good.Root() + "HelmsorS.ini"); }, 78,
       "PROBLEM  HelmsorS.ini"},
      {"unknown database type", [&] { good.WriteIni("MainDBType=SQLIGHT\r\nMainDBName=main.db\r\n"); }, 78,
       "PROBLEM  database type: MainDBType=SQLIGHT"},
      {"mistyped database file", [&] { good.WriteIni("MainDBType=SQLITE\r\nMainDBName=mian.db\r\n"); }, 69,
       "(btsvr install creates the database files)"},
      {"damaged main database", [&] { WriteFile(good.Root() + "main.db", std::string(4096, 'x')); }, 69,
       "PROBLEM  connection: SQLite error 26 (file is not a database)", "install creates"},
      {"password that cannot be decoded",
       [&] { good.WriteIni("MainDBType=SQLITE\r\nMainDBName=main.db\r\nXXXXXX=zz\r\n"); }, 78,
       "password cannot be decoded"},
      {"log folder below a file",
       [&] {
         // Written out here because WriteIni fixes BATCHPath to log/. A path that leads through a
         // plain file cannot be created by any user, so the case also holds when the tests run
         // with full rights, where a write-protected folder would not stop them.
         WriteFile(good.Root() + "HelmsorS.ini", "[DBE Setting]\r\nMainDBType=SQLITE\r\nMainDBName=main.db\r\n"
                                                 "[BATCH Setting]\r\nBATCHPath=HelmsorS.ini/log/\r\n");
       },
       78,
       "PROBLEM  log folder: " + good.Root() + "HelmsorS.ini/log/ cannot be created: " + good.Root() +
           "HelmsorS.ini is a file, not a folder"},
      {"service library gone",
       [&] {
         // The section is added to the good registry, so TolvanS stays registered and only the
         // added service points to a file that does not exist.
         WriteFile(good.Registry(), registry + "[HKEY_CLASSES_ROOT\\VardekS.Class1\\InprocServer32]\r\n@=\"" +
                                        good.Root() + "VardekS.so\"\r\n");
       },
       78, "PROBLEM  service VardekS.Class1: registered as"},
      {"Tolvan not registered",
       [&] {
         // Cuts the text at its first class key. The installation key stands before it and stays,
         // so check still finds the folder and gets as far as the services.
         WriteFile(good.Registry(), registry.substr(0, registry.find("[HKEY_CLASSES_ROOT")));
         UnregisterServer(BuiltLibrary("TolvanS"));  // what install registered with COM (Windows)
       },
       78, "PROBLEM  service TolvanS.Class1: not registered"},
      // Last: the company database stays empty.
      {"company database without tables", [&] { WriteFile(good.Root() + "DEMO.db", ""); }, 78,
       "lacks the job's tables (btsvr install --company DEMO creates them)"},
  };
  for (const Case& c : cases) {
    // An earlier case may have left a folder in this place, which could not be written over.
    // remove takes an empty folder as well as a file, and it is no error when the missing-file
    // case has left nothing.
    std::filesystem::remove(good.Registry());
    WriteFile(good.Registry(), registry);
    WriteFile(good.Root() + "main.db", mainDb);
    WriteFile(good.Root() + "HelmsorS.ini", ini);
    c.breakIt();
    Outcome o = good.Check();
    EXPECT_EQ(o.status, c.status) << c.fault << "\n" << o.out;
    EXPECT_NE(o.out.find(c.line), std::string::npos) << c.fault << "\n" << o.out;
    // find with an empty text gives 0 and not npos, so without this condition each case that sets
    // no absent would fail.
    if (!c.absent.empty()) {
      EXPECT_EQ(o.out.find(c.absent), std::string::npos) << c.fault << "\n" << o.out;
    }
  }
}

// A HelmsorS.ini that holds a password is the administrators' alone: check
// warns when every user may read it, without calling it a problem.
TEST(BtsvrCheck, WarnsWhenAPasswordIsReadableByEveryUser) {
  EmptyInstallation inst;
  // The file holds the encoded form, while the last check in the loop looks for the plain s3cret:
  // the output must not show the decoded password, with or without the warning.
  inst.WriteIni("MainDBType=SQLITE\r\nMainDBName=main.db\r\nXXXXXX=" + EncodeSQLSa("s3cret") + "\r\n");
  ASSERT_EQ(inst.Install().status, 0);
  const std::string file = inst.Root() + "HelmsorS.ini";
  // The leading zero makes these octal: 0644 lets every user read the file and must bring the
  // warning, 0600 leaves it to the owner and must not.
  for (auto [perms, warned] : {std::pair{std::filesystem::perms(0644), true}, {std::filesystem::perms(0600), false}}) {
    std::filesystem::permissions(file, perms);
    Outcome o = inst.Check();
    EXPECT_EQ(o.status, 0) << o.out;
    // The comparison gives true when the warning is there, so the one line checks its presence in
    // the first round and its absence in the second.
    EXPECT_EQ(o.out.find("WARNING  HelmsorS.ini: " + file + " holds the main database's password") != std::string::npos,
              warned)
        << o.out;
    EXPECT_EQ(o.out.find("s3cret"), std::string::npos) << o.out;
  }
}

// The PostgreSQL driver's own log holds the password: check says so, and the
// driver's Logdir (the remedy the README gives) keeps the log in a private
// folder instead of /tmp.
TEST(BtsvrCheck, RemindsThatTheDriverLogHoldsThePasswordAndItsLogdirKeepsIt) {
  // Nothing is installed here and the status is not looked at: the test needs no server, only
  // check's warning and the driver's attempt to connect.
  EmptyInstallation inst;
  const std::string logs = inst.Root() + "odbclog/", sys = inst.Root() + "odbcsys/";
  std::filesystem::create_directories(logs);
  std::string drivers = ReadFile("/etc/odbcinst.ini");
  // The Logdir line goes in directly after this header's line, so that it belongs to this driver's
  // section; the driver's other settings are kept from the system's file.
  size_t at = drivers.find("[PostgreSQL Unicode]");
  if (at == std::string::npos) GTEST_SKIP() << "no PostgreSQL Unicode driver in /etc/odbcinst.ini";
  // The driver keeps the whole log file name in 80 bytes: a long folder
  // silently gives no log at all, so the test's is named from its own folder.
  drivers.insert(drivers.find('\n', at) + 1, "Logdir=odbclog\n");
  WriteFile(sys + "odbcinst.ini", drivers);
  inst.WriteIni("MainDBType=POSTGRESQL\r\nMainServerName=127.0.0.1\r\nMainServerPort=1\r\nMainDBName=x\r\n"
                "MainUserName=u\r\nMainODBCLog=Y\r\n");
  // ODBCSYSINI makes unixODBC read the changed odbcinst.ini instead of the one in /etc. The
  // working folder is the installation's, so the relative Logdir=odbclog leads to the folder in
  // logs.
  Outcome o = Btsvr("check --registry " + inst.Registry(), {.env = {"ODBCSYSINI=" + sys}, .dir = inst.Root()});
  EXPECT_NE(o.out.find("WARNING  MainODBCLog: Y: the ODBC driver logs every connection string, password included"),
            std::string::npos)
      << o.out;
  // The folder was created empty, so a file in it shows that the driver really logged there; the
  // warning alone would not prove that.
  EXPECT_FALSE(std::filesystem::is_empty(logs)) << o.out << drivers;
}

}  // namespace
}  // namespace helmsor::test
