// From the ADO connection string to the string SQLDriverConnect takes.
#include <cstdlib>

#include "db/Product.h"
#include "db/backends/odbc/OdbcBackend.h"
#include "helmsor/Exceptions.h"
#include "platform/values/Text.h"

namespace helmsor::db {
namespace {

bool StartsWith(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }

bool IsSqlServerProvider(const std::string& provider) {
  std::string p = UpperCase(Trim(provider));
  return p == "SQLOLEDB" || p == "SQLOLEDB.1" || StartsWith(p, "SQLNCLI") || StartsWith(p, "MSOLEDBSQL");
}

bool IsMsdasql(const std::string& provider) {
  std::string p = UpperCase(Trim(provider));
  return p == "MSDASQL" || StartsWith(p, "MSDASQL.");
}

// A value given in ODBC braces loses them; anything else is taken as it is.
std::string Unbraced(const std::string& v) {
  if (v.size() >= 2 && v.front() == '{' && v.back() == '}') {
    std::string inner = v.substr(1, v.size() - 2), out;
    for (size_t i = 0; i < inner.size(); ++i) {
      out += inner[i];
      if (inner[i] == '}' && i + 1 < inner.size() && inner[i + 1] == '}') ++i;
    }
    return out;
  }
  return v;
}

// Seconds from a time-out text; -1 (the driver's default) for anything that
// is not a whole non-negative number.
long Seconds(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty()) return -1;
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 10);
  return (*end == '\0' && v >= 0) ? v : -1;
}

// Takes every value as it is meant (a password "{x}" is those three
// characters) and quotes it exactly once for the driver manager.
class OdbcStringBuilder {
 public:
  void Add(const std::string& key, const std::string& value) {
    if (!text_.empty()) text_ += ';';
    std::string v;
    // Driver names go in braces always, as driver managers expect them.
    if (SameText(key, "Driver")) {
      v = "{";
      for (char c : value) v += c == '}' ? std::string("}}") : std::string(1, c);
      v += "}";
    } else {
      v = QuoteOdbcValue(value);
    }
    text_ += key + '=' + v;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// ADO keys that MSDASQL and the SQL Server providers read themselves.
bool IsAdoOnlyKey(const std::string& key) {
  static const char* const kKeys[] = {"Provider", "Persist Security Info", "Connect Timeout",
                                      "Extended Properties", "Auto Translate", "ODBC Driver"};
  for (const char* k : kKeys)
    if (SameText(key, k)) return true;
  return false;
}

OdbcTarget MapMsdasql(const ConnectionString& cs) {
  // ADO's own names for the driver manager's keys.
  static const char* const kRenames[][2] = {
      {"Data Source", "DSN"}, {"User ID", "UID"}, {"Password", "PWD"}, {"Initial Catalog", "DATABASE"}};
  OdbcTarget t;
  OdbcStringBuilder b;
  bool named = false;  // a DSN, a driver or a file DSN says where to go
  const Product* product = nullptr;  // the product the named driver serves
  std::vector<std::string> given;    // the keys as passed on
  std::vector<std::pair<std::string, std::string>> items = cs.Items();
  // The ODBC string may also come inside Extended Properties.
  std::string ext = Unbraced(cs.Get("Extended Properties"));
  if (ext.find('=') != std::string::npos) {
    ConnectionString inner = ConnectionString::Parse(ext);
    items.insert(items.end(), inner.Items().begin(), inner.Items().end());
  }
  for (const auto& [rawKey, value] : items) {
    std::string key = Trim(rawKey);
    if (IsAdoOnlyKey(key)) continue;
    if (SameText(key, "Command Timeout")) {
      t.queryTimeout = Seconds(value);
      continue;
    }
    for (const auto& r : kRenames)
      if (SameText(key, r[0])) key = r[1];
    if (SameText(key, "DSN") || SameText(key, "Driver") || SameText(key, "FILEDSN")) named = true;
    if (SameText(key, "PWD") || SameText(key, "Password")) t.password = Unbraced(value);
    if (SameText(key, "DSN") || SameText(key, "Server") || SameText(key, "Servername")) t.server = Unbraced(value);
    if (SameText(key, "Database") || SameText(key, "DB")) t.database = Unbraced(value);
    if (SameText(key, "Driver")) product = ProductOfOdbcDriver(Unbraced(value));
    given.push_back(key);
    // The MSDASQL string is in the driver manager's own form: its braces are
    // quoting, taken off here and put back by the builder where needed.
    b.Add(key, Unbraced(value));
  }
  // What the product needs of its driver, unless the string says otherwise.
  if (product)
    for (const OdbcKey* k = product->odbcDefaults; k->key; ++k) {
      bool isGiven = false;
      for (const std::string& g : given) isGiven = isGiven || SameText(g, k->key);
      if (!isGiven) b.Add(k->key, k->value);
    }
  if (!named)
    throw EDatabaseError("ODBC connection string names no DSN, Driver or server");
  t.loginTimeout = Seconds(cs.Get("Connect Timeout"));
  t.connectString = b.Text();
  return t;
}

// SQL Server's own drivers (named after the product, unlike FreeTDS) take
// "host,port" as the server.
bool IsMicrosoftDriver(const std::string& driver) {
  return ProductOfOdbcDriver(driver) == &ProductFor(kDBTypeMSSQL);
}

OdbcTarget MapSqlServer(const ConnectionString& cs) {
  OdbcTarget t;
  std::string driver = Unbraced(Trim(cs.Get("ODBC Driver")));
  if (driver.empty()) driver = ProductFor(kDBTypeMSSQL).odbcDriver;
  t.server = Trim(cs.Get("Data Source"));
  if (t.server.empty()) throw EDatabaseError("connection string names no Data Source");
  t.database = Trim(cs.Get("Initial Catalog"));
  t.password = cs.Get("Password");

  OdbcStringBuilder b;
  b.Add("Driver", driver);
  std::string host = t.server, port = Trim(cs.Get("Port"));
  // "host,port" is SQL Server's own form; FreeTDS and the other drivers take
  // the port as a key of its own.
  size_t comma = host.find(',');
  if (!IsMicrosoftDriver(driver) && comma != std::string::npos) {
    port = Trim(host.substr(comma + 1));
    host = Trim(host.substr(0, comma));
  }
  b.Add("Server", host);
  if (!port.empty()) b.Add("Port", port);
  if (!t.database.empty()) b.Add("Database", t.database);
  if (SameText(Trim(cs.Get("Integrated Security")), "SSPI")) {
    b.Add("Trusted_Connection", "Yes");
  } else {
    if (cs.Has("User ID")) b.Add("UID", cs.Get("User ID"));
    if (cs.Has("Password")) b.Add("PWD", t.password);
  }
  static const char* const kPassed[][2] = {{"Application Name", "APP"}, {"Workstation ID", "WSID"},
                                           {"Encrypt", "Encrypt"}, {"TrustServerCertificate", "TrustServerCertificate"}};
  for (const auto& p : kPassed)
    if (cs.Has(p[0])) b.Add(p[1], cs.Get(p[0]));

  t.loginTimeout = Seconds(cs.Get("Connect Timeout"));
  std::string ext = Unbraced(cs.Get("Extended Properties"));
  if (!ext.empty()) t.queryTimeout = Seconds(ConnectionString::Parse(ext).Get("Command Timeout"));
  t.connectString = b.Text();
  return t;
}

}  // namespace

bool IsOdbcProvider(const std::string& provider) {
  return IsMsdasql(provider) || IsSqlServerProvider(provider);
}

OdbcTarget MapOdbcConnectionString(const ConnectionString& cs) {
  std::string provider = cs.Get("Provider");
  if (IsMsdasql(provider)) return MapMsdasql(cs);
  if (IsSqlServerProvider(provider)) return MapSqlServer(cs);
  throw EDatabaseError("provider '" + provider + "' is not served by the ODBC backend");
}

}  // namespace helmsor::db
