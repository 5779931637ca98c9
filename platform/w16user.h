/*
 * w16user.h: what USER's modules of the stand-in share (not exported).
 *
 * window.cpp owns the window records and the tree; userpaint.cpp their
 * update regions, visible regions and contexts; userinput.cpp focus,
 * activation, capture, the cursor and injected mouse input; keyboard.cpp
 * the key state and key input.  Every rectangle here is a plain RECT; a
 * region is a banded list of rectangles as GDI keeps them (w16gdi.h).
 */
#ifndef WIN16_W16USER_H
#define WIN16_W16USER_H

#include "w16gdi.h"
#include "w16queue.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/paint.h"

#include <string>
#include <utility>
#include <vector>

namespace w16user {

struct WindowClass;

// A scroll bar's range and thumb position.
struct ScrollBar {
  INT16 min = 0;
  INT16 max = 100;
  INT16 pos = 0;
};

struct Window {
  HWND hwnd = 0;
  WNDPROC proc = nullptr;
  WindowClass *cls = nullptr;
  std::string title;
  HINSTANCE hInstance = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = 0;  // 0 only for the desktop; the desktop for top-level windows
  HWND owner = 0;   // a top-level window's owner
  WORD id = 0;      // a child's control id, a top-level window's menu
  RECT rect{};      // the window rectangle in the parent's client coordinates
  RECT insets{};    // the non-client widths on each side, from the style
  std::vector<HWND> children;  // Z order, topmost first
  // Properties by name (atoms as "#n" keys, so one lookup serves both).
  std::vector<std::pair<std::string, HANDLE>> props;
  std::vector<BYTE> extra;  // cbWndExtra bytes
  w16gdi::Rects update;     // the update region, client coordinates
  bool erase = false;       // the next BeginPaint sends WM_ERASEBKGND
  bool frameDirty = false;  // the next BeginPaint sends WM_NCPAINT
  bool destroying = false;  // DestroyWindow has begun: no new children, no paint
  ScrollBar bars[2];        // its own scroll bars (SB_HORZ, SB_VERT)
};

struct WindowClass {
  std::string name;
  WNDCLASS wc;  // lpszClassName points at `name`, lpszMenuName is not kept
  ATOM atom;
};

// ---- window.cpp ----
Window *find(HWND hwnd);  // null for 0, a bad handle or a window being freed
Window &desktop();
// The window rectangle and the client rectangle in screen coordinates.
RECT screenRect(const Window &w);
RECT clientScreenRect(const Window &w);
bool visible(const Window &w);  // WS_VISIBLE here and on every ancestor
bool isTopLevel(const Window &w);
Window &topLevelOf(Window &w);
// Calls `visit` on `w`'s descendants, parents before children, topmost first.
template <class Visit>
void forEachDescendant(const Window &w, Visit visit);
UINT classStyle(const Window &w);
// WindowFromPoint passing over the windows in `skip` (as if hidden).
HWND windowAt(POINT point, const std::vector<HWND> &skip);

// ---- userpaint.cpp ----
// Adds screen rectangles to the update regions of every visible window
// (frames too) they show through to, with erasing.
void exposeScreen(const w16gdi::Rects &screenArea);
// What SetWindowPos invalidates once the window has its new place (paint.h):
// `oldVisible` is where it showed before, `oldClient` its client rectangle
// in the parent's coordinates before.
void repaintAfterChange(Window &w, const w16gdi::Rects &oldVisible, bool wasShown,
                        const RECT &oldClient, UINT flags);
// Invalidates the whole window, frame and client, with erasing.
void invalidateWhole(Window &w);
// The window's visible region in screen coordinates: the client area (or
// the whole window) clipped as a context over it is (paint.h).
w16gdi::Rects visibleRegion(const Window &w, bool client);
// The first window, parents first, that needs WM_PAINT; 0 when none.
HWND paintPending(HWND filter);
// Gives the contexts held over windows their windows' areas as they are now.
void refreshContexts();
// DefWindowProc's WM_NCPAINT: the frame, caption, menu bar and scroll bars.
void drawFrame(Window &w);

// ---- userinput.cpp ----
// Focus, capture and activation leave a window that is hidden, disabled or
// going away (and its descendants); a hidden child hands the focus to its
// parent, the others to nobody.
enum class Leaving { Hidden, Disabled, Destroyed };
void windowLeaving(Window &w, Leaving why);
// DefWindowProc for the messages of focus, activation, the cursor and input.
LRESULT defInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
HWND activeWindow();

// ---- keyboard.cpp ----
// Sets a key or button in the state of what is injected.
void setKey(BYTE vk, bool down);
// Brings the state GetKeyState answers up to a message taken off the queue.
void retrieved(const MSG &msg);

}  // namespace w16user

template <class Visit>
void w16user::forEachDescendant(const Window &w, Visit visit) {
  std::vector<HWND> kids = w.children;  // the visit may change the tree
  for (HWND h : kids)
    if (Window *c = find(h)) {
      visit(*c);
      if ((c = find(h)) != nullptr) forEachDescendant(*c, visit);
    }
}

#endif
