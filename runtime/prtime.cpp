// prtime.cpp: the runtime's clock, its bridge to the C library's local time,
// and its own GMT calendar.
#include "basert16/prtime.h"

#include "mjcal/mjcal.h"

#include <array>

namespace {

constexpr int64 kUsPerSec = 1000000;
constexpr int64 kSecPerDay = 86400;

// Last day of the year before each month, the 13th entry closing the year:
// day of the year = day of the month + the entry of the month.
constexpr std::array<std::array<int16, 13>, 2> kLastDayBefore = [] {
  std::array<std::array<int16, 13>, 2> t{};
  for (int leap = 0; leap < 2; ++leap) {
    t[leap][0] = -1;
    for (int m = 0; m < 12; ++m) t[leap][m + 1] = static_cast<int16>(t[leap][m] + mjcal_monthDays[leap][m]);
  }
  return t;
}();

int leapRow(int32 year) { return mjcal_IsGregorianLeap(year) ? 1 : 0; }

// Days from 1 January 1970 to 1 January of `year`, every fourth year from
// 1972 counted as a leap year (exact from 1901 to 2099).
int64 daysFrom1970(int32 year) {
  static constexpr int16 kIntoCycle[4] = {0, 365, 730, 1096};
  int32 y = year - 1970;
  int32 q = y / 4 - (y % 4 < 0 ? 1 : 0);
  return 1461LL * q + kIntoCycle[y - 4 * q];
}

// Day of the week of a day count from 1 January 1970 (a Thursday).
int8 weekday(int64 days) {
  int64 w = (days + 4) % 7;
  return static_cast<int8>(w < 0 ? w + 7 : w);
}

// Brings `value` into 0 to base - 1 and answers what it carries over.
int32 carry(int32 *value, int32 base) {
  int32 c = *value / base;
  *value %= base;
  if (*value < 0) {
    *value += base;
    --c;
  }
  return c;
}

int8 monthLength(int32 year, int32 month) { return mjcal_monthDays[leapRow(year)][month]; }

}  // namespace

int64 PR_Now(void) {
  int64 seconds;
  int32 millis;
  mjcal_ReadClock(&seconds, &millis);
  return seconds * kUsPerSec + millis * 1000LL;
}

int64 PR_NowMS(void) { return PR_Now() / 1000; }
int64 PR_NowS(void) { return PR_Now() / kUsPerSec; }
int64 PR_GMT(void) { return PR_Now(); }

int64 PR_LocalTime(void) {
  PRExplodedTime now;
  PR_ExplodeTime(&now, PR_Now());
  return PR_ComputeTime(&now);
}

void PR_ExplodeTime(PRExplodedTime *to, int64 time) {
  int64 seconds = time / kUsPerSec;
  int32 usec = static_cast<int32>(time % kUsPerSec);
  tm local;
  if (mjcal_StdLocalTime(seconds, &local)) {
    mjcal_FromTm(&local, to);
  } else {  // beyond what the C library can hold: GMT fields, no saving
    PR_ExplodeGMTTime(to, seconds * kUsPerSec);
    to->tm_isdst = 0;
  }
  to->tm_usec = usec;
}

int64 PR_ComputeTime(PRExplodedTime *rec) {
  tm b;
  mjcal_ToTm(rec, &b);
  if (b.tm_year < 70) b.tm_year = 70;
  int64 seconds = mktime(&b);
  return seconds * kUsPerSec + rec->tm_usec;
}

int64 PR_ToGMT(int64 time) {
  // The C library's mktime gives back the time of the local fields; the
  // fields of its GMT, read as local with the same daylight flag, lie the
  // zone's distance further on.
  PRExplodedTime local;
  PR_ExplodeTime(&local, time);
  tm b;
  mjcal_ToTm(&local, &b);
  time_t seconds = mktime(&b);
  tm g;
  if (gmtime_r(&seconds, &g) == nullptr) return time;
  g.tm_isdst = local.tm_isdst;
  return static_cast<int64>(mktime(&g)) * kUsPerSec + local.tm_usec;
}

void PR_NormalizeTime(PRExplodedTime *time, int8 hourOffset, int8 minOffset) {
  // Carried in 32 bits: an offset or a carry must not wrap an 8-bit field
  // before it has been carried on.
  int32 usec = time->tm_usec;
  int32 sec = time->tm_sec;
  int32 min = time->tm_min - minOffset;
  int32 hour = time->tm_hour - hourOffset;
  int32 mday = time->tm_mday;
  int32 month = time->tm_month;
  int32 year = time->tm_year;
  sec += carry(&usec, 1000000);
  min += carry(&sec, 60);
  hour += carry(&min, 60);
  mday += carry(&hour, 24);
  year += carry(&month, 12);
  while (mday < 1) {
    if (--month < 0) {
      month = 11;
      --year;
    }
    mday += monthLength(year, month);
  }
  while (mday > monthLength(year, month)) {
    mday -= monthLength(year, month);
    if (++month > 11) {
      month = 0;
      ++year;
    }
  }
  time->tm_usec = usec;
  time->tm_sec = static_cast<int8>(sec);
  time->tm_min = static_cast<int8>(min);
  time->tm_hour = static_cast<int8>(hour);
  time->tm_mday = static_cast<int8>(mday);
  time->tm_month = static_cast<int8>(month);
  time->tm_year = static_cast<int16>(year);
  time->tm_yday = static_cast<int16>(mday + kLastDayBefore[leapRow(year)][month]);
  time->tm_wday = weekday(daysFrom1970(time->tm_year) + time->tm_yday);
}

int64 PR_ImplodeTime(const PRExplodedTime *time, int8 hourOffset, int8 minOffset) {
  PRExplodedTime t = *time;
  PR_NormalizeTime(&t, hourOffset, minOffset);
  int32 inYear = t.tm_yday * 86400 + t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
  int64 seconds = daysFrom1970(t.tm_year) * kSecPerDay + inYear;
  return seconds * kUsPerSec + t.tm_usec;
}

void PR_ExplodeGMTTime(PRExplodedTime *to, int64 time) {
  int64 seconds = time / kUsPerSec;
  int64 usec = time % kUsPerSec;
  if (usec < 0) {
    usec += kUsPerSec;
    --seconds;
  }
  int64 days = seconds / kSecPerDay;
  int64 rest = seconds % kSecPerDay;
  if (rest < 0) {
    rest += kSecPerDay;
    --days;
  }
  to->tm_wday = weekday(days);
  to->tm_hour = static_cast<int8>(rest / 3600);
  to->tm_min = static_cast<int8>(rest % 3600 / 60);
  to->tm_sec = static_cast<int8>(rest % 60);

  // Four-year blocks from 1970: common, common, leap, common.
  int64 q = days / 1461;
  int64 r = days % 1461;
  if (r < 0) {
    r += 1461;
    --q;
  }
  int64 year = 1970 + 4 * q;
  bool leap = false;
  if (r >= 365) {
    ++year;
    r -= 365;
    if (r >= 365) {
      ++year;
      r -= 365;
      if (r >= 366) {
        ++year;
        r -= 366;
      } else {
        leap = true;
      }
    }
  }
  const auto &before = kLastDayBefore[leap ? 1 : 0];
  int month = 0;
  while (before[month + 1] < r) ++month;
  to->tm_year = static_cast<int16>(year);
  to->tm_yday = static_cast<int16>(r);
  to->tm_month = static_cast<int8>(month);
  to->tm_mday = static_cast<int8>(r - before[month]);
  to->tm_usec = static_cast<int32>(usec);
}

intn PR_FormatTime(char *buf, intn buflen, const char *fmt, const PRExplodedTime *tm) {
  return mjcal_FormatTime(buf, buflen, fmt, tm);
}

uintn PR_FormatTimeUSEnglish(char *buf, uintn buflen, const char *fmt, const PRExplodedTime *tm) {
  return mjcal_FormatUSEnglish(buf, buflen, fmt, tm);
}
