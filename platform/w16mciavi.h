/*
 * w16mciavi.h: the avivideo devices, as the MCI module hands them their
 * commands (not exported).  mci.cpp gives out the device identifiers, keeps
 * the command record and the injected failures; mciavi.cpp does the rest.
 */
#ifndef WIN16_W16MCIAVI_H
#define WIN16_W16MCIAVI_H

#include "win16/mci.h"

#include <vector>

namespace w16avi {

/* Reads the file's bytes as a clip and makes device `id`; 0 or an MCIERR_*. */
MCIERROR open(MCIDEVICEID id, DWORD flags, DWORD param, const std::vector<BYTE> &file);
bool owns(MCIDEVICEID id);
/* Every command but the open; MCI_CLOSE ends the device. */
MCIERROR command(MCIDEVICEID id, UINT message, DWORD flags, DWORD param);
/* Draws the frames due and ends the plays that reached their end. */
void runDue();
bool nextDue(DWORD *due);
UINT live();

}  // namespace w16avi

#endif
