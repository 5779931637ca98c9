/*
 * w16wave.h: what the wave output module tells the message queue, the
 * harness and its recording (not exported).
 */
#ifndef WIN16_W16WAVE_H
#define WIN16_W16WAVE_H

#include "win16/mmwave.h"

namespace w16wave {

/* Brings every open device up to the clock and makes the callback calls it
 * owes, at interrupt time; nothing while interrupt-time code runs. */
void runDue();

/* The tick at which an open device with a window or function callback
 * next has something to tell (the current tick when a call is owed);
 * false when none has. */
bool nextDue(DWORD *due);

/* Open handles. */
UINT liveDevices();

/* The recording (waverec.cpp): emptied for `count` devices; a take begun
 * and ended by each open and close; the pieces played in between. */
void resetRecordings(UINT count);
void beginTake(UINT device, const PCMWAVEFORMAT &format, DWORD tick);
void recordSound(UINT device, DWORD startTick, const BYTE *data, DWORD bytes);
void recordGap(UINT device, DWORD startTick, DWORD bytes);
void endTake(UINT device, DWORD tick);

}  // namespace w16wave

#endif
