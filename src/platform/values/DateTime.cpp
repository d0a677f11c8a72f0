/*
 * Turns date values, doubles counting days from 1899-12-30 with the time as fraction, into
 * calendar parts and fixed-width text, and parses text back. Reading goes through SplitDateTime,
 * which rounds to the millisecond, then CivilFromDays; writing goes through DaysFromCivil in
 * EncodeDateTime. The formatters build on DecodeDateTime, and those given a StampMemo reuse the
 * last text while day and second stay the same.
 */
#include "platform/values/DateTime.h"

#include <cmath>
#include <cstdio>

namespace helmsor {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last: January and February belong to the
  // year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: 31 for
  // April, 61 for May.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years of 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  // That date itself gives 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int* year, int* month, int* day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term matters on day 146096 alone, the
  // leap day that ends an era: without it the year would be 400, not 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(y + (*month <= 2));
}

// This is -25569, so the value 25569.0 is 1970-01-01.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // ERP day 0 in Unix days
constexpr int64_t kMsPerDay = 86400000;

// m indexes the table and must be 1 to 12; ParseDateTime checks that first.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

double EncodeDateTime(const DateTimeParts& p) {
  double days = static_cast<double>(DaysFromCivil(p.year, p.month, p.day) - kEpochOffset);
  double frac = ((p.hour * 60.0 + p.minute) * 60.0 + p.second + p.msec / 1000.0) / 86400.0;
  // Before day 0 the time still counts forward from midnight: -1.25 is
  // 1899-12-29 06:00.
  return days < 0 ? days - frac : days + frac;
}

namespace {

// The day of dt and the milliseconds into it, rounded to the millisecond.
void SplitDateTime(double dt, int64_t* days, int64_t* ms) {
  // Cut toward zero, not down, to match EncodeDateTime: -1.25 splits into day -1 and 21600000 ms,
  // 06:00. Between -1 and 0 the day is 0, so -0.25 reads like 0.25.
  double whole = std::trunc(dt);
  *days = static_cast<int64_t>(whole);
  *ms = std::llround(std::fabs(dt - whole) * kMsPerDay);
  if (*ms >= kMsPerDay) {  // rounded up to the next midnight: the day after, on either side of day 0
    *ms -= kMsPerDay;
    ++*days;
  }
}

// Every format here ends with the milliseconds' three digits: within the
// memo's second only they are written anew.
template <typename Format>
void FormatThroughMemo(double dt, std::string& s, StampMemo& memo, Format format) {
  int64_t days = 0, ms = 0;
  SplitDateTime(dt, &days, &ms);
  // Only day and second are compared, so one memo must serve one format and one separator. The
  // size test passes over a memo with no text yet.
  if (days == memo.days && ms / 1000 == memo.second && memo.text.size() >= 3) {
    s.assign(memo.text);
    int value = static_cast<int>(ms % 1000);
    for (size_t k = s.size(), end = s.size() - 3; k-- > end; value /= 10) s[k] = static_cast<char>('0' + value % 10);
    return;
  }
  format(dt, s);
  memo.days = days;
  memo.second = ms / 1000;
  memo.text.assign(s);
}

}  // namespace

DateTimeParts DecodeDateTime(double dt) {
  int64_t days = 0, ms = 0;
  // Day and time come from one rounding, so 23:59:59.9996 gives 00:00:00.000 of the next day and
  // no hour 24.
  SplitDateTime(dt, &days, &ms);
  DateTimeParts p;
  CivilFromDays(days + kEpochOffset, &p.year, &p.month, &p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.msec = static_cast<int>(ms % 1000);
  return p;
}

std::string FormatYYYYMMDD(double dt) {
  DateTimeParts p = DecodeDateTime(dt);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
  return buf;
}

std::string FormatTimestamp(double dt) {
  std::string s;
  FormatTimestampTo(dt, s);
  return s;
}

void FormatTimestampTo(double dt, std::string& s) {
  DateTimeParts p = DecodeDateTime(dt);
  // Such a year needs a sign or a fifth digit, for which the fixed 17 characters have no room.
  if (p.year < 0 || p.year > 9999) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%03d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second, p.msec);
    s = buf;
    return;
  }
  // Digits written directly, in the buffer s holds: an audited statement of
  // every row takes one.
  s.assign(17, '0');
  auto put = [&s](size_t at, int value, int width) {
    for (size_t k = at + static_cast<size_t>(width); k-- > at; value /= 10) s[k] = static_cast<char>('0' + value % 10);
  };
  put(0, p.year, 4);
  put(4, p.month, 2);
  put(6, p.day, 2);
  put(8, p.hour, 2);
  put(10, p.minute, 2);
  put(12, p.second, 2);
  put(14, p.msec, 3);
}

std::string FormatDisplayDateTime(double dt) {
  DateTimeParts p = DecodeDateTime(dt);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
  return buf;
}

namespace {

// Reads 1..maxDigits digits at text[*i]; false when there is none.
bool ReadNumber(const std::string& text, size_t* i, size_t maxDigits, int* value) {
  size_t start = *i;
  int v = 0;
  while (*i < text.size() && *i - start < maxDigits && text[*i] >= '0' && text[*i] <= '9')
    v = v * 10 + (text[(*i)++] - '0');
  *value = v;
  return *i > start;
}

bool Expect(const std::string& text, size_t* i, char c) {
  if (*i < text.size() && text[*i] == c) {
    ++*i;
    return true;
  }
  return false;
}

}  // namespace

bool ParseDateTime(const std::string& text, double* dt) {
  DateTimeParts p;
  size_t i = 0;
  if (!ReadNumber(text, &i, 4, &p.year) || i != 4) return false;
  // The same separator is required again before the day: 2024/1/5 passes, 2024-1/5 does not.
  char sep = i < text.size() ? text[i] : 0;
  if (sep != '-' && sep != '/') return false;
  ++i;
  if (!ReadNumber(text, &i, 2, &p.month) || !Expect(text, &i, sep) || !ReadNumber(text, &i, 2, &p.day)) return false;
  if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > DaysInMonth(p.year, p.month)) return false;
  // A date alone is complete; a blank or T after it demands at least hour and minute.
  if (i < text.size()) {
    if (text[i] != ' ' && text[i] != 'T') return false;
    ++i;
    if (!ReadNumber(text, &i, 2, &p.hour) || !Expect(text, &i, ':') || !ReadNumber(text, &i, 2, &p.minute))
      return false;
    if (Expect(text, &i, ':')) {
      if (!ReadNumber(text, &i, 2, &p.second)) return false;
      if (Expect(text, &i, '.')) {
        // Milliseconds: the first three digits count, further ones are dropped.
        size_t start = i;
        int digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
          if (digits < 3) p.msec = p.msec * 10 + (text[i] - '0');
          ++digits;
          ++i;
        }
        if (i == start) return false;
        // Pads a short fraction: .5 becomes 500 and .05 becomes 50, while .1239 has already
        // stopped at 123.
        for (; digits < 3; ++digits) p.msec *= 10;
      }
    }
    if (i != text.size()) return false;
    if (p.hour > 23 || p.minute > 59 || p.second > 59) return false;
  }
  *dt = EncodeDateTime(p);
  return true;
}

}  // namespace helmsor

namespace helmsor {

std::string FormatIsoDateTime(double dt, char separator) {
  // Written digit by digit: a run stamps one of these on every row it reports.
  DateTimeParts p = DecodeDateTime(dt);
  char buf[24];
  auto put = [&buf](int at, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) buf[at + i] = static_cast<char>('0' + value % 10);
  };
  put(0, p.year, 4);
  buf[4] = '-';
  put(5, p.month, 2);
  buf[7] = '-';
  put(8, p.day, 2);
  buf[10] = separator;
  put(11, p.hour, 2);
  buf[13] = ':';
  put(14, p.minute, 2);
  buf[16] = ':';
  put(17, p.second, 2);
  buf[19] = '.';
  put(20, p.msec, 3);
  // buf has no closing NUL, so the length goes along.
  return std::string(buf, 23);
}

void FormatTimestampTo(double dt, std::string& s, StampMemo& memo) {
  // The lambda calls the overload without a memo, which writes the text in full when the memo does
  // not match.
  FormatThroughMemo(dt, s, memo, [](double t, std::string& out) { FormatTimestampTo(t, out); });
}

void FormatIsoDateTimeTo(double dt, char separator, std::string& s, StampMemo& memo) {
  FormatThroughMemo(dt, s, memo, [separator](double t, std::string& out) { out = FormatIsoDateTime(t, separator); });
}

}  // namespace helmsor
