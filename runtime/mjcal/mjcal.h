/*
 * mjcal.h: the extended-range calendar shared by the runtime's MJ_PR_ time
 * family and the script engine's PRMJ_ family.
 *
 * One source, compiled into both libraries with hidden visibility, so the two
 * families can never drift apart.  They differ in three operations only
 * (ToGMT, ExplodeTime and mktime), chosen by `MjcalFamily`.
 *
 * The own calendar counts from year 0, which is a common year; from year 1
 * on the Gregorian rule holds, and years before 0 continue it backwards
 * (year -4 is a leap year).  1 January 1970 is its day 719527.  It reads the
 * clock of local standard time: a time value t explodes to the fields of
 * t - D seconds, D being the zone's distance west of GMT without daylight
 * saving.  The C library (localtime, mktime under "TZ") handles the years
 * 1970 to 2037 and is the only source of D and of daylight saving.  It is
 * set up (tzset, and D computed) once per value of "TZ", not per call: the
 * local-time questions read it through localtime_r, so a loop of local
 * dates makes no system call per date.
 *
 * Also here, because the runtime and the engine share them: the bridge
 * between calendar records and the C library's broken-down time, the clock,
 * and the US-English formatter.  64-bit sums wrap, as the runtime's
 * two-word arithmetic does.
 */
#ifndef MJCAL_MJCAL_H
#define MJCAL_MJCAL_H

#include "basert16/prtime.h"

#include <time.h>

#pragma GCC visibility push(hidden)

/* Which family asks: the three operations that differ look at it. */
enum MjcalFamily {
  MJCAL_ENGINE,  /* PRMJ_: ToGMT takes daylight saving off, explode floors */
  MJCAL_RUNTIME  /* MJ_PR_: ToGMT ignores daylight saving, explode truncates */
};

/* 1 January 1970 00:00:00 as extended time (microseconds from year 0). */
constexpr int64 MJCAL_G1970 = 62167132800000000LL;
/* The last extended time that ToBaseTime accepts. */
constexpr int64 MJCAL_G2037 = 64281484783222784LL;

/* Days in each month, row 1 for leap years. */
inline constexpr int8 mjcal_monthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
/* English names for the US-English formatter. */
extern const char *const mjcal_weekdayNames[7];
extern const char *const mjcal_monthNames[12];

/* Wrapping 64-bit arithmetic (no undefined behaviour on absurd inputs). */
constexpr int64 mjcal_Add(int64 a, int64 b) {
  return static_cast<int64>(static_cast<uint64>(a) + static_cast<uint64>(b));
}
constexpr int64 mjcal_Mul(int64 a, int64 b) {
  return static_cast<int64>(static_cast<uint64>(a) * static_cast<uint64>(b));
}

/* The Gregorian leap-year rule (year 0 and negative years included). */
constexpr bool mjcal_IsGregorianLeap(int64 year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

/* Bridge to the C library: a record becomes a broken-down time field by
 * field (year - 1900, daylight flag from tm_isdst), and back. */
void mjcal_ToTm(const PRExplodedTime *rec, struct tm *out);
void mjcal_FromTm(const struct tm *tm, PRExplodedTime *rec);
/* localtime of `seconds` into `out`; false when the C library refuses. */
bool mjcal_StdLocalTime(int64 seconds, struct tm *out);

/* The clock: seconds since 1970 and the milliseconds within the second. */
void mjcal_ReadClock(int64 *seconds, int32 *millis);

/* The families' operations, named as their exports without the prefix. */
int32 mjcal_LocalGMTDifference(void);
uint32 mjcal_ZoneSetups(void);
void mjcal_SetDST(PRExplodedTime *rec);
int32 mjcal_ToBaseTime(int64 extended);
int64 mjcal_ToExtendedTime(int32 base);
int64 mjcal_Now(void);
int64 mjcal_DSTOffset(int64 time);
int64 mjcal_ToGMT(MjcalFamily family, int64 local);
int64 mjcal_ToLocal(int64 gmt);
void mjcal_ExplodeTime(MjcalFamily family, PRExplodedTime *rec, int64 time);
int64 mjcal_ComputeTime(MjcalFamily family, PRExplodedTime *rec);
int64 mjcal_MkTime(MjcalFamily family, PRExplodedTime *rec);
void mjcal_LocalTime(int64 seconds, PRExplodedTime *rec);
void mjcal_GMTime(MjcalFamily family, int64 seconds, PRExplodedTime *rec);

/* The host's strftime on a record (0 without a services table). */
intn mjcal_FormatTime(char *buf, intn buflen, const char *fmt, const PRExplodedTime *rec);
/* The runtime's own strftime with English names (see PR_FormatTimeUSEnglish). */
uintn mjcal_FormatUSEnglish(char *buf, uintn buflen, const char *fmt, const PRExplodedTime *rec);

#pragma GCC visibility pop

#endif
