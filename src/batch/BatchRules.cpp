// Per-program rule look-ups in ADMMQ, or EFSMC when the system setting
// "SYS174" is "Y": a row for the program and sub-key, with the "****" row as
// the fallback.
#include <string>

#include "batch/BaseBatchSD.h"
#include "batch/BaseBatchSDU.h"
#include "db/Product.h"
#include "lib/StrUtils.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

constexpr const char* kCacheSep = "||#$";

struct RuleSource {
  const char* columns[4];  // rule column by kind 0..3; "" when the table has none
  const char* secondColumn;
  const char* columnSep;  // between the kind's column and the second one
  const char* tail;       // FROM and WHERE of the one-row look-up
};

const RuleSource kADMMQ = {{"MQ008", "MQ007", "MQ006", "MQ003"}, "MQ004", ",",
                           "   FROM  $$ADMMQ  WHERE  MQ001=:MQ001 AND  (MQ002=:MQ002  OR  MQ002='****') order  by    "
                           "MQ002 DESC  "};
const RuleSource kEFSMC = {{"", "MC008", "MC007", "MC006"}, "MC009", " ,",
                           "   FROM  $$EFSMC  WHERE  MC001=:MQ001 AND  (MC002=:MQ002  OR  MC002='****') order  by    "
                           "MC002 DESC  "};

Variant RuleAnswer(const std::string& value, const std::string& second) {
  return Variant::ArrayOf({Variant(Trim(value).empty() ? std::string("N") : value), Variant(second)});
}

}  // namespace

Variant TdmBatch::GetProgramRule(const std::string& programID, const std::string& subKey, uint8_t kind) {
  if (kind > 3) return Variant();
  bool efsmc = GetSysValue("SYS174") == "Y";
  const RuleSource& src = efsmc ? kEFSMC : kADMMQ;
  const std::string column = src.columns[kind];
  const std::string program = UpperCase(Trim(programID));
  const std::string key = program + "-" + Trim(subKey) + "-" + column;
  const Product& d = ProductFor(FDBType);

  auto open = [this](const std::string& sql) {
    qryTemp.Close();
    qryTemp.SQLClear();
    qryTemp.SQLAdd(sql);
    ApplyTablePrefix("qryTemp");
  };
  // Runs the look-up and caches what it found.
  auto lookUp = [&]() {
    open(d.topSelect + column + src.columnSep + src.secondColumn + src.tail + d.topLimit);
    qryTemp.ParamByName("MQ001").SetAsString(program);
    qryTemp.ParamByName("MQ002").SetAsString(Trim(subKey));
    qryTemp.Open();
    qryTemp.First();
    if (!qryTemp.FindField(column)) {
      FRuleCache->SetValue(key, "N");
    } else {
      bool row = !qryTemp.Eof();
      std::string value = row ? qryTemp.FieldByName(column).AsString() : std::string();
      std::string second = row ? qryTemp.FieldByName(src.secondColumn).AsString() : std::string();
      FRuleCache->SetValue(key, value + kCacheSep + second);
    }
    qryTemp.Close();
  };

  if (!FRuleCache) {
    FRuleCache = std::make_unique<TStringList>();
    open("  SELECT  MA060  FROM  $$CMSMA   ");
    qryTemp.Open();
    qryTemp.First();
    FRuleOption = qryTemp.Eof() ? std::string() : qryTemp.FieldByName("MA060").AsString();
    qryTemp.Close();
  }
  // EFSMC has no column for kind 0: nothing to look up.
  if (FRuleOption != "Y" || column.empty()) return RuleAnswer("", "");
  if (Trim(FRuleCache->Value(key)).empty()) lookUp();
  std::string entry = FRuleCache->Value(key);
  return RuleAnswer(GetField(entry, kCacheSep, 1), GetField(entry, kCacheSep, 2));
}

std::string ProgramRuleFieldSQL(uint8_t dbType, bool efsmc, const std::string& owner) {
  const Product& d = ProductFor(dbType);
  const std::string table = efsmc ? "EFSMC" : "ADMMQ";
  std::string sql = efsmc ? " SELECT MC001,MC002,MC006 \r\n FROM " : " SELECT MQ001,MQ002,MQ003 \r\n FROM ";
  sql += owner + table + d.aliasWord + table + " \r\n";
  sql += efsmc ? " WHERE MC001=:MQ001 AND (MC002=:MQ002 OR MC002='****') "
               : " WHERE MQ001=:MQ001 AND (MQ002=:MQ002 OR MQ002='****') ";
  return sql;
}

Variant TdmBatch::GetProgramRuleField(const std::string& programID, const std::string& subKey) {
  bool efsmc = GetSysValue("SYS174") == "Y";
  const char* valueColumn = efsmc ? "MC006" : "MQ003";
  // The company database with its default owner; without a company database
  // the tables are the connection's own.
  const Product& d = ProductFor(FDBType);
  std::string owner;
  if (!FConnection.empty()) {
    if (d.attachCompanyDatabase) dbBatch.AttachCompanyDatabase(FConnection);
    owner = FConnection + d.ownerSuffix;
  }
  TQvADOQuery query(nullptr, "qryRuleField");
  query.SetConnection(&dbBatch);
  query.SetSQLText(ProgramRuleFieldSQL(FDBType, efsmc, owner));
  query.ParamByName("MQ001").SetAsString(programID);
  query.ParamByName("MQ002").SetAsString(subKey);
  query.Open();
  query.First();
  if (query.Eof()) return Variant::ArrayOf({Variant("N"), Variant("")});
  return Variant::ArrayOf({Variant("0"), Variant(query.FieldByName(valueColumn).AsString())});
}

}  // namespace helmsor
