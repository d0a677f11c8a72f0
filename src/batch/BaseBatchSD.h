// TdmBatch: the batch data module every job derives from, and TBTSvr, a loaded
// modification library with its controller.
//
// One module serves any number of consecutive runs; RunBatch resets the
// per-run state, reads the run's parameter array and walks the fixed
// lifecycle, calling the twenty virtual steps in their order. A job overrides
// the steps it needs (see src/job/Vchx12SD.h).
//
// The module owns its connection dbBatch, its query components (in creation
// order, which is the order ApplyTablePrefix walks), its string lists, the
// back-end automation objects (kept across runs) and, during the main phase of
// a run, the progress window.
//
// The implementation is split by concern: BaseBatchSD.cpp (lifecycle),
// BatchResult.cpp (result recording, company set-up), BatchSQL.cpp (SQL
// preparation), BatchTrans.cpp (transactions, audit columns), BatchLog.cpp
// (HTML run log), BatchContext.cpp (context check), BatchServices.cpp
// (back-end services, program rules), BatchModi.cpp (modification libraries),
// BatchUnits.cpp (the one report of every unit of work), BatchRecord.cpp
// (opening the results file, closing the run's record), BatchGroup.cpp
// (grouped commits), BatchConnection.cpp (unreachable databases, lost
// connections, in-doubt commits).
//
// What the framework keeps of a run beyond the classic fields (the host's
// options, the tallies, the reports held for a group's commit, the open
// group, the results file and the outcome) is the run's ledger
// (RunLedger.h), replaced with a fresh one when a run begins.
//
// Beyond the classic lifecycle a run takes its options from the host hooks
// (helmsor/HostHooks.h): a preview selects and describes the rows and changes
// nothing; a dry run rolls every unit back; a stop request ends the row loop
// between rows and the run closes normally. Every run that gets past reading
// its parameters leaves a results file and hands the host its counts; a run
// that cannot create its results file before the first unit does no work
// (BatchRecord.cpp).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "batch/LogLines.h"
#include "batch/RunLedger.h"
#include "db/QvADO.h"
#include "helmsor/HostHooks.h"
#include "helmsor/SvrController.h"
#include "helmsor/Variant.h"
#include "platform/os/Env.h"
#include "platform/components/Forms.h"
#include "platform/values/DateTime.h"
#include "platform/values/StringList.h"

namespace helmsor {

class TfrmStatus;
struct Savepoints;

// What the database holds of a unit whose commit's answer was lost.
enum class UnitCheck { Unknown, TookEffect, NoEffect };

// A loaded modification library and its controller; destroying it destroys
// the controller first (its code lives in the library), then unloads.
class TBTSvr {
 public:
  TBTSvr(std::unique_ptr<DynLib> lib, TDLLBaseSvrController* controller);
  ~TBTSvr();
  TBTSvr(const TBTSvr&) = delete;
  TBTSvr& operator=(const TBTSvr&) = delete;
  TDLLBaseSvrController* Controller() const { return FController; }

 private:
  std::unique_ptr<DynLib> FLibHandle;
  TDLLBaseSvrController* FController;
};

// Bits of FServerMask.
enum ServerMaskBits : uint8_t {
  smTolvan1 = 1,
  smTolvan2 = 2,
  smVardek = 4,
  smBrokma = 8,
};

class TdmBatch : public TDataModule {
  HS_PUBLISHED(TdmBatch)
 public:
  TdmBatch();
  // The host's hooks for the next runs (helmsor/HostHooks.h), handed in by
  // the controller; null: the defaults. Held, not copied.
  void SetHostHooks(const HostHooks* hooks) { FHostHooks = hooks; }
  ~TdmBatch() override;

  // Runs one batch from the parameter array (taken by value).
  void RunBatch(Variant params);

  const std::string& ResultCode() const { return FResultCode; }
  const std::string& ResultMessage() const { return FResultMessage; }
  // The counts of the last run that reached its closing step.
  const RunOutcome& Outcome() const { return FLedger.Outcome(); }

  // Everything below is the framework's side of a job: the steps a job
  // overrides, the operations it calls and the module's state. Tests reach
  // what they use through the one probe that republishes it
  // (tests/support/TdmBatchProbe.h).
 protected:
  // --- virtual steps, in slot order
  virtual void BeforeBatch() {}
  virtual void AfterBatch() {}
  virtual void PrepareBatch() {}
  virtual bool BeforeOneBatch();
  virtual void OneBatch() { TransOneBatch(); }
  virtual void AfterOneBatch() {}
  virtual void DoOneBatch() {}
  virtual void DoSingleBatch() {}
  virtual bool SingleBatch() { return TransSingleBatch(); }
  virtual void ProcessBatch() {}
  virtual bool GetParams() { return true; }
  virtual bool SetQuerySQL(TQvADOQuery& query, const std::string& sql);
  virtual bool ExecQuery(TQvADOQuery& query, const Variant& values);
  virtual bool LoadModiServer(const std::string& name, std::unique_ptr<TBTSvr>& server);
  virtual Variant GetProgramRule(const std::string& programID, const std::string& subKey, uint8_t kind);
  virtual void InitBatch();
  virtual void StartServers();
  virtual void StartModiTrans();
  virtual bool CheckBatch() { return CheckBatchContext(); }
  virtual Variant GetProgramRuleField(const std::string& programID, const std::string& subKey);

  // --- for jobs
  void AddError(const std::string& text);
  void WriteLog(const std::string& line);
  // The format's line with the values at its %S signs (see TLogFormat).
  void WriteLog(const TLogFormat& format, std::span<const std::string_view> values = {});
  void SetBatchID(const std::string& id);
  void SetQueueID(const std::string& id);
  std::string GetSysValue(const std::string& name);
  Variant CallServerFunc(const std::string& funcName, const Variant& args);
  void ApplyTablePrefix(const std::string& queryName);
  // The one point every unit of work is reported through: its tally, its
  // lines in the HTML log, its line in the results file and the host's
  // observer. counted False reports a commit the run does not tally.
  void ReportUnit(UnitOutcome outcome, const std::string& reason, bool counted = true);
  // Inside DoOneBatch: leave this row alone (the transaction is rolled back
  // without an error); it is counted as skipped, with the reason.
  void SkipUnit(const std::string& reason);
  // The keys and the action of the current row, for the reports of its unit
  // and for a preview; must not change anything. The default names none.
  virtual void DescribeUnit(std::vector<std::pair<std::string, std::string>>& keys, std::string& action);
  // Asked after a commit whose answer was lost, once the connection is back,
  // with qryMain on the unit's row and no transaction open: whether the
  // database holds the unit's work. Reads only. The default cannot tell, and
  // the unit is reported in doubt.
  virtual UnitCheck UnitTookEffect() { return UnitCheck::Unknown; }
  // The message with this identifier from the server installation's
  // "TdmBatch" language pack, or the default (written as UTF-8 in the source)
  // when the pack or the message is missing.
  std::string GetBatchText(const std::string& id, const std::string& defUtf8);

  // --- framework operations
  void SetCompanyID(const std::string& companyID);
  bool CheckBatchContext();
  std::string GetUserGroup();
  void StartLog();
  bool SaveLog();
  // Writes the result message to the log, its CR LF pairs kept.
  void WriteResultToLog();
  // Writes the head line ("RollBack !!", "In doubt ??") and the reason line
  // after it, marked to stand out.
  void WriteFailedUnitToLog(const char* head, const std::string& reasonLine);
  // Writes a line about a unit or a group of them that did not commit,
  // marked to stand out.
  void WriteFailureToLog(const std::string& line);
  std::string GetWebPage();
  void TransOneBatch();
  bool TransSingleBatch();
  // Commits the open group of vouchers, if any; see BatchGroup.cpp.
  void CommitOpenGroup() {
    if (FLedger.GroupPending()) CommitGroup();
  }
  std::string AddAuditColumns(const std::string& sql);
  // The audited form of an INSERT or UPDATE as a template whose one value is
  // the time stamp; the other audit values are those of this moment.
  std::shared_ptr<const db::SqlTemplate> AuditTemplate(const std::string& sql) const;
  // The time stamp an audited statement takes now (FAuditDate when set).
  const std::string& AuditStamp();
  // Gives the query an audited template with a fresh stamp and prepares it,
  // as SetQuerySQL does for a text: a job that prepares its template once
  // sets it for every row without building the text again.
  void SetQueryTemplate(TQvADOQuery& query, std::shared_ptr<const db::SqlTemplate> audited);
  // Returns FToday, which it sets.
  const std::string& GetServerTimestamp();
  std::string GetRunGUID();
  bool UpdateUDFFields();
  void RunBatchLoop(const std::string& keyFields, TfrmStatus* status);
  void RunSingleStep();
  // Forgets the last reading of the server's clock (a new connection).
  void ForgetServerClock() { FServerClock = {}; }
  bool HasEmptyKey(const TQvADOQuery& query, const std::string& keyFields) const;
  // The company database's qualifier for "$$" for the current product.
  std::string TablePrefixFor(const std::string& prefix, bool byLine);
  // Qualifies one text's "$$" placeholders; attaches the company database
  // where the backend needs it.
  std::string ReplaceTablePrefix(const std::string& text, const std::string& prefix, bool byLine);
  // The same for the pieces of a template.
  std::shared_ptr<const db::SqlTemplate> PrefixedTemplate(const db::SqlTemplate& t, const std::string& prefix);
  // All query components of the module in creation order.
  std::vector<TQvADOQuery*> Queries() const;
  bool LogStarted() const { return FLogStarted; }
  // The log folder and the file name without its extension (with the run id
  // when another run holds the name); false when the run has no folder or a
  // name part would leave it.
  bool LogBaseName(std::string* base) const;
  const TLogLines* LogLines() const { return FLogLines.get(); }

  // --- form components, created with the module in this order
  TQvADOConnection dbBatch;
  TQvADOQuery& qryMain;
  TQvADOQuery& qryOther;
  TQvADOQuery& qryTemp;
  TQvADOQuery& qryMsg;
  TQvADOQuery& qryGetDay;

  // What the framework keeps of the run beyond the fields below (RunLedger.h);
  // read-only for jobs.
  const RunLedger& Ledger() const { return FLedger; }

 private:
  // The run's ledger, replaced by a fresh one when a run begins; declared
  // before the classic tallies that refer to it.
  RunLedger FLedger;

 protected:
  // --- fields, in declaration order
  std::unique_ptr<TStringList> FRuleCache;
  std::string FRuleOption;
  uint8_t FDBType = 0;
  bool FAutoAudit = true;
  bool FCountCommit = false;
  std::unique_ptr<TStringList> FSysInfo;
  std::string FResultCode;
  std::string FResultMessage;
  std::string FMainAlias;
  std::string FQueueID;
  std::string FUserID;
  std::string FUserGroup;
  std::string FCompanyID;
  std::string FConnection;
  std::string FLogName;
  std::string FBatchID;
  std::string FLanguage = "CHT";
  Variant FJobParams;
  std::string FLastParam;
  std::string FToday;
  int32_t FParamHigh = -1;
  int32_t& FCommitCount = FLedger.commits;  // kept by the ledger
  int32_t& FRollbackCount = FLedger.rollbacks;
  bool FUseRowLoop = true;
  std::string FModiPath, FPkgPath;
  Variant FTolvanServer, FVardekServer, FBrokmaServer;
  bool FWriteLog = false;
  std::unique_ptr<TLogLines> FLogLines;
  std::string FLogPath;
  std::string FAuditCompany, FAuditUser, FAuditGroup;
  std::string FMsgPrefix;
  std::unique_ptr<TStringList> FWorkDLLPaths;
  std::string FHomePath;
  bool FRollbackRequested = false;
  bool FMoveNext = true;
  std::string FModiTransKey, FModiTransProgID;
  std::string FSQLVersion;
  std::string FAuditDate;
  bool FInitialized = false;
  std::string FRunGUID;
  std::string FUDFTimes;
  std::string FKeyFields;
  // The columns of the main selection the job reads (the row set holds only
  // these); empty: every column.
  std::vector<std::string> FRowColumns;
  TfrmStatus* FStatus = nullptr;
  uint8_t FServerMask = 0;

  // Creates a query component owned by the module (jobs create theirs in
  // their constructor, after the framework's).
  TQvADOQuery& NewQuery(const std::string& name);

  // The routines of BaseBatchSDU.h work over a module from outside it.
  friend void LookUpOnMain(TdmBatch&, const std::string&, const std::string&, const std::string&,
                           const std::function<void(TQvADOQuery&)>&);
  friend void ApplyTablePrefixByLine(TdmBatch&, const std::string&, const std::string&);
  friend bool FindModiLibrary(TdmBatch&, const std::string&, std::string*);

 private:
  // How one unit of work ended (BatchTrans.cpp, BatchGroup.cpp).
  // Lost: the connection went before the commit was sent (the work is the
  // server's to roll back); InDoubt: while the commit was under way.
  enum class UnitEnd : uint8_t { Committed, Rehearsed, RollbackRequested, Failed, Lost, InDoubt };
  // *reason gets why the unit did not commit.
  UnitEnd RunUnit(void (TdmBatch::*work)(), std::string* reason);
  // --- lost connections (BatchConnection.cpp)
  // Records why a database cannot be reached, as the result's text.
  void Unreachable(const std::string& why);
  // Connects again after the connection was lost, trying for up to
  // MainConnectionTimeOut; when that fails the run stops (the ledger's
  // connectionLost) and the result says why.
  bool RestoreConnection(const std::string& why);
  // A unit that ended Lost or InDoubt: connects again, asks the database
  // about an in-doubt commit, does a unit the database does not hold again
  // once; returns how the unit ended in the end.
  UnitEnd AfterConnectionLoss(UnitEnd end, void (TdmBatch::*work)(), std::string* reason);
  // The commit of the open group of vouchers was sent and its answer lost.
  void ResolveGroupInDoubt(const std::string& why);
  // The log of a group left in doubt claims no commit: its doubted vouchers'
  // "Commit !!" lines become their in-doubt lines (BatchUnits.cpp).
  void LogHeldCommitsInDoubt(const std::vector<RunLedger::DoubtedCommit>& doubted, const std::string& reason);
  std::string FMainDBName;  // the main database as the configuration names it
  int32_t FConnectTimeOut = 0;  // MainConnectionTimeOut, seconds
  std::string FLostReason;  // the engine's words for the last failure of a unit
  // Reports a unit's end; commits are tallied only when counted.
  void ReportEnd(UnitEnd end, const std::string& reason, bool counted);
  void dmBatchDestroy();
  // The log folder and the commit interval of "BATCH Setting".
  void ReadBatchSettings(const std::string& iniFileName, const std::string& serverPath);
  // Steps 2 to 6 of RunBatch: the parameter array, the company set-up and the
  // preparation. False when the parameters were refused before any
  // statement, or the database cannot be reached: the run does no work.
  bool PrepareRun(const Variant& params);
  // The closing summary: the classic commit and rollback text, then what it
  // does not count, then the note.
  std::string ClosingSummary(const std::string& note) const;
  void WalkRows(const std::string& keyFields, TfrmStatus* status);
  void PreviewRows();
  // One row of the loop: its steps, and a report when they fail before or
  // without a unit of work.
  void RunRow();
  // Reports the row in hand skipped when a key field of the walk is empty.
  bool SkippedForEmptyKey();
  std::string FWalkKeyFields;  // the key fields of the walk in hand
  // Before the first unit (once a run): checks the log name, takes the lock
  // on it, writes the HTML log's head and creates the results file with its
  // run line, beside the log or else in the user's private fallback folder.
  // When no results file can be kept, the ledger's noRecord says why and the
  // run does no work.
  void OpenRecord();
  // The results file at path with its run line; false (why the reason) when
  // it cannot be created or written.
  bool StartResults(const std::string& path, const nlohmann::ordered_json& fields, std::string* why);
  // The run's fields for the run line of its results file.
  nlohmann::ordered_json RunFields() const;
  // A results line could not be written (the ledger's record-loss handler):
  // the run stops after the unit in hand and its record goes on in the
  // fallback folder.
  void LoseRecord(const std::string& why);
  // Moves whatever is at stem + ext for each ext (an earlier run's files or
  // a planted link) aside under one time-stamped name, never following it.
  void KeepEarlierRecord(const std::string& stem, const std::vector<std::string>& exts);
  // Opens the record if the run has not, then closes the ledger (the
  // outcome, the summary line, the host told, the log name's lock released);
  // closed False for a run that raised before its main phase, failure the
  // exception that leaves the run (null when none).
  void CloseRecord(bool closed, const std::exception_ptr& failure = nullptr);
  const HostHooks* FHostHooks = nullptr;
  // The qualifier for "$$", the company database attached where needed.
  std::string CompanyQualifier(const std::string& prefix, bool byLine);

  // --- grouped commits (BatchGroup.cpp): the ledger holds a unit's report
  // while a group of vouchers is open; the group's commit makes it final.
  void GroupedOneBatch();
  struct SavepointTexts {
    const Savepoints* of = nullptr;  // the product's forms these are
    std::string set, rollbackTo, release;
  } FSavepoints;
  void LoseGroup(const std::string& reason);
  void CommitGroup();
  void RedoGroup();
  void AbandonGroup();
  bool FLogStarted = false;
  // The last reading of the server's clock (or that it could not be read),
  // with the steady-clock time it was taken at.
  struct ServerClock {
    bool read = false;
    bool failed = false;
    double serverTime = 0;
    int64_t takenAt = 0;
  } FServerClock;
  StampMemo FStampMemo;  // the last audit stamp's second
};

// Reads a text element of a variant array the way the framework reads the
// run's parameters: unassigned gives "".
std::string ParamText(const Variant& params, int index);

// The engine's own words for a failure (its first native record, on one
// line), else the exception's message.
std::string EngineReason(const std::exception& e);

}  // namespace helmsor
