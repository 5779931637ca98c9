/*
 * w16mci.h: what the MCI module tells the message queue (not exported).
 */
#ifndef WIN16_W16MCI_H
#define WIN16_W16MCI_H

#include "win16/win16.h"

namespace w16mci {

/* Ends every play that has reached its end: closes the waveaudio device's
 * wave output and posts the notice asked for.  Nothing at interrupt time. */
void runDue();

/* The tick at which a playing device next reaches its end; false when none
 * plays. */
bool nextDue(DWORD *due);

}  // namespace w16mci

#endif
