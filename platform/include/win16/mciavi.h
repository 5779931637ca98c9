/*
 * mciavi.h: the MCI digital-video device "avivideo" and its commands.
 *
 * The element is an uncompressed AVI file (RIFF "AVI ": one video stream of
 * BI_RGB frames at 8, 16, 24 or 32 bits), read whole at open.  Its frames
 * are found through the "idx1" index (offsets from the "movi" list's type,
 * or from the file's start), else by walking the "movi" list; an entry that
 * names no whole frame chunk in the file is passed over, and a chunk of no
 * bytes repeats the frame before it.  The length is the number of frames
 * found, whatever the headers claim; the rate is the stream's rate / scale
 * (else the main header's microseconds per frame).  A file with no frame or
 * no rate fails to open with MCIERR_INVALID_FILE.  An open without
 * MCI_OPEN_TYPE takes the device from the element's extension (.avi
 * "avivideo", .wav "waveaudio", .mid and .rmi "sequencer").
 *
 * Times are frames.  The position runs from 0 to the length; at position p
 * the window shows frame p, the last frame at the length.  A play runs on
 * the machine clock from its start (MCI_FROM, else the position; at the
 * length, nothing to play) to its end (MCI_TO, else the length), frame f of
 * it due f frame-times after the start.  The open makes the device's own
 * window (class "AVIWnd", the video's size, the style MCI_DGV_OPEN_WS gives,
 * else WS_OVERLAPPED | WS_CAPTION, a child of the MCI_DGV_OPEN_PARENT
 * window when given), drawing there until MCI_WINDOW names another; the
 * close destroys it.  Frames are drawn unscaled at the display window's
 * client origin: at a message retrieval when the frame due has changed
 * (never at interrupt time), at a seek, a step and the start of a play, and
 * into the context MCI_UPDATE names.  A step stops a play where it stands
 * and moves by its count (MCI_DGV_STEP_FRAMES, else 1), stopping at 0 and
 * at the length.
 */
#ifndef WIN16_MCIAVI_H
#define WIN16_MCIAVI_H

#include "win16/mci.h"
#include "win16/window.h"

/* ---- Commands ---- */
#define MCI_STEP 0x080E
#define MCI_REALIZE 0x0840
#define MCI_WINDOW 0x0841
#define MCI_WHERE 0x0843
#define MCI_UPDATE 0x0854

/* MCI_OPEN */
#define MCI_DGV_OPEN_WS 0x00010000UL
#define MCI_DGV_OPEN_PARENT 0x00020000UL

/* MCI_STEP */
#define MCI_DGV_STEP_REVERSE 0x00010000UL
#define MCI_DGV_STEP_FRAMES 0x00020000UL

/* MCI_REALIZE */
#define MCI_DGV_REALIZE_NORM 0x00010000UL
#define MCI_DGV_REALIZE_BKGD 0x00020000UL

/* MCI_WINDOW */
#define MCI_DGV_WINDOW_HWND 0x00010000UL
#define MCI_DGV_WINDOW_STATE 0x00040000UL
#define MCI_DGV_WINDOW_TEXT 0x00080000UL
#define MCI_DGV_WINDOW_DEFAULT 0

/* MCI_WHERE */
#define MCI_DGV_WHERE_SOURCE 0x00020000UL
#define MCI_DGV_WHERE_DESTINATION 0x00040000UL

/* MCI_UPDATE */
#define MCI_DGV_UPDATE_HDC 0x00020000UL

/* ---- Errors ---- */
#define MCIERR_NO_WINDOW (MCIERR_BASE + 90)
#define MCIERR_CREATEWINDOW (MCIERR_BASE + 91)

/* ---- Parameter blocks ---- */
typedef struct __attribute__((packed)) MCI_DGV_OPEN_PARMS {
  DWORD dwCallback;
  MCIDEVICEID wDeviceID; /* out: the device */
  UINT wReserved0;
  const char *lpstrDeviceType;
  const char *lpstrElementName;
  const char *lpstrAlias;
  DWORD dwStyle;
  HWND hWndParent;
  UINT wReserved1;
} MCI_DGV_OPEN_PARMS;
static_assert(sizeof(MCI_DGV_OPEN_PARMS) == 28, "MCI_DGV_OPEN_PARMS: the Win16 record");

typedef struct __attribute__((packed)) MCI_DGV_STEP_PARMS {
  DWORD dwCallback;
  DWORD dwFrames;
} MCI_DGV_STEP_PARMS;

typedef struct __attribute__((packed)) MCI_DGV_WINDOW_PARMS {
  DWORD dwCallback;
  HWND hWnd;
  UINT wReserved1;
  UINT nCmdShow;
  UINT wReserved2;
  const char *lpstrText;
} MCI_DGV_WINDOW_PARMS;

/* MCI_WHERE's answer: left and top 0, right the width, bottom the height. */
typedef struct __attribute__((packed)) MCI_DGV_RECT_PARMS {
  DWORD dwCallback;
  RECT rc;
} MCI_DGV_RECT_PARMS;

typedef struct __attribute__((packed)) MCI_DGV_UPDATE_PARMS {
  DWORD dwCallback;
  RECT rc;
  HDC hDC;
  UINT wReserved0;
} MCI_DGV_UPDATE_PARMS;

/* ---- Checks for tests ---- */

/* The device's display window (its own until MCI_WINDOW names another), 0
 * for no avivideo device. */
WIN16_API HWND w16_MciVideoWindow(MCIDEVICEID device);
/* The frame last drawn into the display window, -1 before any or for no
 * avivideo device. */
WIN16_API LONG w16_MciVideoShownFrame(MCIDEVICEID device);
/* How many MCI_REALIZE commands the device took in the background. */
WIN16_API DWORD w16_MciVideoBackgroundRealizes(MCIDEVICEID device);

#endif
