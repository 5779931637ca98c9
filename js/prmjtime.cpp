// prmjtime.cpp: the script engine's PRMJ_ time family over the calendar it
// shares with the runtime's MJ_PR_ family.
#include "ecmavm16/prmjtime.h"

#include "mjcal.h"

// Forwards each PRMJ_ call to its mjcal_ counterpart and keeps no state here. Where the shared
// calendar takes a family argument, these wrappers pass MJCAL_ENGINE; the other calls go through
// with their arguments unchanged. Only the millisecond and second clocks add arithmetic to the
// result.
int32 PRMJ_LocalGMTDifference(void) { return mjcal_LocalGMTDifference(); }
uint32 PRMJ_ZoneSetups(void) { return mjcal_ZoneSetups(); }
void PRMJ_setDST(PRMJTime *tm) { mjcal_SetDST(tm); }
int32 PRMJ_ToBaseTime(int64 extended) { return mjcal_ToBaseTime(extended); }
int64 PRMJ_ToExtendedTime(int32 base) { return mjcal_ToExtendedTime(base); }
int64 PRMJ_Now(void) { return mjcal_Now(); }
// Integer division drops the remainder: when mjcal_Now gives 1234567, this returns 1234 and
// PRMJ_NowS returns 1.
int64 PRMJ_NowMS(void) { return mjcal_Now() / 1000; }
int64 PRMJ_NowS(void) { return mjcal_Now() / 1000000; }
int64 PRMJ_DSTOffset(int64 time) { return mjcal_DSTOffset(time); }
int64 PRMJ_ToGMT(int64 time) { return mjcal_ToGMT(MJCAL_ENGINE, time); }
int64 PRMJ_ToLocal(int64 time) { return mjcal_ToLocal(time); }
void PRMJ_ExplodeTime(PRMJTime *to, int64 time) { mjcal_ExplodeTime(MJCAL_ENGINE, to, time); }
int64 PRMJ_ComputeTime(PRMJTime *tm) { return mjcal_ComputeTime(MJCAL_ENGINE, tm); }
int64 PRMJ_mktime(PRMJTime *tm) { return mjcal_MkTime(MJCAL_ENGINE, tm); }
void PRMJ_localtime(int64 seconds, PRMJTime *tm) { mjcal_LocalTime(seconds, tm); }
void PRMJ_gmtime(int64 seconds, PRMJTime *tm) { mjcal_GMTime(MJCAL_ENGINE, seconds, tm); }

intn PRMJ_FormatTime(char *buf, intn buflen, const char *fmt, const PRMJTime *tm) {
  return mjcal_FormatTime(buf, buflen, fmt, tm);
}

uintn PRMJ_FormatTimeUSEnglish(char *buf, uintn buflen, const char *fmt, const PRMJTime *tm) {
  return mjcal_FormatUSEnglish(buf, buflen, fmt, tm);
}
