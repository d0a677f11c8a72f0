// A throwaway server installation whose main database is on PostgreSQL: the
// registry file (server folder, substitute services), "HelmsorS.ini" with
// MainDBType=PostgreSQL, the main database (main.sql, tolvan.sql) and the
// company database DEMO as the schema demo, with generated vouchers of every
// source type on request. It serves the conformance suite (Installation) and
// the server's own reliability cases.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "db/PgTestServer.h"
#include "job/Installation.h"
#include "support/TestSupport.h"

namespace helmsor::test {

class PgJobInstallation : public Installation {
 public:
  static constexpr const char* kCompany = "DEMO";
  static constexpr const char* kUser = "DS";

  explicit PgJobInstallation(const PgServer& server) : server_(server), db_(server) {
    main_ = db_.Connect();
    PgRunScript(*main_, "schema/postgresql/main.sql", "public");
    PgRunScript(*main_, "schema/postgresql/tolvan.sql", "public");
    PgRunScript(*main_, "schema/postgresql/company.sql", "demo");
    Reconnect();
    std::filesystem::create_directories(LogDir());
    WriteFile(RegistryFile(),
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\r\n"
              "\"ServerPath\"=\"" + Root() + "\"\r\n\r\n" +
                  Service("TolvanS.Class1", "TolvanS") + Service("Brokma.TxnManager", "BrokmaS") +
                  Service("VardekS.Class1", "VardekS"));
    WriteIni(server_.user, "", server_.port);
  }
  // The DEMO company with its user and accounting options, as every run needs.
  void AddCompany() {
    Exec("INSERT INTO CMSMA (MA001, MA002) VALUES ('DEMO', 'Demo Co.');"
         "INSERT INTO ADMMF (MF001, MF004) VALUES ('DS', 'FIN');"
         "INSERT INTO ACTMC (MC001, MC014) VALUES ('1', '1')");
  }

  // Rewrites "HelmsorS.ini" for this login (encodedPassword as stored) and port.
  void WriteIni(const std::string& user, const std::string& encodedPassword, const std::string& port) {
    WriteFile(Root() + "HelmsorS.ini",
              "[DBE Setting]\r\nMainAlias=PG\r\nMainDBType=PostgreSQL\r\nMainServerName=" + server_.host +
                  "\r\nMainServerPort=" + port + "\r\nMainDBName=" + db_.Name() + "\r\nMainUserName=" + user +
                  "\r\nXXXXXX=" + encodedPassword +
                  "\r\nMainConnectionTimeOut=10\r\nMainCommandTimeOut=120\r\n"
                  "[BATCH Setting]\r\nBATCHPath=" + LogDir() + "\r\n" + batchSettings_);
  }

  // --- Installation
  std::string RegistryFile() const override { return Root() + "registry.reg"; }
  std::string LogDir() const override { return Root() + "log/"; }
  std::string WorkDir() const override { return Root(); }
  void Exec(const std::string& sql) override { RunStatements(*admin_, sql); }
  Rows Query(const std::string& sql) override {
    auto rows = admin_->Prepare(sql)->Query();
    Rows out;
    for (int64_t r = 0; r < rows->RowCount(); ++r) {
      out.emplace_back();
      for (int c = 0; c < rows->ColumnCount(); ++c) out.back().push_back(CellText(rows->Cell(r, c)));
    }
    return out;
  }
  void ExecMain(const std::string& sql) override { RunStatements(*main_, sql); }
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
  void AddBatchSetting(const std::string& line) override {
    batchSettings_ += line + "\r\n";
    WriteIni(server_.user, "", server_.port);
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
  // Connects the checking connection again (after the server came back);
  // unqualified tables are the company's.
  void Reconnect() {
    admin_ = db_.Connect();
    PgExec(*admin_, "SET search_path TO demo");
  }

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
  // The btsvr command line of one run, output to outFile.
  std::string Command(const std::string& mode, const std::string& logName, const std::string& outFile) {
    return "HELMSOR_REGISTRY='" + RegistryFile() + "' '" + BuiltProgram("btsvr") + "' run --library '" +
           BuiltLibrary("VCHX12S") + "' --params '" + Params(mode, logName) + "' >'" + outFile + "' 2>&1";
  }

  const std::string& Root() const { return dir_.Path(); }

 private:
  // Statements separated by ';' outside quotes, sent a few hundred at a time;
  // BEGIN and COMMIT become the connection's own transaction.
  static void RunStatements(db::BackendConnection& c, const std::string& sql) {
    std::string statement, batch;
    int batched = 0;
    bool quoted = false;
    auto send = [&] {
      if (batched) PgExec(c, batch);
      batch.clear();
      batched = 0;
    };
    auto flush = [&] {
      std::string t = statement;
      statement.clear();
      size_t b = t.find_first_not_of(" \t\r\n"), e = t.find_last_not_of(" \t\r\n");
      if (b == std::string::npos) return;
      t = t.substr(b, e - b + 1);
      if (t == "BEGIN" || t == "COMMIT") {
        send();
        return t == "BEGIN" ? c.Begin() : c.Commit();
      }
      batch += t + ";\n";
      if (++batched == 500) send();
    };
    for (char ch : sql) {
      if (ch == '\'') quoted = !quoted;
      if (ch == ';' && !quoted) flush();
      else statement += ch;
    }
    flush();
    send();
  }
  static std::string CellText(const db::CellView& c) {
    switch (c.kind) {
      case db::CellKind::Null: return "";
      case db::CellKind::Integer: return std::to_string(c.i);
      case db::CellKind::Float: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", c.f);
        return buf;
      }
      default: return std::string(c.text);
    }
  }

  static std::string Service(const std::string& progID, const std::string& lib) {
    return "[HKEY_CLASSES_ROOT\\" + progID + "\\InprocServer32]\r\n@=\"" + BuiltLibrary(lib) + "\"\r\n\r\n";
  }

  TempDir dir_;
  PgServer server_;
  PgTestDatabase db_;
  std::string batchSettings_;  // lines added to [BATCH Setting]
  std::unique_ptr<db::BackendConnection> main_, admin_;
};

}  // namespace helmsor::test
