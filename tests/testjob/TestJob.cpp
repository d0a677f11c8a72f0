// The test job: walks the rows of table ITEMS of the company database and
// marks each DONE, so the whole lifecycle (company set-up, context check,
// preparation, row loop with one transaction per row, log, result) runs for
// real. Job parameter 1 chooses a variant of the job:
//   "rows"   - every row of ITEMS (NAME "fail" makes its row fail and roll
//              back; NAME "after" makes AfterOneBatch raise after the commit;
//              NAME "before" makes BeforeOneBatch raise)
//   "norows" - a selection that finds nothing
//   "nosql"  - leaves qryMain without SQL text
//   "single" - the single-step run instead of the row loop
//   "keys"   - like rows, with NAME listed as key field (blank names skipped)
//   "udf"    - like rows, with the Tolvan service and its user-defined-field steps
//   "raise"  - PrepareBatch raises, so the exception leaves Execute
#include <atomic>

#include "batch/BaseBatchSD.h"
#include "host/DLLBTSvrCtrller.h"
#include "platform/values/Text.h"

namespace {

using namespace helmsor;

// How many job modules exist, so tests can see the controller free its module.
std::atomic<int> liveModules{0};

class TdmTestJob : public TdmBatch {
 public:
  TdmTestJob() : qryMark(NewQuery("qryMark")) { ++liveModules; }
  ~TdmTestJob() override { --liveModules; }

  void InitBatch() override {
    TdmBatch::InitBatch();
    SetBatchID("TestJob");
    if (FJobParams.IsArray() && FJobParams.HighBound() >= 1 && FJobParams[1].AsString() == "udf")
      FServerMask = smTolvan2;
  }

  bool GetParams() override {
    mode_ = Trim(FJobParams[1].AsString());
    return true;
  }

  void PrepareBatch() override {
    if (mode_ == "nosql") return;
    if (mode_ == "raise") throw EDatabaseError("the job's table is missing");
    if (mode_ == "single") FUseRowLoop = false;
    if (mode_ == "keys") FKeyFields = "ID,NAME";
    std::string where = mode_ == "norows" ? " WHERE 1=0" : "";
    SetQuerySQL(qryMain, " SELECT ID, NAME FROM $$ITEMS" + where + " ORDER BY ID ");
    SetQuerySQL(qryMark, " UPDATE $$ITEMS SET DONE=1 WHERE ID=:ID ");
  }

  bool BeforeOneBatch() override {
    TdmBatch::BeforeOneBatch();
    if (qryMain.FieldByName("NAME").AsString() == "before") throw Exception("before the row");
    return true;
  }

  void DescribeUnit(std::vector<std::pair<std::string, std::string>>& keys, std::string& action) override {
    keys.emplace_back("id", qryMain.FieldByName("ID").AsString());
    action = "mark";
  }

  void DoOneBatch() override {
    std::string name = qryMain.FieldByName("NAME").AsString();
    WriteLog("mark " + qryMain.FieldByName("ID").AsString() + " " + name);
    ExecQuery(qryMark, Variant::ArrayOf({Variant(static_cast<int32_t>(qryMain.FieldByName("ID").AsInteger()))}));
    if (name == "fail") throw Exception("row refused: " + name);
  }

  void AfterOneBatch() override {
    if (qryMain.FieldByName("NAME").AsString() == "after") throw Exception("after the row");
  }

  void ProcessBatch() override {
    WriteLog("single step");
    SingleBatch();
  }

  void DoSingleBatch() override { ExecQuery(qryMark, Variant::ArrayOf({Variant(1)})); }

 private:
  TQvADOQuery& qryMark;
  std::string mode_;
};

}  // namespace

// Looked up by name by the host tests; not part of a batch library's contract.
extern "C" __attribute__((visibility("default"))) int TestJobLiveModules() { return liveModules; }

namespace {

const bool registered = [] {
  dmBatchClass = []() -> TdmBatch* { return new TdmTestJob(); };
  return true;
}();

}  // namespace
