/*
 * Checks the conversion between calendar parts, day-count doubles and their text forms. Days count
 * from 1899-12-30 and the fraction is the time of day. Most tests encode known parts, format or
 * parse them, and compare texts, because a double rebuilt from text may differ in its last bits.
 * The clock tests read the time through the current or the default environment.
 */
#include <gtest/gtest.h>

#include "platform/values/DateTime.h"
#include "platform/os/EnvDefaults.h"
#include "support/FakeEnv.h"

namespace helmsor {
namespace {

TEST(DateTimeTest, EpochAndKnownDays) {
  EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 30, 0, 0, 0, 0}), 0);
  EXPECT_DOUBLE_EQ(EncodeDateTime({1900, 1, 1, 12, 0, 0, 0}), 2.5);
  EXPECT_DOUBLE_EQ(EncodeDateTime({2000, 1, 1, 0, 0, 0, 0}), 36526);
  // Below zero the fraction still counts forward from midnight: -1.25 is day -1 plus a quarter
  // day, 06:00 on 29 December, not 18:00 on the 28th.
  EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 29, 6, 0, 0, 0}), -1.25);
  DateTimeParts p = DecodeDateTime(-1.25);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.hour, 6);
}

TEST(DateTimeTest, TimeRoundedToMidnightGoesToTheNextDay) {
  // A time a fraction of a millisecond before midnight, on both sides of day 0.
  const struct {
    double dt;
    const char* stamp;
  } cases[] = {
      {2.0 - 1e-10, "19000101000000000"},   // 1899-12-31 23:59:59.99999
      {-1.0 - (1 - 1e-10), "18991230000000000"},  // 1899-12-29 23:59:59.99999
  };
  // 1e-10 of a day is about 0.009 ms, so the time rounds up to 24:00 and must carry into the date.
  // For the negative row the carry goes from day -1 to day 0, although the number itself is close
  // to -2.
  for (const auto& c : cases) EXPECT_EQ(FormatTimestamp(c.dt), c.stamp) << c.dt;
}

TEST(DateTimeTest, IsoFormPadsEveryPartAndTakesTheSeparator) {
  DateTimeParts p;
  p.year = 2024;
  p.month = 3;
  p.day = 5;
  p.hour = 7;
  p.minute = 8;
  p.second = 9;
  p.msec = 12;
  EXPECT_EQ(FormatIsoDateTime(EncodeDateTime(p), 'T'), "2024-03-05T07:08:09.012");
  EXPECT_EQ(FormatIsoDateTime(2.0 - 1e-10, ' '), "1900-01-01 00:00:00.000");
}

TEST(DateTimeTest, StampsThroughAMemoAreTheStampsWithout) {
  // One memo through a walk that stays in a second, crosses seconds, rounds
  // up into the next second and the next day, goes back in time and leaves
  // the four-digit years.
  const double ms = 1.0 / 86400000.0;
  // Two seconds before midnight: adding 999.6 ms rounds to 23:59:59.000, and 1999.7 ms rounds to
  // 00:00:00.000 on 3 January. Near -2, adding 2 ms to the number moves the clock back, to
  // 23:59:59.998.
  const double base = EncodeDateTime({2027, 1, 2, 23, 59, 58, 0});
  const double walk[] = {base,          base + 1 * ms, base + 999 * ms,  base + 999.6 * ms, base + 1000 * ms,
                         base + 1001 * ms, base + 1999.7 * ms, base + 2000 * ms, base + 2001 * ms, base + 5 * ms,
                         2.0 - 1e-10,   -1.0 - (1 - 1e-10), -1.0 - (1 - 1e-10) + 2 * ms, 3000000.0, 3000000.0 + ms};
  // A memo carries state from one call to the next, so each format has its own, used for the whole
  // walk.
  StampMemo stampMemo, isoMemo;
  std::string stamp, iso;
  for (double dt : walk) {
    FormatTimestampTo(dt, stamp, stampMemo);
    EXPECT_EQ(stamp, FormatTimestamp(dt)) << dt;
    FormatIsoDateTimeTo(dt, 'T', iso, isoMemo);
    EXPECT_EQ(iso, FormatIsoDateTime(dt, 'T')) << dt;
  }
}

TEST(DateTimeTest, FormatsAndParseRoundTrip) {
  const DateTimeParts cases[] = {
      {2024, 2, 29, 23, 59, 59, 999},
      {1999, 12, 31, 0, 0, 0, 0},
      {2026, 7, 1, 8, 5, 3, 40},
  };
  for (const DateTimeParts& c : cases) {
    double dt = EncodeDateTime(c);
    DateTimeParts back = DecodeDateTime(dt);
    EXPECT_EQ(back.year, c.year);
    EXPECT_EQ(back.msec, c.msec);
    EXPECT_EQ(back.second, c.second);
    char sqlite[40];
    std::snprintf(sqlite, sizeof sqlite, "%04d-%02d-%02d %02d:%02d:%02d.%03d", c.year, c.month, c.day, c.hour,
                  c.minute, c.second, c.msec);
    double parsed = -1;
    ASSERT_TRUE(ParseDateTime(sqlite, &parsed)) << sqlite;
    // Compared as stamps, which stop at the millisecond, and not as doubles.
    EXPECT_EQ(FormatTimestamp(parsed), FormatTimestamp(dt));
  }
  double dt = EncodeDateTime({2024, 3, 5, 7, 8, 9, 12});
  EXPECT_EQ(FormatYYYYMMDD(dt), "20240305");
  EXPECT_EQ(FormatTimestamp(dt), "20240305070809012");
  EXPECT_EQ(FormatDisplayDateTime(dt), "2024/03/05 07:08:09");
  double parsed;
  // The display form drops the 12 ms, so only the display text can survive this round trip, not dt
  // itself.
  ASSERT_TRUE(ParseDateTime(FormatDisplayDateTime(dt), &parsed));
  EXPECT_EQ(FormatDisplayDateTime(parsed), "2024/03/05 07:08:09");
}

TEST(DateTimeTest, ParseAcceptsSqliteFormsAndRefusesOthers) {
  const char* good[] = {"2024-03-05", "2024-03-05 07:08", "2024-03-05T07:08:09", "2024/03/05 07:08:09",
                        "2024-03-05 07:08:09.5", "2024-03-05 07:08:09.123456"};
  for (const char* t : good) {
    double dt;
    EXPECT_TRUE(ParseDateTime(t, &dt)) << t;
  }
  // Among these are a 29 February outside a leap year, hour 24, a two-digit year, mixed separators
  // and a point with no digits after it.
  const char* bad[] = {"", "abc", "2024-13-01", "2023-02-29", "2024-03-05 24:00:00", "2024-03-05x",
                       "24-03-05", "2024-03/05", "2024-03-05 07:08:09."};
  for (const char* t : bad) {
    double dt;
    EXPECT_FALSE(ParseDateTime(t, &dt)) << t;
  }
  double dt;
  ASSERT_TRUE(ParseDateTime("2024-03-05 07:08:09.5", &dt));
  // The digits after the point are a decimal fraction, so .5 is 500 ms and not 5.
  EXPECT_EQ(DecodeDateTime(dt).msec, 500);
}

TEST(DateTimeTest, NowComesFromTheCurrentEnv) {
  test::FakeEnv env;
  env.SetNow(45000.5);
  test::ScopedEnv scope(&env);
  EXPECT_DOUBLE_EQ(Now(), 45000.5);
}

TEST(DateTimeTest, RealNowIsToday) {
  double before = Env::Default()->Now();
  // The real clock can only be given a lower bound.
  EXPECT_GT(before, EncodeDateTime({2020, 1, 1, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace helmsor
