/*
 * clock.h: the machine's clock, the one time source of the stand-in.
 *
 * The clock has two readings: wall time (microseconds since 1 January 1970,
 * as the DOS clock gives it) and the tick count (milliseconds since the
 * system started, as GetTickCount gives it).  Window timers run on the tick
 * count.  Normally both follow the real clocks of the machine.  A test may
 * take the clock over: from then on time moves only when the test advances
 * it (both readings together) or steps the wall time alone (which may go
 * back, as a user setting the clock does), so no test depends on wall time.
 *
 * A driven clock may also be told to skip idle time: a message retrieval
 * that finds nothing to do moves the clock straight on to the next timer
 * that is due (see message.h), as if the machine had waited for it.
 */
#ifndef WIN16_CLOCK_H
#define WIN16_CLOCK_H

#include "win16/win16.h"

/* Milliseconds since the system started; wraps after 49.7 days. */
WIN16_API DWORD GetTickCount(void);

/* Wall time in microseconds since 1970-01-01 00:00:00 GMT. */
WIN16_API int64_t w16_ClockMicros(void);

/* Takes the clock over: wall time starts at `wallMicros`, the tick count at
 * `tickMillis`.  With `skipIdle` set, idle retrievals jump to the next timer. */
WIN16_API void w16_DriveClock(int64_t wallMicros, DWORD tickMillis, BOOL skipIdle);

/* Gives the clock back to the machine: real wall time and ticks again. */
WIN16_API void w16_ReleaseClock(void);

/* True once a test has taken the clock over (and not given it back). */
WIN16_API BOOL w16_ClockIsDriven(void);

/* True when a driven clock skips idle time. */
WIN16_API BOOL w16_ClockSkipsIdle(void);

/* Moves a driven clock on: both readings by `millis` milliseconds. */
WIN16_API void w16_AdvanceClock(DWORD millis);

/* Steps a driven clock's wall time alone by `micros` (may be negative). */
WIN16_API void w16_StepWallClock(int64_t micros);

#endif
