// The system's error texts on Windows (built for Windows only): the text
// alone where the caller reports the code on its own, with the code where
// the message carries none, and a module's own message table (WinHTTP's
// codes are in winhttp.dll's, which Wine's lacks).
#include "platform/values/WinText.h"

#include <gtest/gtest.h>

#include <string>

namespace helmsor {
namespace {

TEST(WinTextWinTest, ErrorTextsAloneAndWithTheirCode) {
  const std::string text = win::ErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_NE(text, "error 2");
  EXPECT_EQ(text.find_last_of("\r\n"), std::string::npos) << text;
  std::string sentence = text;
  if (sentence.back() == '.') sentence.pop_back();
  EXPECT_EQ(win::ErrorTextAndCode(ERROR_FILE_NOT_FOUND), sentence + " (error 2)");
  // A code nobody has words for is its number, once.
  EXPECT_EQ(win::ErrorText(0x20001234), "error 536875572");
  EXPECT_EQ(win::ErrorTextAndCode(0x20001234), "error 536875572");
}

TEST(WinTextWinTest, AModulesOwnMessagesAreReadFromIt) {
  // The system's texts are kernelbase.dll's table; a program has none.
  HMODULE system = GetModuleHandleW(L"kernelbase.dll");
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(win::ErrorText(ERROR_FILE_NOT_FOUND, system), win::ErrorText(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(win::ErrorTextAndCode(ERROR_FILE_NOT_FOUND, GetModuleHandleW(nullptr)), "error 2");
}

}  // namespace
}  // namespace helmsor
