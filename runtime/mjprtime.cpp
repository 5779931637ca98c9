// mjprtime.cpp: the runtime's MJ_PR_ time family over the shared calendar.
#include "basert16/mjprtime.h"

#include "mjcal/mjcal.h"

// Forwards the runtime's time calls to the shared calendar, passing MJCAL_RUNTIME where the result
// depends on the family, so that ToGMT ignores daylight saving and exploding a time truncates.
int32 MJ_PR_LocalGMTDifference(void) { return mjcal_LocalGMTDifference(); }
void MJ_PR_setDST(PRExplodedTime *tm) { mjcal_SetDST(tm); }
int32 MJ_PR_ToBaseTime(int64 extended) { return mjcal_ToBaseTime(extended); }
int64 MJ_PR_ToExtendedTime(int32 base) { return mjcal_ToExtendedTime(base); }
int64 MJ_PR_Now(void) { return mjcal_Now(); }
// Integer division drops the part below a millisecond: 1999 from mjcal_Now gives 1.
int64 MJ_PR_NowMS(void) { return mjcal_Now() / 1000; }
int64 MJ_PR_NowS(void) { return mjcal_Now() / 1000000; }
int64 MJ_PR_NowLocal(void) { return mjcal_Now(); }
int64 MJ_PR_DSTOffset(int64 time) { return mjcal_DSTOffset(time); }
int64 MJ_PR_ToGMT(int64 time) { return mjcal_ToGMT(MJCAL_RUNTIME, time); }
int64 MJ_PR_ToLocal(int64 time) { return mjcal_ToLocal(time); }
void MJ_PR_ExplodeTime(PRExplodedTime *to, int64 time) { mjcal_ExplodeTime(MJCAL_RUNTIME, to, time); }
int64 MJ_PR_ComputeTime(PRExplodedTime *tm) { return mjcal_ComputeTime(MJCAL_RUNTIME, tm); }
int64 MJ_PR_mktime(PRExplodedTime *tm) { return mjcal_MkTime(MJCAL_RUNTIME, tm); }
// Takes no family, unlike MJ_PR_gmtime below, because local time is the same for both families.
void MJ_PR_localtime(int64 seconds, PRExplodedTime *tm) { mjcal_LocalTime(seconds, tm); }
void MJ_PR_gmtime(int64 seconds, PRExplodedTime *tm) { mjcal_GMTime(MJCAL_RUNTIME, seconds, tm); }
