// Starting the back-end services, the system settings and the
// user-defined-field update, against the substitute services.
#include <gtest/gtest.h>

#include "ServiceInstallation.h"
#include "helmsor/AutoObject.h"
#include "platform/os/EnvDefaults.h"

namespace helmsor::test {
namespace {

// Gives each test its own substitute installation and a module made from it. The settings are
// stored after the module exists, which works because the module fetches them when its services
// start.
class BatchServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.SetSysInfo("SYS174", "N");
    inst_.SetSysInfo("sys019", "2024");
  }

  // Must stay declared before m_, whose initializer uses it; members are also destroyed in reverse
  // order, so the installation outlives the module.
  ServiceInstallation inst_;
  std::unique_ptr<TdmBatchProbe<>> m_ = inst_.NewModule();
};

TEST_F(BatchServicesTest, OnlyTheRequestedServicesAreCreated) {
  // Either of the two Tolvan bits creates the same service, and 15 requests all of them.
  struct Case {
    uint8_t mask;
    bool tolvan, brokma, vardek;
  } cases[] = {{0, false, false, false}, {smTolvan2, true, false, false}, {smTolvan1, true, false, false},
               {smBrokma, false, true, false}, {smVardek, false, false, true}, {15, true, true, true}};
  for (const Case& c : cases) {
    // A new module for each row, because a service created once stays in its module and would
    // spoil the next row's checks.
    auto m = inst_.NewModule();
    m->FServerMask = c.mask;
    m->StartServers();
    SCOPED_TRACE(int(c.mask));
    EXPECT_EQ(m->ResultMessage(), "");
    EXPECT_EQ(!m->FTolvanServer.IsEmpty(), c.tolvan);
    EXPECT_EQ(!m->FBrokmaServer.IsEmpty(), c.brokma);
    EXPECT_EQ(!m->FVardekServer.IsEmpty(), c.vardek);
    // Settings arrive with Tolvan only. The name was stored in lower case, so the lookup must
    // ignore case.
    EXPECT_EQ(m->GetSysValue("SYS019"), c.tolvan ? "2024" : "");
  }
}

TEST_F(BatchServicesTest, SecondRunReusesTheObjectAndFetchesTheSettingsAgain) {
  m_->FServerMask = smTolvan2;
  m_->StartServers();
  // Holding the first object keeps it alive, so a newly created one could not have the same
  // address and pass for it.
  auto first = m_->FTolvanServer.AsObject();
  EXPECT_EQ(m_->GetSysValue("sys019"), "2024");
  inst_.SetSysInfo("sys019", "2025");
  m_->StartServers();
  EXPECT_EQ(m_->FTolvanServer.AsObject(), first);
  EXPECT_EQ(m_->GetSysValue("sys019"), "2025");
}

TEST_F(BatchServicesTest, RunWithoutTolvanAnswersFromTheEarlierRunsSettings) {
  m_->FServerMask = smTolvan2;
  m_->StartServers();
  inst_.SetSysInfo("sys019", "2025");
  m_->FServerMask = smBrokma;
  m_->StartServers();
  // The stored value is 2025 by now, but without the Tolvan bit nothing is fetched and the earlier
  // 2024 remains.
  EXPECT_EQ(m_->GetSysValue("sys019"), "2024");
  EXPECT_EQ(m_->GetSysValue("no such setting"), "");
}

TEST_F(BatchServicesTest, UnregisteredServiceRecordsItsMessageAndFailsTheCheck) {
  inst_.Unregister("TolvanS.Class1");
  inst_.Unregister("VardekS.Class1");
  m_->FServerMask = smTolvan2 | smBrokma | smVardek;
  m_->StartServers();
  EXPECT_TRUE(m_->FTolvanServer.IsEmpty());
  EXPECT_FALSE(m_->FBrokmaServer.IsEmpty());  // a failure does not stop the next step
  EXPECT_TRUE(m_->FVardekServer.IsEmpty());
  // Messages are appended in start order, each ending in "; ", and the service that did start adds
  // none.
  EXPECT_EQ(m_->ResultMessage(),
            FromUtf8("无法启动后端柜台(Tolvan)") + "; " + FromUtf8("无法启动后端检查员(Vardek)") + "; ");
  EXPECT_EQ(m_->GetSysValue("sys019"), "");
  // Without a Tolvan object the call gives an unassigned value and does not raise.
  EXPECT_TRUE(m_->CallServerFunc("GetUDFTimes", Variant::ArrayOf({Variant("VCHX12")})).IsEmpty());
  EXPECT_FALSE(m_->CheckBatchContext());
}

TEST_F(BatchServicesTest, ModiTransThatCannotBeCreatedReleasesTheBrokmaObject) {
  m_->FServerMask = smBrokma;
  m_->StartServers();
  ASSERT_FALSE(m_->FBrokmaServer.IsEmpty());

  m_->StartModiTrans();  // neither key nor name: nothing happens
  EXPECT_FALSE(m_->FBrokmaServer.IsEmpty());
  EXPECT_EQ(m_->ResultMessage(), "");

  m_->FModiTransProgID = "Customer.Missing";
  m_->StartModiTrans();
  // The object from the earlier successful start is dropped as well, so later steps cannot go on
  // with the standard service.
  EXPECT_TRUE(m_->FBrokmaServer.IsEmpty());
  EXPECT_EQ(m_->ResultMessage(), FromUtf8("无法启动个案后端审核员(") + "Customer.Missing" + FromUtf8(")") + "; ");
}

TEST_F(BatchServicesTest, ModiTransKeyIsLookedUpInQVRMC) {
  // The key is matched against MC005; MC003 then becomes the program to create and MC004 replaces
  // the key, so K1 turns into K2.
  inst_.ExecMain("INSERT INTO QVRMC (MC005, MC003, MC004) VALUES ('K1', 'VardekS.Class1', 'K2')");
  m_->FModiTransKey = "K1";
  m_->StartModiTrans();
  EXPECT_EQ(m_->FModiTransProgID, "VardekS.Class1");
  EXPECT_EQ(m_->FModiTransKey, "K2");
  EXPECT_FALSE(m_->FBrokmaServer.IsEmpty());
  EXPECT_EQ(m_->ResultMessage(), "");
  // The shared query has to be handed back closed and without SQL text.
  EXPECT_EQ(m_->qryMain.SQL().Count(), 0);
  EXPECT_FALSE(m_->qryMain.Active());
}

// Records every call made on it.
class Recorder : public AutoObject {
 public:
  // Reads args[0] unchecked, so it must be called with at least one argument. It returns True so
  // that the caller sees success.
  Variant Invoke(const std::string& method, std::vector<Variant>& args) override {
    calls.push_back(method + ":" + args[0].AsString());
    return Variant(true);
  }
  std::vector<std::string> calls;
};

TEST_F(BatchServicesTest, UpdateUDFFieldsWithoutUDFTimesDoesNotCallTheService) {
  // The test keeps its own pointer so that it can read the calls after the module has made them.
  auto rec = std::make_shared<Recorder>();
  m_->FTolvanServer = Variant(std::shared_ptr<AutoObject>(rec));
  // With no times to update there is nothing to do, which counts as success even though the
  // service is present.
  m_->FUDFTimes.clear();
  EXPECT_TRUE(m_->UpdateUDFFields());
  EXPECT_TRUE(rec->calls.empty());

  m_->FUDFTimes = "1";
  EXPECT_TRUE(m_->UpdateUDFFields());
  ASSERT_EQ(rec->calls.size(), 1u);
  EXPECT_EQ(rec->calls[0], "GetTolvan:DoUpdateUDFFields");
}

TEST_F(BatchServicesTest, UpdateUDFFieldsWithoutTolvanIsFalse) {
  m_->FUDFTimes = "1";
  // Once there is something to update, a missing service is a failure.
  EXPECT_FALSE(m_->UpdateUDFFields());
}

TEST_F(BatchServicesTest, RunGUIDIsMadeOnceForTheModule) {
  std::string g = m_->GetRunGUID();
  // 32 hexadecimal digits and 4 hyphens, without the braces that would make it 38.
  EXPECT_EQ(g.size(), 36u);
  EXPECT_EQ(m_->GetRunGUID(), g);
  EXPECT_NE(inst_.NewModule()->GetRunGUID(), g);
}

}  // namespace
}  // namespace helmsor::test
