/*
 * w16mci.h: what the MCI module tells the message queue, and what its
 * devices share (not exported).
 */
#ifndef WIN16_W16MCI_H
#define WIN16_W16MCI_H

#include "win16/mci.h"

namespace w16mci {

/* Where a play of a device at `position` of `length` runs: MCI_FROM's
 * start else the position, MCI_TO's end else the length; 0 or the error. */
MCIERROR playRange(DWORD flags, const MCI_PLAY_PARMS *p, DWORD position, DWORD length, DWORD *from, DWORD *to);
/* Where a seek goes: the start, the end or MCI_TO's place; 0 or the error. */
MCIERROR seekTarget(DWORD flags, const MCI_SEEK_PARMS *p, DWORD length, DWORD *to);

/* Ends every play that has reached its end: closes the waveaudio device's
 * wave output and posts the notice asked for.  Nothing at interrupt time. */
void runDue();

/* The tick at which a playing device next reaches its end; false when none
 * plays. */
bool nextDue(DWORD *due);

}  // namespace w16mci

#endif
