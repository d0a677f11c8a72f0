// The per-row steps of the voucher cancellation: taking the keys of the
// current journal header, and cancelling its voucher inside the row's
// transaction. Any statement that fails leaves DoOneBatch at once; the
// framework then rolls the whole voucher back.
#include <string>

#include "job/Vchx12SD.h"
#include "job/Vchx12Text.h"
#include "lib/StrUtils.h"
#include "platform/Text.h"

namespace helmsor {

namespace {

// What the log says for each action; the statements that run are the
// prepared ones.
const char kVoidLog[] = "UPDATE ACTTA SET TA010='V' WHERE TA001='%S' AND TA002='%S' ";
const char kDelHeadLog[] = "DELTET ACTTA WHERE TA001='%S' AND TA002='%S' ";
const char kDelLineLog[] = "DELTET ACTTB WHERE TB001='%S' AND TB002='%S' ";
const char kResetLog[] = "UPDATE AJSTA SET TA005='', TA014='N' WHERE TA001='%S' AND TA002='%S' ";
const char kSkipLog[] = "AJSTA TA001='%S' AND TA002='%S' was reset meanwhile, skipped ";

}  // namespace

bool TdmVCHX12::BeforeOneBatch() {
  TdmBatch::BeforeOneBatch();
  std::string ta001 = qryMain.FieldByName("TA001").AsString();
  std::string ta002 = qryMain.FieldByName("TA002").AsString();
  std::string ta004 = qryMain.FieldByName("TA004").AsString();
  std::string ta005 = qryMain.FieldByName("TA005").AsString();
  FRowSourceDoc = qryMain.FieldByName("TA015").AsString();

  // The arrays were sized to two elements when the statements were set; a
  // row fills their elements.
  for (Variant* voucher : {&FVoidParams, &FDelHeadParams, &FDelLineParams, &FUnlinkParams}) {
    (*voucher)[0] = Variant(ta004);
    (*voucher)[1] = Variant(ta005);
  }
  FAJSTAParams[0] = Variant(std::move(ta001));
  FAJSTAParams[1] = Variant(std::move(ta002));
  if (FSourceTypeNo != 0) return true;

  // All source types selected: the notes table follows the row's source type.
  if (const char* unlink = UnlinkFor(*FStatements, FRowSourceDoc)) {
    SetQuerySQL(qryTemp, unlink);
    FUnlinkSQL = unlink;
    ApplyTablePrefix("qryTemp");
  } else {
    qryTemp.SQLClear();
    FUnlinkSQL.clear();
  }
  return true;
}

bool TdmVCHX12::HeaderStillGenerated() {
  ExecQuery(qryOther, FAJSTAParams);
  bool generated = !qryOther.Eof();
  qryOther.Close();
  return generated;
}

void TdmVCHX12::DoOneBatch() {
  TdmBatch::DoOneBatch();
  // The selection is a snapshot: a header that another run has cancelled
  // since then is left as that run left it, neither changed nor tallied.
  if (!HeaderStillGenerated()) {
    WriteLog(FormatS(kSkipLog, FAJSTAParams));
    FRollbackRequested = true;
    return;
  }

  // The lines are formatted only for a run that keeps its log; WriteLog
  // would drop them anyway, and formatting is most of a row's own cost.
  const bool logging = FWriteLog && LogStarted();
  if (FVoidMode) {
    if (logging) WriteLog(FormatS(kVoidLog, FVoidParams));
    ExecQuery(UpdateACTTA, FVoidParams);
  } else {
    if (logging) WriteLog(FormatS(kDelHeadLog, FDelHeadParams));
    ExecQuery(DeleteACTTA, FDelHeadParams);
    if (logging) WriteLog(FormatS(kDelLineLog, FDelLineParams));
    ExecQuery(DeleteACTTB, FDelLineParams);
  }

  if (logging) WriteLog(FormatS(kResetLog, FAJSTAParams));
  ExecQuery(UpdateAJSTA, FAJSTAParams);

  if (FUnlinkSQL.empty()) {
    // Only possible with all source types selected and an unexpected TA015.
    std::string text = "No notes table for source type '" + FRowSourceDoc + "' of journal " +
                       FormatS("%S-%S", FAJSTAParams);
    WriteLog(text);
    throw EDatabaseError(text);
  }
  std::string line = UnlinkLogLine(logging);
  if (logging) WriteLog(line);
  ExecQuery(qryTemp, FUnlinkParams);
}

// Built from the statement text itself. The shortened text is stored back, so
// later rows of the run build the same line from it.
std::string TdmVCHX12::UnlinkLogLine(bool build) {
  if (FUnlinkSQL != FUnlinkLogFrom) {
    FUnlinkLogFrom = FUnlinkSQL;
    std::string shortened = ReplaceAll(FUnlinkSQL, "$$", "", true);
    size_t where = shortened.find("WHERE");
    if (where != std::string::npos) shortened.erase(where);
    size_t set = shortened.find("SET");
    std::string assignments = set == std::string::npos ? std::string() : Trim(shortened.substr(set + 3));
    assignments = ReplaceAll(assignments, "''", "'%S'", true);
    FUnlinkLogFormat = shortened + " WHERE " + assignments;
    FUnlinkLogShort = std::move(shortened);
  }
  FUnlinkSQL = FUnlinkLogShort;
  if (!build) return {};
  return FormatS(FUnlinkLogFormat, FUnlinkParams);
}

}  // namespace helmsor
