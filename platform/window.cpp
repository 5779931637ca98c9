// window.cpp: window classes, the window tree, window data and positions.
#include "w16ctl.h"
#include "w16desk.h"
#include "w16user.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <memory>

using w16user::Window;
using w16user::WindowClass;

namespace {

// Widths that insetsFor adds up. The thick frame replaces the thin border, while caption, menu bar
// and scroll bars come on top of either.
constexpr int kFrame = 4;      // WS_THICKFRAME
constexpr int kBorder = 1;     // WS_BORDER, WS_DLGFRAME
constexpr int kCaption = 18;   // WS_CAPTION
constexpr int kMenuBar = 18;   // a top-level window with a menu
constexpr int kScrollBar = 16; // WS_VSCROLL, WS_HSCROLL

// Lists keep their records in place, so a class record's name pointer stays valid.
std::list<WindowClass> g_classes;
// Owns the windows, the desktop among them. Records sit on the heap, so a Window pointer holds
// while other windows come and go, until freeTree erases that window's entry.
std::map<HWND, std::unique_ptr<Window>> g_windows;
ATOM g_nextAtom = 0xC000;
HWND g_lastHandle = 0;
HWND g_desktop = 0;

// Class names compare without regard to case. With anyInstance set, the earliest registered class
// of that name wins, whoever registered it.
WindowClass *findClass(const char *name, HINSTANCE hInstance, bool anyInstance) {
  for (WindowClass &c : g_classes)
    if (strcasecmp(c.name.c_str(), name) == 0 && (anyInstance || c.wc.hInstance == hInstance))
      return &c;
  return nullptr;
}

// The next free handle after the last one given out, so that a destroyed
// window's handle comes back only after the whole 16-bit range.
HWND nextHandle() {
  for (uint32_t tries = 0; tries < 0xFFFF; ++tries) {
    g_lastHandle = static_cast<HWND>(g_lastHandle + 1);
    // Zero is passed over when the counter wraps, because it stands for "no window" throughout.
    if (g_lastHandle != 0 && g_windows.count(g_lastHandle) == 0) return g_lastHandle;
  }
  return 0;
}

// WS_POPUP outweighs WS_CHILD. This test decides whether a window's id field is a control id or a
// menu, and whether GetParent answers with the parent or the owner.
bool isChildStyle(DWORD style) { return (style & WS_CHILD) != 0 && (style & WS_POPUP) == 0; }

// How far the client area lies inside the window on each side. A thick frame with caption and menu
// has a top of 4 + 18 + 18 = 40 and 4 on the other sides.
RECT insetsFor(DWORD style, bool hasMenu) {
  int edge = (style & WS_THICKFRAME) != 0                                ? kFrame
             : (style & (WS_BORDER | WS_DLGFRAME)) != 0 ? kBorder
                                                         : 0;
  RECT r{static_cast<INT16>(edge), static_cast<INT16>(edge), static_cast<INT16>(edge),
         static_cast<INT16>(edge)};
  // WS_CAPTION consists of the WS_BORDER and WS_DLGFRAME bits together, so both must be set;
  // testing for nonzero would give a plain border a caption.
  if ((style & WS_CAPTION) == WS_CAPTION) r.top = static_cast<INT16>(r.top + kCaption);
  if (hasMenu && !isChildStyle(style)) r.top = static_cast<INT16>(r.top + kMenuBar);
  if ((style & WS_VSCROLL) != 0) r.right = static_cast<INT16>(r.right + kScrollBar);
  if ((style & WS_HSCROLL) != 0) r.bottom = static_cast<INT16>(r.bottom + kScrollBar);
  return r;
}

// Coordinates are computed as int and held at the 16-bit limits here, so a window far off the
// display does not wrap round to the other side.
INT16 clamp16(int v) { return static_cast<INT16>(std::clamp(v, -32768, 32767)); }

// The client rectangle in the parent's client coordinates.
RECT clientInParent(const Window &w) {
  RECT r{clamp16(w.rect.left + w.insets.left), clamp16(w.rect.top + w.insets.top),
         clamp16(w.rect.right - w.insets.right), clamp16(w.rect.bottom - w.insets.bottom)};
  // A window smaller than its frame gets an empty client area rather than one of negative size.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Works with clientScreenRect in a recursion up the tree that ends at the desktop, whose parent is
// 0. A top-level window at (100, 50) with a thin border and caption has its origin at (101, 69),
// so its child at (10, 10) lies at (111, 79) on the screen.
POINT clientOrigin(const Window &w) {
  if (w.parent == 0) return {0, 0};
  RECT c = w16user::clientScreenRect(w);
  return {c.left, c.top};
}

// Takes the handle out of the parent's list but leaves w.parent as it is; SetParent sets that
// afterwards.
void unlink(Window &w) {
  if (Window *p = w16user::find(w.parent)) std::erase(p->children, w.hwnd);
}

// Puts `w` among its parent's children after `after` (HWND_TOP, HWND_BOTTOM).
void link(Window &w, HWND after) {
  Window *p = w16user::find(w.parent);
  if (p == nullptr) return;
  // The window may already be in the list when its order changes, and a second entry would make it
  // be visited twice.
  std::erase(p->children, w.hwnd);
  auto &kids = p->children;
  // The front of the child list is the top of the Z order; hit tests and GetWindow rely on that.
  if (after == HWND_TOP) {
    kids.insert(kids.begin(), w.hwnd);
  } else if (after == HWND_BOTTOM) {
    kids.push_back(w.hwnd);
  } else {
    auto it = std::find(kids.begin(), kids.end(), after);
    // A handle that is not a sibling counts as HWND_TOP.
    kids.insert(it == kids.end() ? kids.begin() : it + 1, w.hwnd);
  }
}

// WM_PARENTNOTIFY to each ancestor of a child, as long as the windows on
// the way are children without WS_EX_NOPARENTNOTIFY.
void notifyParents(Window &w, UINT event) {
  // Built before anything is sent, because a handler may destroy the window and leave `w`
  // dangling. After this the loop goes by handles and looks each one up again.
  LPARAM lParam = MAKELONG(w.hwnd, w.id);
  HWND h = w.hwnd;
  while (Window *c = w16user::find(h)) {
    if (!isChildStyle(c->style) || (c->exStyle & WS_EX_NOPARENTNOTIFY) != 0) return;
    h = c->parent;
    if (h == g_desktop) return;
    SendMessage(h, WM_PARENTNOTIFY, static_cast<WPARAM>(event), lParam);
  }
}

// WM_DESTROY parents before children, WM_NCDESTROY children before parents.
void sendDestroy(HWND hwnd) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr) return;
  // Set before the first message: from here DestroyWindow on this window returns at once, and
  // CreateWindowEx refuses it as a parent.
  w->destroying = true;
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  if ((w = w16user::find(hwnd)) == nullptr) return;
  // A copy, because handlers may destroy children and change the list. Handles that are gone by
  // their turn are passed over by the lookup at the top.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) sendDestroy(k);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
}

// Frees the children before their parent, so the parent of a living window can be looked up
// without a null check, as screenRect does. The child list is copied because each freed child
// unlinks itself from it.
void freeTree(HWND hwnd) {
  auto it = g_windows.find(hwnd);
  if (it == g_windows.end()) return;
  std::vector<HWND> kids = it->second->children;
  for (HWND k : kids) freeTree(k);
  unlink(*it->second);
  g_windows.erase(hwnd);
  w16msg_DropWindow(hwnd);
  w16timer_DropWindow(hwnd);
}

// Makes the key for a window property. Text is put in lower case, and an integer name n becomes
// "#n", so the integer 5 and the text "#5" name the same property.
std::string propKey(const char *name) {
  if (W16_IS_INT_NAME(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  std::string key(name);
  for (char &c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return key;
}

// Cuts the text to fit and ends it with a zero byte. "hello" into a buffer of 4 gives "hel" and
// returns 3; without a buffer or room nothing is written.
INT16 copyText(const std::string &text, char *buffer, INT16 size) {
  if (buffer == nullptr || size <= 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  text.copy(buffer, n);
  buffer[n] = '\0';
  return static_cast<INT16>(n);
}

// Left and top belong to the rectangle, right and bottom do not, so windows that touch never both
// claim a point.
bool inRect(const RECT &r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool skipped(const std::vector<HWND> &skip, HWND h) {
  return std::find(skip.begin(), skip.end(), h) != skip.end();
}

// Searches from the top of the Z order down and goes into the first visible, enabled child under
// the point. 0 means no child took it, and the caller then answers with the parent itself.
HWND deepestAt(const Window &parent, POINT screen, const std::vector<HWND> &skip) {
  for (HWND h : parent.children) {
    const Window *c = w16user::find(h);
    if (c == nullptr || (c->style & WS_VISIBLE) == 0 || skipped(skip, h)) continue;
    if (!inRect(w16user::screenRect(*c), screen)) continue;
    if ((c->style & WS_DISABLED) != 0) continue;  // a disabled child passes the point on
    // A point on the child's frame or scroll bars is outside its client area, so the child itself
    // is the answer and its children are not searched.
    if (inRect(w16user::clientScreenRect(*c), screen))
      if (HWND deeper = deepestAt(*c, screen, skip)) return deeper;
    return h;
  }
  return 0;
}

// Climbs from the new parent to the root. Meeting hwnd, also as the new parent itself, means the
// move would cut a loop off the tree, and walks up through the parents would not end.
bool wouldCycle(HWND hwnd, HWND newParent) {
  for (Window *p = w16user::find(newParent); p != nullptr; p = w16user::find(p->parent))
    if (p->hwnd == hwnd) return true;
  return false;
}

LONG readExtra(const Window &w, INT16 index, size_t bytes) {
  // The whole value must fit: with 4 extra bytes, a 4-byte read works at index 0 but at index 2 it
  // would end at 6 and gives 0. Negative indexes that the callers have not handled end here too.
  if (index < 0 || static_cast<size_t>(index) + bytes > w.extra.size()) return 0;
  // Cleared first, because a 2-byte read fills just part of it.
  LONG v = 0;
  std::memcpy(&v, w.extra.data() + index, bytes);
  return v;
}

LONG writeExtra(Window &w, INT16 index, size_t bytes, LONG value) {
  if (index < 0 || static_cast<size_t>(index) + bytes > w.extra.size()) return 0;
  LONG old = readExtra(w, index, bytes);
  std::memcpy(w.extra.data() + index, &value, bytes);
  return old;
}

// The desktop is a window record like the others, but with parent 0. Its rectangle is not set
// here, since w16user::desktop() does that on each call.
void makeDesktop() {
  if (g_desktop != 0) return;
  HWND h = nextHandle();
  auto w = std::make_unique<Window>();
  w->hwnd = h;
  w->proc = DefWindowProc;
  w->style = WS_VISIBLE | WS_CLIPCHILDREN;
  g_windows.emplace(h, std::move(w));
  g_desktop = h;
}

// Where a new window goes: CW_USEDEFAULT places a top-level window at the
// top left with three quarters of the display.
RECT initialRect(const Window &w, INT16 x, INT16 y, INT16 width, INT16 height) {
  // The default values apply to top-level windows. A default x replaces y as well, and a default
  // width replaces the height: on a 640 by 480 display the window becomes 480 by 360.
  if (!isChildStyle(w.style)) {
    const RECT &d = w16user::desktop().rect;
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
      width = static_cast<INT16>(d.right * 3 / 4);
      height = static_cast<INT16>(d.bottom * 3 / 4);
    }
  }
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  return {x, y, clamp16(x + width), clamp16(y + height)};
}

// Rectangle and handle are taken before the first message, as the WM_SIZE handler may destroy the
// window. `w` must not be used after that.
void sendSizeAndMove(Window &w) {
  RECT c = clientInParent(w);
  HWND h = w.hwnd;
  SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELONG(c.right - c.left, c.bottom - c.top));
  SendMessage(h, WM_MOVE, 0, MAKELONG(c.left, c.top));
}

void eraseFill(HWND hwnd, HDC hdc) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr || w->cls == nullptr || w->cls->wc.hbrBackground == 0) return;
  HBRUSH brush = w->cls->wc.hbrBackground;
  // A class background may be a colour index plus one instead of a brush handle. For those a brush
  // is made for this fill and deleted again; a real brush belongs to the class and is left alone.
  bool system = brush <= COLOR_BTNHIGHLIGHT + 1;
  if (system) brush = CreateSolidBrush(GetSysColor(static_cast<INT16>(brush - 1)));
  RECT all;
  GetClientRect(hwnd, &all);
  FillRect(hdc, &all, brush);
  if (system) DeleteObject(brush);
}

// Turns WM_WINDOWPOSCHANGED into WM_MOVE and WM_SIZE. A window procedure that handles that message
// without passing it to DefWindowProc therefore does not get these two from a SetWindowPos.
LRESULT defaultWindowPosChanged(HWND hwnd, const WINDOWPOS *wp) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr || wp == nullptr) return 0;
  RECT c = clientInParent(*w);
  if ((wp->flags & SWP_NOMOVE) == 0) SendMessage(hwnd, WM_MOVE, 0, MAKELONG(c.left, c.top));
  if ((wp->flags & SWP_NOSIZE) == 0)
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(c.right - c.left, c.bottom - c.top));
  return 0;
}

}  // namespace

// ---- Shared with USER's other modules ----

Window *w16user::find(HWND hwnd) {
  // The pointer is good until the window is freed. Any SendMessage may run a handler that destroys
  // the window, so callers look the handle up again afterwards.
  if (hwnd == 0) return nullptr;
  auto it = g_windows.find(hwnd);
  return it != g_windows.end() ? it->second.get() : nullptr;
}

// Creates the desktop at first use and brings its size up to date at every call, so callers should
// come here rather than look up g_desktop.
Window &w16user::desktop() {
  makeDesktop();
  Window &d = *find(g_desktop);
  const W16DisplayConfig &shown = w16gdi::display();  // the display may have been set anew
  d.rect = {0, 0, shown.width, shown.height};
  return d;
}

RECT w16user::screenRect(const Window &w) {
  POINT o = w.parent != 0 ? clientOrigin(*find(w.parent)) : POINT{0, 0};
  return {clamp16(w.rect.left + o.x), clamp16(w.rect.top + o.y), clamp16(w.rect.right + o.x),
          clamp16(w.rect.bottom + o.y)};
}

RECT w16user::clientScreenRect(const Window &w) {
  RECT c = clientInParent(w);
  POINT o = w.parent != 0 ? clientOrigin(*find(w.parent)) : POINT{0, 0};
  return {clamp16(c.left + o.x), clamp16(c.top + o.y), clamp16(c.right + o.x),
          clamp16(c.bottom + o.y)};
}

// A window shows when it and all its ancestors have WS_VISIBLE; the style bit of the window alone
// does not tell.
bool w16user::visible(const Window &w) {
  for (const Window *p = &w; p != nullptr; p = find(p->parent))
    if ((p->style & WS_VISIBLE) == 0) return false;
  return true;
}

// Goes by the place in the tree, not by the style: a child-style window that SetParent moved to
// the desktop counts as top-level.
bool w16user::isTopLevel(const Window &w) { return w.parent == g_desktop && w.hwnd != g_desktop; }

Window &w16user::topLevelOf(Window &w) {
  Window *t = &w;
  while (t->parent != 0 && t->parent != g_desktop) t = find(t->parent);
  return *t;
}

UINT w16user::classStyle(const Window &w) { return w.cls != nullptr ? w.cls->wc.style : 0; }

WNDPROC w16win_Procedure(HWND hwnd) {
  Window *w = w16user::find(hwnd);
  return w != nullptr ? w->proc : nullptr;
}

// ---- Classes ----

ATOM RegisterClass(const WNDCLASS *wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || W16_IS_INT_NAME(wc->lpszClassName) ||
      wc->lpszClassName[0] == '\0' || wc->lpfnWndProc == nullptr)
    return 0;
  // The same name may be registered by different instances, but once per instance.
  if (findClass(wc->lpszClassName, wc->hInstance, false) != nullptr) return 0;
  WindowClass &c = g_classes.emplace_back(WindowClass{wc->lpszClassName, *wc, g_nextAtom++});
  // The record must not point into the caller's memory, so the menu name is dropped and the class
  // name is redirected to the record's own copy.
  c.wc.lpszMenuName = nullptr;
  c.wc.lpszClassName = c.name.c_str();
  return c.atom;
}

BOOL UnregisterClass(const char *className, HINSTANCE hInstance) {
  if (className == nullptr || W16_IS_INT_NAME(className)) return FALSE;
  WindowClass *c = findClass(className, hInstance, false);
  if (c == nullptr) return FALSE;
  // Windows hold a plain pointer to their class, which would dangle if the class went while one of
  // them lives.
  for (const auto &[h, w] : g_windows)
    if (w->cls == c) return FALSE;
  g_classes.remove_if([c](const WindowClass &k) { return &k == c; });
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE hInstance, const char *className, WNDCLASS *wc) {
  if (className == nullptr || W16_IS_INT_NAME(className)) return FALSE;
  w16ctl::registerClasses();
  const WindowClass *c = findClass(className, hInstance, false);
  if (c == nullptr) return FALSE;
  // With a null wc the call just tells whether the class exists.
  if (wc != nullptr) *wc = c->wc;
  return TRUE;
}

INT16 GetClassName(HWND hwnd, char *buffer, INT16 size) {
  const Window *w = w16user::find(hwnd);
  if (w == nullptr || w->cls == nullptr) return 0;
  return copyText(w->cls->name, buffer, size);
}

// ---- Creation and destruction ----

HWND CreateWindowEx(DWORD exStyle, const char *className, const char *windowName, DWORD style,
                    INT16 x, INT16 y, INT16 width, INT16 height, HWND parent, HMENU menu,
                    HINSTANCE hInstance, void *param) {
  if (className == nullptr || W16_IS_INT_NAME(className)) return 0;
  w16ctl::registerClasses();
  // The caller's own class comes first, then one of that name from any other instance.
  WindowClass *c = findClass(className, hInstance, false);
  if (c == nullptr) c = findClass(className, hInstance, true);
  if (c == nullptr) return 0;
  Window &desk = w16user::desktop();
  Window *p = w16user::find(parent);
  if (p != nullptr && p->destroying) return 0;
  if (isChildStyle(style) && p == nullptr) return 0;
  HWND hwnd = nextHandle();
  if (hwnd == 0) return 0;
  auto record = std::make_unique<Window>();
  Window &w = *record;
  w.hwnd = hwnd;
  w.proc = c->wc.lpfnWndProc;
  w.cls = c;
  w.title = windowName != nullptr ? windowName : "";
  w.hInstance = hInstance;
  // The window stays hidden while it handles its creation messages. ShowWindow at the end sets the
  // bit, and CREATESTRUCT still carries the style as asked for.
  w.style = style & ~WS_VISIBLE;
  w.exStyle = exStyle;
  w.parent = isChildStyle(style) ? parent : desk.hwnd;
  // A window that is no child belongs to the top-level window above the given parent, even when
  // that parent is a control. DestroyWindow takes owned windows down with their owner.
  if (!isChildStyle(style) && p != nullptr && p != &desk) w.owner = w16user::topLevelOf(*p).hwnd;
  w.id = menu;
  // Insets are worked out here and kept. A later style change has no effect on them until
  // SetWindowPos is called with SWP_FRAMECHANGED.
  w.insets = insetsFor(style, menu != 0);
  w.rect = initialRect(w, x, y, width, height);
  w.extra.assign(static_cast<size_t>(std::max<INT16>(c->wc.cbWndExtra, 0)), 0);
  // The record must be in the map before the first message, because SendMessage finds the
  // procedure through it. `w` stays valid, since moving the pointer does not move the record.
  g_windows.emplace(hwnd, std::move(record));
  link(w, HWND_TOP);

  CREATESTRUCT cs{param, hInstance, menu, parent, static_cast<INT16>(w.rect.bottom - w.rect.top),
                  static_cast<INT16>(w.rect.right - w.rect.left), w.rect.top, w.rect.left,
                  static_cast<LONG>(style), windowName, className, exStyle};
  LPARAM csp = static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&cs));
  // WM_CREATE is sent after WM_NCCREATE has agreed. The structure is a local, so its address means
  // nothing to a handler once this function returns.
  if (SendMessage(hwnd, WM_NCCREATE, 0, csp) == 0 || SendMessage(hwnd, WM_CREATE, 0, csp) == -1) {
    DestroyWindow(hwnd);
    return 0;
  }
  // The handlers may have destroyed the window even though they reported success, hence the new
  // lookup here and after each further round of messages.
  Window *made = w16user::find(hwnd);
  if (made == nullptr) return 0;
  sendSizeAndMove(*made);
  if ((made = w16user::find(hwnd)) == nullptr) return 0;
  notifyParents(*made, WM_CREATE);
  if ((style & WS_VISIBLE) != 0 && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : 0;
}

HWND CreateWindow(const char *className, const char *windowName, DWORD style, INT16 x, INT16 y,
                  INT16 width, INT16 height, HWND parent, HMENU menu, HINSTANCE hInstance,
                  void *param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu,
                        hInstance, param);
}

// The order matters: hide, tell the parents, destroy the owned windows, send the destroy messages
// down the tree, and free the records last, so that handlers can still use the window's handle and
// data.
BOOL DestroyWindow(HWND hwnd) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr || hwnd == g_desktop) return FALSE;
  // A handler of WM_DESTROY may call this for the same window; the outer call finishes the work.
  if (w->destroying) return TRUE;
  if ((w->style & WS_VISIBLE) != 0)
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if ((w = w16user::find(hwnd)) == nullptr) return TRUE;
  notifyParents(*w, WM_DESTROY);
  // Collected first, because destroying a window erases entries from the map being walked.
  std::vector<HWND> owned;
  for (const auto &[h, o] : g_windows)
    if (o->owner == hwnd) owned.push_back(h);
  for (HWND h : owned) DestroyWindow(h);
  if ((w = w16user::find(hwnd)) == nullptr) return TRUE;
  w16user::windowLeaving(*w, w16user::Leaving::Destroyed);
  // Style and menu are read now, because after sendDestroy the record may be gone and `w` with it.
  bool topLevel = !isChildStyle(w->style);
  HMENU menu = w->id;
  sendDestroy(hwnd);
  if (topLevel) w16ctl::windowGone(hwnd, menu);
  freeTree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return w16user::find(hwnd) != nullptr ? TRUE : FALSE; }

UINT w16_WindowCount(void) {
  // The desktop is in the map as well but is not counted, so 0 means that all created windows are
  // gone.
  return static_cast<UINT>(g_windows.size() - (g_desktop != 0 ? 1 : 0));
}

// ---- The tree ----

HWND GetDesktopWindow(void) { return w16user::desktop().hwnd; }

HWND GetParent(HWND hwnd) {
  const Window *w = w16user::find(hwnd);
  if (w == nullptr || hwnd == g_desktop) return 0;
  // A window that is no child answers with its owner, which may be 0, and not with the desktop it
  // hangs under.
  return isChildStyle(w->style) ? w->parent : w->owner;
}

// A parent of 0 means the desktop. The style and the rectangle stay as they are, so the window
// keeps its coordinates but counts them from the new parent.
HWND SetParent(HWND hwnd, HWND parent) {
  Window *w = w16user::find(hwnd);
  Window &desk = w16user::desktop();
  Window *p = parent != 0 ? w16user::find(parent) : &desk;
  if (w == nullptr || p == nullptr || hwnd == g_desktop || wouldCycle(hwnd, p->hwnd)) return 0;
  HWND old = w->parent;
  bool shown = (w->style & WS_VISIBLE) != 0;
  // Hidden at the old place and shown at the new one, so both areas go through the repainting in
  // SetWindowPos. SW_SHOWNA brings it back without activating it.
  if (shown) ShowWindow(hwnd, SW_HIDE);
  if ((w = w16user::find(hwnd)) == nullptr) return 0;
  unlink(*w);
  w->parent = p->hwnd;
  link(*w, HWND_TOP);
  if (shown) ShowWindow(hwnd, SW_SHOWNA);
  return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  const Window *w = w16user::find(hwnd);
  if (w == nullptr) return 0;
  if (relation == GW_OWNER) return w->owner;
  if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  const Window *p = w16user::find(w->parent);
  // The desktop has no parent and hence no siblings. For other windows the list holds at least
  // hwnd itself, so front and back exist.
  if (p == nullptr) return 0;
  const auto &kids = p->children;
  auto it = std::find(kids.begin(), kids.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return kids.front();
    case GW_HWNDLAST: return kids.back();
    case GW_HWNDNEXT: return it + 1 < kids.end() ? *(it + 1) : 0;
    case GW_HWNDPREV: return it != kids.begin() ? *(it - 1) : 0;
    default: return 0;
  }
}

HWND GetTopWindow(HWND parent) {
  const Window *p = parent != 0 ? w16user::find(parent) : &w16user::desktop();
  return p != nullptr && !p->children.empty() ? p->children.front() : 0;
}

// Climbs as long as the windows are of child style, so a popup is not a child of its owner, and a
// top-level window ends the search.
BOOL IsChild(HWND parent, HWND hwnd) {
  const Window *w = w16user::find(hwnd);
  while (w != nullptr && isChildStyle(w->style)) {
    if (w->parent == parent) return TRUE;
    w = w16user::find(w->parent);
  }
  return FALSE;
}

HWND GetDlgItem(HWND parent, INT16 id) {
  const Window *p = w16user::find(parent);
  if (p == nullptr) return 0;
  // Looks at direct children alone, topmost first. Ids are stored as 16-bit words, so the cast
  // lets an id of -1 match the stored 0xFFFF.
  for (HWND h : p->children)
    if (w16user::find(h)->id == static_cast<WORD>(id)) return h;
  return 0;
}

INT16 GetDlgCtrlID(HWND hwnd) {
  const Window *w = w16user::find(hwnd);
  return w != nullptr ? static_cast<INT16>(w->id) : 0;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (proc == nullptr) return FALSE;
  w16desk::refreshProxies();
  // A copy, because the callback may create, destroy or reorder windows. Those destroyed meanwhile
  // are skipped, and new ones are not visited.
  std::vector<HWND> tops = w16user::desktop().children;
  for (HWND h : tops)
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumTaskWindows(HTASK, WNDENUMPROC proc, LPARAM lParam) { return EnumWindows(proc, lParam); }

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  const Window *p = w16user::find(parent);
  if (p == nullptr || proc == nullptr) return FALSE;
  bool go = true;
  // The walk has no early end here: once the callback has returned FALSE, the flag turns the
  // remaining visits into no-ops.
  w16user::forEachDescendant(*p, [&](Window &c) {
    if (go) go = proc(c.hwnd, lParam) != FALSE;
  });
  return go ? TRUE : FALSE;
}

// ---- Window data ----

LONG GetWindowLong(HWND hwnd, INT16 index) {
  const Window *w = w16user::find(hwnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWL_WNDPROC: return static_cast<LONG>(reinterpret_cast<uintptr_t>(w->proc));
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    default: return readExtra(*w, index, 4);
  }
}

// Returns the value from before. A new style is just stored, without repainting or new insets; a
// null procedure is refused, and 0 is returned.
LONG SetWindowLong(HWND hwnd, INT16 index, LONG value) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr) return 0;
  LONG old = GetWindowLong(hwnd, index);
  switch (index) {
    case GWL_WNDPROC:
      if (value == 0) return 0;
      w->proc = reinterpret_cast<WNDPROC>(static_cast<uintptr_t>(value));
      return old;
    case GWL_STYLE: w->style = static_cast<DWORD>(value); return old;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    default: return writeExtra(*w, index, 4, value);
  }
}

WORD GetWindowWord(HWND hwnd, INT16 index) {
  const Window *w = w16user::find(hwnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWW_HINSTANCE: return w->hInstance;
    // Gives the owner for a window that is no child, just as GetParent does. SetWindowWord does
    // not change this entry; SetParent is the way to move a window.
    case GWW_HWNDPARENT: return GetParent(hwnd);
    case GWW_ID: return w->id;
    default: return static_cast<WORD>(readExtra(*w, index, 2));
  }
}

WORD SetWindowWord(HWND hwnd, INT16 index, WORD value) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr) return 0;
  WORD old = GetWindowWord(hwnd, index);
  switch (index) {
    case GWW_HINSTANCE: w->hInstance = value; return old;
    case GWW_ID: w->id = value; return old;
    case GWW_HWNDPARENT: return 0;
    default: return static_cast<WORD>(writeExtra(*w, index, 2, value));
  }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc != nullptr ? proc(hwnd, message, wParam, lParam) : 0;
}

// The text goes through WM_SETTEXT rather than straight into the title, so a window procedure can
// keep or refuse it. Null text counts as empty.
BOOL SetWindowText(HWND hwnd, const char *text) {
  if (!IsWindow(hwnd)) return FALSE;
  return SendMessage(hwnd, WM_SETTEXT, 0,
                     static_cast<LPARAM>(reinterpret_cast<uintptr_t>(text != nullptr ? text : "")))
             ? TRUE
             : FALSE;
}

INT16 GetWindowText(HWND hwnd, char *buffer, INT16 size) {
  if (!IsWindow(hwnd) || buffer == nullptr || size <= 0) return 0;
  // If the window procedure does not answer WM_GETTEXT, the caller still gets an empty string and
  // not old bytes.
  buffer[0] = '\0';
  return static_cast<INT16>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                        static_cast<LPARAM>(reinterpret_cast<uintptr_t>(buffer))));
}

INT16 GetWindowTextLength(HWND hwnd) {
  return static_cast<INT16>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetProp(HWND hwnd, const char *name, HANDLE data) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr || name == nullptr) return FALSE;
  std::string key = propKey(name);
  // Replacing an entry in place keeps one per key, so a single RemoveProp is enough however often
  // the property was set.
  for (auto &[k, v] : w->props)
    if (k == key) {
      v = data;
      return TRUE;
    }
  w->props.emplace_back(key, data);
  return TRUE;
}

// A result of 0 means either that there is no such property or that 0 was stored in it.
HANDLE GetProp(HWND hwnd, const char *name) {
  const Window *w = w16user::find(hwnd);
  if (w == nullptr || name == nullptr) return 0;
  std::string key = propKey(name);
  for (const auto &[k, v] : w->props)
    if (k == key) return v;
  return 0;
}

HANDLE RemoveProp(HWND hwnd, const char *name) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr || name == nullptr) return 0;
  std::string key = propKey(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (it->first == key) {
      HANDLE v = it->second;
      w->props.erase(it);
      return v;
    }
  return 0;
}

// ---- Visibility, state and position ----

BOOL IsWindowVisible(HWND hwnd) {
  const Window *w = w16user::find(hwnd);
  return w != nullptr && w16user::visible(*w) ? TRUE : FALSE;
}

// Returns whether the window had WS_VISIBLE before, not whether the call worked. The bit itself is
// changed in SetWindowPos.
BOOL ShowWindow(HWND hwnd, INT16 command) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr || hwnd == g_desktop) return FALSE;
  bool was = (w->style & WS_VISIBLE) != 0;
  bool show = command != SW_HIDE;
  // Goes by the window's own bit, so a child of a hidden parent can be shown or hidden ahead of
  // time. If nothing changes, no message is sent.
  if (show == was) return was ? TRUE : FALSE;
  SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  if (!show || command == SW_SHOWNA || command == SW_SHOWNOACTIVATE) flags |= SWP_NOACTIVATE;
  SetWindowPos(hwnd, 0, 0, 0, 0, 0, flags);
  return was ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  // Already in the wanted state: no WM_ENABLE is sent. The result tells whether the window was
  // disabled before the call, here as at the end.
  if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    w16user::windowLeaving(*w, w16user::Leaving::Disabled);
  }
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  const Window *w = w16user::find(hwnd);
  return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, INT16 x, INT16 y, INT16 width, INT16 height,
                  UINT flags) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr || hwnd == g_desktop) return FALSE;
  WINDOWPOS wp{hwnd, insertAfter, x, y, width, height, flags};
  // A position or size equal to the present one counts as no change, which later spares the window
  // a WM_MOVE or WM_SIZE.
  if ((flags & SWP_NOMOVE) != 0 || (x == w->rect.left && y == w->rect.top)) wp.flags |= SWP_NOMOVE;
  if ((flags & SWP_NOSIZE) != 0 ||
      (width == w->rect.right - w->rect.left && height == w->rect.bottom - w->rect.top))
    wp.flags |= SWP_NOSIZE;
  // A window cannot follow itself: link() takes it out of the list first, would then not find it,
  // and would put it on top.
  if ((flags & SWP_NOZORDER) == 0 && insertAfter == hwnd) wp.flags |= SWP_NOZORDER;
  // The handler may edit wp, so everything below reads wp and no longer the parameters.
  SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&wp)));
  if ((w = w16user::find(hwnd)) == nullptr) return FALSE;

  // Visibility, visible region and client area are noted before anything changes, because
  // repaintAfterChange needs the old state beside the new one.
  bool wasShown = w16user::visible(*w);
  w16gdi::Rects oldVisible = w16user::visibleRegion(*w, false);
  RECT oldClient = clientInParent(*w);
  RECT r = w->rect;
  if ((wp.flags & SWP_NOMOVE) == 0) {
    // Right and bottom come first, as the width and height are taken from the old left and top.
    r.right = clamp16(wp.x + (r.right - r.left));
    r.bottom = clamp16(wp.y + (r.bottom - r.top));
    r.left = wp.x;
    r.top = wp.y;
  }
  if ((wp.flags & SWP_NOSIZE) == 0) {
    r.right = clamp16(r.left + std::max<int>(wp.cx, 0));
    r.bottom = clamp16(r.top + std::max<int>(wp.cy, 0));
  }
  w->rect = r;
  if ((wp.flags & SWP_FRAMECHANGED) != 0) {
    w->insets = insetsFor(w->style, w->id != 0);
    RECT c = clientInParent(*w);
    // New insets can change the client area while the window keeps its size. Adding a menu takes
    // 18 from the client height, so the no-size flag is cleared and WM_SIZE goes out.
    if (c.right - c.left != oldClient.right - oldClient.left ||
        c.bottom - c.top != oldClient.bottom - oldClient.top)
      wp.flags &= ~SWP_NOSIZE;
  }
  if ((wp.flags & SWP_NOZORDER) == 0) link(*w, wp.hwndInsertAfter);
  if ((wp.flags & SWP_SHOWWINDOW) != 0) w->style |= WS_VISIBLE;
  if ((wp.flags & SWP_HIDEWINDOW) != 0) {
    // Called while the window still has WS_VISIBLE; the bit is cleared right after.
    w16user::windowLeaving(*w, w16user::Leaving::Hidden);
    w->style &= ~WS_VISIBLE;
  }
  bool shown = w16user::visible(*w);
  w16user::repaintAfterChange(*w, oldVisible, wasShown, oldClient, wp.flags);
  w16user::refreshContexts();
  if ((wp.flags & SWP_NOACTIVATE) == 0 && shown && w16user::isTopLevel(*w)) SetActiveWindow(hwnd);
  // Activation may run handlers that destroy the window, so from here on the handle is used and no
  // longer `w`.
  if (IsWindow(hwnd))
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&wp)));
  return TRUE;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr || hwnd == g_desktop || isChildStyle(w->style)) return FALSE;
  // The id field holds the menu of a window that is no child. SWP_FRAMECHANGED then makes
  // SetWindowPos recompute the insets, which makes or removes room for the menu bar.
  w->id = menu;
  return SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

HMENU GetMenu(HWND hwnd) {
  const Window *w = w16user::find(hwnd);
  return w != nullptr && !isChildStyle(w->style) ? w->id : 0;
}

BOOL MoveWindow(HWND hwnd, INT16 x, INT16 y, INT16 width, INT16 height, BOOL repaint) {
  return SetWindowPos(hwnd, 0, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Without SWP_NOACTIVATE this also activates a visible top-level window.
BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void AdjustWindowRect(RECT *rect, DWORD style, BOOL menu) { AdjustWindowRectEx(rect, style, menu, 0); }

// The reverse of clientInParent: from the wanted client area to the window around it. With
// WS_CAPTION and no menu, (0, 0, 100, 50) becomes (-1, -19, 101, 51). Scroll bars are left out, so
// a caller has to add them.
void AdjustWindowRectEx(RECT *rect, DWORD style, BOOL menu, DWORD) {
  if (rect == nullptr) return;
  RECT in = insetsFor(style & ~(WS_VSCROLL | WS_HSCROLL), menu != FALSE);
  *rect = {clamp16(rect->left - in.left), clamp16(rect->top - in.top), clamp16(rect->right + in.right),
           clamp16(rect->bottom + in.bottom)};
}

void GetWindowRect(HWND hwnd, RECT *rect) {
  if (rect == nullptr) return;
  const Window *w = w16user::find(hwnd);
  *rect = w != nullptr ? w16user::screenRect(*w) : RECT{0, 0, 0, 0};
}

void GetClientRect(HWND hwnd, RECT *rect) {
  if (rect == nullptr) return;
  const Window *w = w16user::find(hwnd);
  RECT c = w != nullptr ? clientInParent(*w) : RECT{0, 0, 0, 0};
  *rect = {0, 0, static_cast<INT16>(c.right - c.left), static_cast<INT16>(c.bottom - c.top)};
}

// A handle that finds no window, 0 included, stands for the screen. Points go from the first
// window to the screen and on to the second: (5, 5) in a window with its client origin at (101,
// 69) is (106, 74) on the screen.
void MapWindowPoints(HWND from, HWND to, POINT *points, UINT count) {
  if (points == nullptr) return;
  const Window *a = w16user::find(from);
  const Window *b = w16user::find(to);
  POINT oa = a != nullptr ? clientOrigin(*a) : POINT{0, 0};
  POINT ob = b != nullptr ? clientOrigin(*b) : POINT{0, 0};
  for (UINT i = 0; i < count; ++i) {
    points[i].x = clamp16(points[i].x + oa.x - ob.x);
    points[i].y = clamp16(points[i].y + oa.y - ob.y);
  }
}

void ClientToScreen(HWND hwnd, POINT *point) {
  // Without this check an unknown handle would pass for the screen; the result would be the same,
  // but the rule that such a handle leaves the point alone is plain here.
  if (IsWindow(hwnd)) MapWindowPoints(hwnd, 0, point, 1);
}

void ScreenToClient(HWND hwnd, POINT *point) {
  if (IsWindow(hwnd)) MapWindowPoints(0, hwnd, point, 1);
}

HWND w16user::windowAt(POINT point, const std::vector<HWND> &skip) {
  const Window &desk = desktop();
  if (!inRect(desk.rect, point)) return 0;
  for (HWND h : desk.children) {
    const Window *t = find(h);
    if ((t->style & WS_VISIBLE) == 0 || skipped(skip, h) || !inRect(screenRect(*t), point)) continue;
    // A disabled top-level window does not let the point through, unlike a disabled child in
    // deepestAt. It is returned itself and its children are not searched.
    if ((t->style & WS_DISABLED) == 0 && inRect(clientScreenRect(*t), point))
      if (HWND child = deepestAt(*t, point, skip)) return child;
    return h;
  }
  return desk.hwnd;
}

HWND WindowFromPoint(POINT point) { return w16user::windowAt(point, {}); }

// Takes client coordinates and looks at direct children, hidden and disabled ones included.
// Outside the client area the answer is 0; inside it but on no child, the parent.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
  const Window *p = w16user::find(parent);
  if (p == nullptr) return 0;
  RECT client;
  GetClientRect(parent, &client);
  if (!inRect(client, point)) return 0;
  POINT screen = point;
  ClientToScreen(parent, &screen);
  for (HWND h : p->children)
    if (inRect(w16user::screenRect(*w16user::find(h)), screen)) return h;
  return parent;
}

// ---- Messages ----

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Calls the procedure directly and returns when it is done. The procedure is looked up for each
  // message, so one set with SetWindowLong gets the very next message.
  WNDPROC proc = w16win_Procedure(hwnd);
  return proc != nullptr ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr) return 0;
  void *ptr = reinterpret_cast<void *>(static_cast<uintptr_t>(lParam));
  switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT:
      w->title = ptr != nullptr ? static_cast<const char *>(ptr) : "";
      // The title is drawn in the caption, so the frame is marked for redrawing; without a caption
      // there is nothing to redraw.
      if ((w->style & WS_CAPTION) == WS_CAPTION) w->frameDirty = true;
      return TRUE;
    case WM_GETTEXT: return w16ctl::copyText(w->title, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->title.size());
    case WM_WINDOWPOSCHANGED: return defaultWindowPosChanged(hwnd, static_cast<WINDOWPOS *>(ptr));
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: {
      // The empty pair of calls marks the window as painted; without it the window would keep
      // asking for WM_PAINT.
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Returning 0 says that the background was not erased, which is right for a class without a
      // brush.
      if (w->cls == nullptr || w->cls->wc.hbrBackground == 0) return 0;
      eraseFill(hwnd, static_cast<HDC>(wParam));
      return 1;
    case WM_NCACTIVATE:
      if ((w->style & WS_CAPTION) == WS_CAPTION && w16user::visible(*w)) w->frameDirty = true;
      return TRUE;
    case WM_NCPAINT: w16user::drawFrame(*w); return 0;
    case WM_CTLCOLOR: return GetStockObject(WHITE_BRUSH);
    case WM_NCLBUTTONDOWN: {
      // The words are cast to signed values, since screen coordinates left of or above the display
      // are negative.
      POINT screen{static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))};
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) w16ctl::pressWindowBar(hwnd, static_cast<INT16>(wParam), screen);
      if (wParam == HTMENU) w16ctl::pressMenuBar(hwnd, screen);
      return 0;
    }
    default: return w16user::defInput(hwnd, message, wParam, lParam);
  }
}

// ---- Global atoms ----

namespace {

// One named global atom. The entry lives as long as uses is above zero.
struct Atom {
  std::string name;
  UINT uses;
};
std::map<ATOM, Atom> g_atoms;

// Recognizes names that stand for a number and need no table entry: integer names, and text such
// as "#123". "#12x" is an ordinary name and gives false.
bool integerAtom(const char *name, ATOM *atom) {
  if (W16_IS_INT_NAME(name)) {
    *atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    return true;
  }
  if (name[0] != '#') return false;
  char *end = nullptr;
  unsigned long v = strtoul(name + 1, &end, 10);
  if (end == name + 1 || *end != '\0') return false;
  *atom = v < 0xC000 ? static_cast<ATOM>(v) : 0;
  return true;
}

ATOM findAtom(const char *name) {
  for (const auto &[a, rec] : g_atoms)
    if (strcasecmp(rec.name.c_str(), name) == 0) return a;
  return 0;
}

}  // namespace

ATOM GlobalAddAtom(const char *name) {
  if (name == nullptr) return 0;
  ATOM a = 0;
  if (integerAtom(name, &a)) return a;
  if (name[0] == '\0' || strlen(name) > 255) return 0;
  // Adding a known name, in any case of letters, returns the same atom and counts one more use, so
  // it takes as many deletes to remove it.
  if ((a = findAtom(name)) != 0) {
    g_atoms[a].uses++;
    return a;
  }
  // Takes the lowest free number. The counter is 32 bits wide because a 16-bit one would wrap
  // after 0xFFFF and never end the loop.
  for (uint32_t n = 0xC000; n <= 0xFFFF; ++n)
    if (g_atoms.count(static_cast<ATOM>(n)) == 0) {
      g_atoms[static_cast<ATOM>(n)] = {name, 1};
      return static_cast<ATOM>(n);
    }
  return 0;
}

ATOM GlobalFindAtom(const char *name) {
  if (name == nullptr) return 0;
  ATOM a = 0;
  // Finding an atom leaves its use count alone.
  if (integerAtom(name, &a)) return a;
  return findAtom(name);
}

// Returns 0 on success and the atom itself if it is not in the table. Integer atoms have no entry
// and no count, so for them there is nothing to do.
ATOM GlobalDeleteAtom(ATOM atom) {
  if (atom < 0xC000) return 0;
  auto it = g_atoms.find(atom);
  if (it == g_atoms.end()) return atom;
  if (--it->second.uses == 0) g_atoms.erase(it);
  return 0;
}

UINT GlobalGetAtomName(ATOM atom, char *buffer, INT16 size) {
  if (atom == 0) return 0;
  // Integer atoms have no stored name, so one is made in the form that integerAtom reads back: 5
  // gives "#5".
  if (atom < 0xC000) return static_cast<UINT>(copyText("#" + std::to_string(atom), buffer, size));
  auto it = g_atoms.find(atom);
  return it != g_atoms.end() ? static_cast<UINT>(copyText(it->second.name, buffer, size)) : 0;
}
