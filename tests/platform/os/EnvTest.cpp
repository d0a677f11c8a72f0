#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
  EXPECT_EQ(IncludeTrailingSeparator("/a/b"), std::string("/a/b") + kPathSep);
  EXPECT_EQ(IncludeTrailingSeparator("/a/b/"), "/a/b/");
  EXPECT_EQ(IncludeTrailingSeparator(""), "");
  EXPECT_TRUE(IsAbsolutePath("/etc"));
  EXPECT_FALSE(IsAbsolutePath("etc/x"));
  EXPECT_TRUE(IsNetworkPath("//server/share"));
  EXPECT_FALSE(IsNetworkPath("/server"));
  EXPECT_EQ(ExtractFilePath("/opt/helmsor/HelmsorS.ini"), "/opt/helmsor/");
  EXPECT_EQ(ExtractFilePath("HelmsorS.ini"), "");
  EXPECT_EQ(ExtractFileName("/opt/helmsor/HelmsorS.ini"), "HelmsorS.ini");
}

TEST(PathsTest, LibraryNames) {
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

// A link planted where a file is to be written is never written through;
// the files that may hold company data are the user's alone.
TEST(EnvTest, PlantedLinksAreNeverFollowedAndPrivateFilesAreTheUsers) {
  test::TempDir dir;
  Env* env = Env::Default();
  const std::string target = dir.Path() + "target", link = dir.Path() + "link";
  auto mode = [](const std::string& p) {
    std::error_code ec;
    auto perms = std::filesystem::symlink_status(p, ec).permissions();
    return ec ? 01000u : static_cast<unsigned>(perms) & 0777u;
  };
  struct Case {
    const char* name;
    bool targetExists;
    std::function<void()> write;
    bool refused;
  } cases[] = {
      {"append through a link", true, [&] { env->AppendFile(link, "x"); }, true},
      {"append through a dangling link", false, [&] { env->AppendFile(link, "x"); }, true},
      {"new file over a link", true, [&] { env->NewAppendableFile(link); }, true},
      {"new file over a dangling link", false, [&] { env->NewAppendableFile(link); }, true},
      {"lock file through a link", true, [&] { env->LockFile(link); }, true},
      {"atomic write replaces the link", true, [&] { env->WriteFileAtomic(link, "x", FileAccess::Private); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(target);
    std::filesystem::remove(link);
    if (c.targetExists) test::WriteFile(target, "kept");
    std::filesystem::create_symlink(target, link);
    if (c.refused) {
      try {
        c.write();
        ADD_FAILURE() << "written through the link";
      } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(link), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("link"), std::string::npos) << e.what();
      }
    } else {
      c.write();
      EXPECT_FALSE(std::filesystem::is_symlink(link));
      EXPECT_EQ(mode(link), 0600u);
    }
    EXPECT_EQ(test::FileExists(target), c.targetExists);
    EXPECT_EQ(c.targetExists ? test::ReadFile(target) : "", c.targetExists ? "kept" : "");
  }
  // An existing file is never taken for a new one.
  test::WriteFile(dir.Path() + "earlier", "kept");
  EXPECT_THROW(env->NewAppendableFile(dir.Path() + "earlier"), EInOutError);
  env->NewAppendableFile(dir.Path() + "new")->Append("x");
  env->AppendFile(dir.Path() + "appended", "x");
  EXPECT_EQ(mode(dir.Path() + "new"), 0600u);
  EXPECT_EQ(mode(dir.Path() + "appended"), 0600u);
  EXPECT_TRUE(env->PathExists(link));
  std::filesystem::remove(target);
  std::filesystem::create_symlink(target, dir.Path() + "dangling");
  EXPECT_TRUE(env->PathExists(dir.Path() + "dangling"));
  EXPECT_FALSE(env->FileExists(dir.Path() + "dangling"));
}

TEST(EnvTest, LockIsExclusiveUntilReleased) {
  test::TempDir dir;
  Env* env = Env::Default();
  std::unique_ptr<FileLock> first = env->LockFile(dir.Path() + "name.lock");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(env->LockFile(dir.Path() + "name.lock"), nullptr);
  first.reset();
  EXPECT_NE(env->LockFile(dir.Path() + "name.lock"), nullptr);
}

// A private folder is made 0700; one that is a link or open to others is refused.
TEST(EnvTest, PrivateFoldersAreTheUsersAlone) {
  test::TempDir dir;
  Env* env = Env::Default();
  std::string own = dir.Path() + "a/own/";
  env->CreatePrivateDir(own);
  env->CreatePrivateDir(own);
  EXPECT_EQ(std::filesystem::status(own).permissions(), std::filesystem::perms::owner_all);
  std::filesystem::create_directory(dir.Path() + "wide");
  std::filesystem::permissions(dir.Path() + "wide", std::filesystem::perms::all);
  std::filesystem::create_directory_symlink(own, dir.Path() + "linked");
  for (const char* name : {"wide", "linked"}) {
    try {
      env->CreatePrivateDir(dir.Path() + name);
      ADD_FAILURE() << name << " taken";
    } catch (const EOSError& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

TEST(EnvTest, FoldersUserAndCodePage) {
  Env* env = Env::Default();
  EXPECT_EQ(env->TempDir().back(), kPathSep);
  std::string exe = env->ExecutableDir();
  EXPECT_EQ(exe.back(), kPathSep);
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
