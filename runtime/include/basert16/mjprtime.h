/*
 * mjprtime.h: the runtime's extended-range time family (MJ_PR_).
 *
 * The runtime's form of the script engine's PRMJ_ family, built from the same
 * calendar source: the clock, the zone difference D (seconds that local
 * standard time is behind GMT), the daylight-saving offset of a moment, local
 * and GMT conversions, and explode and compute over an own calendar counted
 * from year 0 for the years the C library cannot handle (before 1970 and
 * after 2037).  Records are `PRExplodedTime`; a negative `tm_isdst` means the
 * daylight flag is still to be decided, and records made by the own calendar
 * count `tm_yday` from 1 (those from the C library from 0).
 *
 * Three operations differ from PRMJ_: `MJ_PR_ToGMT` adds D without taking
 * daylight saving off; `MJ_PR_ExplodeTime` truncates (-1 gives second 0 and
 * tm_usec -1); `MJ_PR_mktime` lets the C library decide alone from 1970 to
 * 2037.  The family keeps no state and formats nothing (the runtime formats
 * with PR_FormatTime and PR_FormatTimeUSEnglish).
 */
#ifndef BASERT16_MJPRTIME_H
#define BASERT16_MJPRTIME_H

#include "basert16/prtime.h"

/* D: seconds that local standard time is behind GMT (negative east of it). */
PR_PUBLIC_API(int32) MJ_PR_LocalGMTDifference(void);
/* Decides a daylight flag that is still open (tm_isdst < 0): 0 outside 1970
 * to 2037, else what mktime finds. */
PR_PUBLIC_API(void) MJ_PR_setDST(PRExplodedTime *tm);
/* Extended time (microseconds from year 0) to a 32-bit microsecond count
 * from 1970; -1 outside 1 January 1970 to 31 December 2036 15:59:43.222784. */
PR_PUBLIC_API(int32) MJ_PR_ToBaseTime(int64 extended);
/* Base time back to extended time, less D: the zone difference is taken here
 * and not given back by MJ_PR_ToBaseTime. */
PR_PUBLIC_API(int64) MJ_PR_ToExtendedTime(int32 base);
/* The clock: seconds (unsigned 32-bit) x 1000000 + milliseconds x 1000. */
PR_PUBLIC_API(int64) MJ_PR_Now(void);
PR_PUBLIC_API(int64) MJ_PR_NowMS(void);
PR_PUBLIC_API(int64) MJ_PR_NowS(void);
/* The same value as MJ_PR_Now: no zone is applied. */
PR_PUBLIC_API(int64) MJ_PR_NowLocal(void);
/* Microseconds of daylight saving in effect at a GMT time (0 when none); a
 * time after 2037 asks about 31 December 2037 08:00:00 GMT, one before 1970
 * about 2 January 1970 00:00:00 GMT. */
PR_PUBLIC_API(int64) MJ_PR_DSTOffset(int64 time);
/* Local time value + D x 1000000 (daylight saving not taken off). */
PR_PUBLIC_API(int64) MJ_PR_ToGMT(int64 time);
/* GMT time value - D x 1000000 + the daylight-saving offset. */
PR_PUBLIC_API(int64) MJ_PR_ToLocal(int64 time);
/* Local fields of a GMT time value; truncating, so tm_usec carries the sign
 * of the time. */
PR_PUBLIC_API(void) MJ_PR_ExplodeTime(PRExplodedTime *to, int64 time);
/* MJ_PR_mktime x 1000000 + tm_usec (sign-extended). */
PR_PUBLIC_API(int64) MJ_PR_ComputeTime(PRExplodedTime *tm);
/* Seconds since 1970 GMT of local fields.  From 1970 to 2037 the C
 * library's mktime answers (even -1) and the record takes its normalised
 * fields; other years go by the own calendar on the standard clock, the
 * record unchanged but for an open daylight flag, which becomes 0. */
PR_PUBLIC_API(int64) MJ_PR_mktime(PRExplodedTime *tm);
/* Local fields of GMT seconds: the C library's from 1970 to 2037, the own
 * calendar's (local standard time, tm_isdst 0) outside. */
PR_PUBLIC_API(void) MJ_PR_localtime(int64 seconds, PRExplodedTime *tm);
/* The own calendar's explode of MJ_PR_ToGMT(seconds); tm_isdst is not
 * written. */
PR_PUBLIC_API(void) MJ_PR_gmtime(int64 seconds, PRExplodedTime *tm);

#endif
