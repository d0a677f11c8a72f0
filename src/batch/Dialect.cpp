// The dialect table: one entry per database type code.
#include "batch/Dialect.h"

#include "platform/Text.h"

namespace helmsor {
namespace {

// SQL Server: plain comparisons, LEFT JOIN, "DELETE table".
const JobStatements kJobSqlServer = {
    " SELECT J.*  FROM $$AJSTA J  LEFT JOIN $$ACTTA C ON J.TA004=C.TA001 AND J.TA005=C.TA002  WHERE J.TA014='Y' AND C.TA010='N' ",
    " UPDATE $$ACTTA SET TA010='V'  WHERE TA001=:TA001 AND TA002=:TA002 ",
    " DELETE $$ACTTA WHERE TA001=:TA001 AND TA002=:TA002 ",
    " DELETE $$ACTTB WHERE TB001=:TB001 AND TB002=:TB002 ",
    " UPDATE $$AJSTA SET TA005='', TA014='N' "
    " WHERE TA001=:TA001 AND TA002=:TA002 ",
    " UPDATE $$NOTTD SET TD006='', TD007=''  WHERE TD006=:TD006 AND TD007=:TD007 ",
    " UPDATE $$NOTTB SET TB006='', TB007=''  WHERE TB006=:TB006 AND TB007=:TB007 ",
    " UPDATE $$NOTTF SET TF008='', TF009=''  WHERE TF008=:TF008 AND TF009=:TF009 ",
    " UPDATE $$NOTTL SET TL016='', TL017=''  WHERE TL016=:TL016 AND TL017=:TL017 ",
    // Locks the header row even at read-uncommitted, so a second run waits for
    // the first one's commit and then sees the header reset.
    " SELECT TA014 FROM $$AJSTA WITH (UPDLOCK, ROWLOCK) WHERE TA001=:TA001 AND TA002=:TA002 AND TA014='Y' ",
};

// Oracle: a null key and a null value compare equal (both become CHR(3)),
// outer join written with (+).
const JobStatements kJobOracle = {
    " SELECT J.*  FROM $$AJSTA J, $$ACTTA C  WHERE J.TA004=C.TA001(+) AND J.TA005=C.TA002(+) AND J.TA014='Y' AND C.TA010='N' ",
    " UPDATE $$ACTTA SET TA010='V'  WHERE NVL(TA001,CHR(3))=NVL(:TA001,CHR(3)) AND  NVL(TA002,CHR(3))=NVL(:TA002,CHR(3)) ",
    " DELETE $$ACTTA  WHERE NVL(TA001,CHR(3))=NVL(:TA001,CHR(3)) AND  NVL(TA002,CHR(3))=NVL(:TA002,CHR(3)) ",
    " DELETE $$ACTTB  WHERE NVL(TB001,CHR(3))=NVL(:TB001,CHR(3)) AND  NVL(TB002,CHR(3))=NVL(:TB002,CHR(3)) ",
    " UPDATE $$AJSTA SET TA005='', TA014='N' "
    " WHERE NVL(TA001,CHR(3))=NVL(:TA001,CHR(3)) AND  NVL(TA002,CHR(3))=NVL(:TA002,CHR(3)) ",
    " UPDATE $$NOTTD SET TD006='', TD007=''  WHERE NVL(TD006,CHR(3))=NVL(:TD006,CHR(3)) AND  NVL(TD007,CHR(3))=NVL(:TD007,CHR(3)) ",
    " UPDATE $$NOTTB SET TB006='', TB007=''  WHERE NVL(TB006,CHR(3))=NVL(:TB006,CHR(3)) AND  NVL(TB007,CHR(3))=NVL(:TB007,CHR(3)) ",
    " UPDATE $$NOTTF SET TF008='', TF009=''  WHERE NVL(TF008,CHR(3))=NVL(:TF008,CHR(3)) AND  NVL(TF009,CHR(3))=NVL(:TF009,CHR(3)) ",
    " UPDATE $$NOTTL SET TL016='', TL017=''  WHERE NVL(TL016,CHR(3))=NVL(:TL016,CHR(3)) AND  NVL(TL017,CHR(3))=NVL(:TL017,CHR(3)) ",
    " SELECT TA014 FROM $$AJSTA WHERE NVL(TA001,CHR(3))=NVL(:TA001,CHR(3)) AND  NVL(TA002,CHR(3))=NVL(:TA002,CHR(3)) AND TA014='Y' FOR UPDATE ",
};

// Standard SQL (DB2, SQLite; PostgreSQL below): the SQL Server texts, with
// "DELETE FROM" and a plain read of the header.
const JobStatements kJobStandard = {
    kJobSqlServer.selectionBase,
    kJobSqlServer.updateACTTA,
    " DELETE FROM $$ACTTA WHERE TA001=:TA001 AND TA002=:TA002 ",
    " DELETE FROM $$ACTTB WHERE TB001=:TB001 AND TB002=:TB002 ",
    kJobSqlServer.updateAJSTA,
    kJobSqlServer.unlinkNOTTD,
    kJobSqlServer.unlinkNOTTB,
    kJobSqlServer.unlinkNOTTF,
    kJobSqlServer.unlinkNOTTL,
    " SELECT TA014 FROM $$AJSTA WHERE TA001=:TA001 AND TA002=:TA002 AND TA014='Y' ",
};

// PostgreSQL: the standard forms, but the check that a header is still
// generated locks the header row. A second run at the same time waits there
// for the first one's commit and then sees the header reset, instead of
// cancelling the voucher again (at read committed, a plain read would not
// wait).
const JobStatements kJobPostgreSQL = {
    kJobStandard.selectionBase, kJobStandard.updateACTTA, kJobStandard.deleteACTTA, kJobStandard.deleteACTTB,
    kJobStandard.updateAJSTA,   kJobStandard.unlinkNOTTD, kJobStandard.unlinkNOTTB, kJobStandard.unlinkNOTTF,
    kJobStandard.unlinkNOTTL,
    " SELECT TA014 FROM $$AJSTA WHERE TA001=:TA001 AND TA002=:TA002 AND TA014='Y' FOR UPDATE ",
};

// SQL Server's time query, kept for the products that have no form of their
// own: where it fails the local clock is used.
constexpr const char* kGetDate = "Select TODAY=getdate()";

// The standard forms; the name is the framework's own. Products without an
// entry run every voucher in a transaction of its own whatever the setting.
const Savepoints kSavepoints = {
    "SAVEPOINT HELMSOR_VOUCHER",
    "ROLLBACK TO SAVEPOINT HELMSOR_VOUCHER",
    "RELEASE SAVEPOINT HELMSOR_VOUCHER",
};

const Dialect kDialects[] = {
    {0, "SQL Server", ".dbo.", ".dbo.", false,
     " FLAG=(convert(int,", ".FLAG))%999+1,",
     kGetDate, true,
     " SELECT top  1   ", "", "..", &kJobSqlServer},
    {1, "Oracle", ".", ".", false,
     " FLAG=MOD(", ".FLAG+1,1000), ",
     kGetDate, false,
     " SELECT ", " FETCH FIRST 1 ROWS ONLY", ".", &kJobOracle},
    // DB2: the whole text qualified as on SQL Server; line by line as a schema.
    {2, "DB2", ".dbo.", ".", false,
     " FLAG=MOD(INTEGER(", ".FLAG),999)+1,",
     kGetDate, false,
     " SELECT ", " FETCH FIRST 1 ROWS ONLY", ".", &kJobStandard},
    // SQLite: the company database is an attached database of that name.
    {3, "SQLite", ".", ".", true,
     " FLAG=(CAST(", ".FLAG AS INTEGER))%999+1,",
     // The local time as days since 1899-12-30, the ERP's own date-time.
     "SELECT julianday('now','localtime') - 2415018.5 AS TODAY", false,
     " SELECT ", " LIMIT 1", ".", &kJobStandard, &kSavepoints},
    // PostgreSQL: the company database is a schema of the main database.
    {4, "PostgreSQL", ".", ".", false,
     " FLAG=(CAST(", ".FLAG AS INTEGER))%999+1,",
     "SELECT LOCALTIMESTAMP AS TODAY", false,
     " SELECT ", " LIMIT 1", ".", &kJobPostgreSQL, &kSavepoints},
};

}  // namespace

const Dialect& DialectFor(uint8_t dbType) {
  for (const Dialect& d : kDialects)
    if (d.code == dbType) return d;
  return kDialects[0];
}

std::string DialectPrefix(const Dialect& d, const std::string& prefix, bool byLine) {
  std::string p = Trim(prefix);
  if (p.empty()) return {};
  return p + (byLine ? d.prefixSuffixByLine : d.prefixSuffix);
}

std::string DialectFlag(const Dialect& d, const std::string& table) {
  std::string flag;
  flag.reserve(std::char_traits<char>::length(d.flagHead) + table.size() + std::char_traits<char>::length(d.flagTail));
  return flag.append(d.flagHead).append(table).append(d.flagTail);
}

}  // namespace helmsor
