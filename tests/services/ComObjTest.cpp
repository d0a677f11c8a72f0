// The automation layer against the substitute service libraries, registered
// in an in-memory registry.
#include "platform/os/ComObj.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "Registration.h"
#include "support/Loaded.h"
#include "helmsor/AutoObject.h"
#include "support/FakeEnv.h"
#include "support/TestSupport.h"

namespace helmsor::test {
namespace {

// Runs CreateOleObject and OleInvoke end to end: Register writes a library's path into the
// registry of env_, and creating an object looks the program identifier up there, loads the
// library and asks its factory export for the object. The fixture swaps the current Env for the
// life of a test, so each identifier must be registered before it is created. The tests outside
// the fixture check the form of generated GUIDs and the registry entries made for a service
// folder.
class ComObjTest : public ::testing::Test {
 protected:
  void Register(const std::string& progID, const std::string& library) {
    env_.Reg().SetString(RegRoot::ClassesRoot, progID + "\\InprocServer32", "", library);
  }

  // The message of the exception f raises.
  template <class F>
  static std::string Failure(F f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    // Reached when f raises nothing, so a comparison with an expected message fails and shows why.
    return "(no exception)";
  }

  // Declared before scope_, which takes its address: members die in reverse order, so the previous
  // Env is current again before this one goes.
  FakeEnv env_;
  ScopedEnv scope_{&env_};
};

bool Loaded(const std::string& path) { return LibraryLoaded(path); }

TEST_F(ComObjTest, ObjectKeepsItsLibraryLoadedUntilTheLastReferenceGoes) {
  const std::string lib = BuiltLibrary("VardekS");
  Register("VardekS.Class1", lib);
  // Were the library loaded already, the checks below would say nothing about this object's
  // references.
  ASSERT_FALSE(Loaded(lib));
  Variant obj = CreateOleObject("VardekS.Class1");
  ASSERT_EQ(obj.Type(), VarType::Dispatch);
  Variant copy = obj;
  EXPECT_EQ(copy.AsObject(), obj.AsObject());
  // Two Variants share one object: emptying the first leaves a reference and so the library,
  // emptying the copy drops the last.
  obj = Variant();
  EXPECT_TRUE(Loaded(lib));
  copy = Variant();
  EXPECT_FALSE(Loaded(lib));
}

TEST_F(ComObjTest, ProgIDsCompareIgnoringCase) {
  Register("Brokma.TxnManager", BuiltLibrary("BrokmaS"));
  EXPECT_EQ(CreateOleObject("BROKMA.txnmanager").Type(), VarType::Dispatch);
}

TEST_F(ComObjTest, EveryFailureNamesWhatFailed) {
  Register("Missing.Class1", env_.TempDir() + "helmsor-no-such-library.so");
  // A library that loads, glibc's maths library, but lacks the factory export.
  Register("NoFactory.Class1", "libm.so.6");
  // Here the factory is found, but it refuses the identifier it is asked for.
  Register("Other.Class1", BuiltLibrary("TolvanS"));
  Register("Brokma.TxnManager", BuiltLibrary("BrokmaS"));
  struct Case {
    std::string progID, expected;
  } cases[] = {
      {"Nobody.Class1", "\"Nobody.Class1\" is not registered"},
      {"Missing.Class1", "Cannot load library"},
      {"NoFactory.Class1", "has no export HelmsorCreateObject"},
      {"Other.Class1", "\"Other.Class1\" could not be created: this library serves another program identifier"},
  };
  for (const Case& c : cases) {
    std::string msg = Failure([&] { CreateOleObject(c.progID); });
    EXPECT_NE(msg.find(c.expected), std::string::npos) << c.progID << ": " << msg;
    EXPECT_NE(msg.find(c.progID), std::string::npos) << msg;
  }
  EXPECT_THROW(CreateOleObject("Missing.Class1"), EOSError);

  Variant brokma = CreateOleObject("Brokma.TxnManager");
  std::vector<Variant> args;
  EXPECT_EQ(Failure([&] { OleInvoke(brokma, "Review", args); }), "Brokma.TxnManager has no method \"Review\"");
  // An empty Variant has no object to ask, yet the message must still name the method.
  EXPECT_NE(Failure([&] { OleInvoke(Variant(), "Review", args); }).find("\"Review\""), std::string::npos);
}

// A callee that changes its by-reference argument.
class Doubler : public AutoObject {
 public:
  Variant Invoke(const std::string& method, std::vector<Variant>& args) override {
    if (method != "Double") throw Exception("Doubler has no method \"" + method + "\"");
    // args is the caller's own vector, so the new element is seen after the call: 21 becomes 42.
    args[0] = Variant(static_cast<int32_t>(args[0].AsInt() * 2));
    return Variant(true);
  }
};

TEST_F(ComObjTest, ArgumentsComeBackChangedByTheCallee) {
  Variant obj(std::make_shared<Doubler>());
  std::vector<Variant> args{Variant(21)};
  EXPECT_TRUE(OleInvoke(obj, "Double", args).AsBool());
  EXPECT_EQ(args[0].AsInt(), 42);
}

TEST(GUIDTest, TextIsUpperCaseHexVersion4AndFresh) {
  // The 4 opening the third group is the version; 8, 9, A or B opening the fourth is the variant.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    std::string g = CreateGUIDText();
    EXPECT_EQ(g.size(), 36u);
    EXPECT_TRUE(std::regex_match(g, form)) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 20u);
}

TEST(RegistrationTest, EntriesRegisterEveryServiceInTheFolder) {
  // The quote in the folder name must survive the escaping of a registry file and come back
  // unchanged.
  MemRegistry reg = MemRegistry::Parse("Windows Registry Editor Version 5.00\r\n\r\n" +
                                       services::ServiceRegistryEntries("/opt/hel\"msor/lib"));
  std::string path;
  ASSERT_TRUE(reg.ReadString(RegRoot::ClassesRoot, "TolvanS.Class1\\InprocServer32", "", &path));
  EXPECT_EQ(path, "/opt/hel\"msor/lib/TolvanS.so");
  ASSERT_TRUE(reg.ReadString(RegRoot::ClassesRoot, "Brokma.TxnManager\\InprocServer32", "", &path));
  EXPECT_EQ(path, "/opt/hel\"msor/lib/BrokmaS.so");
  ASSERT_TRUE(reg.ReadString(RegRoot::ClassesRoot, "VardekS.Class1\\InprocServer32", "", &path));
  EXPECT_EQ(path, "/opt/hel\"msor/lib/VardekS.so");
}

}  // namespace
}  // namespace helmsor::test
