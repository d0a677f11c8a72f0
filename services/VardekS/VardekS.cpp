// "VardekS.Class1": the substitute of the ERP's inspector service. The batch
// framework only creates it (and lets it go); it offers no method.
#include "ServiceExport.h"

namespace {

constexpr const char* kProgID = "VardekS.Class1";

class Inspector : public helmsor::AutoObject {
 public:
  helmsor::Variant Invoke(const std::string& method, std::vector<helmsor::Variant>&) override {
    helmsor::services::UnknownMethod(kProgID, method);
  }
};

}  // namespace

HELMSOR_SERVICE_EXPORT(Inspector, kProgID)
