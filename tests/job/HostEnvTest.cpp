// The real library run on the host's Env: this test program exports its host
// hooks, so the Env installed here is the one VCHX12S.so and the services it
// loads read their registry, clock and files through.
#include <gtest/gtest.h>

#include <cstdio>

#include "JobRunner.h"
#include "Sample.h"
#include "platform/values/DateTime.h"
#include "support/FakeEnv.h"
#include "support/HostEnv.h"
#include "support/TestSupport.h"

namespace helmsor::test {
namespace {

// A SQLite installation whose registry lives only in the fake Env: the file
// is gone, so a library that read the disk would find no server folder.
struct HostEnvCase : ::testing::Test {
  void SetUp() override {
    inst = MakeSQLiteInstallation();
    Seed(*inst, {doc});
    env.Reg() = MemRegistry::Parse(ReadFile(inst->RegistryFile()));
    std::remove(inst->RegistryFile().c_str());
  }

  std::unique_ptr<Installation> inst;
  Doc doc = [] {
    Doc d;
    d.journalNo = "0001";
    return d;
  }();
  FakeEnv env;
};

TEST_F(HostEnvCase, TheLibraryReadsTheRegistryAndTheClockOfTheHost) {
  const double when = EncodeDateTime({2031, 2, 3, 4, 5, 6, 0});
  env.SetNow(when);
  Outcome o;
  {
    ScopedHostEnv host(&env);
    o = RunJob(*inst, JobParams({}));
  }
  EXPECT_EQ(o.commits, 1) << o.message << o.error;
  EXPECT_EQ(Describe(StateOf(*inst, doc)), Describe(Cancelled(doc, true)));
  EXPECT_NE(ReadFile(o.logFile).find("DateTime: " + FormatDisplayDateTime(when)), std::string::npos);
}

// No record, no work: a host that refuses every write gets a run that
// changes nothing and says why.
TEST_F(HostEnvCase, WhenNoWriteSucceedsTheRunDoesNoWork) {
  env.FailWrites(true);
  Outcome o;
  {
    ScopedHostEnv host(&env);
    o = RunJob(*inst, JobParams({}));
  }
  EXPECT_NE(o.message.find("The run is refused: no record can be kept: the results file cannot be written ("),
            std::string::npos)
      << o.message;
  EXPECT_NE(o.message.find("injected failure"), std::string::npos) << o.message;
  EXPECT_FALSE(FileExists(o.logFile));
  EXPECT_EQ(Describe(StateOf(*inst, doc)), Describe(Untouched(doc)));
}

TEST_F(HostEnvCase, WithoutTheHostsEnvTheLibraryUsesItsOwn) {
  // The registry file is gone and nobody offers another: no server folder.
  Outcome o = RunJob(*inst, JobParams({}));
  EXPECT_NE(o.commits, 1) << o.message;
  EXPECT_EQ(Describe(StateOf(*inst, doc)), Describe(Untouched(doc)));
}

}  // namespace
}  // namespace helmsor::test
