/*
 * Parses registry export text into keys and values, and checks that the default environment serves
 * the same data from a file on disk. The parsing tests hand literal text to MemRegistry::Parse and
 * look values up through Read. The file tests first install an environment that decides the path,
 * since the lookup goes through whichever environment is current.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/os/Registry.h"
#include "support/FakeEnv.h"
#include "support/TestSupport.h"

namespace helmsor {
namespace {

const char* kKey = "Software\\QVR\\Helmsor";

std::string Read(const Registry& reg, RegRoot root, const std::string& key, const std::string& name) {
  std::string v;
  // The marker keeps an absent value apart from one stored as empty text.
  return reg.ReadString(root, key, name, &v) ? v : "<missing>";
}

TEST(RegistryTest, ParsesExportFileWithEscapesDefaultsAndCase) {
  MemRegistry reg = MemRegistry::Parse(
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\r\n"
      "\"InstallPath\"=\"C:\\\\Helmsor\\\\\"\r\n"
      "\"Quoted\"=\"say \\\"hi\\\"\"\r\n"
      "@=\"default value\"\r\n"
      "\"Count\"=dword:00000010\r\n"
      "this line is not readable\r\n"
      "\"Broken\"=\"no closing quote\r\n"
      "\"Later\"=\"ok\"\r\n"
      "\r\n"
      "[HKEY_CLASSES_ROOT\\TolvanS.Class1\\CLSID]\r\n"
      "@=\"{0000-1111}\"\r\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
      "\"User\"=\"x\"\r\n");
  EXPECT_TRUE(reg.KeyExists(RegRoot::LocalMachine, kKey));
  EXPECT_TRUE(reg.KeyExists(RegRoot::LocalMachine, "SOFTWARE\\qvr"));  // parents exist
  EXPECT_FALSE(reg.KeyExists(RegRoot::ClassesRoot, kKey));
  EXPECT_EQ(Read(reg, RegRoot::LocalMachine, "software\\qvr\\HELMSOR", "installpath"), "C:\\Helmsor\\");
  EXPECT_EQ(Read(reg, RegRoot::LocalMachine, kKey, "Quoted"), "say \"hi\"");
  EXPECT_EQ(Read(reg, RegRoot::LocalMachine, kKey, ""), "default value");
  // Count exists but is a dword, and a string read does not turn it into text.
  EXPECT_EQ(Read(reg, RegRoot::LocalMachine, kKey, "Count"), "<missing>");
  // A line without its closing quote costs only itself: Later, on the next line, is still read
  // into the same key.
  EXPECT_EQ(Read(reg, RegRoot::LocalMachine, kKey, "Broken"), "<missing>");
  EXPECT_EQ(Read(reg, RegRoot::LocalMachine, kKey, "Later"), "ok");
  EXPECT_EQ(Read(reg, RegRoot::ClassesRoot, "TolvanS.Class1\\CLSID", ""), "{0000-1111}");
  EXPECT_FALSE(reg.KeyExists(RegRoot::LocalMachine, "Software\\Other"));
}

TEST(RegistryTest, Regedit4HeaderAndLfLines) {
  MemRegistry reg = MemRegistry::Parse("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\n\"A\"=\"1\"\n");
  EXPECT_EQ(Read(reg, RegRoot::LocalMachine, kKey, "a"), "1");
}

// Puts the FF FE byte order mark first, then the low byte of each unit before the high one, so
// U+4E2D becomes 2D 4E.
std::string Utf16Le(const std::u16string& s) {
  std::string out = "\xFF\xFE";
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

TEST(RegistryTest, Utf16FileAsRegeditWritesIt) {
  test::FakeEnv env;
  env.SetCodePage(936);
  test::ScopedEnv scope(&env);
  MemRegistry reg = MemRegistry::Parse(Utf16Le(
      u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\r\n"
      u"\"Company\"=\"\u4E2D\u6587\"\r\n"));
  // These are the GBK bytes of the same two characters: wide text ends up in the environment's
  // code page, here 936.
  EXPECT_EQ(Read(reg, RegRoot::LocalMachine, kKey, "Company"), "\xD6\xD0\xCE\xC4");
}

// Env whose registry comes from the real file reader, with a chosen path.
class RegistryPathEnv : public EnvWrapper {
 public:
  RegistryPathEnv() : EnvWrapper(Env::Default()) {}
  std::string path;
  std::string EnvironmentVariable(const std::string& n) override {
    return n == "HELMSOR_REGISTRY" ? path : EnvWrapper::EnvironmentVariable(n);
  }
};

TEST(RegistryTest, DefaultEnvReadsTheFileAndNoticesChanges) {
  test::TempDir dir;
  RegistryPathEnv env;
  test::ScopedEnv scope(&env);
  env.path = dir.Path() + "missing.reg";
  EXPECT_EQ(RegistryFilePath(), env.path);
  // A file that does not exist gives a registry without the key, not an error.
  EXPECT_FALSE(Env::Default()->GetRegistry().KeyExists(RegRoot::LocalMachine, kKey));

  std::string file = dir.Path() + "registry.reg";
  test::WriteFile(file, "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\r\n\"V\"=\"one\"\r\n");
  env.path = file;
  EXPECT_EQ(Read(Env::Default()->GetRegistry(), RegRoot::LocalMachine, kKey, "V"), "one");

  // The path stays the same, so only noticing the changed file can give the new value.
  test::WriteFile(file, "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\r\n\"V\"=\"second\"\r\n");
  EXPECT_EQ(Read(Env::Default()->GetRegistry(), RegRoot::LocalMachine, kKey, "V"), "second");
}

TEST(RegistryTest, DefaultPathWithoutVariable) {
  test::FakeEnv env;
  // An empty variable counts as none, and the fixed path is used.
  env.SetVariable("HELMSOR_REGISTRY", "");
  test::ScopedEnv scope(&env);
  EXPECT_EQ(RegistryFilePath(), "/etc/helmsor/registry.reg");
}

}  // namespace
}  // namespace helmsor
