// The job's identity, its parameters and the preparation of its statements.
// The per-row steps are in Vchx12Row.cpp.
#include "job/Vchx12SD.h"

#include <cmath>
#include <exception>

#include "job/Vchx12Text.h"
#include "lib/Conditions.h"
#include "lib/StrUtils.h"
#include "platform/values/Text.h"

namespace helmsor {

TdmVCHX12::TdmVCHX12()
    : UpdateACTTA(NewQuery("UpdateACTTA")),
      DeleteACTTA(NewQuery("DeleteACTTA")),
      DeleteACTTB(NewQuery("DeleteACTTB")),
      UpdateAJSTA(NewQuery("UpdateAJSTA")),
      SelectACTTA(NewQuery("SelectACTTA")) {}

void TdmVCHX12::InitBatch() {
  TdmBatch::InitBatch();
  SetBatchID("Vchx12");
  FServerMask = smTolvan2;
}

void TdmVCHX12::Refuse(const std::string& text) {
  AddError(text);
  WriteLog(text);  // dropped when the log has not been started yet
  FUseRowLoop = false;
}

bool TdmVCHX12::GetParams() {
  if (!TdmBatch::GetParams()) return false;
  struct Read {
    uint16_t index;
    const char* what;
    int subIndex;  // 0 single value, -1 whole value
    Variant* into;
  };
  const Read reads[] = {
      {1, "cancel mode", 0, &FCancelMode},
      {2, "source type", 0, &FSourceType},
      {3, "journal type condition", -1, &FJournalTypeCond},
      {4, "journal number condition", -1, &FJournalNoCond},
      {5, "creation date condition", -1, &FCreateDateCond},
      {6, "creator condition", -1, &FCreatorCond},
  };
  for (const Read& r : reads) {
    try {
      *r.into = GetParamValue(FJobParams, r.index, r.subIndex, -1);
    } catch (const std::exception& e) {
      Refuse(InvalidParamText(r.index, r.what, e.what()));
      return false;
    }
  }
  return CheckJobParams();
}

// The values must mean something before anything is selected: a cancel mode
// that is no number would delete vouchers, a source type out of range would
// select every generated header, a condition of unknown shape would fail in
// the middle of the preparation.
bool TdmVCHX12::CheckJobParams() {
  double mode = 0;
  if (!VariantNumber(FCancelMode, &mode)) {
    Refuse(InvalidParamText(1, "cancel mode", "'" + ShownValue(FCancelMode) + "' is not a number"));
    return false;
  }
  FVoidMode = mode == 1;

  double source = -1;
  if (!VariantNumber(FSourceType, &source) || source != std::floor(source) || source < 0 || source > 6) {
    Refuse(InvalidParamText(2, "source type", "'" + ShownValue(FSourceType) + "' is not one of 0 to 6"));
    return false;
  }
  FSourceTypeNo = static_cast<int>(source);

  // Only the shape test of the general builder can fail on a value.
  const struct { uint16_t index; const char* what; const Variant* value; } conds[] = {
      {4, "journal number condition", &FJournalNoCond},
      {5, "creation date condition", &FCreateDateCond},
  };
  for (const auto& c : conds) {
    try {
      GetConditionKind(*c.value);
    } catch (const std::exception& e) {
      Refuse(InvalidParamText(c.index, c.what, e.what()));
      return false;
    }
  }
  return true;
}

bool TdmVCHX12::AppendPeriodLimit(std::string& selection) {
  const JobStatements& st = *FStatements;
  Variant option = CallServerFunc("SimpleSQL", Variant::ArrayOf({Variant(st.periodOption), Variant("MC014")}));
  std::string mc014;
  if (!FirstValue(option, &mc014) || mc014 != "2") return true;

  std::string year = GetSysValue("sys019");
  std::string period = GetSysValue("sys015");
  std::string sql = st.periodStartHead + QuotedStr(year) + st.periodStartAnd + QuotedStr(period);
  Variant start = CallServerFunc("SimpleSQL", Variant::ArrayOf({Variant(sql), Variant("MH003")}));
  std::string date;
  if (!FirstValue(start, &date) || Trim(date).empty()) {
    Refuse(NoPeriodStartText(year, period));
    return false;
  }
  selection += " AND J.TA006>=" + QuotedStr(date) + " ";
  return true;
}

void TdmVCHX12::PrepareBatch() {
  TdmBatch::PrepareBatch();
  FUseRowLoop = true;
  FUnlinkSQL.clear();
  FStatements = JobStatementsFor(FDBType);
  if (FStatements == nullptr) {
    Refuse(NoStatementsText(FDBType));
    return;
  }
  const JobStatements& st = *FStatements;

  std::string selection = st.selectionBase;
  if (!AppendPeriodLimit(selection)) return;
  selection += SourceFilter(FSourceTypeNo);
  std::string cond;
  BuildListCondition(selection, "J.TA001", FJournalTypeCond, cond);
  BuildCondition(selection, "J.TA002", FJournalNoCond, 1, cond);
  BuildCondition(selection, "J.CREATE_DATE", FCreateDateCond, 1, cond);
  BuildListCondition(selection, "J.CREATOR", FCreatorCond, cond);
  selection += " ORDER BY J.TA001, J.TA002 ";
  SetQuerySQL(qryMain, selection);
  KeepRowColumns();

  const Variant pair = Variant::Array({ArrayBound{0, 1}});
  SetQuerySQL(UpdateACTTA, st.updateACTTA);
  FVoidParams = pair;
  SetQuerySQL(DeleteACTTA, st.deleteACTTA);
  FDelHeadParams = pair;
  SetQuerySQL(DeleteACTTB, st.deleteACTTB);
  FDelLineParams = pair;
  SetQuerySQL(UpdateAJSTA, st.updateAJSTA);
  FAJSTAParams = pair;
  // The check that a row's header is still generated; qryOther is free for jobs.
  SetQuerySQL(qryOther, st.headerGenerated);
  SetQuerySQL(SelectACTTA, st.voucherState);

  PrepareUnlinks(FSourceTypeNo);
  if (FSourceTypeNo != 0 && FRowUnlink) {
    SetQuerySQL(qryTemp, FRowUnlink->text);
    FUnlinkSQL = FRowUnlink->text;
  }
  FUnlinkParams = pair;
  // The job reads no row count of the voucher's changes: where the backend
  // can, they go to the server together when the voucher's work is done.
  for (TQvADOQuery* q : {&UpdateACTTA, &DeleteACTTA, &DeleteACTTB, &UpdateAJSTA, &qryTemp}) q->SetCountNotRead(true);
}

void TdmVCHX12::PrepareUnlinks(int sourceType) {
  const JobStatements& st = *FStatements;
  FUnlinks.clear();
  FDocUnlinks.clear();
  FRowUnlink = nullptr;
  std::vector<const char*> texts;
  if (sourceType == 0)
    texts = {st.unlinkNOTTD, st.unlinkNOTTB, st.unlinkNOTTF, st.unlinkNOTTL};
  else if (const char* unlink = UnlinkForSourceType(st, sourceType))
    texts = {unlink};
  FUnlinks.reserve(texts.size());
  for (const char* text : texts) {
    Unlink& u = FUnlinks.emplace_back();
    u.text = text;
    // Source type 0 sets the statement for every row: the prefix goes in now.
    if (sourceType == 0) u.audited = PrefixedTemplate(*AuditTemplate(text), FConnection);
    // The log line: the text without placeholders, cut before its WHERE,
    // then " WHERE " and its assignments with each '' as '%S'.
    std::string shortened = ReplaceAll(text, "$$", "", true);
    size_t where = shortened.find("WHERE");
    if (where != std::string::npos) shortened.erase(where);
    size_t set = shortened.find("SET");
    std::string assignments = set == std::string::npos ? std::string() : Trim(shortened.substr(set + 3));
    u.logLine = TLogFormat(shortened + " WHERE " + ReplaceAll(assignments, "''", "'%S'", true));
    u.logShort = std::move(shortened);
  }
  if (sourceType != 0 && !FUnlinks.empty()) FRowUnlink = &FUnlinks.front();
}

}  // namespace helmsor
