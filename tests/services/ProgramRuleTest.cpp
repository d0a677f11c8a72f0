// Per-program rule look-ups in ADMMQ and EFSMC of a real company database.
#include <gtest/gtest.h>

#include "ServiceInstallation.h"

namespace helmsor::test {
namespace {

class ProgramRuleTest : public ::testing::Test {
 protected:
  // Values carry their origin, such as exact7 for MQ007 of the exact row, so an answer shows which
  // row and column it came from. The exact row has an empty MQ008, and EFSMC holds a wildcard row
  // only.
  void SetUp() override {
    inst_.ExecCompany(
        "INSERT INTO ADMMQ (MQ001, MQ002, MQ003, MQ004, MQ006, MQ007, MQ008) VALUES "
        "('VCHX12', '0001', 'exact3', 'exact4', 'exact6', 'exact7', ''),"
        "('VCHX12', '****', 'any3', 'any4', 'any6', 'any7', 'any8');"
        "INSERT INTO EFSMC (MC001, MC002, MC006, MC007, MC008, MC009) VALUES "
        "('VCHX12', '****', 'e6', 'e7', 'e8', 'e9');");
  }

  void Option(const std::string& ma060) {
    // Deleting first keeps CMSMA at one row, so a second call within a test replaces the option.
    inst_.ExecCompany("DELETE FROM CMSMA; INSERT INTO CMSMA (MA001, MA060) VALUES ('C1', '" + ma060 + "')");
  }

  // The module with the Tolvan service started, so "SYS174" is read.
  std::unique_ptr<TdmBatchProbe<>> Module(const std::string& sys174) {
    // Stored before StartServers, which fetches the settings; later the module would not see it.
    inst_.SetSysInfo("SYS174", sys174);
    auto m = inst_.NewModule();
    m->FServerMask = smTolvan2;
    m->StartServers();
    EXPECT_EQ(m->ResultMessage(), "");
    return m;
  }

  // The first element is the rule value and the second its extra field, so N| means N with an
  // empty field. An unassigned answer must not be passed, as it cannot be indexed.
  static std::string Text(const Variant& v) { return v[0].AsString() + "|" + v[1].AsString(); }

  ServiceInstallation inst_;
};

TEST_F(ProgramRuleTest, OptionNotYAnswersNWithoutReadingTheRuleTable) {
  Option("N");
  auto m = Module("N");
  inst_.ExecCompany("DROP TABLE ADMMQ");  // reading it now would fail
  EXPECT_EQ(Text(m->GetProgramRule("VCHX12", "0001", 1)), "N|");
  Option("Y");  // the option is read once for the module's life
  EXPECT_EQ(Text(m->GetProgramRule("VCHX12", "0001", 1)), "N|");
}

TEST_F(ProgramRuleTest, ExactRowWinsOverTheWildcardRow) {
  Option("Y");
  auto m = Module("N");
  // The kind picks the ADMMQ column: 0 reads MQ008, 1 MQ007, 2 MQ006 and 3 MQ003, with MQ004 as
  // the second part. Sub-key 0002 has no row of its own and falls back to ****. The exact row wins
  // even when its rule value is empty: kind 0 for 0001 gives N and exact4, not any8. Program and
  // sub-key are trimmed, and the program is matched in upper case.
  struct Case {
    std::string program, subKey;
    uint8_t kind;
    std::string expected;
  } cases[] = {
      {"VCHX12", "0001", 1, "exact7|exact4"},  {" vchx12 ", " 0001 ", 3, "exact3|exact4"},
      {"VCHX12", "0001", 0, "N|exact4"},         // empty rule value reads as N
      {"VCHX12", "0002", 2, "any6|any4"},      {"VCHX12", "0002", 0, "any8|any4"},
      {"OTHER", "0001", 1, "N|"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(m->GetProgramRule(c.program, c.subKey, c.kind)), c.expected) << c.program << c.subKey << int(c.kind);
  }
  // The cache key joins program, sub-key and column, and the entry holds both parts around the
  // separator ||#$. A lookup without a row is stored too, as the bare separator.
  EXPECT_EQ(m->FRuleCache->Value("VCHX12-0001-MQ007"), "exact7||#$exact4");
  EXPECT_EQ(m->FRuleCache->Value("OTHER-0001-MQ007"), "||#$");
  // Answers come from the cache once looked up.
  inst_.ExecCompany("UPDATE ADMMQ SET MQ007='changed'");
  EXPECT_EQ(Text(m->GetProgramRule("VCHX12", "0001", 1)), "exact7|exact4");
}

TEST_F(ProgramRuleTest, KindOutOfRangeIsUnassignedAndReadsNothing) {
  auto m = Module("N");
  EXPECT_TRUE(m->GetProgramRule("VCHX12", "0001", 4).IsEmpty());
  // The cache is created by the first real lookup, so a null pointer shows that the kind was
  // refused before that.
  EXPECT_EQ(m->FRuleCache, nullptr);
}

TEST_F(ProgramRuleTest, SYS174SelectsEFSMCWhoseKind0HasNoColumn) {
  Option("Y");
  auto m = Module("Y");
  // Sub-key 0001 falls back to the wildcard row of EFSMC, where kind 1 reads MC008 and the second
  // part is MC009.
  EXPECT_EQ(Text(m->GetProgramRule("VCHX12", "0001", 1)), "e8|e9");
  EXPECT_EQ(Text(m->GetProgramRule("VCHX12", "0001", 0)), "N|");
}

TEST_F(ProgramRuleTest, RuleFieldAnswersZeroWhenARowExists) {
  auto m = Module("N");
  inst_.ExecCompany("INSERT INTO ADMMQ (MQ001, MQ002, MQ003) VALUES ('ONLY', '0001', 'only3')");
  // The first part only tells whether a row was found, 0 or N; the second is MQ003 of that row.
  EXPECT_EQ(Text(m->GetProgramRuleField("ONLY", "0001")), "0|only3");
  EXPECT_EQ(Text(m->GetProgramRuleField("only", "0001")), "N|");  // not upper-cased
  EXPECT_EQ(Text(m->GetProgramRuleField("ONLY", "0002")), "N|");
  EXPECT_EQ(Text(m->GetProgramRuleField("VCHX12", "0009")), "0|any3");
  auto e = Module("Y");
  // With SYS174 set to Y the second part comes from MC006 of EFSMC.
  EXPECT_EQ(Text(e->GetProgramRuleField("VCHX12", "0009")), "0|e6");
}

}  // namespace
}  // namespace helmsor::test
