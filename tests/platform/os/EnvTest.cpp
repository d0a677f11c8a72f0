#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include <sys/stat.h>

#include "helmsor/Exceptions.h"
#include "platform/os/Env.h"
#include "platform/os/Paths.h"
#include "support/FakeEnv.h"
#include "support/HostEnv.h"
#include "support/TestSupport.h"

namespace helmsor {
namespace {

TEST(PathsTest, Helpers) {
  EXPECT_EQ(IncludeTrailingSeparator("/a/b"), "/a/b/");
  EXPECT_EQ(IncludeTrailingSeparator("/a/b/"), "/a/b/");
  EXPECT_EQ(IncludeTrailingSeparator(""), "");
  EXPECT_TRUE(IsAbsolutePath("/etc"));
  EXPECT_FALSE(IsAbsolutePath("etc/x"));
  EXPECT_TRUE(IsNetworkPath("//server/share"));
  EXPECT_FALSE(IsNetworkPath("/server"));
  EXPECT_EQ(ExtractFilePath("/opt/helmsor/HelmsorS.ini"), "/opt/helmsor/");
  EXPECT_EQ(ExtractFilePath("HelmsorS.ini"), "");
  EXPECT_EQ(ExtractFileName("/opt/helmsor/HelmsorS.ini"), "HelmsorS.ini");
  const std::pair<const char*, const char*> libs[] = {
      {"Dodaradadi.dll", "Dodaradadi.so"}, {"Vchx12S.DLL", "Vchx12S.so"}, {"/m/QVDownLoad.Dll", "/m/QVDownLoad.so"},
      {"plain", "plain.so"},               {"x.so", "x.so"},              {"dir.d/lib", "dir.d/lib.so"},
  };
  for (const auto& [in, out] : libs) EXPECT_EQ(PlatformLibraryName(in), out);
}

TEST(EnvTest, FilesAndFolders) {
  test::TempDir dir;
  Env* env = Env::Default();
  std::string deep = dir.Path() + "a/b/c/";
  env->CreateDirs(deep);
  EXPECT_TRUE(env->DirExists(deep));
  env->CreateDirs(deep);  // already there
  EXPECT_FALSE(env->FileExists(deep));

  std::string file = deep + "f.txt";
  std::string content;
  EXPECT_FALSE(env->ReadFile(file, &content));
  env->WriteFileAtomic(file, "one");
  env->WriteFileAtomic(file, "two");
  env->AppendFile(file, "+three");
  ASSERT_TRUE(env->ReadFile(file, &content));
  EXPECT_EQ(content, "two+three");
  EXPECT_TRUE(env->FileExists(file));
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IRUSR, 0u);
  env->RemoveFile(file);
  EXPECT_FALSE(env->FileExists(file));
  env->RemoveFile(file);  // nothing left to remove
  // No temporary file stays behind.
  env->WriteFileAtomic(file, "x");
  auto entries = std::distance(std::filesystem::directory_iterator(deep), std::filesystem::directory_iterator());
  EXPECT_EQ(entries, 1);
}

TEST(EnvTest, FailuresNameThePath) {
  test::TempDir dir;
  Env* env = Env::Default();
  test::WriteFile(dir.Path() + "plainfile", "x");
  try {
    env->CreateDirs(dir.Path() + "plainfile/sub");
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_NE(std::string(e.what()).find("plainfile/sub"), std::string::npos);
    // The reason says what stands in the way, not only "File exists".
    EXPECT_NE(std::string(e.what()).find(dir.Path() + "plainfile is a file, not a folder"), std::string::npos)
        << e.what();
  }
  EXPECT_THROW(env->CreateDirs(""), EOSError);
  try {
    env->WriteFileAtomic(dir.Path() + "no/such/folder/x.txt", "x");
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("no/such/folder/x.txt"), std::string::npos);
  }
  EXPECT_THROW(env->AppendFile(dir.Path() + "no/such/x.txt", "x"), EInOutError);
}

TEST(EnvTest, FoldersUserAndCodePage) {
  Env* env = Env::Default();
  EXPECT_EQ(env->TempDir().back(), '/');
  std::string exe = env->ExecutableDir();
  EXPECT_EQ(exe.back(), '/');
  EXPECT_TRUE(env->DirExists(exe));
  EXPECT_FALSE(env->UserName().empty());
  EXPECT_GT(env->AnsiCodePage(), 0);
}

TEST(EnvTest, LoadsSharedLibrariesAndReportsFailures) {
  Env* env = Env::Default();
  auto lib = env->LoadLibrary("libm.so.6");
  ASSERT_NE(lib, nullptr);
  EXPECT_NE(lib->Symbol("cos"), nullptr);
  EXPECT_EQ(lib->Symbol("NoSuchExport"), nullptr);
  EXPECT_EQ(lib->Path(), "libm.so.6");
  try {
    env->LoadLibrary("/nonexistent/Dodaradadi.so");
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/Dodaradadi.so"), std::string::npos);
  }
}

TEST(FakeEnvTest, InjectsFailuresAndRestoresThePreviousEnv) {
  test::TempDir dir;
  test::FakeEnv fake;
  {
    test::ScopedEnv scope(&fake);
    EXPECT_EQ(CurrentEnv(), &fake);
    fake.FailWrites(true);
    fake.FailCreateDirs(true);
    EXPECT_THROW(CurrentEnv()->WriteFileAtomic(dir.Path() + "x", "x"), EInOutError);
    EXPECT_THROW(CurrentEnv()->AppendFile(dir.Path() + "x", "x"), EInOutError);
    EXPECT_THROW(CurrentEnv()->CreateDirs(dir.Path() + "d"), EOSError);
    fake.FailWrites(false);
    CurrentEnv()->WriteFileAtomic(dir.Path() + "x", "x");
    EXPECT_TRUE(test::FileExists(dir.Path() + "x"));
    fake.SetUserName("batch");
    fake.Reg().SetString(RegRoot::LocalMachine, "Software\\QVR\\Helmsor", "Path", "/opt/h/");
    EXPECT_EQ(CurrentEnv()->UserName(), "batch");
    std::string v;
    EXPECT_TRUE(CurrentEnv()->GetRegistry().ReadString(RegRoot::LocalMachine, "software\\qvr\\helmsor", "PATH", &v));
    EXPECT_EQ(v, "/opt/h/");
  }
  EXPECT_EQ(CurrentEnv(), Env::Default());
}

// The host's Env serves when this program set none; one it set wins, and
// ending either scope leaves the other as it was.
TEST(FakeEnvTest, TheHostsEnvServesUnlessOneWasSet) {
  test::FakeEnv host, own;
  {
    test::ScopedHostEnv hostScope(&host);
    EXPECT_EQ(CurrentEnv(), &host);
    {
      test::ScopedEnv ownScope(&own);
      EXPECT_EQ(CurrentEnv(), &own);
    }
    EXPECT_EQ(CurrentEnv(), &host);
  }
  EXPECT_EQ(CurrentEnv(), Env::Default());
}

}  // namespace
}  // namespace helmsor
