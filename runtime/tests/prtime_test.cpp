/*
 * Checks the conversions between 64-bit microsecond times, exploded calendar records and formatted
 * text. Expected values come from fixed tables, from the C library's own calendar and from round
 * trips that must give back the starting time. Tests of local time pin the zone first, because the
 * result depends on it, and the formatting tests install a host table only where a conversion
 * needs one. Months count from 0 in records but from 1 in gmtSeconds, so July is 6 in one and 7 in
 * the other.
 */
#include "basert16/prtime.h"

#include "basert16/prhost.h"
#include "win16/clock.h"

#include <gtest/gtest.h>

#include "cvtest/zones.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

namespace {

// Microseconds in a second; the times under test count microseconds from the start of 1970.
constexpr int64 kUs = 1000000;

// A record with every field set, tm_isdst to a mark that no function writes.
PRExplodedTime record(int year, int month0, int mday, int hour = 0, int min = 0, int sec = 0,
                      int32 usec = 0) {
  // The weekday and day of the year start at 0, so a test that formats them has to set them
  // itself. Most fields are narrowed to 8 bits, which limits inputs to -128 through 127.
  PRExplodedTime r{};
  r.tm_year = static_cast<int16>(year);
  r.tm_month = static_cast<int8>(month0);
  r.tm_mday = static_cast<int8>(mday);
  r.tm_hour = static_cast<int8>(hour);
  r.tm_min = static_cast<int8>(min);
  r.tm_sec = static_cast<int8>(sec);
  r.tm_usec = usec;
  r.tm_isdst = 77;
  return r;
}

// The fields glibc's gmtime or localtime give, for comparison.
void expectFields(const PRExplodedTime &r, const tm &t, const char *what) {
  // The C library counts years from 1900, while the record holds the full year. Microseconds have
  // no counterpart in tm, and the daylight flag is left to the callers because the GMT functions
  // do not write it.
  EXPECT_EQ(r.tm_year, t.tm_year + 1900) << what;
  EXPECT_EQ(r.tm_month, t.tm_mon) << what;
  EXPECT_EQ(r.tm_mday, t.tm_mday) << what;
  EXPECT_EQ(r.tm_hour, t.tm_hour) << what;
  EXPECT_EQ(r.tm_min, t.tm_min) << what;
  EXPECT_EQ(r.tm_sec, t.tm_sec) << what;
  EXPECT_EQ(r.tm_wday, t.tm_wday) << what;
  EXPECT_EQ(r.tm_yday, t.tm_yday) << what;
}

TEST(PRNow, MillisecondStepsAndConsistentUnits) {
  int64 before = PR_Now();
  int64 ms = PR_NowMS();
  int64 s = PR_NowS();
  int64 gmt = PR_GMT();
  int64 local = PR_LocalTime();
  int64 after = PR_Now();
  EXPECT_GT(before, gmtSeconds(2020, 1, 1) * kUs);
  EXPECT_LT(after, gmtSeconds(2100, 1, 1) * kUs);
  EXPECT_LE(before, after + 1000000);  // a wall clock may step, not by this much
  for (int64 t : {before, gmt, local, after}) EXPECT_EQ(t % 1000, 0) << t;
  // The readings are taken one after another and the wall clock may be adjusted between them,
  // hence a second of slack each way.
  EXPECT_GE(ms, before / 1000 - 1000);
  EXPECT_LE(ms, after / 1000 + 1000);
  EXPECT_GE(s, before / kUs - 1);
  EXPECT_LE(s, after / kUs + 1);
  // PR_LocalTime is the round trip of the clock through the local calendar.
  EXPECT_GE(local, before - kUs);
  EXPECT_LE(local, after + kUs);
}

TEST(PRNow, FollowsTheMachineClockWhenATestDrivesIt) {
  // One clock serves the scheduler, the window timers and the time of day.
  const int64 start = gmtSeconds(1997, 6, 30) * kUs + 123456;
  w16_DriveClock(start, 0, FALSE);
  // The driven time ends in 123456 microseconds and is cut to 123000.
  EXPECT_EQ(PR_Now(), start - 456);  // whole milliseconds, as the DOS clock
  w16_AdvanceClock(1500);
  EXPECT_EQ(PR_Now(), start - 456 + 1500 * 1000);
  w16_StepWallClock(-3 * kUs);
  // 1.5 seconds forward and 3 back from a fraction of .123456 land 1.376544 seconds before the
  // starting whole second, so the count of seconds is 2 lower.
  EXPECT_EQ(PR_NowS(), (start + 1500 * 1000 - 3 * kUs) / kUs);
  // -1500 becomes -2000, where plain C++ division would cut towards zero and give -1000.
  w16_DriveClock(-1500, 0, FALSE);  // before 1970 the cut still goes down
  EXPECT_EQ(PR_Now(), -2000);
}

// Times before 1970 round down to a whole second, so the microseconds are never negative: -1 is
// 23:59:59 on 31 December 1969 plus 999999. The other moments sit around leap days and year ends,
// where the day of the year is easiest to get wrong.
TEST(PRExplodeGMTTime, FixedMoments) {
  const struct {
    int64 time;
    int year, month, mday, hour, min, sec, wday, yday;
    int32 usec;
  } cases[] = {
      {0, 1970, 0, 1, 0, 0, 0, 4, 0, 0},
      {-1, 1969, 11, 31, 23, 59, 59, 3, 364, 999999},
      {gmtSeconds(1972, 2, 29) * kUs + 1, 1972, 1, 29, 0, 0, 0, 2, 59, 1},
      {gmtSeconds(1972, 12, 31, 23, 59, 59) * kUs, 1972, 11, 31, 23, 59, 59, 0, 365, 0},
      {gmtSeconds(2000, 3, 1, 12, 30, 15) * kUs + 250000, 2000, 2, 1, 12, 30, 15, 3, 60, 250000},
      {gmtSeconds(1901, 1, 1) * kUs, 1901, 0, 1, 0, 0, 0, 2, 0, 0},
      {gmtSeconds(1968, 2, 29, 6) * kUs - 1, 1968, 1, 29, 5, 59, 59, 4, 59, 999999},
      {gmtSeconds(2099, 12, 31, 23, 59, 59) * kUs, 2099, 11, 31, 23, 59, 59, 4, 364, 0},
  };
  for (const auto &c : cases) {
    PRExplodedTime r = record(0, 0, 0);
    PR_ExplodeGMTTime(&r, c.time);
    EXPECT_EQ(r.tm_year, c.year) << c.time;
    EXPECT_EQ(r.tm_month, c.month) << c.time;
    EXPECT_EQ(r.tm_mday, c.mday) << c.time;
    EXPECT_EQ(r.tm_hour, c.hour) << c.time;
    EXPECT_EQ(r.tm_min, c.min) << c.time;
    EXPECT_EQ(r.tm_sec, c.sec) << c.time;
    EXPECT_EQ(r.tm_wday, c.wday) << c.time;
    EXPECT_EQ(r.tm_yday, c.yday) << c.time;
    EXPECT_EQ(r.tm_usec, c.usec) << c.time;
    EXPECT_EQ(r.tm_isdst, 77) << "the daylight flag is not written";
  }
}

// The runtime's calendar agrees with the C library's GMT calendar over the
// whole range where it is exact, and implode inverts explode.
TEST(PRExplodeGMTTime, AgreesWithGmtimeAndImplodeInverts) {
  // From 1901 to 2099 every fourth year is a leap year without exception.
  const int64 first = gmtSeconds(1901, 1, 1), last = gmtSeconds(2100, 1, 1);
  // The extra 3607 seconds move the time of day on by an hour and 7 seconds at each step, so the
  // samples do not all fall at midnight.
  for (int64 s = first; s < last; s += 86400 * 3 + 3607) {
    // The added microseconds reach at most 999 * 997 = 996003, so they vary from step to step
    // without spilling into the next second.
    int64 time = s * kUs + (s - first) % 1000 * 997;
    PRExplodedTime r = record(0, 0, 0);
    PR_ExplodeGMTTime(&r, time);
    time_t ts = s;
    tm t;
    gmtime_r(&ts, &t);
    expectFields(r, t, "explode");
    ASSERT_EQ(PR_ImplodeTime(&r, 0, 0), time);
  }
}

// Fields may be out of range in either direction, and each carries into the next larger one. Day
// 60 of January 1970 loses January's 31 and February's 28 days and becomes 1 March. Weekday and
// day of the year are worked out afresh from the result.
TEST(PRNormalizeTime, CarriesEveryField) {
  const struct {
    const char *what;
    PRExplodedTime in;
    // The offsets are subtracted, which turns a zone's local time into GMT: midnight at -8 becomes
    // 08:00, and midnight at 5:30 becomes 18:30 the day before. Hour 23 with offset -128 gives 151
    // hours, which is 6 days and 7 hours, so 1 January becomes 7 January at 07:00.
    int8 hourOffset, minOffset;
    int year, month, mday, hour, min, sec, wday, yday;
    int32 usec;
  } cases[] = {
      {"hour 25 on new year's eve", record(1999, 11, 31, 25), 0, 0, 2000, 0, 1, 1, 0, 0, 6, 0, 0},
      {"day 0 of March in a leap year", record(1996, 2, 0), 0, 0, 1996, 1, 29, 0, 0, 0, 4, 59, 0},
      {"day 0 of March in a common year", record(1997, 2, 0), 0, 0, 1997, 1, 28, 0, 0, 0, 5, 58, 0},
      {"month 13", record(1998, 13, 15), 0, 0, 1999, 1, 15, 0, 0, 0, 1, 45, 0},
      {"month -1", record(1998, -1, 31), 0, 0, 1997, 11, 31, 0, 0, 0, 3, 364, 0},
      {"second -1 of new year", record(2001, 0, 1, 0, 0, -1), 0, 0, 2000, 11, 31, 23, 59, 59, 0, 365, 0},
      {"microsecond -1", record(1970, 0, 1, 0, 0, 0, -1), 0, 0, 1969, 11, 31, 23, 59, 59, 3, 364, 999999},
      {"2.5 seconds of microseconds", record(1970, 0, 1, 0, 0, 58, 2500000), 0, 0, 1970, 0, 1, 0, 1, 0, 4, 0, 500000},
      {"day 60 of January", record(1970, 0, 60), 0, 0, 1970, 2, 1, 0, 0, 0, 0, 59, 0},
      {"day -100", record(1971, 0, -100), 0, 0, 1970, 8, 22, 0, 0, 0, 2, 264, 0},
      {"Pacific offsets", record(1996, 0, 1, 0, 0), -8, 0, 1996, 0, 1, 8, 0, 0, 1, 0, 0},
      {"India offsets", record(1996, 0, 1, 0, 0), 5, 30, 1995, 11, 31, 18, 30, 0, 0, 364, 0},
      // Sums beyond the 8-bit fields are carried on, not wrapped.
      {"hour 23 offset -128", record(2000, 0, 1, 23), -128, 0, 2000, 0, 7, 7, 0, 0, 5, 6, 0},
      {"second 100 plus 50 s", record(2000, 0, 1, 0, 0, 100, 50000000), 0, 0, 2000, 0, 1, 0, 2, 30, 6, 0, 0},
      {"minute 120 offset -120", record(2000, 0, 1, 0, 120), 0, -120, 2000, 0, 1, 4, 0, 0, 6, 0, 0},
  };
  for (const auto &c : cases) {
    // Normalizing works in place, so each case is copied first.
    PRExplodedTime r = c.in;
    PR_NormalizeTime(&r, c.hourOffset, c.minOffset);
    EXPECT_EQ(r.tm_year, c.year) << c.what;
    EXPECT_EQ(r.tm_month, c.month) << c.what;
    EXPECT_EQ(r.tm_mday, c.mday) << c.what;
    EXPECT_EQ(r.tm_hour, c.hour) << c.what;
    EXPECT_EQ(r.tm_min, c.min) << c.what;
    EXPECT_EQ(r.tm_sec, c.sec) << c.what;
    EXPECT_EQ(r.tm_wday, c.wday) << c.what;
    EXPECT_EQ(r.tm_yday, c.yday) << c.what;
    EXPECT_EQ(r.tm_usec, c.usec) << c.what;
    EXPECT_EQ(r.tm_isdst, 77) << c.what;
  }
}

TEST(PRImplodeTime, OffsetsAndTheCallersRecord) {
  const PRExplodedTime epoch = record(1970, 0, 1);
  PRExplodedTime copy = epoch;
  EXPECT_EQ(PR_ImplodeTime(&copy, 0, 0), 0);
  // Midnight at 8 hours behind GMT is 08:00 GMT, and 8 * 3600 seconds are 28800000000
  // microseconds.
  EXPECT_EQ(PR_ImplodeTime(&copy, -8, 0), 28800000000LL);
  EXPECT_EQ(PR_ImplodeTime(&copy, 5, 30), -19800000000LL);
  EXPECT_EQ(0, memcmp(&copy, &epoch, sizeof copy)) << "the record is not changed";

  // Hour 25 carries into 01:00 on 1 January 2000, and the microsecond of -1 then takes one off.
  PRExplodedTime messy = record(1999, 11, 31, 25, 0, 0, -1);
  EXPECT_EQ(PR_ImplodeTime(&messy, 0, 0), gmtSeconds(2000, 1, 1, 1) * kUs - 1);
  PRExplodedTime before1970 = record(1969, 6, 20, 20, 17, 40);
  EXPECT_EQ(PR_ImplodeTime(&before1970, 0, 0), gmtSeconds(1969, 7, 20, 20, 17, 40) * kUs);
}

// The C library's fields are compared as well as fixed hours, so a zone that both sides misread in
// the same way would still show. Noon GMT in July is 5 o'clock in Pacific daylight time but 4 in
// the zone without daylight saving.
TEST(PRExplodeTime, LocalFieldsInBothHemispheres) {
  const struct {
    const char *zone;
    int64 seconds;
    int hour, isdst;
  } cases[] = {
      {kPacific, gmtSeconds(1997, 7, 4, 12), 5, 1},
      {kPacific, gmtSeconds(1997, 1, 4, 12), 4, 0},
      {kPacificStd, gmtSeconds(1997, 7, 4, 12), 4, 0},
      {kSydney, gmtSeconds(1997, 1, 4, 12), 23, 1},
      {kSydney, gmtSeconds(1997, 7, 4, 12), 22, 0},
      {kUTC, gmtSeconds(1997, 7, 4, 12), 12, 0},
  };
  for (const auto &c : cases) {
    // The C library's local time uses one zone for the whole process, so it must be set before
    // either conversion.
    pinZone(c.zone);
    PRExplodedTime r = record(0, 0, 0);
    PR_ExplodeTime(&r, c.seconds * kUs + 123456);
    time_t ts = c.seconds;
    tm t;
    localtime_r(&ts, &t);
    expectFields(r, t, c.zone);
    EXPECT_EQ(r.tm_hour, c.hour) << c.zone;
    EXPECT_EQ(r.tm_isdst, c.isdst) << c.zone;
    EXPECT_EQ(r.tm_usec, 123456) << c.zone;
  }
}

// Unlike the GMT version, the local one divides towards zero. -1 becomes second 0 of 1970 with -1
// microsecond, and -1500000 becomes second -1, which is 23:59:59 in 1969, with -500000 left over.
TEST(PRExplodeTime, TruncatesNegativeTimes) {
  pinZone(kUTC);
  PRExplodedTime r = record(0, 0, 0);
  PR_ExplodeTime(&r, -1);
  EXPECT_EQ(r.tm_usec, -1);
  EXPECT_EQ(r.tm_year, 1970);
  EXPECT_EQ(r.tm_sec, 0);
  EXPECT_EQ(PR_ComputeTime(&r), -1) << "the negative microseconds come back as they went";

  PR_ExplodeTime(&r, -1500000);
  EXPECT_EQ(r.tm_usec, -500000);
  EXPECT_EQ(r.tm_year, 1969);
  EXPECT_EQ(r.tm_sec, 59);
}

TEST(PRComputeTime, InvertsExplodeAcrossDaylightSaving) {
  for (const char *zone : {kPacific, kSydney, kUTC}) {
    pinZone(zone);
    // The start on 2 January keeps the local date in 1970 even west of Greenwich, since
    // PR_ComputeTime clamps earlier years. The end stays short of January 2038, where signed
    // 32-bit seconds run out.
    for (int64 s = gmtSeconds(1970, 1, 2); s < gmtSeconds(2037, 12, 1); s += 86400 * 5 + 1811) {
      PRExplodedTime r;
      PR_ExplodeTime(&r, s * kUs + 654321);
      ASSERT_EQ(PR_ComputeTime(&r), s * kUs + 654321) << zone << " " << s;
    }
    if (zone == kUTC) continue;
    // The hour that is passed twice when the clocks go back (the first
    // Sunday of April or of November 1998), told apart by the daylight flag.
    int64 fallBack = zone == kSydney ? gmtSeconds(1998, 4, 4, 16, 30) : gmtSeconds(1998, 11, 1, 9, 30);
    // In the Pacific zone, 08:30 GMT is 01:30 daylight time and 09:30 GMT is 01:30 standard time.
    // In Sydney, 15:30 and 16:30 GMT both read 02:30.
    PRExplodedTime first, second;
    PR_ExplodeTime(&first, fallBack * kUs - 3600 * kUs);
    PR_ExplodeTime(&second, fallBack * kUs);
    EXPECT_EQ(first.tm_hour, second.tm_hour) << zone;
    EXPECT_EQ(first.tm_isdst, 1) << zone;
    EXPECT_EQ(second.tm_isdst, 0) << zone;
    // The two records show the same wall clock, so the daylight flag alone must account for the
    // hour between them.
    EXPECT_EQ(PR_ComputeTime(&second) - PR_ComputeTime(&first), 3600 * kUs) << zone;
  }
}

TEST(PRComputeTime, NormalisesAndClampsYearsBefore1970) {
  pinZone(kPacificStd);
  PRExplodedTime r = record(1999, 11, 31, 23, 59, 75, 5);
  // Unlike the GMT functions, PR_ComputeTime uses the daylight flag, so the mark of 77 has to be
  // replaced by a real value.
  r.tm_isdst = 0;
  EXPECT_EQ(PR_ComputeTime(&r), (gmtSeconds(2000, 1, 1, 8, 0, 15)) * kUs + 5);
  EXPECT_EQ(r.tm_sec, 75) << "the caller's record is not changed";

  // Only the year is clamped: noon on 10 June 1960 is taken as noon on 10 June 1970, which is
  // 20:00 GMT in this zone.
  PRExplodedTime in1960 = record(1960, 5, 10, 12);
  PRExplodedTime in1970 = record(1970, 5, 10, 12);
  in1960.tm_isdst = in1970.tm_isdst = 0;
  EXPECT_EQ(PR_ComputeTime(&in1960), PR_ComputeTime(&in1970));
  EXPECT_EQ(PR_ComputeTime(&in1970), gmtSeconds(1970, 6, 10, 20) * kUs);
}

TEST(PRToGMT, AddsTheZonesDistanceAtThatMoment) {
  // The seasons are named for the northern hemisphere, so Sydney's daylight saving falls in
  // "winter": 11 hours, a shift of -39600 seconds. Zones west of Greenwich shift by a positive
  // amount.
  const int64 summer = gmtSeconds(1997, 7, 4, 12) * kUs;
  const int64 winter = gmtSeconds(1997, 1, 4, 12) * kUs;
  const int64 before1970 = gmtSeconds(1965, 7, 4, 12) * kUs + 17;
  const struct {
    const char *zone;
    int64 time, shift;
  } cases[] = {
      {kPacificStd, summer, 28800 * kUs},
      {kPacificStd, before1970, 28800 * kUs},
      {kPacific, summer, 25200 * kUs},
      {kPacific, winter, 28800 * kUs},
      {kSydney, winter, -39600 * kUs},
      {kSydney, summer, -36000 * kUs},
      {kUTC, summer + 1, 0},
  };
  for (const auto &c : cases) {
    pinZone(c.zone);
    EXPECT_EQ(PR_ToGMT(c.time) - c.time, c.shift) << c.zone << " " << c.time;
  }
}

// 4 July 1997 09:05:03, a Friday.
PRExplodedTime independenceDay() {
  PRExplodedTime r = record(1997, 6, 4, 9, 5, 3);
  r.tm_wday = 5;
  // Days of the year count from 0: 181 days up to the end of June and 3 of July give 184, which %j
  // prints as 185.
  r.tm_yday = 184;
  r.tm_isdst = 1;
  return r;
}

std::string usEnglish(const char *format, const PRExplodedTime &r) {
  char buf[200];
  // The length comparison holds only for text that fits, because a cut text returns 0.
  uintn n = PR_FormatTimeUSEnglish(buf, sizeof buf, format, &r);
  EXPECT_EQ(n, strlen(buf)) << format;
  return buf;
}

TEST(PRFormatTimeUSEnglish, Conversions) {
  const PRExplodedTime day = independenceDay();
  const struct {
    const char *format, *text;
  } cases[] = {
      {"%a %A", "Fri Friday"},
      {"%b %B", "Jul July"},
      {"%c", "Fri Jul 04 09:05:03 1997"},
      {"%d|%H|%I|%j|%m|%M|%p|%S|%w|%y|%Y", "04|09|09|185|07|05|AM|03|5|97|1997"},
      {"%x %X", "07/04/97 09:05:03"},
      {"%U %W", "26 26"},
      {"100%% sure", "100% sure"},
      {"%q%Q", "%q%Q"},
      {"ends in %", "ends in %"},
      {"%Z", ""},  // no host services table
      {"", ""},
  };
  // Unknown conversions and a lone percent sign at the end are copied unchanged. The Sunday-based
  // week number is (184 + 7 - 5) / 7 = 26.
  for (const auto &c : cases) EXPECT_EQ(usEnglish(c.format, day), c.text) << c.format;

  const struct {
    int hour;
    const char *text;
  } hours[] = {{0, "12 AM"}, {11, "11 AM"}, {12, "12 PM"}, {13, "01 PM"}, {23, "11 PM"}};
  // On the 12-hour clock, hours 0 and 12 both print as 12, and 13 starts again at 01.
  for (const auto &h : hours) {
    PRExplodedTime r = day;
    r.tm_hour = static_cast<int8>(h.hour);
    EXPECT_EQ(usEnglish("%I %p", r), h.text) << h.hour;
  }

  PRExplodedTime r = record(999, 0, 1);
  r.tm_yday = 0;
  EXPECT_EQ(usEnglish("%j %Y %y", r), "001 0999 99");
  r.tm_wday = 9;
  r.tm_month = -1;
  EXPECT_EQ(usEnglish("%a %B", r), "? ?") << "names outside the tables";
}

// Every conversion the C locale's strftime defines the same way, on every
// day of forty years: names, numbers and both week numbers.
TEST(PRFormatTimeUSEnglish, AgreesWithTheCLibrary) {
  // %c is left out because the C locale pads the day with a space where this formatter writes a
  // zero.
  const char *format = "%a %A %b %B %d %H %I %j %m %M %p %S %U %w %W %x %X %y %Y %%";
  for (int64 s = gmtSeconds(1990, 1, 1); s < gmtSeconds(2030, 1, 1); s += 86400 + 3599) {
    PRExplodedTime r;
    PR_ExplodeGMTTime(&r, s * kUs);
    time_t ts = s;
    tm t;
    gmtime_r(&ts, &t);
    char expected[200];
    strftime(expected, sizeof expected, format, &t);
    ASSERT_EQ(usEnglish(format, r), expected) << s;
  }
}

TEST(PRFormatTimeUSEnglish, CutsWhatDoesNotFit) {
  const PRExplodedTime day = independenceDay();
  const struct {
    uintn size;
    const char *text;
    uintn result;
  } cases[] = {
      {12, "1997-07-04", 10}, {11, "1997-07-04", 10},
      {10, "1997-07-0", 0},   // the text fits exactly, the terminator not
      {9, "1997-07-", 0},     // "04" does not fit the one byte left
      {5, "1997", 0},         {4, "199", 0},
      {3, "", 0},             {1, "", 0},
  };
  // A conversion that does not fit the remaining bytes is dropped whole, and the terminator then
  // overwrites the last byte if the buffer is full. With 4 bytes "1997" fits and loses its 7,
  // while with 3 the year is not written at all. A complete text needs its length plus one, here
  // 11.
  for (const auto &c : cases) {
    char buf[20];
    // The filler makes a missing terminator show up in the string comparison.
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(PR_FormatTimeUSEnglish(buf, c.size, "%Y-%m-%d", &day), c.result) << c.size;
    EXPECT_STREQ(buf, c.text) << c.size;
  }
  // With size 0 there is no room even for a terminator, so the buffer must stay as it was.
  char untouched[4] = "abc";
  EXPECT_EQ(PR_FormatTimeUSEnglish(untouched, 0, "%Y", &day), 0);
  EXPECT_STREQ(untouched, "abc");
}

// A host whose strftime slot records what it was handed.
struct tm g_seen;
int g_calls;

uint16 recordingStrftime(char *buffer, uint16 size, const char *format, const struct tm *time) {
  g_seen = *time;
  ++g_calls;
  // The zone name is chosen from the daylight flag alone, so the test does not depend on the zone
  // in force.
  if (strcmp(format, "%Z") == 0) return static_cast<uint16>(snprintf(buffer, size, "%s", time->tm_isdst ? "PDT" : "PST"));
  return static_cast<uint16>(strftime(buffer, size, format, time));
}

TEST(PRFormatTime, GoesThroughTheHostsSlot) {
  const PRExplodedTime day = independenceDay();
  char buf[40] = "untouched";
  EXPECT_EQ(PR_FormatTime(buf, sizeof buf, "%Y", &day), 0) << "no services table";

  PRHostServices host{};
  host.formatTime = recordingStrftime;
  PR_MDInit(&host);
  EXPECT_EQ(PR_FormatTime(buf, sizeof buf, "%Y %j %a %H", &day), 15);
  EXPECT_STREQ(buf, "1997 185 Fri 09");
  // The host receives a C library tm, so the year has become 1997 - 1900 = 97.
  EXPECT_EQ(g_seen.tm_year, 97);
  EXPECT_EQ(g_seen.tm_mon, 6);
  EXPECT_EQ(g_seen.tm_isdst, 1);

  PRExplodedTime old = record(1960, 0, 1);
  PR_FormatTime(buf, sizeof buf, "%Y", &old);
  EXPECT_EQ(g_seen.tm_year, 60) << "no clamping when formatting";

  int calls = g_calls;
  EXPECT_EQ(PR_FormatTime(buf, 0, "%Y", &day), 0);
  EXPECT_EQ(PR_FormatTime(buf, -5, "%Y", &day), 0);
  EXPECT_EQ(g_calls, calls) << "no size, no call";

  // The US English formatter does its own conversions but asks the host's slot for %Z.
  EXPECT_EQ(usEnglish("%H:%M %Z", day), "09:05 PDT");
  // The table is taken away again, as other tests expect %Z to be empty without one.
  PR_MDInit(nullptr);
}

}  // namespace
