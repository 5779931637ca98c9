/*
 * mmtime.h: the multimedia system's timer services.
 *
 * The multimedia time is the machine clock's tick count (clock.h), so a
 * driven clock drives these timers too.  A timer event of `delay`
 * milliseconds is due `delay` ms after it is set (and, periodic, every
 * `delay` ms from then on).  Due events run at the start of every message
 * retrieval (PeekMessage, GetMessage; see message.h), before any message is
 * taken, in the order they fell due; a waiting GetMessage, and PeekMessage
 * on a clock that skips idle time, also waits for the next event.  Periods
 * that pass before a retrieval fold into one call, after which the event is
 * next due at the first period boundary after the current tick; the
 * resolution asked for changes nothing.  A one-shot event ends when it has
 * run.  A killed event never runs again, even when it was due in the same
 * retrieval.  Events run at interrupt time (intrtime.h) and never nest: a
 * retrieval made at interrupt time (inside an event or a wave output
 * callback) runs no event.
 */
#ifndef WIN16_MMTIME_H
#define WIN16_MMTIME_H

#include "win16/win16.h"

/* Results. */
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97
#define TIMERR_STRUCT 129

/* timeSetEvent kinds. */
#define TIME_ONESHOT 0
#define TIME_PERIODIC 1

/* The multimedia time record.  timeGetSystemTime always answers
 * milliseconds; waveOutGetPosition (mmwave.h) also bytes and samples. */
#define TIME_MS 0x0001
#define TIME_SAMPLES 0x0002
#define TIME_BYTES 0x0004
#define TIME_SMPTE 0x0008
#define TIME_MIDI 0x0010
typedef struct __attribute__((packed)) MMTIME {
  UINT wType;  /* TIME_MS */
  union __attribute__((packed)) {
    DWORD ms;
    DWORD sample;
    DWORD cb;
    struct {
      BYTE hour, min, sec, frame, fps, dummy;
    } smpte;
    struct __attribute__((packed)) {
      DWORD songptrpos;
    } midi;
  } u;
} MMTIME;
static_assert(sizeof(MMTIME) == 8, "MMTIME: a type word and six bytes");

typedef struct TIMECAPS {
  UINT wPeriodMin; /* the shortest delay and period, in ms */
  UINT wPeriodMax; /* the longest */
} TIMECAPS;

/* An event's callback: its id, a reserved message (0), the caller's data
 * and two reserved words (0). */
typedef void (*LPTIMECALLBACK)(UINT idTimer, UINT msg, DWORD user, DWORD reserved1, DWORD reserved2);

/* Milliseconds since the system started. */
WIN16_API DWORD timeGetTime(void);
/* The same in the record; TIMERR_STRUCT when `size` is below the record's. */
WIN16_API UINT timeGetSystemTime(MMTIME *time, UINT size);

/* The periods the timer offers: the settable minimum (1 ms at start) to
 * 65535 ms; TIMERR_STRUCT for a null record or a size below its size. */
WIN16_API UINT timeGetDevCaps(TIMECAPS *caps, UINT size);

/* Asks for (and releases) a timer resolution.  Each begun period must be
 * ended with the same value; TIMERR_NOCANDO for a period out of range or
 * an end without a begin. */
WIN16_API UINT timeBeginPeriod(UINT period);
WIN16_API UINT timeEndPeriod(UINT period);

/* Starts an event; its id, or 0 for a null callback, a delay out of the
 * offered range, an unknown kind or no free id. */
WIN16_API UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD user, UINT kind);
/* Ends an event; TIMERR_NOCANDO when there is none of that id (a one-shot
 * event that has run has ended). */
WIN16_API UINT timeKillEvent(UINT idTimer);

/* Settings and checks for tests. */
/* Sets the shortest period timeGetDevCaps offers (at least 1). */
WIN16_API void w16_SetTimerMinPeriod(UINT period);
/* Periods begun and not yet ended: of one value, or of all (period 0). */
WIN16_API UINT w16_TimerPeriodsHeld(UINT period);
/* The number of live timer events. */
WIN16_API UINT w16_MmTimerCount(void);

#endif
