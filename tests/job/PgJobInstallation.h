// A throwaway server installation whose main database is on PostgreSQL: the
// registry file (server folder, substitute services), "HelmsorS.ini" with
// MainDBType=PostgreSQL, the main database (main.sql, tolvan.sql) and the
// company database DEMO as the schema demo, with generated vouchers of every
// source type on request. It serves the conformance suite (Installation) and
// the server's own reliability cases.
#pragma once

#include <string>

#include "db/PgTestServer.h"
#include "job/InstalledJob.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace helmsor::test {

class PgJobInstallation : public InstalledJob {
 public:
  static constexpr const char* kUser = "DS";

  explicit PgJobInstallation(const PgServer& server) : server_(server), db_(server) {
    Create(Ini(server_.user, "", server_.port));
  }
  // The DEMO company with its user and accounting options, as every run needs.
  void AddCompany() {
    Exec("INSERT INTO CMSMA (MA001, MA002) VALUES ('DEMO', 'Demo Co.');"
         "INSERT INTO ADMMF (MF001, MF004) VALUES ('DS', 'FIN');"
         "INSERT INTO ACTMC (MC001, MC014) VALUES ('1', '1')");
  }

  // Rewrites "HelmsorS.ini" for this login and port.
  void WriteIni(const std::string& user, const std::string& password, const std::string& port) {
    InstalledJob::WriteIni(Ini(user, password, port));
  }
  // The same with other time-outs (seconds).
  void WriteIni(const std::string& user, const std::string& password, const std::string& port,
                int connectionTimeOut, int commandTimeOut) {
    install::ServerIni ini = Ini(user, password, port);
    ini.connectionTimeOut = connectionTimeOut;
    ini.commandTimeOut = commandTimeOut;
    InstalledJob::WriteIni(ini);
  }

  // --- Installation
  bool RouteThroughFaultVfs() override { return false; }
  void FailUpdatesOf(const std::string& table, const std::string& keyColumn, const std::string& key) override {
    std::string name = "demo.fail_" + table + "_" + key;
    Exec("CREATE FUNCTION " + name + "() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN IF OLD." + keyColumn +
         " = ''" + key + "'' THEN RAISE EXCEPTION ''update refused by the test''; END IF; RETURN NEW; END'");
    Exec("CREATE TRIGGER fail_" + table + "_" + key + " BEFORE UPDATE ON demo." + table +
         " FOR EACH ROW EXECUTE FUNCTION " + name + "()");
  }
  void FailTransactionsUpdating(const std::string& table, const std::string& keyColumn,
                                const std::string& key) override {
    std::string name = "demo.rollback_" + table + "_" + key;
    Exec("CREATE FUNCTION " + name + "() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN IF OLD." + keyColumn +
         " = ''" + key + "'' THEN RAISE EXCEPTION ''transaction refused by the test''; END IF; RETURN NEW; END'");
    Exec("CREATE CONSTRAINT TRIGGER rollback_" + table + "_" + key + " AFTER UPDATE ON demo." + table +
         " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION " + name + "()");
  }

  // n generated vouchers, each of a source type in turn, with journal header,
  // two lines and the notes document that refers to it; numbered from first.
  void AddVouchers(int n, int first = 1) {
    std::string range = "generate_series(" + std::to_string(first) + "," + std::to_string(first + n - 1) + ") g";
    std::string type = "(ARRAY['NR','NP','81','84','88'])[1 + g % 5]";
    std::string no = "LPAD(g::text, 8, '0')";
    Exec("INSERT INTO demo.AJSTA (TA001, TA002, TA004, TA005, TA006, TA014, TA015, CREATOR, CREATE_DATE, FLAG) "
         "SELECT 'J' || " + type + ", " + no + ", 'V1', " + no + ", '20240510', 'Y', " + type +
         ", 'DS', '20240510093000123', 1 FROM " + range);
    Exec("INSERT INTO demo.ACTTA (TA001, TA002, TA010, FLAG) SELECT 'V1', " + no + ", 'N', 1 FROM " + range);
    Exec("INSERT INTO demo.ACTTB (TB001, TB002, TB003, FLAG) SELECT 'V1', " + no + ", l, 1 FROM " + range +
         ", (VALUES ('0001'), ('0002')) AS lines(l)");
    Exec("INSERT INTO demo.NOTTD (TD001, TD006, TD007) SELECT 'D' || " + no + ", 'V1', " + no + " FROM " + range +
         " WHERE g % 5 = 0");
    Exec("INSERT INTO demo.NOTTB (TB001, TB006, TB007) SELECT 'B' || " + no + ", 'V1', " + no + " FROM " + range +
         " WHERE g % 5 = 1");
    Exec("INSERT INTO demo.NOTTF (TF001, TF002, TF008, TF009) SELECT 'F', " + no + ", 'V1', " + no + " FROM " +
         range + " WHERE g % 5 IN (2, 4)");
    Exec("INSERT INTO demo.NOTTL (TL001, TL002, TL016, TL017) SELECT 'L', " + no + ", 'V1', " + no + " FROM " +
         range + " WHERE g % 5 = 3");
  }

  int64_t Count(const std::string& sql) { return std::stoll(Query(sql).at(0).at(0)); }
  const std::string& DatabaseName() const { return db_.Name(); }

  // Vouchers handled completely: void or deleted, header reset, reference
  // cleared; and the ones left exactly as they were. Anything else is
  // half-done.
  int64_t Done() {
    return Count(
        "SELECT COUNT(*) FROM demo.AJSTA J WHERE J.TA014='N' AND J.TA005='' AND "
        "NOT EXISTS (SELECT 1 FROM demo.ACTTA C WHERE C.TA002=J.TA002 AND C.TA010='N') AND "
        "NOT EXISTS (SELECT 1 FROM demo.NOTTD WHERE TD007=J.TA002) AND "
        "NOT EXISTS (SELECT 1 FROM demo.NOTTB WHERE TB007=J.TA002) AND "
        "NOT EXISTS (SELECT 1 FROM demo.NOTTF WHERE TF009=J.TA002) AND "
        "NOT EXISTS (SELECT 1 FROM demo.NOTTL WHERE TL017=J.TA002)");
  }
  int64_t Untouched() {
    return Count(
        "SELECT COUNT(*) FROM demo.AJSTA J JOIN demo.ACTTA C ON C.TA001=J.TA004 AND C.TA002=J.TA005 "
        "WHERE J.TA014='Y' AND C.TA010='N' AND C.FLAG=1 AND "
        "(SELECT COUNT(*) FROM demo.ACTTB B WHERE B.TB002=C.TA002) = 2 AND "
        "(SELECT COUNT(*) FROM demo.NOTTD WHERE TD007=J.TA002) + (SELECT COUNT(*) FROM demo.NOTTB WHERE TB007=J.TA002)"
        " + (SELECT COUNT(*) FROM demo.NOTTF WHERE TF009=J.TA002) + "
        "(SELECT COUNT(*) FROM demo.NOTTL WHERE TL017=J.TA002) = 1");
  }

  // Writes the parameter file of one run for btsvr and returns its path.
  std::string Params(const std::string& mode, const std::string& logName) {
    std::string path = Root() + "run-" + logName + ".json";
    WriteFile(path, "{\"queue\": \"Q001\", \"company\": \"DEMO\", \"user\": \"DS\", \"job\": [\"VCHX12\", " + mode +
                        ", 0, null, null, null, null, \"Y\", \"\"], \"connection\": \"DEMO\", \"logName\": \"" +
                        logName + "\"}");
    return path;
  }
  // btsvr's run of the job: its exit status and both outputs.
  Finished Btsvr(const std::string& mode, const std::string& logName) {
    return RunProcess({BuiltProgram("btsvr"), "run", "--library", BuiltLibrary("VCHX12S"), "--params",
                       Params(mode, logName)},
                      {.env = {"HELMSOR_REGISTRY=" + RegistryFile()}});
  }

 private:
  install::ServerIni Ini(const std::string& user, const std::string& password, const std::string& port) const {
    install::ServerIni ini;
    ini.dbType = kDBTypePostgreSQL;
    ini.alias = "PG";
    ini.server = server_.host;
    ini.port = port;
    ini.dbName = db_.Name();
    ini.user = user;
    ini.password = password;
    ini.connectionTimeOut = 10;
    ini.commandTimeOut = 120;
    return ini;
  }

  PgServer server_;
  PgTestDatabase db_;
};

}  // namespace helmsor::test
