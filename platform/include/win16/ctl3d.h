/*
 * ctl3d.h: the three-dimensional control library (CTL3DV2), recorded.
 *
 * Dialogs of the era asked CTL3DV2 to draw their controls' borders with a
 * chiselled look.  The stand-in draws flat borders, so the calls change
 * nothing; they are counted, with the last window and flags, so a test
 * sees that a control asked.
 */
#ifndef WIN16_CTL3D_H
#define WIN16_CTL3D_H

#include "win16/window.h"

/* Asks for the 3-D look of a control of the kinds `types` names: TRUE. */
WIN16_API BOOL Ctl3dSubclassCtlEx(HWND hwnd, INT16 types);

/* The calls so far, and the window and types of the last one. */
typedef struct W16Ctl3dRecord {
  UINT calls;
  HWND lastWindow;
  INT16 lastTypes;
} W16Ctl3dRecord;
WIN16_API W16Ctl3dRecord w16h_Ctl3dRecord(void);

#endif
