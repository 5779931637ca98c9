/*
 * vlctl.h: the movie controller.
 *
 * A controller shows its movie's current frame in its window, scaled to
 * the movie's box (flag bit 1: to the whole rectangle), and below it a
 * plain bar of VL_BAR_HEIGHT pixels while visible (flag bit 3 hides it).
 * Playing, it moves on with the tick count: its time is brought up to date
 * whenever it is asked or passed a message, so what it shows at a given
 * tick is fixed whatever the messages in between.  While playing it keeps
 * a window timer so the window's message loop gives it WM_TIMER to draw.
 *
 * A filter, when set, sees every action first and cancels it by answering
 * non-zero.  A controller whose movie is gone keeps answering: its calls
 * report VLERR_BAD_OBJECT and draw nothing.
 */
#ifndef VLCTL_H
#define VLCTL_H

#include "vlobj.h"

#define VL_BAR_HEIGHT 16
#define VL_BAR_COLOUR 0x00C0C0C0UL

// Controller flags.
#define VL_CTL_TOP_LEFT 0x0001
#define VL_CTL_SCALE 0x0002
#define VL_CTL_NO_BAR 0x0008
// CtlGetFlags: playing.
#define VL_CTL_PLAYING 0x0040

// Actions.
enum VlAction : WORD {
  VL_ACT_PREROLL = 1,
  VL_ACT_PLAY = 8,
  VL_ACT_GO_TO_TIME = 12,
  VL_ACT_SET_VOLUME = 14,
  VL_ACT_STEP = 18,
  VL_ACT_LOOPING = 21,
  VL_ACT_PALINDROME = 23,
  VL_ACT_GROW_BOX = 25,
  VL_ACT_SELECTION_BEGIN = 29,
  VL_ACT_SELECTION_DURATION = 30,
  VL_ACT_PLAY_SELECTION = 34,
  VL_ACT_EVERY_FRAME = 40,
  VL_ACT_HOT_SPOT = 4107,
  VL_ACT_NODE = 4113,
  VL_ACT_PAN = 4152,
  VL_ACT_TILT = 4153,
  VL_ACT_FIELD_OF_VIEW = 4154,
  VL_ACT_CORRECTION = 4159,
  VL_ACT_PAN_ALT = 10000,
  VL_ACT_TILT_ALT = 10001,
};

using VlFilter = DWORD (*)(DWORD controller, WORD action, DWORD parameter, DWORD reference);

struct VlController {
  DWORD number = 0;
  DWORD movie = 0;
  HWND window = 0;
  RECT rect{};           // the rectangle it was given
  DWORD flags = 0;
  bool visible = true;
  bool attached = true;
  LONG rate = 0;          // 16.16, 0 stopped
  DWORD lastTick = 0;     // tick count the time was brought up to
  int64_t fraction = 0;   // time in movie units << 16 * 1000, for exact steps
  bool looping = false, palindrome = false, everyFrame = false, selectionOnly = false;
  WORD volume = 256;
  RECT growBox{};
  DWORD selectionBegin = 0, selectionDuration = 0;
  VlFilter filter = nullptr;
  DWORD filterReference = 0;
  bool panorama = false;
  POINT hotSpot{};
  DWORD node = 0;
  LONG pan = 0, tilt = 0, fieldOfView = 0, correction = 0;  // 16.16
  long shownSample = -2;  // the sample last drawn
};

DWORD vl_NewController(DWORD movie, const RECT *rect, DWORD flags, HWND window);
void vl_DisposeController(DWORD number);
// Disposes of a movie; its controller keeps answering without it.
void vl_DisposeMovie(DWORD number);
VlController *vl_Controller(DWORD number);
// Brings a movie's time up to date and draws it when its frame changed.
void vl_UpdateController(VlController *c, bool draw);
// Draws the movie's frame and bar whatever was shown.
void vl_DrawController(VlController *c);
// The movie's box with the bar when shown.
void vl_ControllerBounds(VlController *c, RECT *bounds);
void vl_SetControllerBounds(VlController *c, const RECT *rect, DWORD flags);
void vl_SetControllerVisible(VlController *c, bool visible);
void vl_SetControllerMovie(VlController *c, DWORD movie, HWND window, POINT topLeft);
// An action after the filter let it through; 0 or an error.
LONG vl_ControllerAction(VlController *c, WORD action, DWORD parameter);
// A window message: 1 when the controller used it.
LONG vl_ControllerEvent(VlController *c, HWND window, UINT message);
bool vl_PanoramaRegistered();

#endif
