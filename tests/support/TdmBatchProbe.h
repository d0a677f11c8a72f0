// The tests' one way into a batch data module: TdmBatchProbe<Module> is the
// module (TdmBatch or a job derived from it) with the protected steps,
// operations and fields that tests drive or read republished; the run's
// ledger is read through Ledger() (its own tests need no module:
// tests/batch/LedgerTest.cpp). Only tests include it; a test module derives from it where
// a job would derive from the module.
#pragma once

#include "batch/BaseBatchSD.h"

namespace helmsor::test {

template <class Module = TdmBatch>
class TdmBatchProbe : public Module {
 public:
  using Module::Module;

  // --- virtual steps
  using Module::DoOneBatch;
  using Module::DoSingleBatch;
  using Module::ExecQuery;
  using Module::GetParams;
  using Module::GetProgramRule;
  using Module::GetProgramRuleField;
  using Module::InitBatch;
  using Module::LoadModiServer;
  using Module::PrepareBatch;
  using Module::SetQuerySQL;
  using Module::StartModiTrans;
  using Module::StartServers;

  // --- operations
  using Module::AddAuditColumns;
  using Module::AddError;
  using Module::ApplyTablePrefix;
  using Module::CallServerFunc;
  using Module::CheckBatchContext;
  using Module::ForgetServerClock;
  using Module::GetRunGUID;
  using Module::GetServerTimestamp;
  using Module::GetSysValue;
  using Module::GetUserGroup;
  using Module::GetWebPage;
  using Module::LogLines;
  using Module::LogStarted;
  using Module::NewQuery;
  using Module::ReplaceTablePrefix;
  using Module::SaveLog;
  using Module::SetBatchID;
  using Module::SetCompanyID;
  using Module::SetQueueID;
  using Module::StartLog;
  using Module::WriteResultToLog;
  using Module::WriteFailedUnitToLog;
  using Module::WriteFailureToLog;
  using Module::TransOneBatch;
  using Module::TransSingleBatch;
  using Module::UpdateUDFFields;
  using Module::WriteLog;

  // --- components
  using Module::dbBatch;
  using Module::qryGetDay;
  using Module::qryMain;
  using Module::qryMsg;
  using Module::qryOther;
  using Module::qryTemp;

  // --- state
  using Module::FAuditDate;
  using Module::FAuditGroup;
  using Module::FAuditUser;
  using Module::FAutoAudit;
  using Module::FBatchID;
  using Module::FBrokmaServer;
  using Module::FCommitCount;
  using Module::FCompanyID;
  using Module::FConnection;
  using Module::FCountCommit;
  using Module::FDBType;
  using Module::FHomePath;
  using Module::FJobParams;
  using Module::FLogName;
  using Module::FLogPath;
  using Module::FModiPath;
  using Module::FModiTransKey;
  using Module::FModiTransProgID;
  using Module::FPkgPath;
  using Module::FQueueID;
  using Module::FResultCode;
  using Module::FResultMessage;
  using Module::FRollbackCount;
  using Module::FRollbackRequested;
  using Module::FRuleCache;
  using Module::FRunGUID;
  using Module::FServerMask;
  using Module::FSQLVersion;
  using Module::FSysInfo;
  using Module::FToday;
  using Module::FTolvanServer;
  using Module::FUDFTimes;
  using Module::FUseRowLoop;
  using Module::FUserGroup;
  using Module::FUserID;
  using Module::FVardekServer;
  using Module::FWorkDLLPaths;
  using Module::FWriteLog;

  // --- the run's own record
  using Module::Ledger;
  using Module::SkipUnit;
};

}  // namespace helmsor::test
