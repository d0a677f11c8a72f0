// TdmVCHX12: the voucher-cancellation job's data module.
//
// For every generated journal header (AJSTA) whose voucher (ACTTA) is still
// open, one transaction voids or deletes the voucher (with its lines in
// ACTTB), resets the journal header and clears the voucher reference in the
// notes document (NOTTD, NOTTB, NOTTF or NOTTL) that produced it. Either all
// of a voucher's changes are committed or none. The selection is a snapshot:
// a header that another run has reset since then is skipped inside its
// transaction, neither changed nor tallied, so runs at the same time cancel
// each voucher once.
//
// A run is refused, with one recorded error naming the cause and no change in
// the database, when a job parameter cannot be read or is out of range, or
// when the company limits the selection to the current period but that period
// has no start date. A refused run walks no rows (it takes the single-step
// path, which does nothing for this job).
//
// The statements come from the job's own table (job/Vchx12SQL.h) for the
// company database's product; values from the caller reach them only as
// bound parameters or quoted literals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/BaseBatchSD.h"
#include "job/Vchx12SQL.h"

namespace helmsor {

class TdmVCHX12 : public TdmBatch {
 public:
  TdmVCHX12();

  // --- statement components, created after the framework's in this order
  TQvADOQuery& UpdateACTTA;
  TQvADOQuery& DeleteACTTA;
  TQvADOQuery& DeleteACTTB;
  TQvADOQuery& UpdateAJSTA;
  TQvADOQuery& SelectACTTA;

  // --- fields, in declaration order
  Variant FCancelMode;       // job parameter 1: 1 voids, any other number deletes
  Variant FSourceType;       // job parameter 2: 0-6, which source documents
  Variant FJournalTypeCond;  // job parameter 3: condition on J.TA001
  Variant FJournalNoCond;    // job parameter 4: condition on J.TA002
  Variant FCreateDateCond;   // job parameter 5: condition on J.CREATE_DATE
  Variant FCreatorCond;      // job parameter 6: condition on J.CREATOR
  std::string FUnlinkSQL;    // current unlink statement, without prefix and audit columns
  Variant FUnlinkParams;     // (voucher type, voucher number)
  Variant FAJSTAParams;      // (journal type, journal number)
  Variant FVoidParams;       // (voucher type, voucher number)
  Variant FDelHeadParams;    // (voucher type, voucher number)
  Variant FDelLineParams;    // (voucher type, voucher number)

 protected:
  // --- the framework's steps this job fills in
  void InitBatch() override;
  bool GetParams() override;
  void PrepareBatch() override;
  void BeforeBatch() override;
  bool BeforeOneBatch() override;
  void DoOneBatch() override;
  // The current row's journal and voucher keys, its source type and whether
  // the run voids or deletes its voucher.
  void DescribeUnit(std::vector<std::pair<std::string, std::string>>& keys, std::string& action) override;
  // After a commit whose answer was lost: the row's voucher is cancelled
  // (void, or deleted) and its header reset, or both are as they were.
  UnitCheck UnitTookEffect() override;

 private:
  // Records a refusal: the error goes to the result, and the run walks no rows.
  void Refuse(const std::string& text);
  bool CheckJobParams();
  // Appends the current-period limit; false when the run had to be refused.
  bool AppendPeriodLimit(std::string& selection);
  // The journal header of the current row is still marked generated; rows
  // another run has already handled are skipped.
  bool HeaderStillGenerated();
  void KeepRowColumns();
  // Writes the format's line with the elements of the values array at its
  // %S signs, as FormatS fills it in.
  void LogFormatted(const TLogFormat& format, const Variant& values);

  const JobStatements* FStatements = nullptr;
  int FSourceTypeNo = -1;  // FSourceType as a checked number
  bool FVoidMode = false;  // FCancelMode is 1
  std::string FRowSourceDoc;
  // The values of the row's log line, and the texts of those that are no
  // text; their storage serves every line of the run.
  std::vector<std::string_view> FLogValues;
  std::vector<std::string> FLogTexts;
  // The selection's key columns, found once when the walk begins; empty
  // when one is missing, and each row then looks them up by name.
  std::vector<TField> FRowFields;
  // The unlink statements this run can give to qryTemp, made when it is
  // prepared: the text as the table has it, its audited template with the
  // table prefix in (source type 0 gives it to qryTemp for every row, with a
  // fresh stamp), and its log line's shortened text and format.
  struct Unlink {
    const char* text = nullptr;
    std::shared_ptr<const db::SqlTemplate> audited;
    std::string logShort;
    TLogFormat logLine;
  };
  std::vector<Unlink> FUnlinks;
  const Unlink* FRowUnlink = nullptr;  // the current row's; null for none
  void PrepareUnlinks(int sourceType);
  // The unlink of a row's source document type (source type 0); null for a
  // type without one. The types met are remembered with their unlink.
  const Unlink* UnlinkForDoc(const std::string& doc);
  struct DocUnlink {
    uint64_t key;  // the type's bytes as a number when it is short (Vchx12Row.cpp)
    std::string doc;
    const Unlink* unlink;
  };
  std::vector<DocUnlink> FDocUnlinks;
  // Where a row's key that is not a text is written as AsString gives it.
  std::string FRowTexts[3];
};

}  // namespace helmsor
