// BaseBatchSDU: routines that work over a batch data module from outside it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace helmsor {

class TdmBatch;
class TQvADOQuery;
class TQvADOConnection;
class TIniFile;

// The value of CommitInterval in "BATCH Setting" of the server
// configuration: a whole number of at least 1, else 1.
int32_t CommitIntervalSetting(const TIniFile& file);

// Rolls the open transaction back; a failure of the rollback is swallowed, so
// that it cannot hide the failure the rollback follows.
void RollbackQuietly(TQvADOConnection& db);

// A one-row look-up on the module's qryMain: sql (audited and prefixed like
// every statement the module sets) is opened with its one text parameter
// param bound to value, and read is called on the first row when there is
// one. qryMain is closed and its SQL text cleared afterwards, also when the
// look-up raises; the exception continues to the caller.
void LookUpOnMain(TdmBatch& module, const std::string& sql, const std::string& param, const std::string& value,
                  const std::function<void(TQvADOQuery&)>& read);

// Qualifies the "$$" placeholder line by line in the SQL text of the query
// component named queryName (any case; "All" for every query) with prefix,
// in the module's product form. Lines without the placeholder keep their form;
// changed lines are trimmed.
void ApplyTablePrefixByLine(TdmBatch& module, const std::string& queryName, const std::string& prefix);

// A part of a file name that stays inside its folder: no path separator,
// "..", drive colon or control character.
bool IsPlainFileNamePart(const std::string& part);

// The modification library of program name: the first of the module's
// FWorkDLLPaths holding name + "S" + the library ending that is up to date
// (CheckFileUpdate on dbBatch); else the first folder whose name holds
// "S_PKG" (any case), else the first folder, checked (and so downloaded)
// once more. False for an empty folder list or a failed last check; the
// file list's failures raise.
bool FindModiLibrary(TdmBatch& module, const std::string& name, std::string* file);

}  // namespace helmsor

namespace helmsor {

// The SQL Server release named by a version text: "6.5" when it holds
// " 6.50", else "7.0" when it holds " 7.00", else "8.0".
std::string SqlVersionFromText(const std::string& versionText);

// GetProgramRuleField's statement for a database type code: the rule table
// ADMMQ, or EFSMC when efsmc, qualified with owner (the company database with
// its default owner; empty for the connection's own tables).
std::string ProgramRuleFieldSQL(uint8_t dbType, bool efsmc, const std::string& owner);

}  // namespace helmsor
