// A data module for framework tests and an installation it is set up in.
//
// TdmProbe is a TdmBatch whose row and single-step work are functions the
// test sets; ConnectedProbe sets it up against a throwaway SQLite
// installation (main database, company database COMP, log folder) the way a
// run's company set-up does, with the company database attached.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "batch/BaseBatchSD.h"
#include "support/TdmBatchProbe.h"
#include "support/Installation.h"

namespace helmsor::test {

class TdmProbe : public TdmBatchProbe<> {
 public:
  TdmProbe() : qryWork(NewQuery("qryWork")) {}

  void DoOneBatch() override {
    if (work) work();
  }
  void DoSingleBatch() override {
    if (work) work();
  }

  // Runs sql on qryWork: audited, prefixed and executed with values.
  void Run(const std::string& sql, const Variant& values = Variant::ArrayOf({})) {
    SetQuerySQL(qryWork, sql);
    ApplyTablePrefix("qryWork");
    ExecQuery(qryWork, values);
  }

  TQvADOQuery& qryWork;
  std::function<void()> work;
};

// An installation and a probe connected to it, company C1, user U1,
// company database COMP.
struct ConnectedProbe {
  ConnectedProbe() {
    probe.SetCompanyID("C1");
    probe.FUserID = "U1";
    probe.FConnection = "COMP";
    probe.dbBatch.AttachCompanyDatabase("COMP");
  }
  Installation inst;
  TdmProbe probe;
};

// A one-dimensional array of texts.
inline Variant Texts(std::initializer_list<const char*> items) {
  std::vector<Variant> v;
  for (const char* s : items) v.emplace_back(std::string(s));
  return Variant::ArrayOf(std::move(v));
}

}  // namespace helmsor::test
