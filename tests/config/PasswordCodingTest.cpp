/*
 * Checks the reversible coding of database passwords as hexadecimal text. Each byte is rotated
 * right by its position, counted from one and repeating after eight, and written as two lower-case
 * digits; decoding undoes this. The fixture sends the alert log below the temporary root, so tests
 * can tell a silent result from a reported failure.
 */
#include <gtest/gtest.h>

#include <random>

#include "config/ConfigEnv.h"
#include "config/LibServer.h"

namespace helmsor {
namespace {

class PasswordCodingTest : public ::testing::Test {
 protected:
  void SetUp() override { env.SetKey("ServerPath", env.Root()); }
  std::string AlertLog() {
    std::string path = env.Root() + "Log/Alert_NORVEGenerator_20240307.log";
    return test::FileExists(path) ? test::ReadFile(path) : std::string();
  }
  test::ConfigEnv env;
};

TEST_F(PasswordCodingTest, WorkedExampleInBothCases) {
  // 'a' is 0x61, rotated by one 0xb0; 'b' is 0x62, rotated by two 0x98; 'c' is 0x63, rotated by
  // three 0x6c.
  EXPECT_EQ(EncodeSQLSa("abc"), "b0986c");
  EXPECT_EQ(DecodeSQLSa("b0986c"), "abc");
  EXPECT_EQ(DecodeSQLSa("B0986C"), "abc");
}

TEST_F(PasswordCodingTest, EighthByteUnrotatedNinthLikeFirst) {
  std::string hex = EncodeSQLSa("abcdefghi");
  ASSERT_EQ(hex.size(), 18u);
  EXPECT_EQ(hex.substr(14, 2), "68");  // 'h' as it is
  EXPECT_EQ(hex.substr(16, 2), "b4");  // 'i' rotated right by one
  EXPECT_EQ(DecodeSQLSa(hex), "abcdefghi");
}

TEST_F(PasswordCodingTest, EmptyPasswordGoesThroughTheMarker) {
  // An empty password is stored as the encoded marker, and decoding turns that marker back into
  // empty text. Empty input also decodes to empty text, without a report.
  EXPECT_EQ(EncodeSQLSa(""), EncodeSQLSa(kEmptyPasswordMarker));
  EXPECT_EQ(DecodeSQLSa(EncodeSQLSa("")), "");
  EXPECT_EQ(DecodeSQLSa(""), "");
  EXPECT_EQ(AlertLog(), "");
}

TEST_F(PasswordCodingTest, OddLengthIgnoresTheLastCharacter) {
  // Seven digits make three pairs and a leftover; a single digit makes no pair at all.
  EXPECT_EQ(DecodeSQLSa("b0986c7"), "abc");
  EXPECT_EQ(DecodeSQLSa("b"), "");
  EXPECT_EQ(AlertLog(), "");
}

TEST_F(PasswordCodingTest, BadPairGivesTheMarkerAndOneReport) {
  EXPECT_EQ(DecodeSQLSa("b0zz6c"), kPasswordErrorMarker);
  std::string log = AlertLog();
  std::string header = std::string(34, '-') + " on DecodeSQLSa " + std::string(34, '-');
  // The first and last match coincide only if the header occurs at most once; the next check rules
  // out that it is absent.
  EXPECT_EQ(log.find(header), log.rfind(header)) << log;
  ASSERT_NE(log.find(header), std::string::npos) << log;
  EXPECT_NE(log.find("] Exception is EConvertError\r\nMessage 01: "), std::string::npos) << log;
  EXPECT_NE(log.find("] ErrorMessage Count: 1\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("] Programer Message: "), std::string::npos) << log;
  EXPECT_EQ(log.find("zz"), std::string::npos) << "the key's text reached the log";
}

TEST_F(PasswordCodingTest, RandomPasswordsSurviveTheRoundTrip) {
  // The fixed seed makes every run use the same passwords.
  std::mt19937 rng(20240307);
  // Bytes start at 1, so zero bytes are not covered; lengths up to 64 take the rotation through
  // eight full rounds.
  std::uniform_int_distribution<int> len(1, 64), byte(1, 255);
  for (int n = 0; n < 2000; ++n) {
    std::string p(static_cast<size_t>(len(rng)), '\0');
    for (char& c : p) c = static_cast<char>(byte(rng));
    std::string hex = EncodeSQLSa(p);
    ASSERT_EQ(hex.size(), 2 * p.size());
    ASSERT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    ASSERT_EQ(DecodeSQLSa(hex), p);
  }
}

}  // namespace
}  // namespace helmsor
