// What the runtime's MJ_PR_ family does differently from the engine's PRMJ_
// family; the behaviour the two share is tested with the engine's.
#include "basert16/mjprtime.h"

#include <gtest/gtest.h>

#include "cvtest/zones.h"

#include <stdlib.h>
#include <time.h>

namespace {

constexpr int64 kUs = 1000000;

TEST(MJPRToGMT, AddsTheStandardDifferenceOnly) {
  pinZone("PST8PDT,M3.2.0,M11.1.0");
  const int64 summer = gmtSeconds(1997, 7, 4, 5) * kUs;
  const int64 winter = gmtSeconds(1997, 1, 4, 5) * kUs;
  EXPECT_EQ(MJ_PR_ToGMT(summer) - summer, 28800 * kUs);
  EXPECT_EQ(MJ_PR_ToGMT(winter) - winter, 28800 * kUs);
  EXPECT_EQ(MJ_PR_ToGMT(MJ_PR_ToLocal(summer)) - summer, 3600 * kUs)
      << "the round trip keeps the daylight-saving hour";
  // gmtime inherits it: the GMT fields of the seconds themselves.
  PRExplodedTime r;
  MJ_PR_gmtime(summer / kUs, &r);
  EXPECT_EQ(r.tm_hour, 5);
  EXPECT_EQ(r.tm_mday, 4);
  EXPECT_EQ(r.tm_yday, 185);
}

TEST(MJPRExplodeTime, TruncatesAndComputeTimeGivesItBack) {
  pinZone("PST8");
  const struct {
    int64 time;
    int32 usec;
    int year, mday, hour, min, sec;
  } cases[] = {
      {-1, -1, 1969, 31, 16, 0, 0},  // second 0 on the local clock
      {-1000000, 0, 1969, 31, 15, 59, 59},
      {-1500001, -500001, 1969, 31, 15, 59, 59},
      {1, 1, 1969, 31, 16, 0, 0},
  };
  for (const auto &c : cases) {
    PRExplodedTime r;
    MJ_PR_ExplodeTime(&r, c.time);
    EXPECT_EQ(r.tm_usec, c.usec) << c.time;
    EXPECT_EQ(r.tm_year, c.year) << c.time;
    EXPECT_EQ(r.tm_mday, c.mday) << c.time;
    EXPECT_EQ(r.tm_hour, c.hour) << c.time;
    EXPECT_EQ(r.tm_min, c.min) << c.time;
    EXPECT_EQ(r.tm_sec, c.sec) << c.time;
    EXPECT_EQ(MJ_PR_ComputeTime(&r), c.time) << "a negative tm_usec comes back signed";
  }
}

TEST(MJPRMktime, TheLibraryDecidesAloneFrom1970To2037) {
  // East of Greenwich the first local hours of 1970 lie before 1970 GMT; the
  // runtime takes the C library's answer and its normalised fields.
  pinZone("AEST-10");
  PRExplodedTime r{};
  r.tm_year = 1970;
  r.tm_mday = 1;
  r.tm_sec = 75;
  EXPECT_EQ(MJ_PR_mktime(&r), -36000 + 75);
  EXPECT_EQ(r.tm_sec, 15);
  EXPECT_EQ(r.tm_min, 1);
  EXPECT_EQ(r.tm_wday, 4);
  EXPECT_EQ(r.tm_yday, 0);
}

TEST(MJPRNowLocal, IsTheClockItself) {
  // Both read the same millisecond clock; retry until one reading of each
  // falls inside a single millisecond.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    int64 before = MJ_PR_Now();
    int64 local = MJ_PR_NowLocal();
    int64 after = MJ_PR_Now();
    if (before != after) continue;
    EXPECT_EQ(local, before);
    return;
  }
  FAIL() << "the clock never held still for a millisecond";
}

}  // namespace
