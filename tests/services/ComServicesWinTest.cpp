// The substitute services as in-process COM servers under Windows: each
// registers itself (DllRegisterServer, as regsvr32 calls it), the framework
// creates it by program identifier through COM and calls it late-bound
// through IDispatch; with no registry-file mapping, a run's services come
// from COM. Registration goes to the Wine prefix's (or machine's)
// HKEY_CLASSES_ROOT and is removed again.
#include <gtest/gtest.h>

#include <regex>

#include "ServiceInstallation.h"
#include "helmsor/Exceptions.h"
#include "platform/os/ComObj.h"
#include "platform/os/Env.h"
#include "platform/os/VariantComWin.h"
#include "support/TestSupport.h"

namespace helmsor::test {
namespace {

using RegisterFunc = HRESULT(STDAPICALLTYPE*)();

template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no exception)";
}

const char* const kServices[][2] = {
    {"TolvanS", "TolvanS.Class1"}, {"BrokmaS", "Brokma.TxnManager"}, {"VardekS", "VardekS.Class1"}};

// The three services registered with COM for the test's life.
class ComServices : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& s : kServices) {
      libs_.push_back(Env::Default()->LoadLibrary(BuiltLibrary(s[0])));
      auto reg = reinterpret_cast<RegisterFunc>(libs_.back()->Symbol("DllRegisterServer"));
      ASSERT_NE(reg, nullptr) << s[0];
      ASSERT_EQ(reg(), S_OK) << s[0];
    }
  }
  void TearDown() override {
    for (auto& lib : libs_) reinterpret_cast<RegisterFunc>(lib->Symbol("DllUnregisterServer"))();
  }
  HRESULT CanUnload(int i) { return reinterpret_cast<RegisterFunc>(libs_[i]->Symbol("DllCanUnloadNow"))(); }

  ComApartment apartment_;
  std::vector<std::unique_ptr<DynLib>> libs_;
};

TEST_F(ComServices, CreatedByProgramIdentifierAndCalledLateBound) {
  for (auto& s : kServices) {
    Variant obj = CreateOleObject(s[1]);
    ASSERT_EQ(obj.Type(), VarType::Dispatch) << s[1];
    // An unknown method fails with the service's own text, through EXCEPINFO.
    std::vector<Variant> args{Variant("x")};
    EXPECT_EQ(ErrorOf([&] { OleInvoke(obj, "Ping", args); }), std::string(s[1]) + " has no method \"Ping\"");
  }
  Variant tolvan = CreateOleObject("tolvans.class1");  // program identifiers ignore case
  EXPECT_EQ(CanUnload(0), S_FALSE);
  std::vector<Variant> args{Variant("DoUpdateUDFFields"), Variant::ArrayOf({Variant("RUN-1")}),
                            Variant::ArrayOf({Variant("C1"), Variant("COMP")})};
  EXPECT_TRUE(OleInvoke(tolvan, "gettolvan", args).AsBool());
  std::vector<Variant> tooFew{Variant("DoUpdateUDFFields"), Variant::ArrayOf({}), Variant::ArrayOf({})};
  EXPECT_EQ(ErrorOf([&] { OleInvoke(tolvan, "GetTolvan", tooFew); }),
            "TolvanS.Class1: function \"DoUpdateUDFFields\" needs 1 argument(s)");
  tolvan = Variant();
  EXPECT_EQ(CanUnload(0), S_OK);
}

TEST_F(ComServices, ARunCreatesItsServicesThroughCom) {
  // The installation's registry file maps no service: COM is asked.
  ServiceInstallation inst;
  for (auto& s : kServices) inst.Unregister(s[1]);
  inst.SetSysInfo("sys019", "2024");
  auto m = inst.NewModule();
  m->FServerMask = 15;
  m->StartServers();
  EXPECT_EQ(m->ResultMessage(), "");
  EXPECT_FALSE(m->FTolvanServer.IsEmpty());
  EXPECT_FALSE(m->FBrokmaServer.IsEmpty());
  EXPECT_FALSE(m->FVardekServer.IsEmpty());
  // Tolvan's settings: a two-dimensional array read back through IDispatch,
  // by the service working on the host's installation (its hooks handed on).
  EXPECT_EQ(m->GetSysValue("SYS019"), "2024");
}

TEST_F(ComServices, UnregisteredIsNamedAsSuch) {
  for (auto& lib : libs_) reinterpret_cast<RegisterFunc>(lib->Symbol("DllUnregisterServer"))();
  std::string error = ErrorOf([] { CreateOleObject("VardekS.Class1"); });
  EXPECT_EQ(error.rfind("Automation object \"VardekS.Class1\" is not registered (", 0), 0u) << error;
}

TEST(ComVariants, TravelThroughVARIANTIntact) {
  Variant table = Variant::Array({{0, 1}, {1, 3}});
  const char16_t* names[] = {u"年度", u"凭证", u"憑證"};
  for (int j = 1; j <= 3; ++j) {
    table.At(0, j) = Variant(std::u16string(names[j - 1]));
    table.At(1, j) = Variant(int32_t{j * 1000});
  }
  const Variant values[] = {Variant(), Variant::Null(), Variant(true), Variant(int64_t{1} << 40), Variant(2.5),
                            Variant::Currency(12.3456), Variant::Date(45000.25), Variant(u"會計"), table};
  for (const Variant& v : values) {
    VARIANT out;
    VariantInit(&out);
    win::ToVARIANT(v, &out);
    Variant back = win::FromVARIANT(out);
    VariantClear(&out);
    EXPECT_EQ(back.Type(), v.Type()) << VarTypeName(v.Type());
    if (v.IsArray()) {
      EXPECT_EQ(back.LowBound(2), 1);
      EXPECT_EQ(back.At(0, 2).AsWide(), u"凭证");
      EXPECT_EQ(back.At(1, 3).AsInt(), 3000);
    } else if (!v.IsNull()) {
      EXPECT_EQ(back.AsString(), v.AsString()) << VarTypeName(v.Type());
    }
  }
}

TEST(ComGuids, RunIdentifiersComeFromCoCreateGuid) {
  std::string a = CreateGUIDText(), b = CreateGUIDText();
  EXPECT_TRUE(std::regex_match(a, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"))) << a;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace helmsor::test
