// The main database's connection string, per product.
#include "db/ProductConnect.h"

#include "db/ConnectionString.h"

namespace helmsor::db {
namespace {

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
  return QuoteOdbcValue(value);
}

}  // namespace

std::string SqlServerConnectionString(const MainDatabaseSettings& s, const Product& p) {
  std::string cs = "Provider=SQLOLEDB.1;Password=" + QuoteAdoValue(s.password) +
                   ";Persist Security Info=True;User ID=" + QuoteAdoValue(s.user) +
                   ";Initial Catalog=" + QuoteAdoValue(s.database) + ";Data Source=" + QuoteAdoValue(s.server) +
                   ";Auto Translate=False;Connect Timeout=" + std::to_string(s.connectionTimeout) +
                   ";Extended Properties=\"Command Timeout=" + std::to_string(s.commandTimeout) + "\"";
  // The ODBC backend's driver for this provider; the product's default driver
  // is the backend's own choice and is left out.
  if (!s.odbcDriver.empty() && s.odbcDriver != p.odbcDriver) cs += ";ODBC Driver=" + QuoteAdoValue(s.odbcDriver);
  return cs;
}

std::string SQLiteConnectionString(const MainDatabaseSettings& s, const Product&) {
  std::string cs = "Provider=SQLite;Data Source=" + QuoteAdoValue(s.database) +
                   ";Busy Timeout=" + std::to_string(s.connectionTimeout) +
                   ";Command Timeout=" + std::to_string(s.commandTimeout);
  // The backend checks the value against its list and names it when it is not there.
  if (!s.synchronous.empty()) cs += ";Synchronous=" + QuoteAdoValue(s.synchronous);
  if (!s.journalMode.empty()) cs += ";Journal Mode=" + QuoteAdoValue(s.journalMode);
  if (!s.testVfs.empty()) cs += ";Test VFS=" + QuoteAdoValue(s.testVfs);
  return cs;
}

std::string OdbcConnectionString(const MainDatabaseSettings& s, const Product& p) {
  std::string cs = "Provider=MSDASQL;Driver=" + Braced(s.odbcDriver.empty() ? p.odbcDriver : s.odbcDriver) +
                   ";Server=" + OdbcValue(s.server);
  if (!s.port.empty()) cs += ";Port=" + OdbcValue(s.port);
  cs += ";Database=" + OdbcValue(s.database) + ";UID=" + OdbcValue(s.user) + ";PWD=" + OdbcValue(s.password);
  // Read by the ODBC backend, which sets them on the connection and on every
  // statement; the driver never sees these keys.
  cs += ";Connect Timeout=" + std::to_string(s.connectionTimeout) +
        ";Command Timeout=" + std::to_string(s.commandTimeout);
  for (const char* const* k = p.driverLogKeys; *k; ++k) cs += std::string(";") + *k + (s.driverLog ? "=1" : "=0");
  return cs;
}

}  // namespace helmsor::db
