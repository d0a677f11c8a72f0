// The back-end automation services: starting them, the system settings,
// server functions, and the user-defined-field update that ends a run.
#include <exception>
#include <string>
#include <vector>

#include "batch/BaseBatchSD.h"
#include "batch/BaseBatchSDU.h"
#include "lib/StrUtils.h"
#include "platform/os/ComObj.h"
#include "platform/values/DateTime.h"
#include "platform/os/EnvDefaults.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

constexpr const char* kTolvanProgID = "TolvanS.Class1";
constexpr const char* kBrokmaProgID = "Brokma.TxnManager";
constexpr const char* kVardekProgID = "VardekS.Class1";

// Creates progID into server unless it exists already (services live across
// runs). On failure the server is left unassigned and false is returned.
bool EnsureServer(Variant& server, const char* progID) {
  try {
    if (server.IsEmpty()) server = CreateOleObject(progID);
    return true;
  } catch (const std::exception&) {
    server = Variant();
    return false;
  }
}

}  // namespace

void TdmBatch::StartServers() {
  // Either bit starts the same Tolvan object. A failure is recorded through AddError and the later
  // services are still tried.
  if (FServerMask & (smTolvan1 | smTolvan2)) {
    try {
      if (FTolvanServer.IsEmpty()) FTolvanServer = CreateOleObject(kTolvanProgID);
      // Rebuilt on each start, even when the server object is reused, so settings read for an
      // earlier company do not linger.
      FSysInfo = std::make_unique<TStringList>();
      if (!FTolvanServer.IsEmpty()) {
        std::vector<Variant> args{Variant(FCompanyID)};
        Variant info = OleInvoke(FTolvanServer, "GetSysInfo", args);
        // The second dimension runs over the settings: with HighBound(2) of 4, i goes from 0 to 4,
        // At(0, i) giving the name and At(1, i) the value.
        if (!info.IsEmpty())
          for (int32_t i = 0; i <= info.HighBound(2); ++i)
            FSysInfo->SetValue(info.At(0, i).AsString(), info.At(1, i).AsString());
      }
    } catch (const std::exception&) {
      // FSysInfo may be left partly filled, but GetSysValue tests the server first and so ignores
      // it.
      FTolvanServer = Variant();
      AddError(GetBatchText("sRunTolvanFailed", "无法启动后端柜台(Tolvan)"));
    }
  }
  if ((FServerMask & smBrokma) && !EnsureServer(FBrokmaServer, kBrokmaProgID))
    AddError(GetBatchText("sRunTransFailed", "无法启动后端审核员(Brokma)"));
  if ((FServerMask & smVardek) && !EnsureServer(FVardekServer, kVardekProgID))
    AddError(GetBatchText("sRunValidFailed", "无法启动后端检查员(Vardek)"));
}

void TdmBatch::StartModiTrans() {
  if (!FModiTransKey.empty()) {
    LookUpOnMain(*this, " SELECT MC003, MC004 FROM QVRMC WHERE MC005=:MC005 ", "MC005", FModiTransKey,
                 [this](TQvADOQuery& q) {
                   // The old key is already bound when this callback runs, so replacing it with
                   // MC004 does not disturb the look-up. Without a matching row both fields keep
                   // their values.
                   FModiTransProgID = q.FieldByName("MC003").AsString();
                   FModiTransKey = q.FieldByName("MC004").AsString();
                 });
  }
  if (!Trim(FModiTransProgID).empty()) {
    // The customer's service takes the place of the Brokma object.
    FBrokmaServer = Variant();
    // EnsureServer keeps an object that already exists, so without the reset above the standard
    // Brokma object would stay in use.
    if (!EnsureServer(FBrokmaServer, FModiTransProgID.c_str()))
      AddError(ReplaceAll(GetBatchText("sRunModiTransFailed", "无法启动个案后端审核员(%s)"), "%s", FModiTransProgID,
                          false));
  }
}

std::string TdmBatch::GetSysValue(const std::string& name) {
  // Without the service each setting reads as empty; GetProgramRule then sees "SYS174" as not "Y"
  // and uses ADMMQ.
  if (FTolvanServer.IsEmpty() || !FSysInfo) return {};
  return FSysInfo->Value(name);
}

Variant TdmBatch::CallServerFunc(const std::string& funcName, const Variant& args) {
  if (FTolvanServer.IsEmpty()) return Variant();
  std::vector<Variant> call{Variant(funcName), args, Variant::ArrayOf({Variant(FCompanyID), Variant(FConnection)})};
  return OleInvoke(FTolvanServer, "GetTolvan", call);
}

std::string TdmBatch::GetRunGUID() {
  // Made on first use and then kept, so later calls get the same identifier.
  if (FRunGUID.empty()) {
    try {
      FRunGUID = CreateGUIDText();
    } catch (const std::exception&) {
      FRunGUID = FBatchID + "-" + FormatDisplayDateTime(Now());
    }
  }
  return FRunGUID;
}

bool TdmBatch::UpdateUDFFields() {
  // With no recorded times the service is not called and the update counts as done.
  if (FUDFTimes.empty()) return true;
  return CallServerFunc("DoUpdateUDFFields", Variant::ArrayOf({Variant(GetRunGUID())})).AsBool();
}

}  // namespace helmsor
