/*
 * w16ctl.h: what the control and menu modules of the stand-in share (not
 * exported).
 *
 * ctlcommon.cpp registers the system classes and holds the helpers every
 * control uses: its parent's WM_CTLCOLOR answer, notifications, the font a
 * control draws with and the 3-D edges and check mark of buttons.
 * ctlscroll.cpp owns scroll-bar geometry, drawing and tracking for the
 * SCROLLBAR control and for windows' own bars; menu.cpp the menus and the
 * menu bar a frame draws.
 */
#ifndef WIN16_W16CTL_H
#define WIN16_W16CTL_H

#include "w16user.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/gdifont.h"
#include "win16/menu.h"

#include <string>
#include <vector>

namespace w16ctl {

// ---- ctlcommon.cpp ----
// Registers every system class once; CreateWindowEx and GetClassInfo call it.
void registerClasses();
// Each control module's class.
void registerEdit();
void registerButton();
void registerList();
void registerCombo();
void registerScrollBar();
void registerStatic();
void registerMenuWindow();
// The dialog class (dialog.cpp).
void registerDialog();

// Registers a system class (instance 0) with a standard cursor and
// `extraBytes` window bytes.
void registerSystemClass(const char *name, WNDPROC proc, UINT style, const char *cursor, INT16 extraBytes = 0);

// The brush `asker`'s parent answers WM_CTLCOLOR with for the context
// (DefWindowProc's answer when it answers 0); the context's colours are
// preset to the window colours first.  `control` is the handle the message
// names (a combo box names itself for its list).
HBRUSH controlColor(HWND asker, HWND control, HDC hdc, UINT type);
// WM_COMMAND to the parent of `control`.
void notify(HWND control, UINT code);
// A control's font: what WM_SETFONT gave it, the system font for 0.
HFONT fontOrSystem(HFONT font);
// The metrics of a font (0: the system font), and its text height.
TEXTMETRIC fontMetrics(HFONT font);
INT16 fontHeight(HFONT font);
// The control id of a child window.
inline WORD controlId(HWND hwnd) { return static_cast<WORD>(GetDlgCtrlID(hwnd)); }
// Fills a rectangle with a system colour.
void fillSys(HDC hdc, const RECT &r, INT16 colour);
// A raised (or, pressed, sunken) 3-D edge one pixel wide inside `r`.
void drawEdge(HDC hdc, const RECT &r, bool pressed);
// A one-pixel frame in a colour inside `r`.
void frameRect(HDC hdc, const RECT &r, COLORREF colour);
// The 8 x 8 check mark (a 1-bit bitmap whose set bits are background) at
// (x, y) in the context's text colour over its background colour.
void drawCheckMark(HDC hdc, INT16 x, INT16 y);
// The whole client rectangle.
RECT clientRect(HWND hwnd);
// Sends a record pointer as lParam.
template <class T>
LRESULT sendRecord(HWND to, UINT message, WPARAM wParam, T *record) {
  return SendMessage(to, message, wParam, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(record)));
}
inline const char *textOf(LPARAM lParam) {
  return reinterpret_cast<const char *>(static_cast<uintptr_t>(lParam));
}
// The window's own text (DefWindowProc's), as a control paints it.
std::string ownText(HWND hwnd);
// A window's text as its procedure answers WM_GETTEXT (at most 65534
// characters, what one message can carry).
std::string windowText(HWND hwnd);
// The messages a control painted from its own text answers alike:
// WM_SETFONT keeps the font in *font (lParam non-zero redraws), WM_GETFONT
// answers it, WM_SETTEXT and WM_ENABLE redraw; false for any other message.
bool textControlMessage(HWND hwnd, HFONT *font, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
// WM_GETTEXT's copy: at most size - 1 bytes and a terminator; the bytes copied.
LRESULT copyText(const std::string &text, WPARAM size, LPARAM buffer);

// ---- ctlbutton.cpp ----
// A click of a button as a release over it makes one: an automatic check
// box toggles, an automatic radio button is checked and the other radio
// buttons of its group cleared, and the parent is sent BN_CLICKED.
void clickButton(HWND button);

// ---- ctlcombo.cpp ----
// The dropped list of a combo box was picked from (or, `picked` false,
// pressed outside): the combo closes it.
void comboListDone(HWND combo, bool picked);

// ---- ctlscroll.cpp ----
// Paints a bar into `r` of the context (the shaft in `shaft`).
void drawBar(HDC hdc, const RECT &r, bool vertical, const w16user::ScrollBar &bar, HBRUSH shaft);
// A scroll-bar arrow's button (pointing up or left, or with `towardsEnd`
// down or right), as the combo box's drop button also shows it.
void drawArrowButton(HDC hdc, const RECT &r, bool vertical, bool towardsEnd);
// The window's own bars, drawn in its non-client area by drawFrame.
void drawWindowBars(HDC windowDC, const w16user::Window &w);
// DefWindowProc's press on a window's own bar (hit HTVSCROLL or HTHSCROLL).
void pressWindowBar(HWND hwnd, INT16 hit, POINT screen);
// The screen point at the middle of a bar's part (SB_LINEUP, SB_PAGEUP,
// SB_THUMBTRACK, SB_PAGEDOWN, SB_LINEDOWN); false when the bar or part
// has no area.
bool scrollPartPoint(HWND hwnd, INT16 bar, UINT part, POINT *screen);

// ---- menu.cpp ----
// The frame's menu bar, drawn by drawFrame into `r` (window coordinates).
void drawMenuBar(HDC windowDC, const w16user::Window &w, const RECT &r);
// DefWindowProc's press on the menu bar (hit HTMENU): opens the item's
// pop-up, or picks a bar item that opens none.
void pressMenuBar(HWND hwnd, POINT screen);
// Opens the menus along a path of positions from the frame's bar, each
// highlighted in turn, and picks the last item (or, with `keepOpen`, leaves
// it highlighted and open); false, everything closed and nothing posted,
// for a bad position, a disabled, grayed or separator item on the way, a
// command before the path's end, or a pop-up to pick.
bool pickMenuPath(HWND frame, const UINT *positions, UINT count, bool keepOpen);
// The positions leading from `menu` to the item with a command id.
bool commandPath(HMENU menu, UINT id, std::vector<UINT> *path);
void closeMenus();
// The pop-up window showing an open menu; 0 when it is not open.
HWND menuWindow(HMENU menu);
// An owner-drawn item's data, 0 for others.
DWORD menuItemData(HMENU menu, UINT position);
// A top-level window is being destroyed: its open menus close and its
// menu goes with it.
void windowGone(HWND hwnd, HMENU menu);

}  // namespace w16ctl

#endif
