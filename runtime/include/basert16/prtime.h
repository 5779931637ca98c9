/*
 * prtime.h: the runtime's clock and calendar.
 *
 * A time value is a signed 64-bit count of microseconds since 1 January 1970
 * 00:00:00 GMT.  `PR_Now` reads the clock (millisecond resolution).  Two
 * ways lead between a time value and the calendar record `PRExplodedTime`:
 * the C library's local-time conversions (`PR_ExplodeTime`,
 * `PR_ComputeTime`, `PR_ToGMT`), whose zone (from "TZ") is the only source of
 * the local offset and of daylight saving, and the runtime's own GMT
 * calendar (`PR_ExplodeGMTTime`, `PR_NormalizeTime`, `PR_ImplodeTime`), which
 * counts every fourth year from 1972 as a leap year and so is exact from 1901
 * to 2099.  Two formatters turn a record into text.  Nothing here keeps
 * state or takes a lock.
 */
#ifndef BASERT16_PRTIME_H
#define BASERT16_PRTIME_H

#include "basert16/prtypes.h"

/* The calendar record.  Field widths are part of the interface: callers,
 * formatters and the bridge to the C library read them at these sizes. */
typedef struct PRExplodedTime {
  int32 tm_usec;  /* microseconds within the second, 0 to 999999 when normal */
  int8 tm_sec;    /* 0 to 59 */
  int8 tm_min;    /* 0 to 59 */
  int8 tm_hour;   /* 0 to 23 */
  int8 tm_mday;   /* day of the month, 1 to 31 */
  int8 tm_month;  /* 0 (January) to 11 */
  int8 tm_wday;   /* 0 (Sunday) to 6 */
  int16 tm_year;  /* the full year: 1997, not 97 */
  int16 tm_yday;  /* day of the year, 0 (1 January) to 365 */
  int8 tm_isdst;  /* daylight saving in effect: 1, not: 0 (as the C library) */
} PRExplodedTime;

/* The clock: seconds x 1000000 + milliseconds x 1000. */
PR_PUBLIC_API(int64) PR_Now(void);
/* PR_Now / 1000 and PR_Now / 1000000, rounded towards zero. */
PR_PUBLIC_API(int64) PR_NowMS(void);
PR_PUBLIC_API(int64) PR_NowS(void);
/* The same value as PR_Now. */
PR_PUBLIC_API(int64) PR_GMT(void);
/* PR_ComputeTime of PR_ExplodeTime of PR_Now. */
PR_PUBLIC_API(int64) PR_LocalTime(void);

/* Local calendar fields of `time` through the C library's localtime.  The
 * seconds and microseconds are both truncated towards zero, so a negative
 * time that is not a whole second gives a negative `tm_usec`. */
PR_PUBLIC_API(void) PR_ExplodeTime(PRExplodedTime *to, int64 time);
/* The time value of local calendar fields through mktime; a year before
 * 1970 is replaced by 1970.  `tm_usec` is added sign-extended. */
PR_PUBLIC_API(int64) PR_ComputeTime(PRExplodedTime *tm);
/* `time` plus the local zone's distance west of GMT at that moment (one hour
 * less when daylight saving is in effect there). */
PR_PUBLIC_API(int64) PR_ToGMT(int64 time);

/* The C library's strftime through the host services table (0 without one,
 * or for a size below 1).  The year goes over as tm_year - 1900, the
 * daylight flag from tm_isdst. */
PR_PUBLIC_API(intn) PR_FormatTime(char *buf, intn buflen, const char *fmt, const PRExplodedTime *tm);
/* The runtime's own strftime with English names (the conversions of the C
 * locale's strftime but %c, which is "%a %b %d %H:%M:%S %Y"; %Z asks
 * PR_FormatTime).  `buflen` counts the terminating zero.  Answers the
 * characters written, or 0 when the text did not fit: the buffer then holds
 * the part that did, terminated. */
PR_PUBLIC_API(uintn) PR_FormatTimeUSEnglish(char *buf, uintn buflen, const char *fmt,
                                            const PRExplodedTime *tm);

/* Subtracts the offsets from the hour and minute, then carries every field
 * into range and recomputes tm_yday and tm_wday (tm_isdst is not touched). */
PR_PUBLIC_API(void) PR_NormalizeTime(PRExplodedTime *time, int8 hourOffset, int8 minOffset);
/* The GMT time value of a record whose fields are local to the offsets.  The
 * record itself is not changed. */
PR_PUBLIC_API(int64) PR_ImplodeTime(const PRExplodedTime *time, int8 hourOffset, int8 minOffset);
/* GMT calendar fields by the runtime's own calendar; tm_isdst is not
 * written. */
PR_PUBLIC_API(void) PR_ExplodeGMTTime(PRExplodedTime *to, int64 time);

#endif
