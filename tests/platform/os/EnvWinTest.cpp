// The Windows Env and paths (built for Windows only): what differs from
// Linux on purpose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "helmsor/Exceptions.h"
#include "platform/values/CodePage.h"
#include "platform/os/Env.h"
#include "platform/os/EnvDefaults.h"
#include "platform/os/Paths.h"
#include "support/TestSupport.h"

namespace helmsor {
namespace {

TEST(PathsWinTest, Helpers) {
  EXPECT_EQ(IncludeTrailingSeparator("C:\\Helmsor"), "C:\\Helmsor\\");
  EXPECT_EQ(IncludeTrailingSeparator("C:/Helmsor/"), "C:/Helmsor/");
  EXPECT_EQ(IncludeTrailingSeparator(""), "");
  for (const char* absolute : {"C:\\Helmsor", "c:/x", "\\\\server\\share", "//server/share", "/tmp/x"})
    EXPECT_TRUE(IsAbsolutePath(absolute)) << absolute;
  // "\log\" in an INI file means below the installation folder.
  for (const char* relative : {"log", "\\log\\", "C:log", ""}) EXPECT_FALSE(IsAbsolutePath(relative)) << relative;
  EXPECT_TRUE(IsNetworkPath("\\\\server\\share"));
  EXPECT_FALSE(IsNetworkPath("\\server"));
  EXPECT_EQ(ExtractFilePath("C:\\Helmsor\\HelmsorS.ini"), "C:\\Helmsor\\");
  EXPECT_EQ(ExtractFilePath("C:\\Helmsor/sub/HelmsorS.ini"), "C:\\Helmsor/sub/");
  EXPECT_EQ(ExtractFilePath("C:HelmsorS.ini"), "C:");
  EXPECT_EQ(ExtractFileName("C:\\Helmsor\\HelmsorS.ini"), "HelmsorS.ini");
  EXPECT_EQ(ExtractFileName("C:HelmsorS.ini"), "HelmsorS.ini");
  const std::pair<const char*, const char*> libs[] = {
      {"Dodaradadi.dll", "Dodaradadi.dll"}, {"Vchx12S.DLL", "Vchx12S.DLL"}, {"plain", "plain.dll"},
      {"dir.d\\lib", "dir.d\\lib.dll"},
  };
  for (const auto& [in, out] : libs) EXPECT_EQ(PlatformLibraryName(in), out);
}

TEST(EnvWinTest, FoldersUserCodePageAndClock) {
  Env* env = Env::Default();
  EXPECT_EQ(env->TempDir().back(), '\\');
  EXPECT_TRUE(env->DirExists(env->TempDir()));
  std::string exe = env->ExecutableDir();
  EXPECT_EQ(exe.substr(exe.size() - 5), "\\bin\\");
  EXPECT_TRUE(env->FileExists(exe + "test_platform.exe"));
  EXPECT_FALSE(env->UserName().empty());
  // Wine takes the ANSI code page from LANG, as Windows from the system locale.
  std::string lang = env->EnvironmentVariable("LANG");
  if (lang.rfind("zh_CN", 0) == 0) {
    EXPECT_EQ(env->AnsiCodePage(), 936);
  } else if (lang.rfind("zh_TW", 0) == 0) {
    EXPECT_EQ(env->AnsiCodePage(), 950);
  }
  int64_t a = env->SteadyMicros(), b = env->SteadyMicros();
  EXPECT_LE(a, b);
  EXPECT_GT(env->Now(), 46000.0);  // after 2025
}

TEST(EnvWinTest, LoadsLibrariesByNameAndByPath) {
  Env* env = Env::Default();
  auto system = env->LoadLibrary("kernel32.dll");
  EXPECT_NE(system->Symbol("GetACP"), nullptr);
  EXPECT_EQ(system->Symbol("NoSuchExport"), nullptr);
  auto job = env->LoadLibrary(test::BuiltLibrary("VCHX12S"));
  EXPECT_NE(job->Symbol("GetSvrController"), nullptr);
  try {
    env->LoadLibrary("helmsor-no-such-library.dll");
    ADD_FAILURE() << "a missing library loaded";
  } catch (const EOSError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot load library \"helmsor-no-such-library.dll\": "), std::string::npos)
        << e.what();
  }
}

TEST(EnvWinTest, RealRegistryUnlessAFileIsNamed) {
  std::string saved = Env::Default()->EnvironmentVariable("HELMSOR_REGISTRY");
  unsetenv("HELMSOR_REGISTRY");
  const Registry& reg = Env::Default()->GetRegistry();
  const char kKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion";
  EXPECT_TRUE(reg.KeyExists(RegRoot::LocalMachine, kKey));
  EXPECT_FALSE(reg.KeyExists(RegRoot::LocalMachine, "Software\\Helmsor-No-Such-Key"));
  std::string version;
  ASSERT_TRUE(reg.ReadString(RegRoot::LocalMachine, kKey, "currentversion", &version));  // names ignore case
  EXPECT_NE(version.find('.'), std::string::npos) << version;
  EXPECT_FALSE(reg.ReadString(RegRoot::LocalMachine, kKey, "Helmsor-No-Such-Value", &version));

  test::TempDir dir;
  test::WriteFile(dir.Path() + "r.reg",
                  "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\r\n"
                  "\"V\"=\"from the file\"\r\n");
  setenv("HELMSOR_REGISTRY", (dir.Path() + "r.reg").c_str(), 1);
  std::string v;
  EXPECT_TRUE(Env::Default()->GetRegistry().ReadString(RegRoot::LocalMachine, "Software\\QVR\\Helmsor", "V", &v));
  EXPECT_EQ(v, "from the file");
  EXPECT_FALSE(Env::Default()->GetRegistry().KeyExists(RegRoot::LocalMachine, kKey));
  if (saved.empty())
    unsetenv("HELMSOR_REGISTRY");
  else
    setenv("HELMSOR_REGISTRY", saved.c_str(), 1);
}

TEST(EnvWinTest, ChinesePathsInTheAnsiCodePage) {
  Env* env = Env::Default();
  if (env->AnsiCodePage() != 936 && env->AnsiCodePage() != 950)
    GTEST_SKIP() << "needs a Chinese ANSI code page (run with LANG=zh_CN.UTF-8 or zh_TW.UTF-8)";
  test::TempDir dir;
  std::string folder = dir.Path() + FromUtf8("\xE8\xB3\x87\xE6\x96\x99") + "\\";  // 資料
  env->CreateDirs(folder);
  env->WriteFileAtomic(folder + "a.txt", "content");
  std::string back;
  ASSERT_TRUE(env->ReadFile(folder + "a.txt", &back));
  EXPECT_EQ(back, "content");
  // The folder carries the real characters, not the code page's bytes.
  std::filesystem::path wide(AnsiToWide(folder + "a.txt"));
  EXPECT_TRUE(std::filesystem::exists(wide));
}

}  // namespace
}  // namespace helmsor
