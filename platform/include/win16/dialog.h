/*
 * dialog.h: USER's dialog manager: dialog boxes made from templates
 * (resource.h lays out RT_DIALOG), the dialog class and its default
 * procedure, the dialog keyboard and the calls on a dialog's controls.
 *
 * Dialog units: a dialog's base units come from its font (the template's
 * with DS_SETFONT: the face at -(points x 96 / 72) pixels rounded, normal
 * weight; else the system font): the horizontal unit is the font's
 * tmAveCharWidth, the vertical its tmHeight, by gdifont.h's rule.  A value
 * of x dialog units is x * base / 4 pixels across and y * base / 8 down,
 * rounded to the nearest pixel with halves away from zero (as MulDiv
 * rounds) and kept within 16 bits; a template's x, y, width and height are
 * each converted so.  The template's rectangle is the client area: the
 * window grows around it by the frame its style asks for
 * (AdjustWindowRectEx), placed in the owner's client coordinates (screen
 * coordinates with DS_ABSALIGN or without an owner; a WS_CHILD dialog in
 * its parent's).
 *
 * Creation, for every form: the template is read (a template whose counts
 * or texts run past the end of its resource, or of the global block
 * holding it, is refused before anything is made), the window made hidden
 * with the template's class ("#32770" when none: a class of the dialog
 * procedure DefDlgProc with DLGWINDOWEXTRA bytes, which a template's own
 * class must also have) and menu, DS_MODALFRAME adding
 * WS_EX_DLGMODALFRAME; the dialog procedure goes into DWL_DLGPROC and sees
 * the messages from WM_SETFONT on (the template's font, when it has one).
 * Each control is then made in template order, always a child
 * (WS_CHILD, never WS_POPUP) with WS_EX_NOPARENTNOTIFY, its creation data
 * as lpCreateParams (null when it has none), placed below the controls
 * before it so that the children's order is the template's (the tab
 * order), and sent WM_SETFONT with the dialog's font.  An EDIT control
 * keeps its text in a global block of its own that the dialog frees when it
 * goes, unless the template has DS_LOCALEDIT (then the instance is handed
 * on, as to any edit).  A control that cannot be made destroys the dialog:
 * the creation fails.  The first BS_DEFPUSHBUTTON control's id becomes the
 * default id (DM_GETDEFID).  WM_INITDIALOG follows (wParam the first tab
 * stop, lParam the caller's parameter); when it answers TRUE the focus goes
 * to that control.  A template with WS_VISIBLE (and every modal dialog) is
 * then shown.
 *
 * Moving the focus the dialog's way (the keyboard, WM_NEXTDLGCTL, the
 * initial focus, activation) selects the whole text of a control that
 * answers DLGC_HASSETSEL, and makes a push button taking the focus the
 * default-looking button (BS_DEFPUSHBUTTON) while it has it; when the focus
 * goes to anything else the default id's button looks the default again.
 *
 * Modal dialogs: DialogBox and its forms disable the owner (the top-level
 * window of `owner`), show the dialog and run their own loop until
 * EndDialog: when the queue has nothing ready, the owner is sent
 * WM_ENTERIDLE (MSGF_DIALOGBOX, the dialog in the low word of lParam)
 * unless the template has DS_NOIDLEMSG; every message taken is offered to
 * CallMsgFilter(MSGF_DIALOGBOX) (hook.h), then to IsDialogMessage, and
 * dispatched when neither took it.  The owner is enabled again before the
 * dialog is destroyed, so that it becomes active once more.  WM_QUIT ends
 * the loop, is posted again for the program's own loop, and the call
 * answers -1.  There is no user here: the harness's dialog driver
 * (harness.h) answers for one, and when nothing is left to do (no message,
 * no driver step) the dialog's default button is pressed; should the dialog
 * stay open after that with nothing that could ever end the wait, it is
 * ended with IDCANCEL and a message on the standard error.
 *
 * The keyboard (IsDialogMessage), for messages to the dialog or its
 * descendants, after asking the control the message is for WM_GETDLGCODE
 * (lParam the message): DLGC_WANTALLKEYS leaves every key to it; otherwise
 * Tab and Shift+Tab move to the next and previous tab stop (unless
 * DLGC_WANTTAB), the arrow keys within the group (unless DLGC_WANTARROWS),
 * pressing a radio button they reach; Enter and VK_EXECUTE send the dialog
 * WM_COMMAND (BN_CLICKED) of the focused push button when it is the
 * default-looking one, else of the default id (IDOK without one), Escape and
 * VK_CANCEL that of IDCANCEL, either beeping instead (MessageBeep(0)) when
 * the control of that id is disabled; a character the control does not
 * want (no DLGC_WANTCHARS), and any character with Alt, is a mnemonic: the
 * next button or static control after the focus whose text has "&" before
 * that letter (case ignored; a static with SS_NOPREFIX has none) takes it:
 * a static hands the focus to the tab stop after it, a button gets the
 * focus and is pressed.  A key or character so handled is neither translated
 * nor dispatched; every other message to the dialog's windows is translated
 * and dispatched there.
 *
 * Tab stops and groups are the dialog's children in their order (the
 * first child first), counting only controls with WS_VISIBLE of their own
 * and not disabled.  A group runs from a child with WS_GROUP (or the first
 * child) to the child before the next one with WS_GROUP.
 */
#ifndef WIN16_DIALOG_H
#define WIN16_DIALOG_H

#include "win16/message.h"
#include "win16/msgbox.h" /* IDOK, IDCANCEL ... */

/* The dialog procedure: TRUE when it handled the message.  For
 * WM_CTLCOLOR, WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM,
 * WM_QUERYDRAGICON and WM_INITDIALOG its answer is the message's result;
 * for the others a handled message answers what the procedure stored in
 * DWL_MSGRESULT. */
typedef BOOL (*DLGPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* The dialog class by name (CreateWindow takes names only here). */
#define WC_DIALOG "#32770"

/* The dialog's window bytes (GetWindowLong, SetWindowLong). */
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8
#define DLGWINDOWEXTRA 30

#define WM_NEXTDLGCTL 0x0028
#define WM_COMPAREITEM 0x0039
#define WM_QUERYDRAGICON 0x0037
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_GETDLGCODE 0x0087
#define WM_INITDIALOG 0x0110
#define WM_ENTERIDLE 0x0121

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

/* What a control answers to WM_GETDLGCODE. */
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

/* ---- Dialog boxes ---- */

/* Runs a modal dialog of a module's RT_DIALOG template (see above) and
 * answers EndDialog's result; -1 when the template is missing or refused or
 * the dialog cannot be made (nothing is left behind), and when WM_QUIT
 * ended it. */
WIN16_API INT16 DialogBox(HINSTANCE hInstance, const char *templateName, HWND owner, DLGPROC proc);
WIN16_API INT16 DialogBoxParam(HINSTANCE hInstance, const char *templateName, HWND owner,
                               DLGPROC proc, LPARAM param);
/* The same from a template in a global block (read within its size). */
WIN16_API INT16 DialogBoxIndirect(HINSTANCE hInstance, HGLOBAL dialogTemplate, HWND owner,
                                  DLGPROC proc);
WIN16_API INT16 DialogBoxIndirectParam(HINSTANCE hInstance, HGLOBAL dialogTemplate, HWND owner,
                                       DLGPROC proc, LPARAM param);

/* Makes a modeless dialog and answers it; 0 as DialogBox answers -1.  The
 * program's own loop hands its messages to IsDialogMessage. */
WIN16_API HWND CreateDialog(HINSTANCE hInstance, const char *templateName, HWND owner, DLGPROC proc);
WIN16_API HWND CreateDialogParam(HINSTANCE hInstance, const char *templateName, HWND owner,
                                 DLGPROC proc, LPARAM param);
/* The same from a template in memory: read up to the end of the global
 * block holding it; one outside every block is trusted as it stands. */
WIN16_API HWND CreateDialogIndirect(HINSTANCE hInstance, const void *dialogTemplate, HWND owner,
                                    DLGPROC proc);
WIN16_API HWND CreateDialogIndirectParam(HINSTANCE hInstance, const void *dialogTemplate,
                                         HWND owner, DLGPROC proc, LPARAM param);

/* Ends a dialog with a result: a modal one's loop ends after the message
 * being handled; a modeless one only keeps the result.  Nothing for a
 * window that is not a dialog. */
WIN16_API void EndDialog(HWND dialog, INT16 result);

/* The default procedure of dialogs: calls DWL_DLGPROC first (see DLGPROC);
 * when it did not handle the message, WM_ERASEBKGND fills the client area
 * with the dialog's own WM_CTLCOLOR(CTLCOLOR_DLG) answer, WM_CLOSE posts
 * WM_COMMAND(IDCANCEL, BN_CLICKED) (a beep instead when that control is
 * disabled), WM_ACTIVATE saves the focused control when the dialog goes
 * inactive and gives it back (or the first tab stop) when it comes back,
 * as WM_SETFOCUS on the dialog does, WM_NEXTDLGCTL moves the focus (lParam
 * non-zero: to the window wParam; else to the next tab stop, or with
 * wParam non-zero the previous), DM_GETDEFID answers MAKELONG(id,
 * DC_HASDEFID) (0 without a default id), DM_SETDEFID sets it (the old
 * button looks plain, the new one the default), WM_SETFONT and WM_GETFONT
 * keep the dialog's font; the rest goes to DefWindowProc. */
WIN16_API LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* The dialog keyboard (see above): TRUE when the message was for the
 * dialog or one of its windows (and so was handled, translated and
 * dispatched as needed), FALSE for any other message, left to the caller. */
WIN16_API BOOL IsDialogMessage(HWND dialog, MSG *msg);

/* The next (or previous) tab stop after `control` among the dialog's
 * children, wrapping, `control` itself when it is the only one; `control`
 * 0 starts before the first (after the last).  A descendant deeper down
 * stands for the child holding it.  0 when no child qualifies or `control`
 * is not the dialog's. */
WIN16_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
/* The next (or previous) visible, enabled control of `control`'s group,
 * wrapping within it; `control` when there is no other; 0 as above. */
WIN16_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

/* Converts a rectangle of the dialog's units to pixels (see above); the
 * rectangle is left alone for a window that is not a dialog. */
WIN16_API void MapDialogRect(HWND dialog, RECT *rect);
/* The system font's base units: horizontal in the low word, vertical in
 * the high word. */
WIN16_API DWORD GetDialogBaseUnits(void);

/* ---- Controls by id ---- */

/* SendMessage to the dialog's control of that id; 0 when there is none. */
WIN16_API LRESULT SendDlgItemMessage(HWND dialog, INT16 id, UINT message, WPARAM wParam,
                                     LPARAM lParam);
WIN16_API void SetDlgItemText(HWND dialog, INT16 id, const char *text);
/* The control's text as GetWindowText copies it; 0 (and an empty buffer)
 * when there is no such control. */
WIN16_API INT16 GetDlgItemText(HWND dialog, INT16 id, char *buffer, INT16 size);
/* The text of a number: "%d" of the value as 16-bit signed when `isSigned`,
 * else "%u". */
WIN16_API void SetDlgItemInt(HWND dialog, INT16 id, UINT value, BOOL isSigned);
/* The control's text read as a decimal number: spaces before it are
 * skipped, a "-" is taken when `isSigned`, and the digits up to the first
 * other character or the end are read.  `translated` (when not null) says
 * whether it was a number; 0 and FALSE for a text without a digit, a
 * missing control, and a number past 32767 (below -32768) signed or 65535
 * unsigned. */
WIN16_API UINT GetDlgItemInt(HWND dialog, INT16 id, BOOL *translated, BOOL isSigned);
/* BM_SETCHECK and BM_GETCHECK of the control of that id. */
WIN16_API void CheckDlgButton(HWND dialog, INT16 id, UINT check);
WIN16_API UINT IsDlgButtonChecked(HWND dialog, INT16 id);
/* Checks the control `check` and clears every other control whose id is
 * from `first` to `last`. */
WIN16_API void CheckRadioButton(HWND dialog, INT16 first, INT16 last, INT16 check);

#endif
