// The database products: everything that differs between SQL Server, Oracle,
// DB2, SQLite and PostgreSQL, one entry per database type code.
//
// The configuration reads the product's names and driver default and builds
// its connection string here; the framework takes its statement forms from
// here; the backends ask it what a driver or server needs. No other code
// tests a type code or a driver name (README, "Adding a database product",
// lists what else a new product needs). Entries are static, immutable data;
// an unknown code gets the SQL Server entry, the configuration's default.
#pragma once

#include <cstdint>
#include <string>

namespace helmsor {

// Database type codes (THelmsorIniS::FDBType, TdmBatch::FDBType).
constexpr uint8_t kDBTypeMSSQL = 0;
constexpr uint8_t kDBTypeOracle = 1;
constexpr uint8_t kDBTypeDB2 = 2;
constexpr uint8_t kDBTypeSQLite = 3;
constexpr uint8_t kDBTypePostgreSQL = 4;

// What the server configuration says about the main database; a product's
// builder makes its connection string of it.
struct MainDatabaseSettings {
  std::string server;      // "MainServerName"
  std::string port;        // "MainServerPort"; empty for the driver's default
  std::string database;    // "MainDBName"; a file product's name is an absolute path
  std::string user;
  std::string password;    // decoded: never log it
  std::string odbcDriver;  // "MainODBCDriver", or the product's default
  std::string synchronous; // SQLite's "MainSynchronous"; empty for the backend's default
  std::string journalMode; // SQLite's "MainJournalMode"; empty for the backend's default
  std::string testVfs;     // SQLite's "MainTestVFS", for tests only; empty for the engine's default
  bool driverLog = false;  // "MainODBCLog": the ODBC driver may write its own log files
  long connectionTimeout = 0;  // seconds to log in (SQLite: to wait for a lock)
  long commandTimeout = 0;     // seconds per statement; 0 for none
};

// One ODBC connection key with its value.
struct OdbcKey {
  const char* key;
  const char* value;
};

// One voucher's savepoint inside a transaction that holds several (grouped
// commits): set, undo and let go.
struct Savepoints {
  const char* set;
  const char* rollbackTo;
  const char* release;
};

struct Product {
  uint8_t code;
  const char* name;  // for messages

  // --- configuration
  // The "MainDBType" values that choose the product, compared ignoring case;
  // ends with nullptr.
  const char* const* configNames;
  // The ODBC driver when "MainODBCDriver" is absent; "" for none.
  const char* odbcDriver;
  // The database is a file: a relative "MainDBName" lies below ServerPath.
  bool fileDatabase;
  // The main database's connection string (ADO form). Holds the password.
  std::string (*connectionString)(const MainDatabaseSettings&, const Product&);

  // --- statement forms of the framework
  // Qualifier put after a non-empty company prefix for "$$": whole text, and
  // line by line.
  const char* prefixSuffix;
  const char* prefixSuffixByLine;
  // Owner form of a company table: prefix + ownerSuffix + TABLE.
  const char* ownerSuffix;
  // Between a table and its alias in a FROM clause (" AS " or " ").
  const char* aliasWord;
  // FLAG part of an audited UPDATE: flagHead + table + flagTail, where table
  // is the statement's table as written (placeholder included). The text
  // sits between the MODI_DATE assignment and the job's own assignments.
  const char* flagHead;
  const char* flagTail;
  // qryGetDay's statement: one row, column TODAY readable as a date-time.
  const char* serverTimeSQL;
  // One-row rule look-up: topSelect + columns + tail + topLimit.
  const char* topSelect;
  const char* topLimit;

  // --- capabilities
  // The SQL Server version detection of the context check runs.
  bool detectVersion;
  // The company database is reached by attaching it to the connection first
  // (TQvADOConnection::AttachCompanyDatabase) before a qualified text runs.
  bool attachCompanyDatabase;
  // ODBC: an upper-case part of the driver names that serve the product
  // ("" for none), the keys added to its connection string unless given
  // (ending with {nullptr, nullptr}), the start of the server's SQL_DBMS_NAME,
  // and whether a text parameter sent without a type is typed as a string
  // literal in its place, so that literals may be bound.
  const char* odbcDriverMatch;
  const OdbcKey* odbcDefaults;
  const char* dbmsName;
  bool bindsLiteralsAsText;
  // ODBC keys that switch the driver's own log files on ("1") or off ("0"),
  // written into the connection string as "MainODBCLog" says; ends with
  // nullptr.
  const char* const* driverLogKeys;
  // ODBC: the driver sends a text of several statements, its values put in
  // as literals, in one round trip (the simple protocol), with its own BEGIN
  // in front when it opens the transaction; a prepared statement alone goes
  // by itself. The backend then holds the statements whose outcome nobody
  // reads (ExecuteLater) and sends them with the next one.
  bool sendsStatementsTogether = false;
  // Statements sent together carry no driver time-out (the driver would set
  // the server's around each batch, two round trips more): the server's own
  // for the session, set once at connect, this text followed by the
  // milliseconds, at most sessionTimeoutMaxMs (a longer one is as good as
  // none and is not set); null where the driver's time-out is all there is.
  const char* sessionTimeoutSQL = nullptr;
  long long sessionTimeoutMaxMs = 0;

  // Grouped commits: the savepoint forms; null where they are not offered
  // (not tested there), and every voucher is its own transaction.
  const Savepoints* savepoints = nullptr;
};

// The entry for a database type code.
const Product& ProductFor(uint8_t code);
// The type code a "MainDBType" value chooses: SQL Server for any value no
// product names.
uint8_t ProductCodeOf(const std::string& configName);
// The product a "MainDBType" value names; nullptr for a value no product names.
const Product* ProductOfConfigName(const std::string& configName);
// The product an ODBC driver name serves; nullptr when none is known.
const Product* ProductOfOdbcDriver(const std::string& driver);
// The product of a server's SQL_DBMS_NAME; nullptr when none is known.
const Product* ProductOfDbmsName(const std::string& dbmsName);

// The qualifier that replaces "$$" for a prefix: empty for an empty (or blank)
// prefix, otherwise the trimmed prefix + the product's suffix.
std::string ProductPrefix(const Product& p, const std::string& prefix, bool byLine);
// FLAG part of an audited UPDATE of table.
std::string ProductFlag(const Product& p, const std::string& table);

}  // namespace helmsor
