// The data module's construction and the run lifecycle. The steps that
// prepare SQL, record results, write the log, check the context, wrap
// transactions and talk to the services live in the Batch*.cpp files.
#include "batch/BaseBatchSD.h"

#include <algorithm>
#include <exception>

#include "batch/ResultsFile.h"
#include "lang/LanguageController.h"
#include "platform/os/ComObj.h"
#include "platform/values/DateTime.h"
#include "platform/os/EnvDefaults.h"
#include "platform/values/Text.h"
#include "ui/StatusForm.h"

namespace helmsor {

namespace {
const std::string kSeparatorLine(69, '=');

const char* const kParamNames[] = {"queue", "company", "user", "job", "connection", "logName"};

// Where in the value a text holds a NUL character ("" when none does): the
// element's path below where, as btsvr's parameter file names it.
std::string NulPlace(const Variant& v, const std::string& where) {
  if (const std::string* text = v.TextPtr()) return text->find('\0') != std::string::npos ? where : std::string();
  if (v.IsString()) return v.AsWide().find(u'\0') != std::u16string::npos ? where : std::string();
  if (!v.IsArray()) return {};
  if (v.DimCount() == 2) {
    for (int32_t i = v.LowBound(1); i <= v.HighBound(1); ++i)
      for (int32_t j = v.LowBound(2); j <= v.HighBound(2); ++j) {
        std::string at = NulPlace(v.At(i, j), where + "[" + std::to_string(i) + "," + std::to_string(j) + "]");
        if (!at.empty()) return at;
      }
    return {};
  }
  for (int32_t i = v.LowBound(); i <= v.HighBound(); ++i) {
    bool top = where.empty() && i >= 0 && i < 6;
    std::string at = NulPlace(v[i], top ? kParamNames[i] : where + "[" + std::to_string(i) + "]");
    if (!at.empty()) return at;
  }
  return {};
}

std::string NewRunID() {
  try {
    return CreateGUIDText();
  } catch (const std::exception&) {
    return FormatTimestamp(Now());
  }
}

}  // namespace

std::string ParamText(const Variant& params, int index) { return params[index].AsString(); }

HS_CLASS_TABLE(TdmBatch, TDataModule)

TdmBatch::TdmBatch()
    : TDataModule(nullptr, "dmBatch"),
      dbBatch(nullptr, "dbBatch"),
      qryMain(NewQuery("qryMain")),
      qryOther(NewQuery("qryOther")),
      qryTemp(NewQuery("qryTemp")),
      qryMsg(NewQuery("qryMsg")),
      qryGetDay(NewQuery("qryGetDay")) {
  qryGetDay.SQLAdd("Select TODAY=getdate()");
}

TdmBatch::~TdmBatch() {
  BeginDestroy();
  dmBatchDestroy();
  delete FStatus;
  FStatus = nullptr;
  // The queries refer to dbBatch, which dies before the base class.
  DestroyComponents();
}

TQvADOQuery& TdmBatch::NewQuery(const std::string& name) {
  auto* q = new TQvADOQuery(this, name);
  q->SetConnection(&dbBatch);
  return *q;
}

std::vector<TQvADOQuery*> TdmBatch::Queries() const {
  std::vector<TQvADOQuery*> out;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* q = dynamic_cast<TQvADOQuery*>(Components(i))) out.push_back(q);
  return out;
}

void TdmBatch::dmBatchDestroy() {
  FSysInfo.reset();
  FWorkDLLPaths.reset();
  FRuleCache.reset();
  FTolvanServer = Variant();
  FVardekServer = Variant();
  FBrokmaServer = Variant();
}

void TdmBatch::SetBatchID(const std::string& id) { FBatchID = Trim(id); }
void TdmBatch::SetQueueID(const std::string& id) { FQueueID = Trim(id); }

std::string TdmBatch::GetBatchText(const std::string& id, const std::string& defUtf8) {
  std::string text;
  GetLanguageMsg(dtServer, "TdmBatch", id, text, FromUtf8(defUtf8));
  return text;
}

void TdmBatch::InitBatch() {
  try {
    FParamHigh = FJobParams.HighBound();
    FLastParam = Trim(FJobParams[FParamHigh].AsString());
    FWriteLog = Trim(FJobParams[FParamHigh - 1].AsString()) != "N";
  } catch (const std::exception&) {
    FLastParam.clear();
    FWriteLog = false;
  }
  FServerMask = 0;
  FInitialized = true;
}

bool TdmBatch::BeforeOneBatch() {
  FCountCommit = true;
  FMoveNext = true;
  return true;
}

void TdmBatch::RunBatch(Variant params) {
  // 1. Reset the per-run state.
  // A fresh ledger: the host's options for this run, zero tallies
  // (FCommitCount and FRollbackCount are its), no results file, no group.
  FLedger = RunLedger(FHostHooks, NewRunID(), [this](const std::string& why) { LoseRecord(why); });
  FLanguage = "CHT";
  FAutoAudit = true;
  FCountCommit = false;
  AddError("");
  FUseRowLoop = true;
  FKeyFields.clear();
  FToday = FormatYYYYMMDD(Now());
  FLogPath.clear();
  FLogLines.reset();
  FLogStarted = false;

  // 2.-6. An exception here reaches the caller without the closing step;
  // the run's record is still closed, so no run goes without one.
  // A database that cannot be reached ends the run there, with its cause as
  // the result's first text: nothing can run without it.
  bool ready = false;
  try {
    ready = PrepareRun(params);
  } catch (...) {
    if (!FLedger.unreachable.empty()) {
      CloseRecord(false);
      return;
    }
    CloseRecord(false, std::current_exception());
    throw;
  }
  if (!FLedger.unreachable.empty()) {
    CloseRecord(false);
    return;
  }

  // 7. Main phase; its exception reaches the caller after the closing step.
  std::string note;
  std::exception_ptr failure;
  if (ready) try {  // refused parameters: no work, only the closing
    try {
      FUDFTimes = CallServerFunc("GetUDFTimes", Variant::ArrayOf({Variant(UpperCase(FBatchID))})).AsString();
    } catch (const std::exception&) {
      note = FromUtf8("(Error in Query User Define Data，try to Update TolvanS.exe)\r\n");
    }
    FStatus = CreateForm<TfrmStatus>(this);
    if (FUseRowLoop)
      RunBatchLoop(FKeyFields, FStatus);
    else if (FLedger.Preview())
      dbBatch.Close();  // a single step has no rows to list, and its work would change the data
    else
      RunSingleStep();
    if (!FUDFTimes.empty() && FLedger.ChangesData()) {
      bool ok = false;
      try {
        ok = UpdateUDFFields();
      } catch (const std::exception&) {
        ok = false;
      }
      note = ok ? std::string() : std::string("(Error in Deal With User Define Data)\r\n");
    }
  } catch (...) {
    failure = std::current_exception();
  }

  // 8. Closing, always.
  delete FStatus;
  FStatus = nullptr;
  if (FLedger.stopped)
    AddError("stopped after " + std::to_string(FLedger.rowsDone) + " of " + std::to_string(FLedger.selected) + " rows");
  if (FLedger.connectionLost)
    AddError("connection lost after " + std::to_string(FLedger.rowsDone) + " of " + std::to_string(FLedger.selected) +
             " rows");
  FLedger.summaryNote = FInitialized ? note : std::string();
  if (FInitialized) AddError(ClosingSummary(note));
  WriteLog(kSeparatorLine);
  WriteResultToLog();
  if (!SaveLog()) AddError("Write To LogFile Error!! ");
  CloseRecord(true, failure);

  // 9.
  if (failure) std::rethrow_exception(failure);
}

bool TdmBatch::PrepareRun(const Variant& params) {
  // A NUL inside any text of the array would cut the statements it reaches
  // short at it (the database stops reading there): the run is refused with
  // the place, before any statement.
  const std::string nulAt = NulPlace(params, "");
  if (!nulAt.empty()) {
    AddError("The job parameter \"" + nulAt + "\" holds a NUL character; the run is refused");
    return false;
  }
  // 2. The parameter array, in index order.
  SetQueueID(ParamText(params, 0));
  SetCompanyID(ParamText(params, 1));
  FUserID = ParamText(params, 2);
  FJobParams = params[3];
  std::string connection = ParamText(params, 4);
  // The company database name becomes part of SQL text: only a plain name passes.
  FConnection = IsPlainIdentifier(connection) ? connection : std::string();
  FLogName = ParamText(params, 5);
  // A run whose database is out of reach stops here, its record named as
  // the parameters say.
  if (!FLedger.unreachable.empty()) return false;

  // 3.-5.
  FAuditCompany.clear();
  FAuditUser.clear();
  FAuditGroup.clear();
  FMsgPrefix.clear();
  FUserGroup = GetUserGroup();
  FRollbackRequested = false;
  FMoveNext = true;
  FModiTransKey.clear();
  FModiTransProgID.clear();
  FSQLVersion.clear();

  // 6. Preparation.
  InitBatch();
  StartServers();
  if (CheckBatch() && GetParams()) {
    StartModiTrans();
    StartLog();
    // No record, no work: a run that cannot keep its record prepares nothing.
    OpenRecord();
    if (!FLedger.noRecord.empty()) {
      dbBatch.Close();
      return false;
    }
    PrepareBatch();
    ApplyTablePrefix("All");
  }
  return true;
}

std::string TdmBatch::ClosingSummary(const std::string& note) const {
  std::string s = "Commits: " + std::to_string(FCommitCount) + " Records, RollBacks: " +
                  std::to_string(FRollbackCount) + " Records";
  if (FLedger.skipped > 0) s += ", Skipped: " + std::to_string(FLedger.skipped) + " Records";
  if (FLedger.inDoubt > 0) s += ", In doubt: " + std::to_string(FLedger.inDoubt) + " Records";
  if (FLedger.failedBefore > 0) s += ", Failed before: " + std::to_string(FLedger.failedBefore) + " Records";
  if (FLedger.DryRun()) s += " (dry run: nothing was committed)";
  if (FLedger.Preview()) s += " (preview: " + std::to_string(FLedger.selected) + " Records selected, nothing changed)";
  return s + "\r\n" + note;
}

void TdmBatch::RunBatchLoop(const std::string& keyFields, TfrmStatus* status) {
  if (qryMain.SQL().Count() == 0) {
    AddError(GetBatchText("sNoAssignSQL", "未指定SQL命令"));
    WriteResultToLog();
    return;
  }
  // The query is closed and the connection ended whatever happens in the loop.
  try {
    WalkRows(keyFields, status);
  } catch (const std::exception& e) {
    // Outside a unit (the selection itself) a lost connection is not made
    // again: the run has not begun its work.
    if (dbBatch.Lost()) Unreachable("lost the connection to the main database " + FMainDBName + ": " + EngineReason(e));
    FLedger.walking = false;
    AbandonGroup();
    qryMain.Close();
    dbBatch.Close();
    throw;
  } catch (...) {
    FLedger.walking = false;
    AbandonGroup();
    qryMain.Close();
    dbBatch.Close();
    throw;
  }
  qryMain.Close();
  dbBatch.Close();
}

void TdmBatch::WalkRows(const std::string& keyFields, TfrmStatus* status) {
  if (!FRowColumns.empty()) {
    // The key fields are read as well; the selection holds nothing else.
    std::vector<std::string> columns = FRowColumns;
    for (size_t start = 0; !keyFields.empty() && start <= keyFields.size();) {
      size_t comma = std::min(keyFields.find(',', start), keyFields.size());
      columns.push_back(keyFields.substr(start, comma - start));
      start = comma + 1;
    }
    qryMain.KeepOnlyColumns(std::move(columns));
  }
  qryMain.Open();
  qryMain.First();
  BeforeBatch();
  if (qryMain.Eof()) {
    FLedger.noRows = true;
    AddError(GetBatchText("sNoValidInfo", "无符合的信息!!"));
    WriteResultToLog();
    return;
  }
  FLedger.selected = qryMain.RecordCount();
  if (FLedger.Preview()) return PreviewRows();
  if (status != nullptr) status->StartProgress("B", FQueueID, 0, FLedger.selected);
  FLedger.walking = true;
  FWalkKeyFields = keyFields;
  while (!qryMain.Eof()) {
    // A stop request ends the loop between rows: the row in hand has
    // finished, the next one is not begun.
    // A results line that could not be written stops the run the same way.
    if (FLedger.StopRequested() || !FLedger.recordLost.empty()) {
      FLedger.stopped = true;
      break;
    }
    if (status != nullptr) status->StepProgress();
    ++FLedger.rowNo;
    FLedger.unitReported = false;
    if (SkippedForEmptyKey()) {
      ++FLedger.rowsDone;
      qryMain.Next();
      continue;
    }
    RunRow();
    ++FLedger.rowsDone;
    if (!FLedger.connectionLost && FLedger.GroupDue()) CommitGroup();
    // A connection that could not be made again ends the loop: the rows
    // after are not reached.
    if (FLedger.connectionLost) break;
    if (FMoveNext) qryMain.Next();
  }
  // A stop between rows commits what the open group holds.
  CommitOpenGroup();
  FLedger.walking = false;
  AfterBatch();
}

void TdmBatch::RunRow() {
  try {
    if (BeforeOneBatch()) {
      OneBatch();
      AfterOneBatch();
    } else {
      ReportUnit(UnitOutcome::Skipped, "BeforeOneBatch declined the row");
    }
  } catch (const std::exception& e) {
    WriteLog("BeforeOneBatch or AfterOneBatch Error!!");
    // A failure after the unit was reported (in AfterOneBatch) changes
    // nothing about how the unit ended.
    if (!FLedger.unitReported) ReportUnit(UnitOutcome::FailedBefore, e.what());
  }
}

bool TdmBatch::SkippedForEmptyKey() {
  if (!HasEmptyKey(qryMain, FWalkKeyFields)) return false;
  ReportUnit(UnitOutcome::Skipped, "a key field (" + FWalkKeyFields + ") is empty");
  return true;
}

void TdmBatch::PreviewRows() {
  while (!qryMain.Eof()) {
    UnitReport u;
    u.row = ++FLedger.rowNo;
    std::vector<std::pair<std::string, std::string>> keys;
    std::string action;
    try {
      DescribeUnit(keys, action);
    } catch (const std::exception& e) {
      u.reason = ToUtf8(e.what());
    }
    for (auto& [name, value] : keys) u.keys.emplace_back(name, ToUtf8(value));
    u.action = ToUtf8(action);
    u.outcome = HasEmptyKey(qryMain, FKeyFields) ? "skipped" : "previewed";
    if (RunObserver* o = FLedger.Observer()) o->UnitEnded(u);
    qryMain.Next();
  }
}

void TdmBatch::RunSingleStep() {
  try {
    BeforeBatch();
    ProcessBatch();
    AfterBatch();
  } catch (...) {
    dbBatch.Close();
    throw;
  }
  dbBatch.Close();
}

bool TdmBatch::HasEmptyKey(const TQvADOQuery& query, const std::string& keyFields) const {
  if (keyFields.empty()) return false;
  size_t start = 0;
  while (true) {
    size_t comma = keyFields.find(',', start);
    std::string name = keyFields.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    TField f = query.FieldByName(name);
    if (f.IsNull() || Trim(f.AsString()).empty()) return true;
    if (comma == std::string::npos) return false;
    start = comma + 1;
  }
}

}  // namespace helmsor
