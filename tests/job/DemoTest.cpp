// "btsvr demo": a new installation is created and its vouchers cancelled;
// a second run on the same folder finds nothing and says so.
#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/os/Paths.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace helmsor::test {
namespace {

// The folder as btsvr prints it: with this platform's separators.
std::string Printed(std::string folder) {
  std::replace(folder.begin(), folder.end(), '/', kPathSep);
  return IncludeTrailingSeparator(folder);
}

// args: words separated by spaces.
int Demo(const std::string& args, const std::string& out, std::string* text) {
  // The words go to the program as separate arguments without a shell. Splitting at white space
  // means that a folder name containing a space would arrive as two arguments.
  std::vector<std::string> argv = {BuiltProgram("btsvr"), "demo"};
  std::istringstream words(args);
  for (std::string w; words >> w;) argv.push_back(w);
  // The output file is read only after the process has ended, so the text is complete.
  int rc = WaitProcess(StartProcess(argv, CurrentEnvironment(), out));
  *text = ReadFile(out);
  return rc;
}

TEST(Demo, CancelsItsVouchersAndASecondRunFindsNothing) {
  TempDir dir;
  std::string folder = dir.Path() + "inst", text;
  ASSERT_EQ(Demo("--dir " + folder + " --vouchers 9", dir.Path() + "first.out", &text), 0) << text;
  EXPECT_NE(text.find("Created the demo installation in " + Printed(folder)), std::string::npos) << text;
  EXPECT_NE(text.find("result message: Commits: 9 Records, RollBacks: 0 Records; "), std::string::npos) << text;
  // One voucher more than the nine asked for is open at the start, and the run must leave it open:
  // 10 - 9 = 1.
  EXPECT_NE(text.find("open vouchers: 10 before, 1 after"), std::string::npos) << text;
  EXPECT_NE(text.find("run log: " + Printed(folder) + "log" + kPathSep + "DEMO"), std::string::npos) << text;

  // The same folder is given again without a voucher count. Finding nothing to cancel still counts
  // as success, so the exit code stays 0.
  ASSERT_EQ(Demo("--dir " + folder, dir.Path() + "second.out", &text), 0) << text;
  EXPECT_NE(text.find("Using the demo installation in " + Printed(folder)), std::string::npos) << text;
  EXPECT_NE(text.find("Nothing to cancel"), std::string::npos) << text;
  EXPECT_NE(text.find("open vouchers: 1 before, 1 after"), std::string::npos) << text;
}

TEST(Demo, RefusedParametersAreReported) {
  TempDir dir;
  std::string text;
  // The exit codes tell two refusals apart: 1 for a job parameter out of range, 64 for an option
  // whose value is not a number.
  EXPECT_EQ(Demo("--dir " + dir.Path() + "inst --source 8", dir.Path() + "out", &text), 1) << text;
  EXPECT_NE(text.find("Invalid job parameter 2 (source type): '8' is not one of 0 to 6"), std::string::npos) << text;
  EXPECT_EQ(Demo("--vouchers none", dir.Path() + "out", &text), 64) << text;
}

}  // namespace
}  // namespace helmsor::test
