// Entry names marked UTF-8 in the Windows reader: checked as the name they
// are written under, in the system's code page, where a character the code
// page lacks is never replaced by a look-alike.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "platform/os/Env.h"
#include "support/Downloads.h"

namespace helmsor::test {
namespace {

extern "C" typedef uint8_t (*UnZipFunc)(const char*, const char*, char*, int32_t*);

TEST(UnzipNamesWin, AUtf8NameIsCheckedAsItIsWritten) {
  std::unique_ptr<DynLib> lib = Env::Default()->LoadLibrary(BuiltLibrary("QVDownLoad"));
  auto unzip = reinterpret_cast<UnZipFunc>(lib->Symbol("UnZipFilesOrDir"));
  TempDir dir;
  const std::string out = dir.Path() + "out\\";
  struct Case {
    const char* what;
    std::string name;  // UTF-8
    const char* error;  // "" when it unpacks
    std::wstring written;
  } cases[] = {
      // 中 is in the ANSI code pages the tests run with (936 and 950).
      {"a character the code page has", "\xE4\xB8\xAD.dll", "", L"\x4E2D.dll"},
      // The Thai letter is in neither: it becomes '?', a name refused before
      // anything is written, not a file of another name.
      {"a character it lacks", "a\xE0\xB8\x81.dll", "Windows cannot hold a file of that name", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    WriteFile(dir.Path() + "in.zip", ZipOf({{c.name, "data", ZipEntry::File, true}}));
    char error[256] = {};
    int32_t count = -1;
    bool ok = unzip((dir.Path() + "in.zip").c_str(), out.c_str(), error, &count) != 0;
    if (*c.error) {
      EXPECT_FALSE(ok);
      EXPECT_NE(std::string(error).find(c.error), std::string::npos) << error;
      EXPECT_TRUE(std::filesystem::is_empty(out));
    } else {
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(count, 1);
      EXPECT_NE(GetFileAttributesW((std::filesystem::path(out) / c.written).c_str()), INVALID_FILE_ATTRIBUTES);
    }
  }
}

}  // namespace
}  // namespace helmsor::test
