/*
 * prmjtime.h: the script engine's time family (PRMJ_).
 *
 * The clock, the local zone's distance D from GMT (seconds that local
 * standard time is behind it), the daylight-saving offset of a moment,
 * conversions between local and GMT time values, and explode and compute of
 * calendar records.  The C library's local time (under "TZ") serves the years
 * 1970 to 2037 and is the only source of D and of daylight saving; outside
 * them an own calendar counted from year 0 (a common year) takes over,
 * reading the local standard clock.  Extended time counts microseconds from
 * 1 January of year 0; base time is a 32-bit microsecond count from 1970.
 *
 * `PRMJTime` is the runtime's `PRExplodedTime`: same fields, widths and
 * order.  A negative `tm_isdst` means the daylight flag is still to be
 * decided; records made by the own calendar count `tm_yday` from 1, those
 * from the C library from 0.  The family keeps no state.
 */
#ifndef ECMAVM16_PRMJTIME_H
#define ECMAVM16_PRMJTIME_H

#include "basert16/prtime.h"

typedef PRExplodedTime PRMJTime;

/* D: seconds that local standard time is behind GMT (negative east of it). */
PR_PUBLIC_API(int32) PRMJ_LocalGMTDifference(void);
/* How many times the C library has been set up for a new "TZ" so far: an
 * answer kept from the zone functions holds while the count stays. */
PR_PUBLIC_API(uint32) PRMJ_ZoneSetups(void);
/* Decides a daylight flag that is still open: 0 outside 1970 to 2037, else
 * what mktime finds. */
PR_PUBLIC_API(void) PRMJ_setDST(PRMJTime *tm);
/* Extended time to base time; -1 outside 1 January 1970 to 31 December 2036
 * 15:59:43.222784. */
PR_PUBLIC_API(int32) PRMJ_ToBaseTime(int64 extended);
/* Base time to extended time, less D (not given back by PRMJ_ToBaseTime). */
PR_PUBLIC_API(int64) PRMJ_ToExtendedTime(int32 base);
/* The clock: seconds (unsigned 32-bit) x 1000000 + milliseconds x 1000. */
PR_PUBLIC_API(int64) PRMJ_Now(void);
PR_PUBLIC_API(int64) PRMJ_NowMS(void);
PR_PUBLIC_API(int64) PRMJ_NowS(void);
/* Microseconds of daylight saving in effect at a GMT time; a time after 2037
 * asks about 31 December 2037 08:00:00 GMT, one before 1970 about 2 January
 * 1970 00:00:00 GMT. */
PR_PUBLIC_API(int64) PRMJ_DSTOffset(int64 time);
/* Local time value + D x 1000000 - the daylight-saving offset. */
PR_PUBLIC_API(int64) PRMJ_ToGMT(int64 time);
/* GMT time value - D x 1000000 + the daylight-saving offset. */
PR_PUBLIC_API(int64) PRMJ_ToLocal(int64 time);
/* Local fields of a GMT time value; the seconds are floored, so tm_usec is
 * 0 to 999999. */
PR_PUBLIC_API(void) PRMJ_ExplodeTime(PRMJTime *to, int64 time);
/* PRMJ_mktime x 1000000 + tm_usec (sign-extended). */
PR_PUBLIC_API(int64) PRMJ_ComputeTime(PRMJTime *tm);
/* The host's strftime on the record (0 without a services table). */
PR_PUBLIC_API(intn) PRMJ_FormatTime(char *buf, intn buflen, const char *fmt, const PRMJTime *tm);
/* Seconds since 1970 GMT of local fields.  From 1970 to 2037 mktime answers
 * when it can (a result of 0 or more), and the record takes its normalised
 * fields; otherwise the own calendar counts on the standard clock, the
 * record unchanged but for an open daylight flag, which becomes 0. */
PR_PUBLIC_API(int64) PRMJ_mktime(PRMJTime *tm);
/* Local fields of GMT seconds: the C library's from 1970 to 2037, the own
 * calendar's (local standard time, tm_isdst 0) outside. */
PR_PUBLIC_API(void) PRMJ_localtime(int64 seconds, PRMJTime *tm);
/* The own calendar's explode of PRMJ_ToGMT(seconds); tm_isdst is not
 * written. */
PR_PUBLIC_API(void) PRMJ_gmtime(int64 seconds, PRMJTime *tm);
/* The runtime's US-English strftime on the record (as
 * PR_FormatTimeUSEnglish, with PRMJ_FormatTime for %Z). */
PR_PUBLIC_API(uintn) PRMJ_FormatTimeUSEnglish(char *buf, uintn buflen, const char *fmt,
                                              const PRMJTime *tm);

#endif
