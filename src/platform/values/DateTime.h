// The ERP's date-time: days since 1899-12-30, time of day as the fraction.
// The clock is the Env's (Env::Now; Now() in platform/os/EnvDefaults.h).
#pragma once

#include <cstdint>
#include <string>

namespace helmsor {

struct DateTimeParts {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, msec = 0;
};

double EncodeDateTime(const DateTimeParts& p);
DateTimeParts DecodeDateTime(double dt);
// YYYYMMDD
std::string FormatYYYYMMDD(double dt);
// YYYYMMDDHHNNSSZZZ (17 characters)
std::string FormatTimestamp(double dt);
// The same into s, in the storage it holds.
void FormatTimestampTo(double dt, std::string& s);
// YYYY-MM-DD, the separator, HH:MM:SS.ZZZ (ISO 8601 with 'T').
std::string FormatIsoDateTime(double dt, char separator);
// The day and the second of the last stamp formatted through it, with that
// text: a run stamps every row, and the stamps of one second differ in their
// milliseconds, the last three characters, alone.
struct StampMemo {
  int64_t days = INT64_MIN, second = -1;
  std::string text;
};
// FormatTimestampTo and FormatIsoDateTime through a memo; the same texts.
void FormatTimestampTo(double dt, std::string& s, StampMemo& memo);
void FormatIsoDateTimeTo(double dt, char separator, std::string& s, StampMemo& memo);
// The one display format ("short date and long time"): yyyy/mm/dd hh:nn:ss
std::string FormatDisplayDateTime(double dt);
// Parses "YYYY-MM-DD[ HH:MM:SS[.SSS]]" (also 'T' between, '/' in the date);
// false when the text is no date-time.
bool ParseDateTime(const std::string& text, double* dt);

}  // namespace helmsor
