// The local zone as the time families set the C library up for it: once per
// value of "TZ", so that local times cost no system call each (the C
// library's tzset, localtime and mktime look at the zone file on every call
// while "TZ" is unset), with the C library's own answers kept.
//
// This program counts the calls our libraries make to tzset and mktime by
// defining both here, in front of the C library's, and handing each call on.
#include "ecmavm16/prmjtime.h"

#include "classes/jsdate.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include <gtest/gtest.h>

#include "cvtest/zones.h"
#include "jsdatetest.h"

namespace {

int tzsetCalls = 0;
int mktimeCalls = 0;

template <typename F>
F nextDefinition(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void tzset(void) noexcept {
  static auto real = nextDefinition<void (*)(void)>("tzset");
  ++tzsetCalls;
  real();
}

// With a 64-bit time_t on a 32-bit machine the C library's header names
// mktime's 64-bit entry, so the definition below is that entry too.
#if defined(__USE_TIME_BITS64) && __TIMESIZE == 32
constexpr const char *kMktimeEntry = "__mktime64";
#else
constexpr const char *kMktimeEntry = "mktime";
#endif

extern "C" time_t mktime(struct tm *tm) noexcept {
  static auto real = nextDefinition<time_t (*)(struct tm *)>(kMktimeEntry);
  ++mktimeCalls;
  return real(tm);
}

namespace {

constexpr int64 kUs = 1000000;

// Sets "TZ" (or unsets it, for null) without telling the C library.
void setZoneVariable(const char *tz) {
  if (tz)
    setenv("TZ", tz, 1);
  else
    unsetenv("TZ");
}

// Moments spread over the years the C library serves, both seasons.
int64 momentSeconds(int i) { return 86400LL * 365 * (i % 60) + 3600LL * 37 * (i % 1000) + 1800; }

// The C library's own daylight-saving offset of a moment, in seconds: its
// local clock less its standard clock.
int64 libraryDSTSeconds(time_t t, int32 difference) {
  tm local;
  tm standard;
  localtime_r(&t, &local);
  time_t shifted = t - difference;
  gmtime_r(&shifted, &standard);
  int64 o = (local.tm_hour - standard.tm_hour) * 3600 + (local.tm_min - standard.tm_min) * 60;
  return o < 0 ? o + 86400 : o;
}

class LocalZone : public testing::TestWithParam<const char *> {};

// Unset (the machine's zone file), a zone file named by "TZ", and rules
// (the last with a summer offset of whole minutes and 30 seconds).
const char *const kZones[] = {nullptr, ":/usr/share/zoneinfo/America/New_York",
                              "PST8PDT,M3.2.0,M11.1.0", "AEST-10AEDT,M10.1.0,M4.1.0/3",
                              "XST3XDT2:29:30,M3.2.0,M11.1.0"};

TEST_P(LocalZone, LocalConversionsSetTheLibraryUpOncePerZone) {
  setZoneVariable(GetParam());
  int32 difference = PRMJ_LocalGMTDifference();  // the one set-up
  tzsetCalls = mktimeCalls = 0;
  PRMJTime rec;
  for (int i = 0; i < 2000; i++) {
    int64 t = momentSeconds(i) * kUs;
    EXPECT_EQ(PRMJ_LocalGMTDifference(), difference);
    PRMJ_DSTOffset(t);
    PRMJ_ToLocal(t);
    PRMJ_ToGMT(t);
    PRMJ_ExplodeTime(&rec, t);
    PRMJ_localtime(t / kUs, &rec);
  }
  EXPECT_EQ(tzsetCalls, 0);
  EXPECT_EQ(mktimeCalls, 0);
}

TEST_P(LocalZone, OffsetsAreTheLibrarys) {
  setZoneVariable(GetParam());
  tzset();
  tm jan2{};
  jan2.tm_mday = 2;
  jan2.tm_year = 70;
  int32 difference = static_cast<int32>(mktime(&jan2) - 86400);
  EXPECT_EQ(PRMJ_LocalGMTDifference(), difference);
  for (int i = 0; i < 2000; i++) {
    int64 s = momentSeconds(i);
    ASSERT_EQ(PRMJ_DSTOffset(s * kUs), libraryDSTSeconds(static_cast<time_t>(s), difference) * kUs)
        << s;
    PRMJTime rec;
    PRMJ_localtime(s, &rec);
    tm local;
    time_t t = static_cast<time_t>(s);
    localtime_r(&t, &local);
    ASSERT_EQ(rec.tm_hour, local.tm_hour) << s;
    ASSERT_EQ(rec.tm_mday, local.tm_mday) << s;
    ASSERT_EQ(rec.tm_isdst, local.tm_isdst) << s;
  }
}

// Moments close together, as the dates of one script fall, walked hour by
// hour (and a few seconds more) across two years of changes forward and
// then back: each answer is the C library's, on the days the offset changes
// and on those it keeps.
TEST_P(LocalZone, OffsetsOfNeighbouringMomentsAreTheLibrarys) {
  setZoneVariable(GetParam());
  int32 difference = PRMJ_LocalGMTDifference();
  int64 start = gmtSeconds(2023, 1, 1), end = gmtSeconds(2025, 1, 1);
  for (int64 s = start; s < end; s += 3600 + 7)
    ASSERT_EQ(PRMJ_DSTOffset(s * kUs), libraryDSTSeconds(static_cast<time_t>(s), difference) * kUs)
        << s;
  for (int64 s = end; s > start; s -= 1800 + 11)
    ASSERT_EQ(PRMJ_DSTOffset(s * kUs), libraryDSTSeconds(static_cast<time_t>(s), difference) * kUs)
        << s;
}

INSTANTIATE_TEST_SUITE_P(Zones, LocalZone, testing::ValuesIn(kZones),
                         [](const testing::TestParamInfo<const char *> &info) {
                           return std::string(info.index == 0 ? "Unset" : "Set") +
                                  std::to_string(info.index);
                         });

TEST(LocalZoneChange, ANewValueOfTZIsSeenWithoutTzset) {
  setZoneVariable(kPacific);
  EXPECT_EQ(PRMJ_LocalGMTDifference(), 28800);
  EXPECT_EQ(PRMJ_DSTOffset(gmtSeconds(2024, 7, 1, 12) * kUs), 3600 * kUs);
  setZoneVariable(kIndia);
  EXPECT_EQ(PRMJ_LocalGMTDifference(), -19800);
  EXPECT_EQ(PRMJ_DSTOffset(gmtSeconds(2024, 7, 1, 12) * kUs), 0);
  setZoneVariable(":/usr/share/zoneinfo/America/New_York");
  EXPECT_EQ(PRMJ_LocalGMTDifference(), 18000);
  EXPECT_EQ(PRMJ_DSTOffset(gmtSeconds(2024, 7, 1, 12) * kUs), 3600 * kUs);
  EXPECT_EQ(PRMJ_DSTOffset(gmtSeconds(2024, 1, 1, 12) * kUs), 0);
  static char pacificStandard[] = "TZ=PST8";
  putenv(pacificStandard);
  EXPECT_EQ(PRMJ_LocalGMTDifference(), 28800);
  EXPECT_EQ(PRMJ_DSTOffset(gmtSeconds(2024, 7, 1, 12) * kUs), 0);
  pacificStandard[6] = '5';  // the same entry, a new text: "TZ=PST5"
  EXPECT_EQ(PRMJ_LocalGMTDifference(), 18000);
  unsetenv("TZ");
  tzset();
  tm jan2{};
  jan2.tm_mday = 2;
  jan2.tm_year = 70;
  int32 machine = static_cast<int32>(mktime(&jan2) - 86400);
  setZoneVariable(kSydney);
  EXPECT_EQ(PRMJ_LocalGMTDifference(), -36000);
  unsetenv("TZ");
  EXPECT_EQ(PRMJ_LocalGMTDifference(), machine);
  setZoneVariable(kNewfoundland);
  EXPECT_EQ(PRMJ_LocalGMTDifference(), 12600);
}

// Dates built from local fields and read back by local getters, as scripts
// make them: no set-up of the C library per date.
class LocalDates : public DateTest {};

TEST_F(LocalDates, ALoopOfLocalDatesSetsNothingUpAgain) {
  setZoneVariable(nullptr);  // the machine's zone file
  ASSERT_NE(js_InitDateClass(cx, global), nullptr);
  jsval rval;
  const char *warm = "new Date(2001, 1, 2, 3, 4, 5).getHours()";
  ASSERT_TRUE(JS_EvaluateScript(cx, global, warm, (uintn)strlen(warm), "warm", 1, &rval));
  tzsetCalls = mktimeCalls = 0;
  const char *script =
      "var c = 0;\n"
      "for (var i = 0; i < 3000; i++) {\n"
      "  var d = new Date(1990 + i % 40, i % 12, 1 + i % 28, i % 24, i % 60, 7);\n"
      "  c += d.getHours() + d.getDate() + d.getMonth() + d.getFullYear() + d.getDay();\n"
      "  d.setHours(d.getHours() + 5);\n"
      "  c += d.getTimezoneOffset() + d.getMinutes();\n"
      "}\n"
      "c";
  ASSERT_TRUE(JS_EvaluateScript(cx, global, script, (uintn)strlen(script), "loop", 1, &rval));
  EXPECT_TRUE(JSVAL_IS_INT(rval));
  EXPECT_EQ(tzsetCalls, 0);
  EXPECT_EQ(mktimeCalls, 0);
}

}  // namespace
