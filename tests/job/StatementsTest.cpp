// The job's parameters and prepared statements, without a database: a probe
// module records the text given to every query, and a fake Tolvan service
// answers the two look-ups of the current-period limit.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helmsor/AutoObject.h"
#include "job/Vchx12SD.h"
#include "support/TdmBatchProbe.h"

namespace helmsor {
namespace {

// Answers "SimpleSQL" through "GetTolvan": the MC014 look-up and the MH003
// look-up, each an array of rows or unassigned.
class FakeTolvan : public AutoObject {
 public:
  // The canned answers. Left unassigned, they act as a look-up that returned nothing; statements
  // keeps the SQL in call order, so tests can check both which look-ups were made and how many.
  Variant mc014, mh003;
  std::vector<std::string> statements;

  Variant Invoke(const std::string& method, std::vector<Variant>& args) override {
    // Throwing on anything else makes an unplanned service call fail the test instead of passing
    // with an empty answer.
    if (method != "GetTolvan" || args.size() != 3 || args[0].AsString() != "SimpleSQL")
      throw Exception("unexpected call " + method);
    std::string sql = args[1][0].AsString();
    statements.push_back(sql);
    // The second element of the argument array names the wanted field, and that picks the answer.
    return args[1][1].AsString() == "MC014" ? mc014 : mh003;
  }
};

// Builds an array of one-column rows: Rows({"2"}) is one row holding "2". Rows({}) is an array
// without rows, which differs from an unassigned Variant, and tests try both.
Variant Rows(std::vector<std::string> firstValues) {
  std::vector<Variant> rows;
  for (auto& v : firstValues) rows.push_back(Variant::ArrayOf({Variant(v)}));
  return Variant::ArrayOf(rows);
}

// Records the statement texts instead of preparing them.
class Probe : public test::TdmBatchProbe<TdmVCHX12> {
 public:
  std::map<std::string, std::string> texts;
  // Keyed by query name, so a second text for the same query replaces the first. The text is still
  // loaded into the query object, and true reports success to the caller.
  bool SetQuerySQL(TQvADOQuery& query, const std::string& sql) override {
    texts[query.Name()] = sql;
    query.SQLClear();
    query.SQLAdd(sql);
    return true;
  }
};

// The position in the array is the parameter number used in error messages: 1 is the cancel mode,
// 2 the source type, and 3 to 6 the conditions on journal type, journal number, creation date and
// creator. A condition left unassigned adds nothing to the selection.
Variant JobParams(Variant mode, Variant source, Variant c3 = {}, Variant c4 = {}, Variant c5 = {}, Variant c6 = {}) {
  return Variant::ArrayOf({Variant("VCHX12"), mode, source, c3, c4, c5, c6, Variant("Y"), Variant("")});
}

// The first element tags the kind of condition: \x04 is followed by a lower and an upper bound,
// \x05 in List by the values themselves.
Variant Range(const char* lo, const char* hi) { return Variant::ArrayOf({Variant("\x04"), Variant(lo), Variant(hi)}); }
Variant List(std::vector<std::string> items) {
  std::vector<Variant> v{Variant("\x05")};
  for (auto& i : items) v.push_back(Variant(i));
  return Variant::ArrayOf(v);
}

// Holds a module ready for preparation: database type, service and the current year and period.
// Tests adjust the service answers or FSysInfo after construction, but before Prepare, which is
// when they are read.
struct Fixture {
  Probe dm;
  std::shared_ptr<FakeTolvan> tolvan = std::make_shared<FakeTolvan>();

  explicit Fixture(uint8_t dbType, bool serviceRunning = true) {
    dm.FDBType = dbType;
    // The module and the fixture share the fake, so a test can still set its answers and read its
    // recorded statements.
    if (serviceRunning) dm.FTolvanServer = Variant(std::shared_ptr<AutoObject>(tolvan));
    dm.FSysInfo = std::make_unique<TStringList>();
    dm.FSysInfo->SetValue("SYS019", "2024");
    dm.FSysInfo->SetValue("SYS015", "05");
  }
  // False means that GetParams refused the parameters and nothing was prepared. True does not mean
  // the run may go ahead: PrepareBatch can still refuse it, which shows in FUseRowLoop and
  // FResultCode.
  bool Prepare(Variant jobParams) {
    dm.FJobParams = std::move(jobParams);
    if (!dm.GetParams()) return false;
    dm.PrepareBatch();
    return true;
  }
  // The marker tells a query that was never given a text from one given an empty text. Testing
  // count first keeps operator[] from adding an entry, which would upset checks that texts is
  // empty.
  std::string Text(const char* query) { return dm.texts.count(query) ? dm.texts[query] : "(not set)"; }
};

// The statement texts of SQL Server and Oracle, as the ERP writes them.
struct Golden {
  const char* base;
  const char* updateACTTA;
  const char* deleteACTTA;
  const char* deleteACTTB;
  const char* updateAJSTA;
  const char* unlink[4];  // NOTTD, NOTTB, NOTTF, NOTTL
};

// Texts are compared character by character, so the leading, trailing and double blanks matter.
// The LEFT JOIN still drops headers without a voucher, because C.TA010='N' is not true for the
// NULL of a missing row.
const Golden kSqlServer = {
    " SELECT J.*  FROM $$AJSTA J  LEFT JOIN $$ACTTA C ON J.TA004=C.TA001 AND J.TA005=C.TA002  WHERE J.TA014='Y' AND C.TA010='N' ",
    " UPDATE $$ACTTA SET TA010='V'  WHERE TA001=:TA001 AND TA002=:TA002 ",
    " DELETE $$ACTTA WHERE TA001=:TA001 AND TA002=:TA002 ",
    " DELETE $$ACTTB WHERE TB001=:TB001 AND TB002=:TB002 ",
    " UPDATE $$AJSTA SET TA005='', TA014='N'  WHERE TA001=:TA001 AND TA002=:TA002 ",
    {" UPDATE $$NOTTD SET TD006='', TD007=''  WHERE TD006=:TD006 AND TD007=:TD007 ",
     " UPDATE $$NOTTB SET TB006='', TB007=''  WHERE TB006=:TB006 AND TB007=:TB007 ",
     " UPDATE $$NOTTF SET TF008='', TF009=''  WHERE TF008=:TF008 AND TF009=:TF009 ",
     " UPDATE $$NOTTL SET TL016='', TL017=''  WHERE TL016=:TL016 AND TL017=:TL017 "},
};

// Oracle stores '' as NULL, and NULL never equals NULL. Wrapping both sides in NVL with CHR(3)
// lets an empty column match an empty parameter.
const Golden kOracle = {
    " SELECT J.*  FROM $$AJSTA J, $$ACTTA C  WHERE J.TA004=C.TA001(+) AND J.TA005=C.TA002(+) AND J.TA014='Y' AND C.TA010='N' ",
    " UPDATE $$ACTTA SET TA010='V'  WHERE NVL(TA001,CHR(3))=NVL(:TA001,CHR(3)) AND  NVL(TA002,CHR(3))=NVL(:TA002,CHR(3)) ",
    " DELETE $$ACTTA  WHERE NVL(TA001,CHR(3))=NVL(:TA001,CHR(3)) AND  NVL(TA002,CHR(3))=NVL(:TA002,CHR(3)) ",
    " DELETE $$ACTTB  WHERE NVL(TB001,CHR(3))=NVL(:TB001,CHR(3)) AND  NVL(TB002,CHR(3))=NVL(:TB002,CHR(3)) ",
    " UPDATE $$AJSTA SET TA005='', TA014='N'  WHERE NVL(TA001,CHR(3))=NVL(:TA001,CHR(3)) AND  NVL(TA002,CHR(3))=NVL(:TA002,CHR(3)) ",
    {" UPDATE $$NOTTD SET TD006='', TD007=''  WHERE NVL(TD006,CHR(3))=NVL(:TD006,CHR(3)) AND  NVL(TD007,CHR(3))=NVL(:TD007,CHR(3)) ",
     " UPDATE $$NOTTB SET TB006='', TB007=''  WHERE NVL(TB006,CHR(3))=NVL(:TB006,CHR(3)) AND  NVL(TB007,CHR(3))=NVL(:TB007,CHR(3)) ",
     " UPDATE $$NOTTF SET TF008='', TF009=''  WHERE NVL(TF008,CHR(3))=NVL(:TF008,CHR(3)) AND  NVL(TF009,CHR(3))=NVL(:TF009,CHR(3)) ",
     " UPDATE $$NOTTL SET TL016='', TL017=''  WHERE NVL(TL016,CHR(3))=NVL(:TL016,CHR(3)) AND  NVL(TL017,CHR(3))=NVL(:TL017,CHR(3)) "},
};

struct SourceCase {
  int source;
  const char* filter;
  int unlink;  // index into Golden::unlink, -1 for none
};

// Type 0 covers documents of all four notes tables, so no single unlink statement fits and the
// index is -1. Types 3 and 6 share NOTTF, and types 4 and 5 share NOTTL.
const SourceCase kSources[] = {
    {0, " AND J.TA015 IN('NR','NP','81','82','84','85','86','87','88') ", -1},
    {1, " AND J.TA015='NR' ", 0},
    {2, " AND J.TA015='NP' ", 1},
    {3, " AND J.TA015 IN('81','82') ", 2},
    {4, " AND J.TA015 IN('84','85') ", 3},
    {5, " AND J.TA015 IN('86','87') ", 3},
    {6, " AND J.TA015 = '88' ", 2},
};

// Covers 14 combinations, two databases by seven source types, and compares the complete text of
// each statement.
TEST(JobStatements, GoldenTextsOfSqlServerAndOracleForEverySourceType) {
  for (auto [dbType, golden] : {std::pair{uint8_t{0}, &kSqlServer}, std::pair{uint8_t{1}, &kOracle}}) {
    const char* optionLookUp = dbType == 0 ? "Select MC014 FROM $$ACTMC as ACTMC" : "Select MC014 FROM $$ACTMC ACTMC";
    for (const SourceCase& c : kSources) {
      SCOPED_TRACE("database type " + std::to_string(dbType) + ", source type " + std::to_string(c.source));
      Fixture f(dbType);
      // Option 1 sets no period limit, so the selection is just base, source filter and ORDER BY,
      // and a single look-up is recorded.
      f.tolvan->mc014 = Rows({"1"});
      ASSERT_TRUE(f.Prepare(JobParams(Variant(1), Variant(c.source))));
      EXPECT_EQ(f.Text("qryMain"), std::string(golden->base) + c.filter + " ORDER BY J.TA001, J.TA002 ");
      EXPECT_EQ(f.Text("UpdateACTTA"), golden->updateACTTA);
      EXPECT_EQ(f.Text("DeleteACTTA"), golden->deleteACTTA);
      EXPECT_EQ(f.Text("DeleteACTTB"), golden->deleteACTTB);
      EXPECT_EQ(f.Text("UpdateAJSTA"), golden->updateAJSTA);
      // For source type 0 the unlink query must stay unset, not merely hold an empty text.
      if (c.unlink < 0) {
        EXPECT_EQ(f.Text("qryTemp"), "(not set)");
        EXPECT_EQ(f.dm.FUnlinkSQL, "");
      } else {
        EXPECT_EQ(f.Text("qryTemp"), golden->unlink[c.unlink]);
        EXPECT_EQ(f.dm.FUnlinkSQL, golden->unlink[c.unlink]);
      }
      for (const Variant* a : {&f.dm.FVoidParams, &f.dm.FDelHeadParams, &f.dm.FDelLineParams, &f.dm.FAJSTAParams,
                               &f.dm.FUnlinkParams})
        EXPECT_EQ(a->HighBound() - a->LowBound() + 1, 2);
      EXPECT_TRUE(f.dm.FUseRowLoop);
      EXPECT_EQ(f.tolvan->statements, std::vector<std::string>{optionLookUp});
    }
  }
}

// Pins the order source filter, journal type, number, creation date, creator, and one SQL form for
// each shape: IN for a list, Between for two bounds, >= for a plain value. The quote in O'Hara
// must come out doubled. The service answers nothing here, so no period limit appears.
TEST(JobStatements, ConditionsFollowTheSourceFilterInTheirOrder) {
  Fixture f(0);
  ASSERT_TRUE(f.Prepare(JobParams(Variant(1), Variant(3), List({"A1", "A2"}), Range("0001", "0009"),
                                  Variant("20240101"), List({"DS", "O'Hara"}))));
  EXPECT_EQ(f.Text("qryMain"), std::string(kSqlServer.base) + " AND J.TA015 IN('81','82') " +
                                   " and (J.TA001 IN ('A1', 'A2'))" +
                                   " and  (J.TA002 Between '0001' and '0009') " +
                                   " and  (J.CREATE_DATE>= '20240101')" +
                                   " and (J.CREATOR IN ('DS', 'O''Hara'))" + " ORDER BY J.TA001, J.TA002 ");
}

TEST(JobStatements, CurrentPeriodLimitStandsRightAfterTheBaseCondition) {
  struct Case {
    const char* year;
    const char* start;
    const char* lookup;
    const char* limit;
  } cases[] = {
      {"2024", "20240501", "Select MH003 FROM $$ACTMH as ACTMH where MH001='2024' and MH002='05'",
       " AND J.TA006>='20240501' "},
      // Values pasted into the text are literals with their quotes doubled.
      {"20'24", "2024'05", "Select MH003 FROM $$ACTMH as ACTMH where MH001='20''24' and MH002='05'",
       " AND J.TA006>='2024''05' "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    Fixture f(0);
    f.dm.FSysInfo->SetValue("SYS019", c.year);
    f.tolvan->mc014 = Rows({"2"});
    f.tolvan->mh003 = Rows({c.start});
    ASSERT_TRUE(f.Prepare(JobParams(Variant(1), Variant(1))));
    EXPECT_EQ(f.Text("qryMain"), std::string(kSqlServer.base) + c.limit + " AND J.TA015='NR' " +
                                     " ORDER BY J.TA001, J.TA002 ");
    // Stops the test before element 1 is read if the second look-up was not made.
    ASSERT_EQ(f.tolvan->statements.size(), 2u);
    EXPECT_EQ(f.tolvan->statements[1], c.lookup);
  }
}

// Oracle takes no AS before a table alias (nor does the DB2 form use one);
// SQL Server keeps the texts the ERP writes.
TEST(JobStatements, PeriodLookUpsInEveryProductsForm) {
  struct Case {
    uint8_t dbType;
    const char* option;
    const char* start;
  } cases[] = {
      {0, "Select MC014 FROM $$ACTMC as ACTMC", "Select MH003 FROM $$ACTMH as ACTMH where MH001='2024' and MH002='05'"},
      {1, "Select MC014 FROM $$ACTMC ACTMC", "Select MH003 FROM $$ACTMH ACTMH where MH001='2024' and MH002='05'"},
      {2, "Select MC014 FROM $$ACTMC ACTMC", "Select MH003 FROM $$ACTMH ACTMH where MH001='2024' and MH002='05'"},
      {3, "Select MC014 FROM $$ACTMC as ACTMC", "Select MH003 FROM $$ACTMH as ACTMH where MH001='2024' and MH002='05'"},
      {4, "Select MC014 FROM $$ACTMC as ACTMC", "Select MH003 FROM $$ACTMH as ACTMH where MH001='2024' and MH002='05'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.dbType));
    Fixture f(c.dbType);
    f.tolvan->mc014 = Rows({"2"});
    f.tolvan->mh003 = Rows({"20240501"});
    ASSERT_TRUE(f.Prepare(JobParams(Variant(1), Variant(1))));
    // Comparing the whole list checks the order as well: the option is asked first, then the start
    // date.
    EXPECT_EQ(f.tolvan->statements, (std::vector<std::string>{c.option, c.start}));
  }
}

// Every product has the job's statements; an unknown code gets SQL Server's.
TEST(JobStatements, EveryProductHasItsSetAndUnknownCodesFallBack) {
  for (uint8_t code = 0; code <= 4; ++code) EXPECT_NE(JobStatementsFor(code), nullptr) << int(code);
  // The fallback must be the very same object as code 0. The next line makes sure that the
  // function does not simply return one set for all codes.
  EXPECT_EQ(JobStatementsFor(9), JobStatementsFor(0));
  EXPECT_NE(JobStatementsFor(1), JobStatementsFor(0));
}

// One source-type table answers the selection's filter, the unlink statement
// prepared for a source type and the one a row's document type needs: they
// agree for every document type.
TEST(JobStatements, SourceTypesAndDocumentTypesNameTheSameNotesTable) {
  const JobStatements& st = *JobStatementsFor(0);
  const struct {
    const char* doc;
    int source;
  } docs[] = {{"NR", 1}, {"NP", 2}, {"81", 3}, {"82", 3}, {"84", 4}, {"85", 4}, {"86", 5}, {"87", 5}, {"88", 6}};
  for (const auto& d : docs) {
    EXPECT_EQ(UnlinkForSourceDoc(st, d.doc), UnlinkForSourceType(st, d.source)) << d.doc;
    // The quotes are part of the search, so a type is found only as a complete literal in the
    // filter, such as '81'.
    EXPECT_NE(std::string(SourceFilter(d.source)).find(std::string("'") + d.doc + "'"), std::string::npos) << d.doc;
    EXPECT_NE(std::string(SourceFilter(0)).find(std::string("'") + d.doc + "'"), std::string::npos) << d.doc;
  }
  // Null means no single statement applies: an unknown document type, source type 0 with its
  // several tables, or a number out of range. The filter for an unknown source type is an empty
  // string instead, so it can still be appended.
  EXPECT_EQ(UnlinkForSourceDoc(st, "XX"), nullptr);
  EXPECT_EQ(UnlinkForSourceType(st, 0), nullptr);
  EXPECT_EQ(UnlinkForSourceType(st, 7), nullptr);
  EXPECT_STREQ(SourceFilter(7), "");
}

TEST(JobStatements, NoPeriodLimitUnlessTheOptionIsExactlyTwo) {
  // Covers no answer, no rows, another option, and two near misses: " 2" shows that the value is
  // not trimmed, "22" that a matching first character is not enough.
  for (Variant answer : {Variant(), Rows({}), Rows({"1"}), Rows({" 2"}), Rows({"22"})}) {
    Fixture f(0);
    f.tolvan->mc014 = answer;
    // A usable start date is on offer, so a limit applied by mistake would show up as TA006 in the
    // selection, which the base text does not contain.
    f.tolvan->mh003 = Rows({"20240501"});
    ASSERT_TRUE(f.Prepare(JobParams(Variant(1), Variant(2))));
    EXPECT_EQ(f.Text("qryMain").find("TA006"), std::string::npos);
    // The start date is not even asked for when the option is off.
    EXPECT_EQ(f.tolvan->statements.size(), 1u);
  }
  // Without the service every call answers nothing: no limit.
  Fixture f(0, false);
  ASSERT_TRUE(f.Prepare(JobParams(Variant(1), Variant(2))));
  EXPECT_EQ(f.Text("qryMain"), std::string(kSqlServer.base) + " AND J.TA015='NP' " + " ORDER BY J.TA001, J.TA002 ");
}

// When the option demands a limit but no start date is found, the run is refused rather than
// widened to all periods. Unassigned, no rows, empty and blank all count as no date.
TEST(JobStatements, PeriodWithoutStartDateRefusesTheRun) {
  for (Variant answer : {Variant(), Rows({}), Rows({""}), Rows({"  "})}) {
    Fixture f(0);
    f.tolvan->mc014 = Rows({"2"});
    f.tolvan->mh003 = answer;
    // The parameters themselves are valid, so Prepare returns true; the refusal comes from
    // PrepareBatch and shows in the row loop flag and the result fields.
    ASSERT_TRUE(f.Prepare(JobParams(Variant(1), Variant(1))));
    EXPECT_FALSE(f.dm.FUseRowLoop);
    EXPECT_EQ(f.Text("qryMain"), "(not set)");
    EXPECT_EQ(f.dm.FResultCode, "E;-1; ");
    EXPECT_EQ(f.dm.FResultMessage,
              "The accounting option limits the cancellation to the current period, but period '05' of year "
              "'2024' has no start date in ACTMH; ");
  }
}

TEST(JobParameters, RefusedValuesRecordTheirParameter) {
  // A null stands where the tag of the condition belongs.
  Variant nullTagged = Variant::ArrayOf({Variant::Null(), Variant("0001")});
  struct Case {
    const char* name;
    Variant params;
    std::string message;
  } cases[] = {
      {"empty cancel mode", JobParams(Variant(""), Variant(1)),
       "Invalid job parameter 1 (cancel mode): '' is not a number"},
      {"text cancel mode", JobParams(Variant("void"), Variant(1)),
       "Invalid job parameter 1 (cancel mode): 'void' is not a number"},
      {"unassigned cancel mode", JobParams(Variant(), Variant(1)),
       "Invalid job parameter 1 (cancel mode): '' is not a number"},
      {"source type 7", JobParams(Variant(1), Variant(7)),
       "Invalid job parameter 2 (source type): '7' is not one of 0 to 6"},
      {"source type -1", JobParams(Variant(1), Variant("-1")),
       "Invalid job parameter 2 (source type): '-1' is not one of 0 to 6"},
      {"source type 1.5", JobParams(Variant(1), Variant("1.5")),
       "Invalid job parameter 2 (source type): '1.5' is not one of 0 to 6"},
      {"source type text", JobParams(Variant(1), Variant("NR")),
       "Invalid job parameter 2 (source type): 'NR' is not one of 0 to 6"},
      {"condition with a null tag", JobParams(Variant(1), Variant(1), Variant(), nullTagged),
       "Invalid job parameter 4 (journal number condition): "},
      {"too few parameters", Variant::ArrayOf({Variant("VCHX12"), Variant(1), Variant(1)}),
       "Invalid job parameter 3 (journal type condition): "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(0);
    EXPECT_FALSE(f.Prepare(c.params));
    EXPECT_FALSE(f.dm.FUseRowLoop);
    EXPECT_EQ(f.dm.FResultCode, "E;-1; ");
    // Only the start of the message is compared, because the condition cases leave the rest of the
    // text open.
    EXPECT_EQ(f.dm.FResultMessage.rfind(c.message, 0), 0u) << f.dm.FResultMessage;
    // Refusal happens before any statement is set, so nothing has been recorded.
    EXPECT_TRUE(f.dm.texts.empty());
  }
}

TEST(JobParameters, NumbersAsTextAreAccepted) {
  struct Case {
    // Blanks around a number are accepted, as in " 2 ", and so is a floating-point value that is
    // whole, such as 4.0, while the test above has "1.5" refused. Source types 0 and 6 are the two
    // ends of the allowed range.
    Variant mode, source;
  } cases[] = {{Variant("1"), Variant("3")}, {Variant(" 2 "), Variant("0")}, {Variant(0), Variant(6)},
               {Variant(1.0), Variant(4.0)}};
  for (const Case& c : cases) {
    Fixture f(0);
    EXPECT_TRUE(f.Prepare(JobParams(c.mode, c.source)));
    EXPECT_EQ(f.dm.FResultMessage, "");
    EXPECT_TRUE(f.dm.FUseRowLoop);
  }
}

}  // namespace
}  // namespace helmsor
