/*
 * msgbox.h: USER's message box.
 *
 * MessageBox has no screen here: an answerer that the host or a test
 * installs is handed the owner, text, caption and style flags and says
 * which button was pressed.  Without one the box's default button is
 * pressed (the first, or the one MB_DEFBUTTON2 / 3 names).  Every box is
 * recorded: the number shown so far and copies of the latest one's
 * caption, text and flags.  MessageBeep makes no sound; its calls are
 * recorded the same way.
 */
#ifndef WIN16_MSGBOX_H
#define WIN16_MSGBOX_H

#include "win16/win16.h"

/* Buttons (the low four bits of the style). */
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_TYPEMASK 0x000F

/* Icons. */
#define MB_ICONHAND 0x0010
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONMASK 0x00F0

/* Default button. */
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_DEFMASK 0x0F00

/* Modality. */
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

/* Answers. */
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

/* The pressed button's id; 0 when the box cannot be shown (a style whose
 * buttons don't exist). */
WIN16_API INT16 MessageBox(HWND owner, const char *text, const char *caption, UINT style);

typedef INT16 (*W16MessageBoxAnswerer)(HWND owner, const char *text, const char *caption,
                                       UINT style, void *closure);

/* Installs the answerer (null: press the default button); returns the
 * previous one. */
WIN16_API W16MessageBoxAnswerer w16_SetMessageBoxAnswerer(W16MessageBoxAnswerer answerer,
                                                          void *closure);
/* The answerer installed, and its closure into *closure (unless null):
 * what one who answers boxes for a while puts back after. */
WIN16_API W16MessageBoxAnswerer w16_MessageBoxAnswerer(void **closure);

/* What an answerer needs of a box's style: the button pressed when nobody
 * answers (0 for a style without it), and whether the box has a button. */
WIN16_API INT16 w16_MessageBoxDefault(UINT style);
WIN16_API BOOL w16_MessageBoxHasButton(UINT style, INT16 button);

/* The boxes shown so far.  The texts stay valid until the next box. */
typedef struct W16MessageBoxRecord {
  DWORD calls;          /* boxes shown since start */
  HWND lastOwner;
  const char *lastText; /* "" before the first box; a null text reads as "" */
  const char *lastCaption;
  UINT lastStyle;
  INT16 lastAnswer;
} W16MessageBoxRecord;

WIN16_API W16MessageBoxRecord w16_MessageBoxRecord(void);

/* The sound of a box's icon (MB_OK or an MB_ICON value; 0xFFFF the
 * speaker's beep), recorded. */
WIN16_API void MessageBeep(UINT type);

/* The beeps so far and the latest one's type. */
typedef struct W16BeepRecord {
  DWORD calls;
  UINT lastType;
} W16BeepRecord;
WIN16_API W16BeepRecord w16_BeepRecord(void);

#endif
