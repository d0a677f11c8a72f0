// The per-row steps of the voucher cancellation: taking the keys of the
// current journal header, and cancelling its voucher inside the row's
// transaction. Any statement that fails leaves DoOneBatch at once; the
// framework then rolls the whole voucher back.
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "job/Vchx12SD.h"
#include "job/Vchx12Text.h"
#include "lib/StrUtils.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

// What the log says for each action; the statements that run are the
// prepared ones.
const TLogFormat kVoidLog("UPDATE ACTTA SET TA010='V' WHERE TA001='%S' AND TA002='%S' ");
const TLogFormat kDelHeadLog("DELTET ACTTA WHERE TA001='%S' AND TA002='%S' ");
const TLogFormat kDelLineLog("DELTET ACTTB WHERE TB001='%S' AND TB002='%S' ");
const TLogFormat kResetLog("UPDATE AJSTA SET TA005='', TA014='N' WHERE TA001='%S' AND TA002='%S' ");
const char kSkipLog[] = "AJSTA TA001='%S' AND TA002='%S' was reset meanwhile, skipped ";

// The selection's columns a row reads, in the order of FRowFields.
constexpr const char* kRowFieldNames[] = {"TA001", "TA002", "TA004", "TA005", "TA015"};

}  // namespace

// The selection's row set holds the row's columns only, not every column of
// the journal header: a run's memory grows by five short texts a voucher.
void TdmVCHX12::KeepRowColumns() { FRowColumns.assign(std::begin(kRowFieldNames), std::end(kRowFieldNames)); }

void TdmVCHX12::BeforeBatch() {
  TdmBatch::BeforeBatch();
  FRowFields.clear();
  for (const char* name : kRowFieldNames) {
    std::unique_ptr<TField> f = qryMain.FindField(name);
    if (!f) {
      FRowFields.clear();
      return;
    }
    FRowFields.push_back(*f);
  }
}

void TdmVCHX12::DescribeUnit(std::vector<std::pair<std::string, std::string>>& keys, std::string& action) {
  // Read from the row itself: a row whose BeforeOneBatch failed is described
  // as well, as far as its columns allow.
  static constexpr std::string_view kKeyNames[] = {"journal_type", "journal_no", "voucher_type", "voucher_no",
                                                   "source_type"};
  auto add = [&keys](std::string_view name, std::string value) {
    keys.emplace_back(std::piecewise_construct, std::forward_as_tuple(name.data(), name.size()),
                      std::forward_as_tuple(std::move(value)));
  };
  for (size_t i = 0; i < std::size(kRowFieldNames); ++i) {
    if (!FRowFields.empty())
      add(kKeyNames[i], FRowFields[i].AsString());
    else if (std::unique_ptr<TField> f = qryMain.FindField(kRowFieldNames[i]))
      add(kKeyNames[i], f->AsString());
  }
  action = FVoidMode ? "void" : "delete";
}

bool TdmVCHX12::BeforeOneBatch() {
  TdmBatch::BeforeOneBatch();
  auto field = [&](int i) {
    return FRowFields.empty() ? qryMain.FieldByName(kRowFieldNames[i]) : FRowFields[i];
  };
  // The row's texts are read where the row set holds them.
  const std::string_view ta004 = field(2).Text(FRowTexts[0]);
  const std::string_view ta005 = field(3).Text(FRowTexts[1]);
  FRowSourceDoc.assign(field(4).Text(FRowTexts[2]));

  // The arrays were sized to two elements when the statements were set; a
  // row fills their elements in place, those of the statements its run
  // executes: the void's or the two deletes', and the unlink's (the run's
  // mode is fixed, and no other step reads the arrays).
  Variant* const voidArrays[] = {&FVoidParams, &FUnlinkParams};
  Variant* const deleteArrays[] = {&FDelHeadParams, &FDelLineParams, &FUnlinkParams};
  for (Variant* voucher : FVoidMode ? std::span<Variant* const>(voidArrays) : std::span<Variant* const>(deleteArrays)) {
    (*voucher)[0].AssignText(ta004);
    (*voucher)[1].AssignText(ta005);
  }
  FAJSTAParams[0].AssignText(field(0).Text(FRowTexts[2]));
  FAJSTAParams[1].AssignText(field(1).Text(FRowTexts[2]));
  if (FSourceTypeNo != 0) return true;

  // All source types selected: the notes table follows the row's source
  // type. Its statement was audited and prefixed when the run was prepared;
  // the row gives it a fresh stamp.
  FRowUnlink = UnlinkForDoc(FRowSourceDoc);
  if (FRowUnlink) {
    SetQueryTemplate(qryTemp, FRowUnlink->audited);
    FUnlinkSQL = FRowUnlink->text;
  } else {
    qryTemp.SQLClear();
    FUnlinkSQL.clear();
  }
  return true;
}

namespace {

// A source document type of up to seven bytes as one number, its length in
// the low byte; 0 for a longer one, which is compared as a text.
uint64_t DocKey(std::string_view doc) {
  if (doc.size() > 7) return 0;
  uint64_t key = 0;
  for (size_t i = doc.size(); i-- > 0;) key = key << 8 | static_cast<unsigned char>(doc[i]);
  return key << 8 | doc.size();
}

}  // namespace

const TdmVCHX12::Unlink* TdmVCHX12::UnlinkForDoc(const std::string& doc) {
  const uint64_t key = DocKey(doc);
  for (const DocUnlink& d : FDocUnlinks)
    if (key != 0 ? d.key == key : d.doc == doc) return d.unlink;
  const char* text = UnlinkForSourceDoc(*FStatements, doc);
  const Unlink* found = nullptr;
  for (const Unlink& u : FUnlinks)
    if (u.text == text) found = &u;
  // A selection holds a few source document types; any beyond these are
  // looked up every time.
  constexpr size_t kDocsKept = 32;
  if (FDocUnlinks.size() < kDocsKept) FDocUnlinks.push_back({key, doc, found});
  return found;
}

bool TdmVCHX12::HeaderStillGenerated() {
  ExecQuery(qryOther, FAJSTAParams);
  bool generated = !qryOther.Eof();
  qryOther.Close();
  return generated;
}

UnitCheck TdmVCHX12::UnitTookEffect() {
  // The keys of the row qryMain is on (not necessarily the last one begun).
  auto text = [&](int i) {
    return Variant(FRowFields.empty() ? qryMain.FieldByName(kRowFieldNames[i]).AsString() : FRowFields[i].AsString());
  };
  const Variant header = Variant::ArrayOf({text(0), text(1)});
  const Variant voucher = Variant::ArrayOf({text(2), text(3)});
  ExecQuery(qryOther, header);
  const bool generated = !qryOther.Eof();
  qryOther.Close();
  ExecQuery(SelectACTTA, voucher);
  const bool exists = !SelectACTTA.Eof();
  const std::string state = exists ? Trim(SelectACTTA.FieldByName("TA010").AsString()) : std::string();
  SelectACTTA.Close();
  const bool cancelled = FVoidMode ? state == "V" : !exists;
  if (!generated && cancelled) return UnitCheck::TookEffect;
  if (generated && state == "N") return UnitCheck::NoEffect;
  return UnitCheck::Unknown;
}

void TdmVCHX12::DoOneBatch() {
  TdmBatch::DoOneBatch();
  // The selection is a snapshot: a header that another run has cancelled
  // since then is left as that run left it, neither changed nor tallied.
  if (!HeaderStillGenerated()) {
    SkipUnit(FormatS(kSkipLog, FAJSTAParams));
    return;
  }

  // The lines are formatted only for a run that keeps its log; WriteLog
  // would drop them anyway, and formatting is most of a row's own cost.
  const bool logging = FWriteLog && LogStarted();
  if (FVoidMode) {
    if (logging) LogFormatted(kVoidLog, FVoidParams);
    ExecQuery(UpdateACTTA, FVoidParams);
  } else {
    if (logging) LogFormatted(kDelHeadLog, FDelHeadParams);
    ExecQuery(DeleteACTTA, FDelHeadParams);
    if (logging) LogFormatted(kDelLineLog, FDelLineParams);
    ExecQuery(DeleteACTTB, FDelLineParams);
  }

  if (logging) LogFormatted(kResetLog, FAJSTAParams);
  ExecQuery(UpdateAJSTA, FAJSTAParams);

  if (FUnlinkSQL.empty()) {
    // Only possible with all source types selected and an unexpected TA015.
    std::string text = "No notes table for source type '" + FRowSourceDoc + "' of journal " +
                       FormatS("%S-%S", FAJSTAParams);
    WriteLog(text);
    throw EDatabaseError(text);
  }
  // The line is built from the statement text itself; the shortened text is
  // stored back, so later rows of the run build the same line from it.
  FUnlinkSQL = FRowUnlink->logShort;
  if (logging) LogFormatted(FRowUnlink->logLine, FUnlinkParams);
  ExecQuery(qryTemp, FUnlinkParams);
}

void TdmVCHX12::LogFormatted(const TLogFormat& format, const Variant& values) {
  ValueTexts(values, FLogValues, FLogTexts);
  WriteLog(format, FLogValues);
}

}  // namespace helmsor
