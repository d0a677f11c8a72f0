// The product table: one entry per database type code.
#include "db/Product.h"

#include "db/ProductConnect.h"
#include "platform/values/Text.h"

namespace helmsor {
namespace {

const char* const kNamesSqlServer[] = {"MSSQL", nullptr};
const char* const kNamesOracle[] = {"ORACLE", nullptr};
const char* const kNamesDB2[] = {"DB2", nullptr};
const char* const kNamesSQLite[] = {"SQLITE", nullptr};
const char* const kNamesPostgreSQL[] = {"POSTGRESQL", "PGSQL", nullptr};

const OdbcKey kNoKeys[] = {{nullptr, nullptr}};
// The PostgreSQL driver by default wraps every statement of a transaction in
// a savepoint (two more round trips each) to roll back that statement alone
// on an error. The framework rolls back itself on any error, the whole unit
// of work or a voucher's own savepoint inside a group, so the driver is told
// to leave the transaction alone ("-0"): rolling it back itself ("-1") would
// take a group's earlier vouchers with it.
const OdbcKey kPostgreSQLKeys[] = {{"Protocol", "7.4-0"}, {nullptr, nullptr}};

const char* const kNoLogKeys[] = {nullptr};
// The PostgreSQL driver's communication and debug logs: one file per process
// in the temporary folder when the driver's own settings switch them on.
const char* const kPostgreSQLLogKeys[] = {"CommLog", "Debug", nullptr};

// The standard forms; the name is the framework's own.
const Savepoints kSavepoints = {
    "SAVEPOINT HELMSOR_VOUCHER",
    "ROLLBACK TO SAVEPOINT HELMSOR_VOUCHER",
    "RELEASE SAVEPOINT HELMSOR_VOUCHER",
};

const Product kProducts[] = {
    {
        .code = kDBTypeMSSQL,
        .name = "SQL Server",
        .configNames = kNamesSqlServer,
        .odbcDriver = "ODBC Driver 18 for SQL Server",
        .fileDatabase = false,
        .connectionString = db::SqlServerConnectionString,
        .prefixSuffix = ".dbo.",
        .prefixSuffixByLine = ".dbo.",
        .ownerSuffix = "..",
        .aliasWord = " AS ",
        .flagHead = " FLAG=(convert(int,",
        .flagTail = ".FLAG))%999+1,",
        .serverTimeSQL = "Select TODAY=getdate()",
        .topSelect = " SELECT top  1   ",
        .topLimit = "",
        .detectVersion = true,
        .attachCompanyDatabase = false,
        .odbcDriverMatch = "SQL SERVER",
        .odbcDefaults = kNoKeys,
        .dbmsName = "Microsoft SQL Server",
        .bindsLiteralsAsText = false,
        .driverLogKeys = kNoLogKeys,
    },
    // Oracle takes no AS before a table alias.
    {
        .code = kDBTypeOracle,
        .name = "Oracle",
        .configNames = kNamesOracle,
        .odbcDriver = "Oracle",
        .fileDatabase = false,
        .connectionString = db::OdbcConnectionString,
        .prefixSuffix = ".",
        .prefixSuffixByLine = ".",
        .ownerSuffix = ".",
        .aliasWord = " ",
        .flagHead = " FLAG=MOD(",
        .flagTail = ".FLAG+1,1000), ",
        .serverTimeSQL = "SELECT SYSDATE AS TODAY FROM DUAL",
        .topSelect = " SELECT ",
        .topLimit = " FETCH FIRST 1 ROWS ONLY",
        .detectVersion = false,
        .attachCompanyDatabase = false,
        .odbcDriverMatch = "ORACLE",
        .odbcDefaults = kNoKeys,
        .dbmsName = "Oracle",
        .bindsLiteralsAsText = false,
        .driverLogKeys = kNoLogKeys,
    },
    // DB2: the whole text qualified as on SQL Server; line by line as a schema.
    {
        .code = kDBTypeDB2,
        .name = "DB2",
        .configNames = kNamesDB2,
        .odbcDriver = "IBM DB2 ODBC DRIVER",
        .fileDatabase = false,
        .connectionString = db::OdbcConnectionString,
        .prefixSuffix = ".dbo.",
        .prefixSuffixByLine = ".",
        .ownerSuffix = ".",
        .aliasWord = " ",
        .flagHead = " FLAG=MOD(INTEGER(",
        .flagTail = ".FLAG),999)+1,",
        .serverTimeSQL = "SELECT CURRENT TIMESTAMP AS TODAY FROM SYSIBM.SYSDUMMY1",
        .topSelect = " SELECT ",
        .topLimit = " FETCH FIRST 1 ROWS ONLY",
        .detectVersion = false,
        .attachCompanyDatabase = false,
        .odbcDriverMatch = "DB2",
        .odbcDefaults = kNoKeys,
        .dbmsName = "DB2",
        .bindsLiteralsAsText = false,
        .driverLogKeys = kNoLogKeys,
    },
    // SQLite: the company database is an attached database of that name. A
    // text literal and a bound text have no affinity alike.
    {
        .code = kDBTypeSQLite,
        .name = "SQLite",
        .configNames = kNamesSQLite,
        .odbcDriver = "",
        .fileDatabase = true,
        .connectionString = db::SQLiteConnectionString,
        .prefixSuffix = ".",
        .prefixSuffixByLine = ".",
        .ownerSuffix = ".",
        .aliasWord = " AS ",
        .flagHead = " FLAG=(CAST(",
        .flagTail = ".FLAG AS INTEGER))%999+1,",
        // The local time as days since 1899-12-30, the ERP's own date-time.
        .serverTimeSQL = "SELECT julianday('now','localtime') - 2415018.5 AS TODAY",
        .topSelect = " SELECT ",
        .topLimit = " LIMIT 1",
        .detectVersion = false,
        .attachCompanyDatabase = true,
        .odbcDriverMatch = "",
        .odbcDefaults = kNoKeys,
        .dbmsName = "SQLite",
        .bindsLiteralsAsText = true,
        .driverLogKeys = kNoLogKeys,
        .savepoints = &kSavepoints,
    },
    // PostgreSQL: the company database is a schema of the main database. It
    // types a text parameter the driver sends without a type the way it types
    // a string literal in the same place, so literals may be bound; SQL
    // Server would take a bound text as NVARCHAR, which is not what its
    // literal means (and compares differently with VARCHAR columns).
    {
        .code = kDBTypePostgreSQL,
        .name = "PostgreSQL",
        .configNames = kNamesPostgreSQL,
        .odbcDriver = "PostgreSQL Unicode",
        .fileDatabase = false,
        .connectionString = db::OdbcConnectionString,
        .prefixSuffix = ".",
        .prefixSuffixByLine = ".",
        .ownerSuffix = ".",
        .aliasWord = " AS ",
        .flagHead = " FLAG=(CAST(",
        .flagTail = ".FLAG AS INTEGER))%999+1,",
        .serverTimeSQL = "SELECT LOCALTIMESTAMP AS TODAY",
        .topSelect = " SELECT ",
        .topLimit = " LIMIT 1",
        .detectVersion = false,
        .attachCompanyDatabase = false,
        .odbcDriverMatch = "POSTGRESQL",
        .odbcDefaults = kPostgreSQLKeys,
        .dbmsName = "PostgreSQL",
        .bindsLiteralsAsText = true,
        .driverLogKeys = kPostgreSQLLogKeys,
        .sendsStatementsTogether = true,
        .sessionTimeoutSQL = "SET statement_timeout = ",
        .sessionTimeoutMaxMs = 2147483647,
        .savepoints = &kSavepoints,
    },
};

bool StartsWithText(const std::string& s, const char* head) {
  std::string h = head;
  return !h.empty() && s.size() >= h.size() && SameText(s.substr(0, h.size()), h);
}

}  // namespace

const Product& ProductFor(uint8_t code) {
  for (const Product& p : kProducts)
    if (p.code == code) return p;
  return kProducts[0];
}

const Product* ProductOfConfigName(const std::string& configName) {
  for (const Product& p : kProducts)
    for (const char* const* n = p.configNames; *n; ++n)
      if (SameText(configName, *n)) return &p;
  return nullptr;
}

uint8_t ProductCodeOf(const std::string& configName) {
  const Product* p = ProductOfConfigName(configName);
  return p != nullptr ? p->code : kDBTypeMSSQL;
}

const Product* ProductOfOdbcDriver(const std::string& driver) {
  std::string upper = UpperCase(driver);
  for (const Product& p : kProducts)
    if (*p.odbcDriverMatch && upper.find(p.odbcDriverMatch) != std::string::npos) return &p;
  return nullptr;
}

const Product* ProductOfDbmsName(const std::string& dbmsName) {
  for (const Product& p : kProducts)
    if (StartsWithText(dbmsName, p.dbmsName)) return &p;
  return nullptr;
}

std::string ProductPrefix(const Product& p, const std::string& prefix, bool byLine) {
  std::string t = Trim(prefix);
  if (t.empty()) return {};
  return t + (byLine ? p.prefixSuffixByLine : p.prefixSuffix);
}

std::string ProductFlag(const Product& p, const std::string& table) {
  std::string flag;
  flag.reserve(std::char_traits<char>::length(p.flagHead) + table.size() + std::char_traits<char>::length(p.flagTail));
  return flag.append(p.flagHead).append(table).append(p.flagTail);
}

}  // namespace helmsor
