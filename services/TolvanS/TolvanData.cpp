// The Tolvan substitute's database work: its settings in the main database
// and the SELECTs it runs on a company database for its callers.
#include <memory>
#include <string>
#include <vector>

#include "TolvanS.h"
#include "config/HelmsorINI.h"
#include "db/Product.h"
#include "db/QvADO.h"
#include "helmsor/Exceptions.h"
#include "lib/StrUtils.h"
#include "platform/values/Text.h"

namespace helmsor::tolvan {

namespace {

// A connection to the main database of the server configuration.
struct MainDatabase {
  TQvADOConnection conn;
  // Not owned; set from ProductFor before the connection is opened.
  const Product* product = nullptr;

  // Finishes with an open connection or throws. what is the calling function's name, used in the
  // message about a missing configuration.
  explicit MainDatabase(const std::string& what) {
    THelmsorIniS ini;
    if (!ini.FErrorCode.empty() || !ini.FDBSettings.IsArray())
      throw Exception(std::string(kProgID) + ": " + what + ": no server configuration (registry key \"" +
                      kHelmsorRegKey + "\")");
    product = &ProductFor(ini.FDBType);
    conn.SetConnectionString(ini.GetConnectionString());
    conn.Open();
  }
};

// Raises the failure of a database call with the function in front of it.
template <class F>
auto Guarded(const std::string& what, F body) {
  try {
    return body();
  } catch (const Exception& e) {
    // A message that already starts with the program identifier, such as MainDatabase's own,
    // passes unchanged, so the prefix is not doubled. Exceptions of types not derived from
    // Exception are not caught here.
    if (e.Message().rfind(kProgID, 0) == 0) throw;
    throw Exception(std::string(kProgID) + ": " + what + ": " + e.Message());
  }
}

}  // namespace

Variant ReadSysInfo(const std::string& company) {
  return Guarded("GetSysInfo", [&] {
    // Declared before the query, so it is destroyed after it: the query holds a pointer to this
    // connection.
    MainDatabase db("GetSysInfo");
    TQvADOQuery q(nullptr, "qrySysInfo");
    q.SetConnection(&db.conn);
    q.SetSQLText("SELECT NAME, VALUE FROM TOLVAN_SYSINFO WHERE COMPANY=:COMPANY ORDER BY NAME");
    q.ParamByName("COMPANY").SetAsString(company);
    q.Open();
    // Collected first because the array's bounds need the row count.
    std::vector<std::pair<std::string, std::string>> rows;
    for (q.First(); !q.Eof(); q.Next())
      rows.emplace_back(q.FieldByName("NAME").AsString(), q.FieldByName("VALUE").AsString());
    if (rows.empty()) return Variant();
    // Names go in row 0 and values in row 1, one column per setting: three settings give [0..1,
    // 0..2]. With no rows the upper bound would be -1, hence the earlier return.
    Variant info = Variant::Array({{0, 1}, {0, static_cast<int32_t>(rows.size()) - 1}});
    for (size_t i = 0; i < rows.size(); ++i) {
      info.At(0, static_cast<int32_t>(i)) = Variant(rows[i].first);
      info.At(1, static_cast<int32_t>(i)) = Variant(rows[i].second);
    }
    return info;
  });
}

std::string ReadUDFTimes(const std::string& company, const std::string& program) {
  return Guarded("GetUDFTimes", [&] {
    MainDatabase db("GetUDFTimes");
    TQvADOQuery q(nullptr, "qryUDFTimes");
    q.SetConnection(&db.conn);
    q.SetSQLText("SELECT UDFTIMES FROM TOLVAN_UDFTIMES WHERE COMPANY=:COMPANY AND PROGRAM=:PROGRAM");
    q.ParamByName("COMPANY").SetAsString(company);
    q.ParamByName("PROGRAM").SetAsString(program);
    q.Open();
    q.First();
    // Only the first row is read; no row for this company and program gives "".
    return q.Eof() ? std::string() : q.FieldByName("UDFTIMES").AsString();
  });
}

Variant RunSimpleSQL(const std::string& statement, const std::string& companyDatabase) {
  // Both checks come before Guarded, so a refused call opens no connection, and their messages
  // carry the prefix themselves. The statement is checked as the caller wrote it, with "$$" still
  // in place; the text put there later is not checked again, which is why the name has its own
  // test.
  std::string why = WhyNotSingleSelect(statement);
  if (!why.empty()) throw Exception(std::string(kProgID) + ": SimpleSQL refuses the statement: " + why);
  // The database name becomes part of the SQL text: only a plain name passes.
  if (!companyDatabase.empty() && !IsPlainIdentifier(companyDatabase))
    throw Exception(std::string(kProgID) + ": SimpleSQL: company database \"" + companyDatabase +
                    "\" is not a plain name");
  return Guarded("SimpleSQL", [&] {
    MainDatabase db("SimpleSQL");
    std::string sql = statement;
    // A statement without "$$" runs unchanged, and the company database is then neither attached
    // nor named.
    if (sql.find("$$") != std::string::npos) {
      // Attached before the query opens, because the prefix put in place of "$$" may refer to it.
      if (!companyDatabase.empty() && db.product->attachCompanyDatabase) db.conn.AttachCompanyDatabase(companyDatabase);
      sql = ReplaceAll(sql, "$$", ProductPrefix(*db.product, companyDatabase, false), false);
    }
    TQvADOQuery q(nullptr, "qrySimpleSQL");
    q.SetConnection(&db.conn);
    q.SetSQLText(sql);
    // Tested before Open, since no values could be supplied. Guarded puts "TolvanS.Class1:
    // SimpleSQL: " in front of this text.
    if (q.ParamCount() > 0) throw Exception("the statement has parameters, which SimpleSQL cannot bind");
    q.Open();
    std::vector<Variant> rows;
    for (q.First(); !q.Eof(); q.Next()) {
      std::vector<Variant> row;
      // Fields are taken by position, so columns keep the SELECT's order and need no distinct
      // names.
      for (int c = 0; c < q.FieldCount(); ++c) row.push_back(TField(&q, c).AsVariant());
      rows.push_back(Variant::ArrayOf(std::move(row)));
    }
    return Variant::ArrayOf(std::move(rows));
  });
}

}  // namespace helmsor::tolvan
