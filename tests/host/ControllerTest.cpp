// The controller as a host sees it: through the export of a real library.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/LoadedLibrary.h"
#include "support/TestSupport.h"

namespace helmsor::test {
namespace {

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No installation: the company set-up finds nothing and every run stops
    // at its first statement, which is all these cases need.
    setenv("HELMSOR_REGISTRY", (dir_.Path() + "missing.reg").c_str(), 1);
  }
  TempDir dir_;
  LoadedLibrary lib_{BuiltLibrary("TestJobS")};
};

TEST_F(ControllerTest, ResultsBeforeAnyRun) {
  auto c = lib_.NewController();
  c->Initialize();
  EXPECT_EQ(c->GetResultCode(), u"-1");
  EXPECT_EQ(c->GetResultMessage(), u"Com Does not Execute!");
}

TEST_F(ControllerTest, EachCallGivesADistinctController) {
  auto a = lib_.NewController();
  auto b = lib_.NewController();
  EXPECT_NE(a.get(), b.get());
}

TEST_F(ControllerTest, ShortParameterArrayRaisesThroughExecute) {
  auto c = lib_.NewController();
  Variant params = Variant::ArrayOf({Variant("Q1"), Variant("C1"), Variant("U1")});
  EXPECT_THROW(c->Execute(params), std::exception);
  // The module exists now and its results were reset by the run's first
  // step; they hold only the cause the company set-up recorded (this
  // installation has no registry file).
  EXPECT_EQ(c->GetResultCode(), u"E;-1; ");
  EXPECT_EQ(c->GetResultMessage().rfind(u"Company set-up failed: the registry has no key ", 0), 0u);
}

TEST_F(ControllerTest, ReleaseTwiceAndReleaseWithoutRunDoNothing) {
  auto c = lib_.NewController();
  c->ReleaseBatch();
  EXPECT_EQ(c->GetResultCode(), u"-1");
  EXPECT_THROW(c->Execute(Variant::ArrayOf({Variant("Q")})), std::exception);
  c->ReleaseBatch();
  c->ReleaseBatch();
  EXPECT_EQ(c->GetResultMessage(), u"Com Does not Execute!");
}

TEST_F(ControllerTest, ReleaseAndDestroyingWithoutReleaseFreeTheModule) {
  auto live = reinterpret_cast<int (*)()>(lib_.Symbol("TestJobLiveModules"));
  ASSERT_NE(live, nullptr);
  auto released = lib_.NewController();
  auto destroyed = lib_.NewController();
  EXPECT_THROW(released->Execute(Variant::ArrayOf({Variant("Q")})), std::exception);
  EXPECT_THROW(destroyed->Execute(Variant::ArrayOf({Variant("Q")})), std::exception);
  EXPECT_EQ(live(), 2);
  released->ReleaseBatch();
  EXPECT_EQ(live(), 1);
  destroyed.reset();
  EXPECT_EQ(live(), 0);
}

}  // namespace
}  // namespace helmsor::test
