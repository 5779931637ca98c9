/*
 * zones.h: time zones and calendar helpers shared by the time tests.
 *
 * Zones are POSIX rule strings spelled out in full (US Pacific with the
 * current US rules for every year, and so on), so no zone file is read and
 * every machine answers alike.  pinZone sets TZ for the C library's local
 * time; gmtSeconds is the C library's own GMT calendar, an independent
 * check on the calendars under test.
 */
#ifndef CVTEST_ZONES_H
#define CVTEST_ZONES_H

#include <stdlib.h>
#include <time.h>

inline constexpr const char *kUTC = "UTC0";
inline constexpr const char *kPacific = "PST8PDT,M3.2.0,M11.1.0";
inline constexpr const char *kPacificStd = "PST8";
inline constexpr const char *kSydney = "AEST-10AEDT,M10.1.0,M4.1.0/3";
inline constexpr const char *kBrisbane = "AEST-10";
inline constexpr const char *kIndia = "IST-5:30";
inline constexpr const char *kNewfoundland = "NST3:30";

/* Pins TZ for the C library's time functions. */
inline void pinZone(const char *tz)
{
    setenv("TZ", tz, 1);
    tzset();
}

/* Seconds since 1970 of a GMT calendar date (month 1 to 12). */
inline long long gmtSeconds(int year, int month, int day, int hour = 0, int min = 0, int sec = 0)
{
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    return timegm(&t);
}

#endif
