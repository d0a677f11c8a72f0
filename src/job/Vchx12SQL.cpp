// The job's statement sets and its source-type table.
#include "job/Vchx12SQL.h"

#include "db/Product.h"

namespace helmsor {
namespace {

// SQL Server: plain comparisons, LEFT JOIN, "DELETE table".
const JobStatements kSqlServer = {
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
    " SELECT TA010 FROM $$ACTTA WHERE TA001=:TA001 AND TA002=:TA002 ",
    "Select MC014 FROM $$ACTMC as ACTMC",
    "Select MH003 FROM $$ACTMH as ACTMH where MH001=",
    " and MH002=",
};

// Oracle: a null key and a null value compare equal (both become CHR(3)),
// outer join written with (+), no AS before a table alias.
const JobStatements kOracle = {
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
    " SELECT TA010 FROM $$ACTTA WHERE NVL(TA001,CHR(3))=NVL(:TA001,CHR(3)) AND  NVL(TA002,CHR(3))=NVL(:TA002,CHR(3)) ",
    "Select MC014 FROM $$ACTMC ACTMC",
    "Select MH003 FROM $$ACTMH ACTMH where MH001=",
    " and MH002=",
};

// Standard SQL (SQLite; DB2 and PostgreSQL below): the SQL Server texts, with
// "DELETE FROM" and a plain read of the header.
const JobStatements kStandard = {
    kSqlServer.selectionBase,
    kSqlServer.updateACTTA,
    " DELETE FROM $$ACTTA WHERE TA001=:TA001 AND TA002=:TA002 ",
    " DELETE FROM $$ACTTB WHERE TB001=:TB001 AND TB002=:TB002 ",
    kSqlServer.updateAJSTA,
    kSqlServer.unlinkNOTTD,
    kSqlServer.unlinkNOTTB,
    kSqlServer.unlinkNOTTF,
    kSqlServer.unlinkNOTTL,
    " SELECT TA014 FROM $$AJSTA WHERE TA001=:TA001 AND TA002=:TA002 AND TA014='Y' ",
    kSqlServer.voucherState,
    kSqlServer.periodOption,
    kSqlServer.periodStartHead,
    kSqlServer.periodStartAnd,
};

// DB2: the standard forms, with the period look-ups written without AS
// before the alias, as on Oracle.
const JobStatements kDB2 = {
    kStandard.selectionBase, kStandard.updateACTTA, kStandard.deleteACTTA, kStandard.deleteACTTB,
    kStandard.updateAJSTA,   kStandard.unlinkNOTTD, kStandard.unlinkNOTTB, kStandard.unlinkNOTTF,
    kStandard.unlinkNOTTL,   kStandard.headerGenerated, kStandard.voucherState,
    kOracle.periodOption,    kOracle.periodStartHead, kOracle.periodStartAnd,
};

// PostgreSQL: the standard forms, but the check that a header is still
// generated locks the header row. A second run at the same time waits there
// for the first one's commit and then sees the header reset, instead of
// cancelling the voucher again (at read committed, a plain read would not
// wait).
const JobStatements kPostgreSQL = {
    kStandard.selectionBase, kStandard.updateACTTA, kStandard.deleteACTTA, kStandard.deleteACTTB,
    kStandard.updateAJSTA,   kStandard.unlinkNOTTD, kStandard.unlinkNOTTB, kStandard.unlinkNOTTF,
    kStandard.unlinkNOTTL,
    " SELECT TA014 FROM $$AJSTA WHERE TA001=:TA001 AND TA002=:TA002 AND TA014='Y' FOR UPDATE ",
    kStandard.voucherState,
    kStandard.periodOption,  kStandard.periodStartHead, kStandard.periodStartAnd,
};

const struct {
  uint8_t code;
  const JobStatements* statements;
} kSets[] = {{kDBTypeMSSQL, &kSqlServer},
             {kDBTypeOracle, &kOracle},
             {kDBTypeDB2, &kDB2},
             {kDBTypeSQLite, &kStandard},
             {kDBTypePostgreSQL, &kPostgreSQL}};

// One row per source type: the selection's filter, the source document types
// it selects and the notes table whose reference they carry.
struct SourceType {
  const char* filter;
  const char* docTypes[3];  // ends with nullptr
  const char* JobStatements::*unlink;
};
const SourceType kSourceTypes[kSourceTypeCount] = {
    {" AND J.TA015 IN('NR','NP','81','82','84','85','86','87','88') ", {nullptr}, nullptr},
    {" AND J.TA015='NR' ", {"NR", nullptr}, &JobStatements::unlinkNOTTD},
    {" AND J.TA015='NP' ", {"NP", nullptr}, &JobStatements::unlinkNOTTB},
    {" AND J.TA015 IN('81','82') ", {"81", "82", nullptr}, &JobStatements::unlinkNOTTF},
    {" AND J.TA015 IN('84','85') ", {"84", "85", nullptr}, &JobStatements::unlinkNOTTL},
    {" AND J.TA015 IN('86','87') ", {"86", "87", nullptr}, &JobStatements::unlinkNOTTL},
    {" AND J.TA015 = '88' ", {"88", nullptr}, &JobStatements::unlinkNOTTF},
};

}  // namespace

const JobStatements* JobStatementsFor(uint8_t dbType) {
  for (const auto& s : kSets)
    if (s.code == dbType) return s.statements;
  return &kSqlServer;
}

const char* SourceFilter(int sourceType) {
  return sourceType >= 0 && sourceType < kSourceTypeCount ? kSourceTypes[sourceType].filter : "";
}

const char* UnlinkForSourceType(const JobStatements& st, int sourceType) {
  if (sourceType < 1 || sourceType >= kSourceTypeCount) return nullptr;
  return st.*kSourceTypes[sourceType].unlink;
}

const char* UnlinkForSourceDoc(const JobStatements& st, const std::string& sourceDocType) {
  for (int t = 1; t < kSourceTypeCount; ++t)
    for (const char* const* d = kSourceTypes[t].docTypes; *d; ++d)
      if (sourceDocType == *d) return st.*kSourceTypes[t].unlink;
  return nullptr;
}

}  // namespace helmsor
