/*
 * commdlg.h: COMMDLG, the common dialogs: the open and save file dialogs
 * and the colour dialog.
 *
 * There is no screen: a driver stands in for the user, as msgbox.h's
 * answerer does for message boxes.  Each time a dialog asks (once when it
 * opens, again after a warning box the user dismissed) the installed driver
 * answers, else the oldest queued answer (w16h_AnswerFileDialog,
 * w16h_AnswerColorDialog), else nobody does and the dialog is cancelled.
 *
 * File dialogs: the buffer's text on entry is the proposed name; one that
 * is not a valid DOS name (a path of names each of letters, at most one
 * dot and more letters, none of DOS's forbidden characters, drive C: only;
 * wildcards may stand in a proposed name, as a pattern, never in a chosen
 * one) ends the call at once with FNERR_INVALIDFILENAME.  Longer names
 * than 8 letters and a 3-letter extension are DOS's to cut (dosfile.h), so
 * the path given back holds the cut names.  A name the
 * user chooses is read against the initial directory (the root without
 * one); without an extension it takes the default extension.  One that is
 * not a valid DOS name, a folder that does not exist under
 * OFN_PATHMUSTEXIST, a file that does not exist under OFN_FILEMUSTEXIST
 * (open only), or an existing target the user declines to replace under
 * OFN_OVERWRITEPROMPT (save only; a Yes/No message box) raise a recorded
 * message box and the dialog asks again.  The chosen name goes to the
 * buffer as its full DOS path ("C:\DIR\NAME.EXT"), with nFileOffset,
 * nFileExtension, OFN_EXTENSIONDIFFERENT and the file title; a path that
 * does not fit nMaxFile ends the call with FNERR_BUFFERTOOSMALL and the
 * size it needs (with its zero) in the buffer's first 16-bit word.
 *
 * Colour dialog: the chosen colour goes to rgbResult (its high byte
 * cleared); the custom colours are read, never changed.
 *
 * Every call is recorded with what the caller passed and how it ended;
 * CommDlgExtendedError answers the latest call's error (0 after a choice or
 * a cancel).  Hooks and custom templates are never run (there is no dialog
 * window); a flag asking for one without it fails as COMMDLG fails.
 */
#ifndef WIN16_COMMDLG_H
#define WIN16_COMMDLG_H

#include "win16/gdi.h"
#include "win16/win16.h"

typedef UINT (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT (*LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct OPENFILENAME {
  DWORD lStructSize;          /* sizeof(OPENFILENAME), else CDERR_STRUCTSIZE */
  HWND hwndOwner;
  HINSTANCE hInstance;        /* the module of a custom template */
  const char *lpstrFilter;    /* pairs of description and pattern, each with
                                 its zero, ended by an empty one */
  char *lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;         /* 1 for the first pair */
  char *lpstrFile;            /* proposed name in, chosen path out */
  DWORD nMaxFile;
  char *lpstrFileTitle;       /* the chosen name without its path (unless null) */
  DWORD nMaxFileTitle;
  const char *lpstrInitialDir;
  const char *lpstrTitle;     /* null: "Open" or "Save As" */
  DWORD Flags;
  UINT nFileOffset;           /* where the name starts in lpstrFile */
  UINT nFileExtension;        /* where its extension starts (past the dot) */
  const char *lpstrDefExt;    /* at most 3 letters, no dot */
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  const char *lpTemplateName;
} OPENFILENAME;

#define OFN_READONLY 0x00000001L
#define OFN_OVERWRITEPROMPT 0x00000002L
#define OFN_HIDEREADONLY 0x00000004L
#define OFN_NOCHANGEDIR 0x00000008L
#define OFN_SHOWHELP 0x00000010L
#define OFN_ENABLEHOOK 0x00000020L
#define OFN_ENABLETEMPLATE 0x00000040L
#define OFN_ENABLETEMPLATEHANDLE 0x00000080L
#define OFN_NOVALIDATE 0x00000100L
#define OFN_ALLOWMULTISELECT 0x00000200L
#define OFN_EXTENSIONDIFFERENT 0x00000400L
#define OFN_PATHMUSTEXIST 0x00000800L
#define OFN_FILEMUSTEXIST 0x00001000L
#define OFN_CREATEPROMPT 0x00002000L
#define OFN_SHAREAWARE 0x00004000L
#define OFN_NOREADONLYRETURN 0x00008000L
#define OFN_NOTESTFILECREATE 0x00010000L
#define OFN_NONETWORKBUTTON 0x00020000L

typedef struct CHOOSECOLOR {
  DWORD lStructSize;          /* sizeof(CHOOSECOLOR), else CDERR_STRUCTSIZE */
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;         /* the initial colour (CC_RGBINIT) in, the chosen out */
  COLORREF *lpCustColors;     /* 16 colours; required */
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  const char *lpTemplateName;
} CHOOSECOLOR;

#define CC_RGBINIT 0x00000001L
#define CC_FULLOPEN 0x00000002L
#define CC_PREVENTFULLOPEN 0x00000004L
#define CC_SHOWHELP 0x00000008L
#define CC_ENABLEHOOK 0x00000010L
#define CC_ENABLETEMPLATE 0x00000020L
#define CC_ENABLETEMPLATEHANDLE 0x00000040L

/* Extended errors. */
#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_NOHOOK 0x000B
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003
#define CCERR_CHOOSECOLORCODES 0x5000

/* TRUE when the user chose a file (or a colour); FALSE on a cancel or a
 * failure, which CommDlgExtendedError tells apart. */
WIN16_API BOOL GetOpenFileName(OPENFILENAME *ofn);
WIN16_API BOOL GetSaveFileName(OPENFILENAME *ofn);
WIN16_API BOOL ChooseColor(CHOOSECOLOR *cc);
WIN16_API DWORD CommDlgExtendedError(void);

/* ---- The driver and the record ---- */

#define W16CD_OPEN 1
#define W16CD_SAVE 2
#define W16CD_COLOR 3

/* What a driver is asked; valid during the call.  `ask` counts from 0 the
 * times this dialog asked (a warning box between each). */
typedef struct W16CommonDialogAsk {
  UINT kind;
  UINT ask;
  const OPENFILENAME *file;   /* open and save */
  const CHOOSECOLOR *color;   /* colour */
  const char *proposed;       /* file: the name the dialog shows now */
} W16CommonDialogAsk;

/* The user's answer: chosen FALSE cancels.  A file dialog takes `name` (a
 * DOS name, read against the initial directory) and, unless 0, the filter
 * index picked; the colour dialog takes `color`. */
typedef struct W16CommonDialogAnswer {
  BOOL chosen;
  char name[260];
  DWORD filterIndex;
  COLORREF color;
} W16CommonDialogAnswer;

/* Fills *answer (cleared to a cancel beforehand). */
typedef void (*W16CommonDialogDriver)(const W16CommonDialogAsk *ask, W16CommonDialogAnswer *answer,
                                      void *closure);

/* Installs the driver (null: the queued answers); returns the previous
 * one. */
WIN16_API W16CommonDialogDriver w16_SetCommonDialogDriver(W16CommonDialogDriver driver, void *closure);
/* The driver installed, and its closure into *closure (unless null). */
WIN16_API W16CommonDialogDriver w16_CommonDialogDriver(void **closure);

/* Queued answers, one per ask, the oldest first: the next file dialog's
 * name (null cancels), the next colour dialog's colour (chosen FALSE
 * cancels).  w16h_ForgetCommonDialogAnswers drops what is queued. */
WIN16_API void w16h_AnswerFileDialog(const char *dosName);
WIN16_API void w16h_AnswerColorDialog(BOOL chosen, COLORREF color);
WIN16_API void w16h_ForgetCommonDialogAnswers(void);

/* One call as the caller made it and as it ended; the texts stay valid
 * until w16h_ForgetCommonDialogCalls.  A null text of the caller reads as
 * null here. */
typedef struct W16CommonDialogCall {
  UINT kind;
  HWND owner;
  DWORD structSize;
  DWORD flags;
  /* file dialogs */
  const char *filter;         /* the filter pairs with their zeros */
  DWORD filterBytes;          /* through the empty pair's zero; 0 for no filter */
  DWORD filterIndex;
  const char *file;           /* the buffer's text on entry */
  DWORD maxFile;
  const char *initialDir;
  const char *title;
  const char *defExt;
  /* the colour dialog */
  COLORREF initialColor;      /* rgbResult on entry */
  BOOL hasCustomColors;
  COLORREF customColors[16];
  /* how it ended */
  UINT asks;                  /* times the user was asked */
  BOOL result;
  DWORD error;                /* CommDlgExtendedError after it */
  const char *chosen;         /* the path written; "" when none */
  COLORREF chosenColor;
} W16CommonDialogCall;

/* Calls made since start (or the last forgetting). */
WIN16_API DWORD w16h_CommonDialogCalls(void);
/* The call `index`-th (from 0); FALSE past the last. */
WIN16_API BOOL w16h_CommonDialogCall(DWORD index, W16CommonDialogCall *call);
WIN16_API void w16h_ForgetCommonDialogCalls(void);

#endif
