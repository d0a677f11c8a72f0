// The connection string of the main database, per database product. Values
// that could end their field or add properties are quoted; ordinary ones are
// inserted as they are.
#include "config/HelmsorINI.h"
#include "db/ConnectionString.h"
#include "helmsor/Exceptions.h"

namespace helmsor {

namespace {

std::string SqlServerString(const THelmsorIniS& ini) {
  const Variant& s = ini.FDBSettings;
  using db::QuoteAdoValue;
  return "Provider=SQLOLEDB.1;Password=" + QuoteAdoValue(s.At(0, 2).AsString()) +
         ";Persist Security Info=True;User ID=" + QuoteAdoValue(s.At(0, 1).AsString()) +
         ";Initial Catalog=" + QuoteAdoValue(s.At(0, 4).AsString()) +
         ";Data Source=" + QuoteAdoValue(ini.GetMainServerName()) +
         ";Auto Translate=False;Connect Timeout=" + std::to_string(s.At(0, 6).AsInt()) +
         ";Extended Properties=\"Command Timeout=" + std::to_string(s.At(0, 7).AsInt()) + "\"" +
         // The ODBC backend's driver for this provider ("MainODBCDriver"); without
         // it the backend takes its default SQL Server driver.
         (ini.FMainODBCDriver.empty() ? std::string() : ";ODBC Driver=" + QuoteAdoValue(ini.FMainODBCDriver));
}

std::string SQLiteString(const THelmsorIniS& ini) {
  const Variant& s = ini.FDBSettings;
  std::string cs = "Provider=SQLite;Data Source=" +
                   db::QuoteAdoValue(ResolvePath(s.At(0, 4).AsString(), ini.FServerPath)) +
                   ";Busy Timeout=" + std::to_string(s.At(0, 6).AsInt());
  // The backend checks the value against its list and names it when it is not there.
  if (!ini.FMainSynchronous.empty()) cs += ";Synchronous=" + db::QuoteAdoValue(ini.FMainSynchronous);
  if (!ini.FMainTestVFS.empty()) cs += ";Test VFS=" + db::QuoteAdoValue(ini.FMainTestVFS);
  return cs;
}

// In ODBC braces, inner '}' doubled.
std::string Braced(const std::string& value) {
  std::string out = "{";
  for (char c : value) out += c == '}' ? std::string("}}") : std::string(1, c);
  return out + "}";
}

// An ODBC value inside the ADO-form string: besides what ODBC itself must
// quote, a quotation mark or '=' is braced too, so that neither reader of
// the string can take the value for the start of a quoted or new field.
std::string OdbcValue(const std::string& value) {
  if (value.find_first_of("\"'=") != std::string::npos) return Braced(value);
  return db::QuoteOdbcValue(value);
}

std::string OdbcString(const THelmsorIniS& ini) {
  const Variant& s = ini.FDBSettings;
  std::string cs =
      "Provider=MSDASQL;Driver=" + Braced(ini.FMainODBCDriver) + ";Server=" + OdbcValue(ini.GetMainServerName());
  if (!ini.FMainServerPort.empty()) cs += ";Port=" + OdbcValue(ini.FMainServerPort);
  return cs + ";Database=" + OdbcValue(s.At(0, 4).AsString()) + ";UID=" + OdbcValue(s.At(0, 1).AsString()) +
         ";PWD=" + OdbcValue(s.At(0, 2).AsString());
}

}  // namespace

std::string THelmsorIniS::GetConnectionString() const {
  if (!FDBSettings.IsArray())
    throw EDatabaseError("no database settings: registry key \"" + std::string(kHelmsorRegKey) +
                         "\" or its \"ServerPath\" is missing");
  switch (FDBType) {
    case kDBTypeSQLite: return SQLiteString(*this);
    case kDBTypeOracle:
    case kDBTypeDB2:
    case kDBTypePostgreSQL: return OdbcString(*this);
    default: return SqlServerString(*this);
  }
}

}  // namespace helmsor
