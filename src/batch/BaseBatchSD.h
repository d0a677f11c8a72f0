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
// (back-end services, program rules), BatchModi.cpp (modification libraries).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/LogLines.h"
#include "db/QvADO.h"
#include "helmsor/SvrController.h"
#include "helmsor/Variant.h"
#include "platform/Env.h"
#include "platform/Forms.h"
#include "platform/StringList.h"

namespace helmsor {

class TfrmStatus;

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
  ~TdmBatch() override;

  // Runs one batch from the parameter array (taken by value).
  void RunBatch(Variant params);

  const std::string& ResultCode() const { return FResultCode; }
  const std::string& ResultMessage() const { return FResultMessage; }

  // Everything below is the framework's side of a job: the steps a job
  // overrides, the operations it calls and the module's state. Tests reach
  // them through the one probe that republishes them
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
  void SetBatchID(const std::string& id);
  void SetQueueID(const std::string& id);
  std::string GetSysValue(const std::string& name);
  Variant CallServerFunc(const std::string& funcName, const Variant& args);
  void ApplyTablePrefix(const std::string& queryName);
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
  std::string GetWebPage();
  void TransOneBatch();
  bool TransSingleBatch();
  // Commits the open group of vouchers, if any; see BatchGroup.cpp.
  void CommitOpenGroup() {
    if (FGroup.open || FGroup.lost) CommitGroup();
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
  const TLogLines* LogLines() const { return FLogLines.get(); }

  // --- form components, created with the module in this order
  TQvADOConnection dbBatch;
  TQvADOQuery& qryMain;
  TQvADOQuery& qryOther;
  TQvADOQuery& qryTemp;
  TQvADOQuery& qryMsg;
  TQvADOQuery& qryGetDay;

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
  int32_t FCommitCount = 0;
  int32_t FRollbackCount = 0;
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
  TfrmStatus* FStatus = nullptr;
  uint8_t FServerMask = 0;
  // Vouchers per database transaction in the row loop: CommitInterval of
  // "BATCH Setting", or the host's (HostHooks::commitInterval). 1 commits
  // every voucher alone; see BatchGroup.cpp for more.
  int32_t FCommitInterval = 1;

  // Creates a query component owned by the module (jobs create theirs in
  // their constructor, after the framework's).
  TQvADOQuery& NewQuery(const std::string& name);

  // The routines of BaseBatchSDU.h work over a module from outside it.
  friend void LookUpOnMain(TdmBatch&, const std::string&, const std::string&, const std::string&,
                           const std::function<void(TQvADOQuery&)>&);
  friend void ApplyTablePrefixByLine(TdmBatch&, const std::string&, const std::string&);
  friend bool FindModiLibrary(TdmBatch&, const std::string&, std::string*);

 private:
  void dmBatchDestroy();
  // The qualifier for "$$", the company database attached where needed.
  std::string CompanyQualifier(const std::string& prefix, bool byLine);
  void WalkRows(const std::string& keyFields, TfrmStatus* status);
  // One row's steps as the walk takes them: BeforeOneBatch, OneBatch,
  // AfterOneBatch; a std::exception of theirs is logged and the walk goes on.
  void RunRow();

  // --- units of work and their reports (BatchTrans.cpp, BatchGroup.cpp)
  // How one unit of work ended.
  enum class UnitEnd : uint8_t { Committed, RollbackRequested, Failed };
  UnitEnd RunUnit(void (TdmBatch::*work)());
  // The one point through which a unit's end is reported: its log line now,
  // its tally held in FPending while a group of vouchers is open and final
  // only when FlushReports runs after the commit.
  void ReportUnit(UnitEnd end, bool countCommit);
  void FlushReports();
  bool Grouping() const;
  void GroupedOneBatch();
  void LoseGroup(const std::string& reason);
  void CommitGroup();
  void RedoGroup();
  void AbandonGroup();
  struct PendingReport {
    UnitEnd end;
  };
  std::vector<PendingReport> FPending;
  // The open group of vouchers (one database transaction).
  struct Group {
    bool open = false;   // its transaction is open
    bool lost = false;   // the database rolled it back as a whole
    std::string reason;  // why, for the log
    int logMark = 0;     // the log lines from here on are its vouchers'
    std::vector<int64_t> rows;  // qryMain's rows of its vouchers, in order
  } FGroup;
  bool FWalking = false;  // inside the walk, where vouchers may be grouped
  bool FRedoing = false;  // a lost group's vouchers are done one by one
  bool FLogStarted = false;
  // The last reading of the server's clock (or that it could not be read),
  // with the steady-clock time it was taken at.
  struct ServerClock {
    bool read = false;
    bool failed = false;
    double serverTime = 0;
    int64_t takenAt = 0;
  } FServerClock;
};

// Reads a text element of a variant array the way the framework reads the
// run's parameters: unassigned gives "".
std::string ParamText(const Variant& params, int index);

}  // namespace helmsor
