// "Brokma.TxnManager": the substitute of the ERP's transaction reviewer. The
// batch framework only creates it (and lets it go); it offers no method.
#include "ServiceExport.h"

namespace {

constexpr const char* kProgID = "Brokma.TxnManager";

class TxnManager : public helmsor::AutoObject {
 public:
  helmsor::Variant Invoke(const std::string& method, std::vector<helmsor::Variant>&) override {
    helmsor::services::UnknownMethod(kProgID, method);
  }
};

}  // namespace

HELMSOR_SERVICE_EXPORT(TxnManager, kProgID)
