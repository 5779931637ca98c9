/*
 * intrtime.h: interrupt time, and the record of the calls made in it.
 *
 * Multimedia timer events (mmtime.h) and wave output callback functions
 * (mmwave.h) run at interrupt time, where Windows lets a callback make only
 * the calls its documentation names:
 * PostMessage, timeGetSystemTime, timeGetTime, timeSetEvent,
 * timeKillEvent, midiOutShortMsg, midiOutLongMsg, OutputDebugString and,
 * from the wave-output calls, waveOutWrite.  While the flag is set every
 * other call a component makes into the stand-in is recorded by name, in
 * order, and still carried out, so that a test can check that a component
 * makes none.  Calls the stand-in makes inside a call are not entries and
 * are not recorded.  The record keeps the first 4096 names and counts all.
 */
#ifndef WIN16_INTRTIME_H
#define WIN16_INTRTIME_H

#include "win16/win16.h"

/* True while an interrupt-time callback runs. */
WIN16_API BOOL w16_AtInterruptTime(void);

/* Calls recorded since the start or the last clearing. */
WIN16_API DWORD w16_InterruptCallCount(void);
/* The name of the recorded call `index` (0 the first), null past the kept
 * names. */
WIN16_API const char *w16_InterruptCall(DWORD index);
WIN16_API void w16_ClearInterruptCalls(void);

#endif
