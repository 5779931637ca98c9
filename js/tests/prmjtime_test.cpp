// The engine's PRMJ_ time family, and the behaviour it shares with the
// runtime's MJ_PR_ family: both come from one calendar source, so the shared
// cases run against both.
#include "ecmavm16/prmjtime.h"

#include "basert16/mjprtime.h"
#include "basert16/prhost.h"

#include <gtest/gtest.h>

#include "cvtest/zones.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

// Pins a time zone, calls the time functions and compares the results with fixed values, with the
// C library or with a round trip. The exports of each family sit in a table of function pointers,
// and the parameterised tests run each shared case once per table. Separate tests at the end cover
// the engine's family alone. Results depend on the zone set last, so tests that convert between
// local time and GMT pin one before they call.
constexpr int64 kUs = 1000000;
// Microseconds from the start of year 0 to 1970: 719527 days of 86400 seconds. That count takes
// year 0 as a common year, as YearZeroAndBefore checks.
constexpr int64 kG1970 = 62167132800000000LL;
// The last extended time that ToBaseTime converts; one microsecond more gives -1.
constexpr int64 kG2037 = 64281484783222784LL;

// Months count from 0. The values are narrowed but not normalised, so month -1, hour 25 or second
// 75 reach the function under test as given. Microseconds, weekday and day of the year start as 0.
PRMJTime record(int year, int month0, int mday, int hour = 0, int min = 0, int sec = 0, int isdst = 0) {
  PRMJTime r{};
  r.tm_year = static_cast<int16>(year);
  r.tm_month = static_cast<int8>(month0);
  r.tm_mday = static_cast<int8>(mday);
  r.tm_hour = static_cast<int8>(hour);
  r.tm_min = static_cast<int8>(min);
  r.tm_sec = static_cast<int8>(sec);
  r.tm_isdst = static_cast<int8>(isdst);
  return r;
}

// One family's exports.
struct Family {
  const char *name;
  int32 (*LocalGMTDifference)(void);
  void (*setDST)(PRMJTime *);
  int32 (*ToBaseTime)(int64);
  int64 (*ToExtendedTime)(int32);
  int64 (*Now)(void);
  int64 (*NowMS)(void);
  int64 (*NowS)(void);
  int64 (*DSTOffset)(int64);
  int64 (*ToGMT)(int64);
  int64 (*ToLocal)(int64);
  void (*ExplodeTime)(PRMJTime *, int64);
  // ExplodeTime and ComputeTime work in microseconds; mktime, localtime and gmtime work in
  // seconds. The tests multiply by kUs where they cross between them.
  int64 (*ComputeTime)(PRMJTime *);
  int64 (*mktime)(PRMJTime *);
  void (*localtime)(int64, PRMJTime *);
  void (*gmtime)(int64, PRMJTime *);
};

// The entries are matched to Family by position. ToGMT, ToLocal and DSTOffset have the same
// signature, so swapping them here would still compile.
const Family kEngine = {"PRMJ",           PRMJ_LocalGMTDifference, PRMJ_setDST,     PRMJ_ToBaseTime,
                        PRMJ_ToExtendedTime, PRMJ_Now,             PRMJ_NowMS,      PRMJ_NowS,
                        PRMJ_DSTOffset,   PRMJ_ToGMT,              PRMJ_ToLocal,    PRMJ_ExplodeTime,
                        PRMJ_ComputeTime, PRMJ_mktime,             PRMJ_localtime,  PRMJ_gmtime};
const Family kRuntime = {"MJ_PR",           MJ_PR_LocalGMTDifference, MJ_PR_setDST,     MJ_PR_ToBaseTime,
                         MJ_PR_ToExtendedTime, MJ_PR_Now,             MJ_PR_NowMS,      MJ_PR_NowS,
                         MJ_PR_DSTOffset,   MJ_PR_ToGMT,              MJ_PR_ToLocal,    MJ_PR_ExplodeTime,
                         MJ_PR_ComputeTime, MJ_PR_mktime,             MJ_PR_localtime,  MJ_PR_gmtime};

// The parameter is one of the two tables, so a test body written against f does not know which
// family it runs.
class Shared : public testing::TestWithParam<const Family *> {
 protected:
  const Family &f = *GetParam();
};

// The difference is standard time behind GMT in seconds: positive in the west, negative in the
// east, and without daylight saving, so both Pacific zones give 28800. ToExtendedTime subtracts
// it: 62167132800 - 28800 = 62167104000 seconds for a base time of 0.
TEST_P(Shared, ZoneDifferenceAndBaseTime) {
  const struct {
    const char *zone;
    int32 d;
  } zones[] = {{kPacificStd, 28800}, {kPacific, 28800}, {kUTC, 0}, {kSydney, -36000}, {kBrisbane, -36000}};
  for (const auto &z : zones) {
    pinZone(z.zone);
    EXPECT_EQ(f.LocalGMTDifference(), z.d) << z.zone;
    EXPECT_EQ(f.ToExtendedTime(0), kG1970 - z.d * kUs) << z.zone;
    EXPECT_EQ(f.ToExtendedTime(-5), kG1970 - 5 - z.d * kUs) << z.zone;
  }
  pinZone(kPacificStd);
  EXPECT_EQ(f.ToExtendedTime(0), 62167104000000000LL);
  // ToBaseTime takes no zone into account: kG1970 gives 0 even with Pacific time pinned.
  EXPECT_EQ(f.ToBaseTime(kG1970), 0);
  EXPECT_EQ(f.ToBaseTime(kG1970 - 1), -1);
  EXPECT_EQ(f.ToBaseTime(kG1970 + 1234567), 1234567);
  // The difference is far too large for 32 bits and the low ones are kept: 2114351983222784 comes
  // out as -287055872.
  EXPECT_EQ(f.ToBaseTime(kG2037), static_cast<int32>(static_cast<uint32>(kG2037 - kG1970)));
  // Past the limit the answer is -1, the same value that an ordinary time one microsecond before
  // 1970 gives above.
  EXPECT_EQ(f.ToBaseTime(kG2037 + 1), -1);
}

// Times outside the range are answered for a fixed day at its near end. Both days lie in the
// northern winter and the southern summer, so a July date in 2050 or 1960 gives no offset for
// Pacific time but an hour for Sydney.
TEST_P(Shared, DaylightSavingOffsetInBothHemispheres) {
  const int64 northSummer = gmtSeconds(1997, 7, 4, 12) * kUs;
  const int64 northWinter = gmtSeconds(1997, 1, 4, 12) * kUs;
  const int64 after2037 = gmtSeconds(2050, 7, 4, 12) * kUs;
  const int64 before1970 = gmtSeconds(1960, 7, 4, 12) * kUs;
  const int64 hour = 3600 * kUs;
  const struct {
    const char *zone;
    int64 time, offset;
  } cases[] = {
      {kPacific, northSummer, hour},  {kPacific, northWinter, 0},
      {kPacific, after2037, 0},       // asks about 31 December 2037
      {kPacific, before1970, 0},      // asks about 2 January 1970
      {kSydney, northWinter, hour},   {kSydney, northSummer, 0},
      {kSydney, after2037, hour},     {kSydney, before1970, hour},
      {kPacificStd, northSummer, 0},  {kUTC, northSummer, 0},
  };
  for (const auto &c : cases) {
    pinZone(c.zone);
    EXPECT_EQ(f.DSTOffset(c.time), c.offset) << c.zone << " " << c.time;
  }
}

// The saving is added to the standard offset: Pacific summer is 28800 - 3600 = 25200 seconds
// behind, Sydney in January 36000 + 3600 = 39600 ahead. ToGMT is asked here just for a winter
// time; PRMJToGMT below covers the summer one.
TEST_P(Shared, ToLocalAddsDaylightSaving) {
  const int64 summer = gmtSeconds(1997, 7, 4, 12) * kUs;
  const int64 january = gmtSeconds(1997, 1, 4, 12) * kUs;
  pinZone(kPacific);
  EXPECT_EQ(f.ToLocal(summer), summer - 25200 * kUs);
  EXPECT_EQ(f.ToLocal(january), january - 28800 * kUs);
  EXPECT_EQ(f.ToGMT(january), january + 28800 * kUs);
  pinZone(kSydney);
  EXPECT_EQ(f.ToLocal(january), january + 39600 * kUs);
  EXPECT_EQ(f.ToLocal(summer), summer + 36000 * kUs);
}

TEST_P(Shared, SetDSTDecidesOnlyAnOpenFlag) {
  const struct {
    const char *zone;
    PRMJTime in;
    int isdst;
  } cases[] = {
      {kPacific, record(1997, 6, 4, 12, 0, 0, -1), 1},
      {kPacific, record(1997, 0, 4, 12, 0, 0, -1), 0},
      {kPacific, record(2040, 6, 4, 12, 0, 0, -1), 0},  // outside 1970 to 2037
      {kPacific, record(1969, 6, 4, 12, 0, 0, -1), 0},
      {kPacific, record(1997, 6, 4, 12, 0, 0, 0), 0},   // decided already
      {kPacific, record(1997, 0, 4, 12, 0, 0, 1), 1},
      {kSydney, record(1997, 0, 4, 12, 0, 0, -1), 1},
      {kSydney, record(1997, 6, 4, 12, 0, 0, -1), 0},
  };
  for (const auto &c : cases) {
    pinZone(c.zone);
    PRMJTime r = c.in;
    f.setDST(&r);
    EXPECT_EQ(r.tm_isdst, c.isdst) << c.zone << " " << c.in.tm_year << "/" << int(c.in.tm_month);
    // Puts the flag back to its input, so the byte comparison covers the rest of the record.
    r.tm_isdst = c.in.tm_isdst;
    EXPECT_EQ(0, memcmp(&r, &c.in, sizeof r)) << "only the flag changes";
  }
}

// 23:59:75 on 31 December is 00:00:15 on 1 January 2000, a Saturday; eight hours west of Greenwich
// that is 08:00:15 GMT. The carry must show in the record as well as in the result.
TEST_P(Shared, MktimeByTheLibraryNormalisesTheRecord) {
  pinZone(kPacificStd);
  PRMJTime r = record(1999, 11, 31, 23, 59, 75);
  EXPECT_EQ(f.mktime(&r), gmtSeconds(2000, 1, 1, 8, 0, 15));
  EXPECT_EQ(r.tm_year, 2000);
  EXPECT_EQ(r.tm_month, 0);
  EXPECT_EQ(r.tm_mday, 1);
  EXPECT_EQ(r.tm_hour, 0);
  EXPECT_EQ(r.tm_min, 0);
  EXPECT_EQ(r.tm_sec, 15);
  EXPECT_EQ(r.tm_wday, 6);
  EXPECT_EQ(r.tm_yday, 0) << "the library counts the day of the year from 0";

  pinZone(kPacific);
  // An open flag is settled by the library: 05:00 in July is daylight time, seven hours behind, so
  // the result is 12:00 GMT and the flag becomes 1.
  PRMJTime open = record(1997, 6, 4, 5, 0, 0, -1);
  EXPECT_EQ(f.mktime(&open), gmtSeconds(1997, 7, 4, 12));
  EXPECT_EQ(open.tm_isdst, 1);
}

TEST_P(Shared, MktimeByTheOwnCalendar) {
  pinZone(kPacificStd);
  // 2040 is past the library's range, so the own calendar answers: 2208988800 seconds to the start
  // of the year in GMT, plus 28800 for the zone.
  PRMJTime r = record(2040, 0, 1, 0, 0, 0, -1);
  PRMJTime before = r;
  EXPECT_EQ(f.mktime(&r), 2208988800LL + 28800);
  EXPECT_EQ(r.tm_isdst, 0) << "an open flag becomes 0";
  r.tm_isdst = -1;
  EXPECT_EQ(0, memcmp(&r, &before, sizeof r)) << "the record is not normalised";

  // Overflowing fields carry into the result. For 25:61:61 on 1 January 1960, hour 25 is 01:00 on
  // the 2nd, 61 minutes make it 02:01, and 61 seconds 02:02:01; the zone adds eight hours, giving
  // 10:02:01.
  const struct {
    PRMJTime in;
    int64 seconds;  // on the GMT scale with D = 28800
  } cases[] = {
      {record(1969, 11, 31, 16), 0},
      {record(1900, 1, 29), gmtSeconds(1900, 3, 1, 8)},  // not a leap year
      {record(1900, 2, 1), gmtSeconds(1900, 3, 1, 8)},
      {record(2100, 1, 29, 1, 2, 3), gmtSeconds(2100, 3, 1, 9, 2, 3)},
      {record(1600, 1, 29), gmtSeconds(1600, 2, 29, 8)},
      {record(2050, 13, 1), gmtSeconds(2051, 2, 1, 8)},  // month 13 carries a year
      {record(2050, -1, 1), gmtSeconds(2049, 12, 1, 8)},
      {record(1960, 0, 1, 25, 61, 61), gmtSeconds(1960, 1, 2, 10, 2, 1)},
      {record(1, 0, 1), gmtSeconds(1, 1, 1, 8)},
  };
  for (const auto &c : cases) {
    PRMJTime in = c.in;
    EXPECT_EQ(f.mktime(&in), c.seconds) << c.in.tm_year << "/" << int(c.in.tm_month);
  }
}

// The own calendar against the C library's proleptic calendar (which agrees
// with it from year 1 on), in zones on both sides of Greenwich: outside 1970
// to 2037 the fields are those of local standard time, inside them the C
// library's local time; and mktime takes them back to the same second.
TEST_P(Shared, LocaltimeAndMktimeOverTheYears) {
  const struct {
    const char *zone;
    int32 d;
  } zones[] = {{kUTC, 0}, {kPacific, 28800}, {kSydney, -36000}};
  for (const auto &z : zones) {
    pinZone(z.zone);
    // Starts on 2 January so that eight hours west still falls in year 1, where the two calendars
    // agree. The step is 97 days, 1 hour, 1 minute and 11 seconds, so both date and clock change
    // from sample to sample.
    for (int64 s = gmtSeconds(1, 1, 2); s < gmtSeconds(9999, 12, 31); s += 86400 * 97 + 3671) {
      PRMJTime r;
      // Fills the record with junk first, so a field that localtime leaves unwritten fails its
      // check.
      memset(&r, 0x55, sizeof r);
      f.localtime(s, &r);
      // Shifting by the standard difference and reading the result as GMT gives local standard
      // time. Its year decides which of the two calendars the sample is expected to follow.
      time_t ts = s - z.d;
      tm t;
      gmtime_r(&ts, &t);
      bool byLibrary = t.tm_year + 1900 >= 1970 && t.tm_year + 1900 <= 2037;
      if (byLibrary) {
        ts = s;
        localtime_r(&ts, &t);
      }
      ASSERT_EQ(r.tm_year, t.tm_year + 1900) << z.zone << " " << s;
      ASSERT_EQ(r.tm_month, t.tm_mon) << z.zone << " " << s;
      ASSERT_EQ(r.tm_mday, t.tm_mday) << z.zone << " " << s;
      ASSERT_EQ(r.tm_hour, t.tm_hour) << z.zone << " " << s;
      ASSERT_EQ(r.tm_min, t.tm_min) << z.zone << " " << s;
      ASSERT_EQ(r.tm_sec, t.tm_sec) << z.zone << " " << s;
      ASSERT_EQ(r.tm_wday, t.tm_wday) << z.zone << " " << s;
      // The library counts the day of the year from 0 and the own calendar from 1, so the expected
      // value moves by one with the source.
      ASSERT_EQ(r.tm_yday, t.tm_yday + (byLibrary ? 0 : 1)) << z.zone << " " << s;
      ASSERT_EQ(r.tm_isdst, byLibrary ? t.tm_isdst : 0) << z.zone << " " << s;
      ASSERT_EQ(r.tm_usec, 0);
      ASSERT_EQ(f.mktime(&r), s) << z.zone << " " << s;
    }
  }
}

// Year 0 is a common year of the own calendar, and the calendar runs on
// backwards from it with the same rule (year -4 is a leap year).
TEST_P(Shared, YearZeroAndBefore) {
  pinZone(kUTC);
  // The start of year 0 in seconds from 1970, a negative number; the rows count days from it.
  const int64 year0 = -kG1970 / kUs;
  // The last row shows the leap year: year -4 begins 366 + 3 * 365 = 1461 days before year 0, and
  // the row lies 1460 - 58 = 1402 days before it. That is 59 days into the year, after 31 + 28
  // days, so the date is 29 February and day 60.
  const struct {
    int64 seconds;
    int year, month, mday, hour, wday, yday;
  } cases[] = {
      {year0, 0, 0, 1, 0, 0, 1},
      {year0 + 59 * 86400, 0, 2, 1, 0, 3, 60},  // no 29 February in year 0
      {year0 + 364 * 86400 + 3600, 0, 11, 31, 1, 0, 365},
      {year0 - 1, -1, 11, 31, 23, 6, 365},
      {year0 - 365 * 86400, -1, 0, 1, 0, 6, 1},
      {year0 - 4 * 365 * 86400 + 58 * 86400, -4, 1, 29, 0, 5, 60},
  };
  for (const auto &c : cases) {
    PRMJTime r;
    f.localtime(c.seconds, &r);
    EXPECT_EQ(r.tm_year, c.year) << c.seconds;
    EXPECT_EQ(r.tm_month, c.month) << c.seconds;
    EXPECT_EQ(r.tm_mday, c.mday) << c.seconds;
    EXPECT_EQ(r.tm_hour, c.hour) << c.seconds;
    EXPECT_EQ(r.tm_wday, c.wday) << c.seconds;
    EXPECT_EQ(r.tm_yday, c.yday) << c.seconds;
    EXPECT_EQ(r.tm_isdst, 0) << c.seconds;
    EXPECT_EQ(f.mktime(&r), c.seconds) << c.seconds;
  }
  // Sweeps from roughly 2000 years before year 0 to 400 after it in steps of 13 days and 1201
  // seconds. There is no library reference here; the check is that mktime undoes localtime.
  for (int64 s = year0 - 2000LL * 366 * 86400; s < year0 + 400LL * 366 * 86400; s += 86400 * 13 + 1201) {
    PRMJTime r;
    f.localtime(s, &r);
    ASSERT_EQ(f.mktime(&r), s) << s;
  }
}

// The microseconds are added with their sign: one second less one microsecond is 999999. The 2040
// case repeats this for a year that the own calendar handles.
TEST_P(Shared, ComputeTimeAddsMicrosecondsSigned) {
  pinZone(kUTC);
  PRMJTime r = record(1970, 0, 1, 0, 0, 1);
  r.tm_usec = -1;
  EXPECT_EQ(f.ComputeTime(&r), 999999);
  PRMJTime far = record(2040, 0, 1);
  far.tm_usec = -250000;
  EXPECT_EQ(f.ComputeTime(&far), gmtSeconds(2040, 1, 1) * kUs - 250000);
  pinZone(kSydney);
  // The odd start and step keep the microseconds varied, and the range runs from before 1970 to
  // after 2037, so both calendars take part in the round trip.
  for (int64 t = gmtSeconds(1900, 1, 1) * kUs + 1; t < gmtSeconds(2100, 1, 1) * kUs; t += 86400LL * 29 * kUs + 7777777) {
    PRMJTime e;
    f.ExplodeTime(&e, t);
    ASSERT_EQ(f.ComputeTime(&e), t) << t;
  }
}

// In a zone whose daylight saving spans New Year, the local clock is in the
// new year while local standard time is still in the old one.
TEST_P(Shared, LocalYearFollowsDaylightSavingOverNewYear) {
  pinZone(kSydney);
  // 13:30 GMT is 00:30 on 1 January in Sydney with daylight saving, eleven hours ahead, but 23:30
  // on 31 December in standard time. The second row enters 2037, the last year for which the
  // library is used.
  const struct {
    int64 seconds;
    int year;
  } cases[] = {{gmtSeconds(2020, 12, 31, 13, 30), 2021}, {gmtSeconds(2036, 12, 31, 13, 30), 2037}};
  for (const auto &c : cases) {
    PRMJTime r;
    f.ExplodeTime(&r, c.seconds * kUs);
    EXPECT_EQ(r.tm_year, c.year);
    EXPECT_EQ(r.tm_month, 0);
    EXPECT_EQ(r.tm_mday, 1);
    EXPECT_EQ(r.tm_hour, 0);
    EXPECT_EQ(r.tm_min, 30);
    EXPECT_EQ(r.tm_yday, 0);
    EXPECT_EQ(r.tm_isdst, 1);
    EXPECT_EQ(f.ComputeTime(&r), c.seconds * kUs);
  }
}

TEST_P(Shared, GmtimeOutsideDaylightSaving) {
  pinZone(kPacific);
  const int64 winter = gmtSeconds(1997, 1, 4, 12, 34, 56);
  // The flag starts at 77, a value no conversion would produce, so the check below can tell that
  // gmtime left it alone.
  PRMJTime r = record(0, 0, 0, 0, 0, 0, 77);
  f.gmtime(winter, &r);
  EXPECT_EQ(r.tm_year, 1997);
  EXPECT_EQ(r.tm_month, 0);
  EXPECT_EQ(r.tm_mday, 4);
  EXPECT_EQ(r.tm_hour, 12);
  EXPECT_EQ(r.tm_min, 34);
  EXPECT_EQ(r.tm_sec, 56);
  EXPECT_EQ(r.tm_wday, 6);
  EXPECT_EQ(r.tm_yday, 4) << "the own calendar counts from 1";
  EXPECT_EQ(r.tm_isdst, 77) << "the daylight flag is not written";

  pinZone(kUTC);
  f.gmtime(0, &r);
  EXPECT_EQ(r.tm_year, 1970);
  EXPECT_EQ(r.tm_wday, 4);
  EXPECT_EQ(r.tm_yday, 1);
}

// The clock may be set while the test runs, so the comparisons allow a second of slack. The
// remainder check shows that Now counts in whole milliseconds, though its unit is the microsecond.
TEST_P(Shared, ClockIsPlausible) {
  int64 before = f.Now();
  int64 ms = f.NowMS();
  int64 s = f.NowS();
  int64 after = f.Now();
  EXPECT_GT(before, gmtSeconds(2020, 1, 1) * kUs);
  EXPECT_LT(after, gmtSeconds(2100, 1, 1) * kUs);
  EXPECT_EQ(before % 1000, 0);
  EXPECT_LE(before, after + kUs);
  EXPECT_GE(ms, before / 1000 - 1000);
  EXPECT_LE(ms, after / 1000 + 1000);
  EXPECT_GE(s, before / kUs - 1);
  EXPECT_LE(s, after / kUs + 1);
}

INSTANTIATE_TEST_SUITE_P(Families, Shared, testing::Values(&kEngine, &kRuntime),
                         [](const testing::TestParamInfo<const Family *> &info) {
                           // The family's prefix becomes part of the test name, so a failure shows
                           // which table was in use.
                           return std::string(info.param->name);
                         });

// What only the engine's family does.

TEST(PRMJToGMT, TakesDaylightSavingOff) {
  pinZone(kPacific);
  // Read as a local time in July. Pacific daylight time is 28800 - 3600 = 25200 seconds behind, so
  // that is what ToGMT has to add for the round trip with ToLocal to close.
  const int64 summer = gmtSeconds(1997, 7, 4, 5) * kUs;
  EXPECT_EQ(PRMJ_ToGMT(summer) - summer, 25200 * kUs);
  EXPECT_EQ(PRMJ_ToGMT(PRMJ_ToLocal(summer)), summer);
  // gmtime explodes the time less the offset at that moment.
  PRMJTime r;
  PRMJ_gmtime(summer / kUs, &r);
  // 05:00 comes out as 04:00 on the same day, since the hour of daylight saving is taken off.
  EXPECT_EQ(r.tm_hour, 4);
  EXPECT_EQ(r.tm_mday, 4);
}

TEST(PRMJExplodeTime, FloorsNegativeTimes) {
  pinZone(kUTC);
  PRMJTime r;
  // One microsecond before 1970 belongs to the second before it: 23:59:59 with 999999
  // microseconds, not second 0 with -1. The day of the year is 365 because the own calendar counts
  // from 1; time 0 below gives 0 from the library.
  PRMJ_ExplodeTime(&r, -1);
  EXPECT_EQ(r.tm_usec, 999999);
  EXPECT_EQ(r.tm_year, 1969);
  EXPECT_EQ(r.tm_month, 11);
  EXPECT_EQ(r.tm_mday, 31);
  EXPECT_EQ(r.tm_hour, 23);
  EXPECT_EQ(r.tm_min, 59);
  EXPECT_EQ(r.tm_sec, 59);
  EXPECT_EQ(r.tm_yday, 365);
  EXPECT_EQ(r.tm_isdst, 0);
  PRMJ_ExplodeTime(&r, 0);
  EXPECT_EQ(r.tm_usec, 0);
  EXPECT_EQ(r.tm_year, 1970);
  EXPECT_EQ(r.tm_yday, 0);
  // An exact second must not be floored once more: -1000000 is 23:59:59 with 0 microseconds.
  PRMJ_ExplodeTime(&r, -1000000);
  EXPECT_EQ(r.tm_usec, 0);
  EXPECT_EQ(r.tm_sec, 59);
}

TEST(PRMJMktime, OwnCalendarWhenTheLibraryAnswersBefore1970) {
  // East of Greenwich the first local hours of 1970 lie before 1970 GMT; the
  // engine counts them by its own calendar and leaves the record as it was.
  pinZone(kBrisbane);
  // Ten hours east, 75 seconds into the local year is -36000 + 75. The seconds stay at 75 and the
  // minutes at 0, which tells this path from the library's, where the record would be normalised.
  PRMJTime r = record(1970, 0, 1, 0, 0, 75);
  EXPECT_EQ(PRMJ_mktime(&r), -36000 + 75);
  EXPECT_EQ(r.tm_sec, 75);
  EXPECT_EQ(r.tm_min, 0);
}

// Stands in for the host's formatter. It echoes the format and two fields of the C record, so the
// test can see what was passed on; the year arrives counted from 1900, so 2040 shows as 140.
uint16 zoneStrftime(char *buffer, uint16 size, const char *format, const struct tm *time) {
  return static_cast<uint16>(snprintf(buffer, size, "[%s %d %d]", format, time->tm_year, time->tm_isdst));
}

TEST(PRMJFormatTime, HostSlotAndUSEnglish) {
  PRMJTime r = record(2040, 1, 29, 13, 7, 9, 0);
  // The weekday and day of the year are set by hand because record leaves them 0 and the
  // formatters read them. Day 59 counted from 0 prints as 060, and both week numbers come to 9.
  r.tm_wday = 3;
  r.tm_yday = 59;
  char buf[64];
  EXPECT_EQ(PRMJ_FormatTime(buf, sizeof buf, "%c", &r), 0) << "no services table";
  // Without a host formatter %Z gives nothing, so the text ends at the last bar: 24 characters of
  // date and time and 11 more make 35.
  EXPECT_EQ(PRMJ_FormatTimeUSEnglish(buf, sizeof buf, "%c|%j|%U|%W|%Z", &r), 35u);
  EXPECT_STREQ(buf, "Wed Feb 29 13:07:09 2040|060|09|09|");

  PRHostServices host{};
  host.formatTime = zoneStrftime;
  PR_MDInit(&host);
  EXPECT_EQ(PRMJ_FormatTime(buf, sizeof buf, "%x", &r), 10);
  EXPECT_STREQ(buf, "[%x 140 0]");
  // %p is answered in English by the function itself, while %Z is handed to the host's slot.
  EXPECT_EQ(PRMJ_FormatTimeUSEnglish(buf, sizeof buf, "%p %Z", &r), 13u);
  EXPECT_STREQ(buf, "PM [%Z 140 0]");
  // Takes the services away again, so later tests do not format through zoneStrftime.
  PR_MDInit(nullptr);
}

}  // namespace
