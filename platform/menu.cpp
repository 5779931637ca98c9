// menu.cpp: menus, the menu bar a frame draws, and the pop-up windows of
// open menus.
//
// Menus are records under 16-bit handles.  Owner-drawn items are measured
// once (until they change) through the frame that shows them.  Opening
// follows a path of items from the frame's bar: each level highlights its
// item (MF_HILITE, drawn as the selection) and says so with WM_MENUSELECT,
// and a pop-up item opens its menu in a pop-up window of class "#32768"
// that holds the mouse capture while menus are open.  A pick, or a press
// outside every open menu, closes them all; a pick then posts WM_COMMAND.
// One set of menus is open at a time, as there is one user.  A tracked
// pop-up is a set whose first level is the pop-up's window rather than a
// bar; the harness's queued picks stand for the user while it is open.
#include "w16ctl.h"
#include "w16kernel.h"

#include "win16/gdidraw.h"
#include "win16/gdifont.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace {

using w16kernel::TemplateReader;

constexpr INT16 kBarMargin = 8;    // each side of a bar item's text
constexpr INT16 kCheckRoom = 12;   // left of a pop-up item's text
constexpr INT16 kRightRoom = 8;
constexpr INT16 kRow = 18;         // a pop-up string item's height
constexpr INT16 kSeparator = 8;
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_MENUBREAK | MF_MENUBARBREAK;
const char kPopupClass[] = "#32768";

// The id field has two meanings, chosen by MF_POPUP: a command number without it, the handle of
// another entry in g_menus with it. Code that compares commands must test the flag first, since a
// handle can equal a command number.
struct Item {
  UINT flags = 0;  // MF_POPUP, MF_OWNERDRAW, MF_SEPARATOR and the state flags
  UINT id = 0;     // the command, or the pop-up's handle
  std::string text;
  DWORD data = 0;  // an owner-drawn item's
  UINT width = 0, height = 0;  // what WM_MEASUREITEM answered, 0 until asked
};

struct Menu {
  bool popup = false;
  std::vector<Item> items;
};

// A std::map keeps a Menu at the same address while others are added or erased, so pointers from
// menuOf last until that very menu is erased. The items inside are in a vector, and a pointer to
// one of them dies as soon as its menu gains or loses an item.
std::map<HMENU, Menu> g_menus;
HMENU g_lastHandle = 0;

// An open menu: its window, and the frame its messages go to.
struct Open {
  HMENU menu;
  HWND window;  // 0 for the frame's bar
  INT16 hilite; // the highlighted position, -1 for none
};
// A frame of 0 means that no menu is open. Otherwise levels runs from the bar or tracked pop-up at
// the front to the innermost open menu at the back, and that last level is the one highlight,
// popupPlace and pick work on.
struct OpenSet {
  HWND frame = 0;
  std::vector<Open> levels;
};
OpenSet g_open;

// Each TrackPopupMenu call that gets a valid menu and owner takes one entry from the front, even
// when the pop-up then fails to open. An empty queue counts as 0, so the pop-up opens and is
// dismissed.
std::deque<UINT> g_picks;  // the commands the next tracks pick, 0 for none
W16PopupRecord g_track{};

Menu *menuOf(HMENU h) {
  auto it = g_menus.find(h);
  return it != g_menus.end() ? &it->second : nullptr;
}

// Handles are given out by counting on from the last one, not by reusing the lowest free one, so
// the handle of a destroyed menu stays unused until the counter comes round again. Zero is skipped
// because it stands for no menu, here and in the calls that return a handle.
HMENU newMenu(bool popup) {
  for (uint32_t tries = 0; tries < 0xFFFF; ++tries) {
    g_lastHandle = static_cast<HMENU>(g_lastHandle + 1);
    if (g_lastHandle != 0 && g_menus.count(g_lastHandle) == 0) {
      g_menus[g_lastHandle].popup = popup;
      return g_lastHandle;
    }
  }
  return 0;
}

// An item by position or (searching pop-ups depth first) by command.
struct Found {
  HMENU menu = 0;
  int index = -1;
  // Call this only when the Found tests true. The item is looked up afresh at each call, and
  // indexing g_menus with a handle that is not there would add an empty menu under it.
  Item *item() const { return &g_menus[menu].items[static_cast<size_t>(index)]; }
  explicit operator bool() const { return index >= 0; }
};

// This menu's own commands are tried before any pop-up is entered, so with a duplicate id the
// outer item wins even if it stands after the pop-up. Pop-up items never match, as their id is a
// handle. The depth limit ends the search when a menu has been made to contain itself.
Found findCommand(HMENU h, UINT id, int depth = 0) {
  Menu *m = menuOf(h);
  if (m == nullptr || depth > 32) return {};
  for (size_t i = 0; i < m->items.size(); ++i)
    if ((m->items[i].flags & MF_POPUP) == 0 && m->items[i].id == id) return {h, static_cast<int>(i)};
  for (const Item &it : m->items)
    if ((it.flags & MF_POPUP) != 0)
      if (Found f = findCommand(static_cast<HMENU>(it.id), id, depth + 1)) return f;
  return {};
}

Found findItem(HMENU h, UINT position, UINT flags) {
  Menu *m = menuOf(h);
  if (m == nullptr) return {};
  // A position counts only within this one menu, while a command is also searched for in the
  // pop-ups below it. The menu in the result may therefore differ from the one passed in.
  if ((flags & MF_BYPOSITION) != 0) return position < m->items.size() ? Found{h, static_cast<int>(position)} : Found{};
  return findCommand(h, position);
}

// The item a call describes; false for what the stand-in does not build.
bool makeItem(UINT flags, UINT id, const char *text, Item *out) {
  if ((flags & MF_BITMAP) != 0) return false;
  // A pop-up item must name a menu that exists at this moment. It may still be destroyed later, so
  // users of the handle look it up again.
  if ((flags & MF_POPUP) != 0 && menuOf(static_cast<HMENU>(id)) == nullptr) return false;
  Item it;
  // The same argument also carries bits that say how a position is to be read, such as
  // MF_BYPOSITION in InsertMenu. The mask keeps those out of the stored item.
  it.flags = flags & (kStateFlags | MF_POPUP | MF_OWNERDRAW | MF_SEPARATOR);
  it.id = id;
  if ((flags & MF_OWNERDRAW) != 0) {
    // For an owner-drawn item the text argument is a value belonging to the application, handed
    // back in WM_MEASUREITEM and WM_DRAWITEM. It is stored as a number and not read as a string.
    it.data = static_cast<DWORD>(reinterpret_cast<uintptr_t>(text));
  } else if ((flags & MF_SEPARATOR) == 0 && text != nullptr) {
    it.text = text;
  }
  *out = std::move(it);
  return true;
}

// Separators count as disabled, which is how highlight refuses them along with grayed items.
bool disabled(const Item &it) { return (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) != 0; }

INT16 textWidth(HDC hdc, const std::string &t) {
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT draws nothing and stores the extent in the rectangle. As that starts at 0, its
  // right edge is the width.
  DrawText(hdc, t.c_str(), static_cast<INT16>(t.size()), &r, DT_CALCRECT | DT_SINGLELINE);
  return r.right;
}

void measure(HWND frame, Item &it, UINT defaultHeight) {
  // Zero in both sizes means not yet measured. The answer is raised to at least 1 by 1 below, so
  // an application that replies with zeros is still asked only once. ModifyMenu stores a fresh
  // item with zero sizes, which brings the question again.
  if ((it.flags & MF_OWNERDRAW) == 0 || it.width != 0 || it.height != 0) return;
  MEASUREITEMSTRUCT m{ODT_MENU, 0, it.id, 0, defaultHeight, it.data};
  if (frame != 0) w16ctl::sendRecord(frame, WM_MEASUREITEM, 0, &m);
  it.width = std::max<UINT>(m.itemWidth, 1);
  it.height = std::max<UINT>(m.itemHeight, 1);
}

void drawOwnerItem(HWND frame, HMENU menu, const Item &it, HDC hdc, const RECT &r) {
  UINT state = ((it.flags & MF_HILITE) != 0 ? ODS_SELECTED : 0) | ((it.flags & MF_GRAYED) != 0 ? ODS_GRAYED : 0) |
               ((it.flags & MF_DISABLED) != 0 ? ODS_DISABLED : 0) | ((it.flags & MF_CHECKED) != 0 ? ODS_CHECKED : 0);
  // For a menu item the field that otherwise names the control's window holds the menu handle. The
  // whole item is requested on each draw, so the application never gets a request for a change of
  // selection alone.
  DRAWITEMSTRUCT d{ODT_MENU, 0, it.id, ODA_DRAWENTIRE, state, menu, hdc, r, it.data};
  if (frame != 0) w16ctl::sendRecord(frame, WM_DRAWITEM, 0, &d);
}

// Fills an item's rectangle and sets the colours of its text.
void itemColours(HDC hdc, const Item &it, const RECT &r) {
  bool hilite = (it.flags & MF_HILITE) != 0;
  w16ctl::fillSys(hdc, r, hilite ? COLOR_HIGHLIGHT : COLOR_MENU);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor((it.flags & MF_GRAYED) != 0 ? COLOR_GRAYTEXT
                                : hilite                    ? COLOR_HIGHLIGHTTEXT
                                                            : COLOR_MENUTEXT));
}

// The bar's items laid out in window coordinates within `bar`.
std::vector<RECT> barLayout(HWND frame, HMENU h, const RECT &bar, HDC hdc) {
  std::vector<RECT> rects;
  Menu *m = menuOf(h);
  if (m == nullptr) return rects;
  INT16 x = bar.left;
  for (Item &it : m->items) {
    measure(frame, it, static_cast<UINT>(bar.bottom - bar.top));
    // A separator takes no width on the bar but still gets a rectangle, so that index i in the
    // result is item i of the menu. A text 40 wide gives a cell of 40 + 2 * 8 = 56.
    INT16 w = (it.flags & MF_SEPARATOR) != 0  ? 0
              : (it.flags & MF_OWNERDRAW) != 0 ? static_cast<INT16>(it.width)
                                               : static_cast<INT16>(textWidth(hdc, it.text) + 2 * kBarMargin);
    rects.push_back({x, bar.top, static_cast<INT16>(x + w), bar.bottom});
    x = static_cast<INT16>(x + w);
  }
  return rects;
}

// The bar row of a frame in window coordinates (empty when it has none).
RECT barRect(const w16user::Window &w) {
  RECT win = w16user::screenRect(w), client = w16user::clientScreenRect(w);
  // WS_CAPTION is made of the WS_BORDER and WS_DLGFRAME bits together, so the caption test below
  // compares for both while either one is enough for a thin edge. A sizable frame with a caption
  // has its bar start at 4 + 18 = 22 and end where the client area begins.
  int edge = (w.style & WS_THICKFRAME) != 0 ? 4 : ((w.style & (WS_BORDER | WS_DLGFRAME)) != 0 ? 1 : 0);
  int top = edge + ((w.style & WS_CAPTION) == WS_CAPTION ? 18 : 0);
  return {static_cast<INT16>(edge), static_cast<INT16>(top), static_cast<INT16>(win.right - win.left - edge),
          static_cast<INT16>(client.top - win.top)};
}

struct MemoryDC {
  // Members are initialised in order of declaration, so dc must stay ahead of old, which selects
  // the font into it. The destructor puts the former font back before the context is deleted.
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  ~MemoryDC() {
    SelectObject(dc, old);
    DeleteDC(dc);
  }
};

// A pop-up's rows in its client coordinates, and its client size.
std::vector<RECT> popupLayout(HWND frame, HMENU h, SIZE *size) {
  std::vector<RECT> rows;
  Menu *m = menuOf(h);
  MemoryDC mem;
  INT16 width = 0, y = 0;
  if (m != nullptr)
    for (Item &it : m->items) {
      measure(frame, it, kRow);
      INT16 w = (it.flags & MF_OWNERDRAW) != 0 ? static_cast<INT16>(it.width)
                                                : static_cast<INT16>(kCheckRoom + textWidth(mem.dc, it.text) + kRightRoom);
      // Rows are stacked from the top: a string, a separator and a string fill 0 to 18, 18 to 26
      // and 26 to 44. The right edges wait until the loop has found the widest item, so that each
      // row spans the whole menu.
      INT16 hgt = (it.flags & MF_SEPARATOR) != 0   ? kSeparator
                  : (it.flags & MF_OWNERDRAW) != 0 ? static_cast<INT16>(it.height)
                                                   : kRow;
      width = std::max(width, w);
      rows.push_back({0, y, 0, static_cast<INT16>(y + hgt)});
      y = static_cast<INT16>(y + hgt);
    }
  for (RECT &r : rows) r.right = width;
  if (size != nullptr) *size = {width, y};
  return rows;
}

void paintPopup(HWND window, HMENU h) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(window, &ps);
  HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  // Painting, mouse hits and the placing of nested pop-ups all take their rows from popupLayout,
  // so what is drawn and what is hit agree. A change to row sizes belongs there.
  std::vector<RECT> rows = popupLayout(g_open.frame, h, nullptr);
  Menu *m = menuOf(h);
  RECT all = w16ctl::clientRect(window);
  w16ctl::fillSys(hdc, all, COLOR_MENU);
  for (size_t i = 0; m != nullptr && i < rows.size(); ++i) {
    const Item &it = m->items[i];
    const RECT &r = rows[i];
    if ((it.flags & MF_OWNERDRAW) != 0) {
      drawOwnerItem(g_open.frame, h, it, hdc, r);
      continue;
    }
    if ((it.flags & MF_SEPARATOR) != 0) {
      // The line is one pixel high at the middle of the row: a separator from 18 to 26 is drawn
      // from 22 to 23.
      RECT line{r.left, static_cast<INT16>((r.top + r.bottom) / 2), r.right, static_cast<INT16>((r.top + r.bottom) / 2 + 1)};
      w16ctl::fillSys(hdc, line, COLOR_WINDOWFRAME);
      continue;
    }
    itemColours(hdc, it, r);
    if ((it.flags & MF_CHECKED) != 0) {
      SetBkColor(hdc, GetSysColor((it.flags & MF_HILITE) != 0 ? COLOR_HIGHLIGHT : COLOR_MENU));
      w16ctl::drawCheckMark(hdc, static_cast<INT16>(r.left + 2), static_cast<INT16>(r.top + (r.bottom - r.top - 8) / 2));
    }
    RECT text{static_cast<INT16>(r.left + kCheckRoom), r.top, r.right, r.bottom};
    DrawText(hdc, it.text.c_str(), static_cast<INT16>(it.text.size()), &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  }
  SelectObject(hdc, oldFont);
  EndPaint(window, &ps);
}

void redrawBar(HWND frame) {
  if (w16user::Window *w = w16user::find(frame)) {
    // Nothing is painted here. The window is only marked, and a hidden window is left unmarked.
    if (w16user::visible(*w)) w->frameDirty = true;
  }
}

void setHilite(Open &level, INT16 position) {
  Menu *m = menuOf(level.menu);
  if (m == nullptr || level.hilite == position) return;
  // The old position is checked against the present item count because the menu may have shrunk
  // since it was highlighted. The new position is not checked, so callers must pass -1 or a valid
  // index, as highlight does.
  if (level.hilite >= 0 && static_cast<size_t>(level.hilite) < m->items.size())
    m->items[static_cast<size_t>(level.hilite)].flags &= ~MF_HILITE;
  level.hilite = position;
  if (position >= 0) m->items[static_cast<size_t>(position)].flags |= MF_HILITE;
  if (level.window != 0) {
    // No erase is asked for, as paintPopup fills the whole client area itself. The popupProc reply
    // to WM_ERASEBKGND fits with this.
    InvalidateRect(level.window, nullptr, FALSE);
  } else {
    redrawBar(g_open.frame);
  }
}

void closeAll() {
  if (g_open.frame == 0) return;
  HWND frame = g_open.frame;
  // The levels are moved out and g_open is reset before any window is destroyed or message sent.
  // Code that runs during those calls then finds no menu open, and a nested closeAll returns at
  // once instead of destroying the same windows twice.
  std::vector<Open> levels = std::move(g_open.levels);
  g_open = OpenSet{};
  // Windows go innermost first. The highlight is stored in the menu's items and would outlive the
  // window, so it is cleared here, or the item would show as selected the next time its menu
  // opens.
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    if (Menu *m = menuOf(it->menu))
      for (Item &item : m->items) item.flags &= ~MF_HILITE;
    if (it->window != 0) DestroyWindow(it->window);
  }
  redrawBar(frame);
  // The pair of 0xFFFF flags and a zero menu is how WM_MENUSELECT tells a frame that its menu has
  // closed. The frame may have been destroyed in the meantime, hence the test.
  if (IsWindow(frame)) SendMessage(frame, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
}

// Highlights the item at `position` of the innermost open menu, opening
// its pop-up when it has one; false when the position is bad or disabled.
bool highlight(INT16 position, POINT popupAt) {
  Open &level = g_open.levels.back();
  Menu *m = menuOf(level.menu);
  if (m == nullptr || position < 0 || static_cast<size_t>(position) >= m->items.size()) return false;
  // The item is copied because the messages sent below run the frame's own code, which may change
  // or destroy this menu and leave a reference dangling.
  Item it = m->items[static_cast<size_t>(position)];
  if (disabled(it)) return false;
  setHilite(level, position);
  HWND frame = g_open.frame;
  HMENU holder = level.menu;
  UINT flags = (it.flags | MF_HILITE) & 0xFFFF;
  SendMessage(frame, WM_MENUSELECT, static_cast<WPARAM>(it.id), MAKELONG(flags, holder));
  // The frame's handler may have closed the menus during the message, so success for a command
  // means that the set still belongs to this frame. Callers rely on that when they go on to read
  // the innermost level.
  if ((it.flags & MF_POPUP) == 0 || g_open.frame != frame) return g_open.frame == frame;
  HMENU sub = static_cast<HMENU>(it.id);
  // The frame gets this message before the pop-up is measured, so items it adds, removes or
  // changes in reply are counted in the window's size. It may also destroy the pop-up or close
  // everything, which the next line checks.
  SendMessage(frame, WM_INITMENUPOPUP, sub, MAKELONG(position, 0));
  if (g_open.frame != frame || !IsMenu(sub)) return false;
  SIZE size;
  popupLayout(frame, sub, &size);
  HWND window = CreateWindow(kPopupClass, "", WS_POPUP | WS_BORDER, popupAt.x, popupAt.y,
                             static_cast<INT16>(size.cx + 2), static_cast<INT16>(size.cy + 2), frame, 0, 0, nullptr);
  if (window == 0) return false;
  // The level is added before the window is shown, because popupProc finds the menu to paint by
  // looking for its window among the levels. Adding it may move the vector's storage, so the level
  // reference taken at the top must not be used after this.
  g_open.levels.push_back({sub, window, -1});
  ShowWindow(window, SW_SHOWNA);
  SetCapture(window);
  return true;
}

// Where the pop-up of the item at `position` of the innermost level opens.
POINT popupPlace(INT16 position) {
  const Open &level = g_open.levels.back();
  // Bar cells are in window coordinates, so the window's origin is added: a window at left 100
  // with a cell at 40 opens its pop-up at 140, under the cell. A nested pop-up opens at the right
  // edge of its parent, level with its row.
  if (level.window == 0) {
    w16user::Window *w = w16user::find(g_open.frame);
    if (w == nullptr) return {0, 0};
    RECT win = w16user::screenRect(*w), bar = barRect(*w);
    MemoryDC mem;
    std::vector<RECT> items = barLayout(g_open.frame, level.menu, bar, mem.dc);
    RECT r = static_cast<size_t>(position) < items.size() ? items[static_cast<size_t>(position)] : bar;
    return {static_cast<INT16>(win.left + r.left), static_cast<INT16>(win.top + r.bottom)};
  }
  std::vector<RECT> rows = popupLayout(g_open.frame, level.menu, nullptr);
  RECT wr;
  GetWindowRect(level.window, &wr);
  INT16 top = static_cast<size_t>(position) < rows.size() ? rows[static_cast<size_t>(position)].top : 0;
  return {wr.right, static_cast<INT16>(wr.top + top)};
}

bool begin(HWND frame) {
  closeAll();
  HMENU bar = GetMenu(frame);
  if (menuOf(bar) == nullptr) return false;
  g_open.frame = frame;
  g_open.levels.push_back({bar, 0, -1});
  SendMessage(frame, WM_INITMENU, bar, 0);
  // The WM_INITMENU handler may close the menus again, so callers must not touch the levels after
  // a false result.
  return g_open.frame == frame;
}

// Picks the highlighted item of the innermost level: closes and posts it.
void pick() {
  Open &level = g_open.levels.back();
  const Item &it = menuOf(level.menu)->items[static_cast<size_t>(level.hilite)];
  // The frame and the command are read out first, because closeAll empties g_open and the level
  // reference with it. The command is posted, so it is handled after the menus are gone.
  HWND frame = g_open.frame;
  UINT id = it.id;
  closeAll();
  PostMessage(frame, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

bool highlightedIsCommand() {
  const Open &level = g_open.levels.back();
  const Menu *m = menuOf(level.menu);
  // When highlight has just opened a pop-up, the innermost level is the new one with nothing
  // highlighted, so this is false. That is how callers tell an opened pop-up from a command ready
  // to be picked.
  return m != nullptr && level.hilite >= 0 && (m->items[static_cast<size_t>(level.hilite)].flags & MF_POPUP) == 0;
}

// ---- The mouse in open menus ----

// The open level and item under a screen point; false outside every menu.
bool itemAt(POINT screen, size_t *levelIndex, INT16 *position) {
  // The search runs from the innermost level outwards, so where pop-ups overlap the one opened
  // last gets the point. The bar has no window of its own and is skipped.
  for (size_t i = g_open.levels.size(); i-- > 0;) {
    const Open &level = g_open.levels[i];
    if (level.window == 0) continue;
    RECT wr;
    GetWindowRect(level.window, &wr);
    if (!PtInRect(&wr, screen)) continue;
    POINT p = screen;
    ScreenToClient(level.window, &p);
    std::vector<RECT> rows = popupLayout(g_open.frame, level.menu, nullptr);
    *levelIndex = i;
    *position = -1;
    for (size_t k = 0; k < rows.size(); ++k)
      if (PtInRect(&rows[k], p)) *position = static_cast<INT16>(k);
    return true;
  }
  return false;
}

void popupMouse(HWND window, UINT message, LPARAM lParam) {
  POINT p{static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))};
  // The captured window receives the mouse even over other pop-ups, so the point is taken to
  // screen coordinates and looked up in all levels. It may be negative in client coordinates,
  // which is why both halves are cast to signed values first.
  ClientToScreen(window, &p);
  size_t levelIndex = 0;
  INT16 position = -1;
  if (!itemAt(p, &levelIndex, &position)) {
    if (message == WM_LBUTTONDOWN) closeAll();
    return;
  }
  if (message != WM_LBUTTONUP || position < 0) return;
  // Levels deeper than the one hit are closed, which makes that level the innermost, as highlight
  // needs. With a bar and two pop-ups open, a release in the first pop-up (index 1) destroys the
  // second. The bar is never removed, since itemAt does not report it.
  while (g_open.levels.size() > levelIndex + 1) {
    DestroyWindow(g_open.levels.back().window);
    g_open.levels.pop_back();
  }
  // The capture was with the innermost window, which may just have been destroyed, so it goes to
  // the level that was hit.
  SetCapture(g_open.levels.back().window);
  if (!highlight(position, popupPlace(position))) return;
  if (highlightedIsCommand()) pick();
}

LRESULT popupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      for (const Open &level : g_open.levels)
        if (level.window == hwnd) {
          paintPopup(hwnd, level.menu);
          return 0;
        }
      break;
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: popupMouse(hwnd, message, lParam); return 0;
    case WM_ERASEBKGND: return 1;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Highlights the items along a path of positions from the innermost open
// level and picks the last (unless keepOpen); false, with everything
// closed, when the path cannot be followed (see harness.h).
bool follow(HWND frame, const UINT *positions, UINT count, bool keepOpen) {
  for (UINT i = 0; i < count; ++i) {
    if (g_open.frame != frame) return false;
    // The limit keeps a large position from turning negative in the cast: 40000 becomes 32767,
    // which highlight then checks against the item count.
    INT16 position = static_cast<INT16>(std::min<UINT>(positions[i], 0x7FFF));
    bool last = i + 1 == count;
    // A path fails if an item cannot be highlighted, if a command comes before its end, or if it
    // ends on a pop-up with nothing to pick. With keepOpen it may end on either kind. The count
    // must be at least 1, since pick needs a highlighted item.
    if (!highlight(position, popupPlace(position)) || (!last && highlightedIsCommand()) ||
        (last && !keepOpen && !highlightedIsCommand())) {
      closeAll();
      return false;
    }
  }
  if (!keepOpen) pick();
  return true;
}

// Opens a tracked pop-up in its window at a point aligned as TPM_ flags
// say, kept on the screen.
bool openTracked(HWND owner, HMENU menu, INT16 x, INT16 y, UINT flags) {
  SIZE size;
  popupLayout(owner, menu, &size);
  int width = size.cx + 2, height = size.cy + 2;
  // With x at 300 and a width of 102, the left edge is 198 for right alignment and 249 for
  // centring.
  int left = (flags & TPM_RIGHTALIGN) != 0    ? x - width
             : (flags & TPM_CENTERALIGN) != 0 ? x - width / 2
                                              : x;
  const RECT &screen = w16user::desktop().rect;
  // The inner maximum keeps the upper bound from falling below 0, which std::clamp does not allow.
  // A pop-up wider than the screen thus starts at its left edge.
  left = std::clamp(left, 0, std::max(0, screen.right - width));
  int top = std::clamp(static_cast<int>(y), 0, std::max(0, screen.bottom - height));
  HWND window = CreateWindow(kPopupClass, "", WS_POPUP | WS_BORDER, static_cast<INT16>(left),
                             static_cast<INT16>(top), static_cast<INT16>(width),
                             static_cast<INT16>(height), owner, 0, 0, nullptr);
  if (window == 0) return false;
  g_open.frame = owner;
  g_open.levels.push_back({menu, window, -1});
  ShowWindow(window, SW_SHOWNA);
  SetCapture(window);
  return true;
}

// Appends the template's items up to the one marked MF_END; false for a
// template that ends first or nests too deep.
bool readItems(TemplateReader &r, HMENU into, int depth) {
  // MF_END has the same bit as MF_HILITE, so the mask leaves it out. Otherwise makeItem would
  // store the last item of each template menu as highlighted.
  constexpr WORD kState = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK;
  if (depth > 32) return false;
  for (;;) {
    WORD option = 0, id = 0;
    std::string text;
    if (!r.word(&option)) return false;
    bool popup = (option & MF_POPUP) != 0;
    // A pop-up entry has no id word: its text follows the option word directly, and its own items
    // come next. Reading an id there would shift everything after it.
    if ((!popup && !r.word(&id)) || !r.text(&text)) return false;
    if (popup) {
      HMENU sub = CreatePopupMenu();
      // The pop-up joins its parent only after it has been read in full. Until then destroying the
      // parent would not reach it, so a failure destroys it here; a handle of 0 is simply refused
      // by DestroyMenu.
      if (sub == 0 || !readItems(r, sub, depth + 1)) {
        DestroyMenu(sub);
        return false;
      }
      AppendMenu(into, MF_POPUP | (option & kState), sub, text.c_str());
    } else if ((option & MF_SEPARATOR) != 0 || (id == 0 && text.empty())) {
      AppendMenu(into, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenu(into, MF_STRING | (option & kState), id, text.c_str());
    }
    // The mark is tested after the nested items have been read, with the option word of this
    // level. The end of an inner menu therefore does not end the outer one.
    if ((option & MF_END) != 0) return true;
  }
}

HMENU buildMenu(const BYTE *data, const BYTE *end) {
  TemplateReader r{data, end};
  WORD version = 0, offset = 0;
  // Only version 0 is accepted. The offset counts further header bytes between these two words and
  // the first item.
  if (!r.word(&version) || !r.word(&offset) || version != 0 || !r.room(offset)) return 0;
  r.p += offset;
  HMENU menu = CreateMenu();
  if (menu != 0 && !readItems(r, menu, 0)) {
    DestroyMenu(menu);
    return 0;
  }
  return menu;
}

}  // namespace

// ---- Shared with the other modules ----

void w16ctl::drawMenuBar(HDC windowDC, const w16user::Window &w, const RECT &r) {
  fillSys(windowDC, r, COLOR_MENU);
  // A frame's window record keeps the menu handle in its id field.
  HMENU h = static_cast<HMENU>(w.id);
  Menu *m = menuOf(h);
  if (m == nullptr) return;
  HGDIOBJ oldFont = SelectObject(windowDC, GetStockObject(SYSTEM_FONT));
  std::vector<RECT> rects = barLayout(w.hwnd, h, r, windowDC);
  for (size_t i = 0; i < rects.size() && i < m->items.size(); ++i) {
    const Item &it = m->items[i];
    RECT cell = rects[i];
    if (cell.right <= cell.left) continue;
    if ((it.flags & MF_OWNERDRAW) != 0) {
      drawOwnerItem(w.hwnd, h, it, windowDC, cell);
      continue;
    }
    itemColours(windowDC, it, cell);
    DrawText(windowDC, it.text.c_str(), static_cast<INT16>(it.text.size()), &cell, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  }
  SelectObject(windowDC, oldFont);
}

void w16ctl::pressMenuBar(HWND hwnd, POINT screen) {
  w16user::Window *w = w16user::find(hwnd);
  if (w == nullptr || menuOf(static_cast<HMENU>(w->id)) == nullptr) return;
  RECT win = w16user::screenRect(*w), bar = barRect(*w);
  MemoryDC mem;
  std::vector<RECT> items = barLayout(hwnd, static_cast<HMENU>(w->id), bar, mem.dc);
  POINT p{static_cast<INT16>(screen.x - win.left), static_cast<INT16>(screen.y - win.top)};
  for (size_t i = 0; i < items.size(); ++i) {
    if (!PtInRect(&items[i], p)) continue;
    // The set is opened only once an item has been hit, so a press on the empty part of the bar
    // sends no messages. It must come before popupPlace, which reads the innermost level.
    if (!begin(hwnd)) return;
    if (!highlight(static_cast<INT16>(i), popupPlace(static_cast<INT16>(i)))) {
      closeAll();
    } else if (highlightedIsCommand()) {
      pick();
    }
    return;
  }
}


bool w16ctl::pickMenuPath(HWND frame, const UINT *positions, UINT count, bool keepOpen) {
  if (positions == nullptr || count == 0 || !begin(frame)) return false;
  return follow(frame, positions, count, keepOpen);
}

// The path must come in empty, as its length also serves as the depth that stops endless nesting.
// Positions are added on the way down and taken off where a branch fails: a command third in the
// pop-up that is second on the bar gives 1, 2. Items are tried strictly in order, so for a
// duplicate id the result may differ from findCommand's.
bool w16ctl::commandPath(HMENU menu, UINT id, std::vector<UINT> *path) {
  Menu *m = menuOf(menu);
  if (m == nullptr || path->size() > 32) return false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item &it = m->items[i];
    path->push_back(static_cast<UINT>(i));
    if ((it.flags & MF_POPUP) == 0 ? it.id == id : commandPath(static_cast<HMENU>(it.id), id, path)) return true;
    path->pop_back();
  }
  return false;
}

void w16ctl::closeMenus() { closeAll(); }

// The result is 0 both for a menu that is not open and for one open as a frame's bar, which has no
// window.
HWND w16ctl::menuWindow(HMENU menu) {
  for (const Open &level : g_open.levels)
    if (level.menu == menu) return level.window;
  return 0;
}

DWORD w16ctl::menuItemData(HMENU menu, UINT position) {
  Found f = findItem(menu, position, MF_BYPOSITION);
  return f ? f.item()->data : 0;
}

void w16ctl::windowGone(HWND hwnd, HMENU menu) {
  // Menus are closed before the menu is destroyed, so closeAll can still find the items and clear
  // their highlights.
  if (g_open.frame == hwnd) closeAll();
  if (menuOf(menu) != nullptr) DestroyMenu(menu);
}

// This must run before the first menu opens, since highlight and openTracked create their windows
// from this class.
void w16ctl::registerMenuWindow() {
  registerSystemClass(kPopupClass, popupProc, CS_SAVEBITS, IDC_ARROW);
}

// ---- The calls ----

HMENU CreateMenu(void) { return newMenu(false); }
HMENU CreatePopupMenu(void) { return newMenu(true); }
BOOL IsMenu(HMENU menu) { return menuOf(menu) != nullptr ? TRUE : FALSE; }

BOOL DestroyMenu(HMENU menu) {
  Menu *m = menuOf(menu);
  if (m == nullptr) return FALSE;
  std::vector<Item> items = std::move(m->items);
  // The menu is erased before its pop-ups are destroyed, so if one of them leads back to it the
  // nested call finds nothing and the recursion ends. Its items are moved out beforehand, as
  // erasing frees them.
  g_menus.erase(menu);
  for (const Item &it : items)
    if ((it.flags & MF_POPUP) != 0) DestroyMenu(static_cast<HMENU>(it.id));
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT id, const char *item) {
  Menu *m = menuOf(menu);
  Item it;
  if (m == nullptr || !makeItem(flags, id, item, &it)) return FALSE;
  m->items.push_back(std::move(it));
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, const char *item) {
  Menu *m = menuOf(menu);
  Item it;
  if (m == nullptr || !makeItem(flags, id, item, &it)) return FALSE;
  if ((flags & MF_BYPOSITION) != 0) {
    // A position past the end is cut to the item count, so 0xFFFF appends.
    size_t at = std::min<size_t>(position, m->items.size());
    m->items.insert(m->items.begin() + static_cast<long>(at), std::move(it));
    return TRUE;
  }
  Found f = findCommand(menu, position);
  if (!f) return FALSE;
  auto &items = g_menus[f.menu].items;
  // The new item goes before the command that was found, in the menu that holds it, which may be a
  // nested pop-up and not the menu passed in.
  items.insert(items.begin() + f.index, std::move(it));
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, const char *item) {
  Found f = findItem(menu, position, flags);
  Item it;
  if (!f || !makeItem(flags, id, item, &it)) return FALSE;
  // The old item is kept so that its pop-up can be destroyed once it has been replaced, but not
  // when the new item names the same pop-up, for instance to change only its text.
  Item old = *f.item();
  *f.item() = std::move(it);
  if ((old.flags & MF_POPUP) != 0 && ((flags & MF_POPUP) == 0 || old.id != id)) DestroyMenu(static_cast<HMENU>(old.id));
  return TRUE;
}

namespace {

BOOL take(HMENU menu, UINT position, UINT flags, bool destroy) {
  Found f = findItem(menu, position, flags);
  if (!f) return FALSE;
  Item old = *f.item();
  auto &items = g_menus[f.menu].items;
  items.erase(items.begin() + f.index);
  // RemoveMenu leaves the detached pop-up alive under its handle, for the caller to attach
  // elsewhere or destroy, while DeleteMenu destroys it with everything below it.
  if (destroy && (old.flags & MF_POPUP) != 0) DestroyMenu(static_cast<HMENU>(old.id));
  return TRUE;
}

}  // namespace

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return take(menu, position, flags, false); }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return take(menu, position, flags, true); }

INT16 EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  Found f = findItem(menu, id, flags);
  if (!f) return -1;
  Item *it = f.item();
  INT16 old = static_cast<INT16>(it->flags & (MF_GRAYED | MF_DISABLED));
  // The one flags argument gives both the way to look up the item and its new state, so only the
  // two state bits are taken from it. Nothing is redrawn here; a visible bar needs DrawMenuBar.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

INT16 CheckMenuItem(HMENU menu, UINT id, UINT flags) {
  Found f = findItem(menu, id, flags);
  if (!f) return -1;
  Item *it = f.item();
  INT16 old = static_cast<INT16>(it->flags & MF_CHECKED);
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  Found f = findItem(menu, id, flags);
  if (!f) return static_cast<UINT>(-1);
  const Item *it = f.item();
  if ((it->flags & MF_POPUP) == 0) return it->flags;
  const Menu *sub = menuOf(static_cast<HMENU>(it->id));
  UINT n = sub != nullptr ? static_cast<UINT>(std::min<size_t>(sub->items.size(), 0xFF)) : 0;
  // A pop-up reports its item count in the high byte and its flags in the low one: three items
  // under a grayed pop-up give 0x311. The count stops at 255 to stay within its byte.
  return static_cast<UINT>((n << 8) | (it->flags & 0xFF));
}

INT16 GetMenuItemCount(HMENU menu) {
  const Menu *m = menuOf(menu);
  return m != nullptr ? static_cast<INT16>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, INT16 position) {
  Found f = position >= 0 ? findItem(menu, static_cast<UINT>(position), MF_BYPOSITION) : Found{};
  if (!f || (f.item()->flags & MF_POPUP) != 0) return static_cast<UINT>(-1);
  return (f.item()->flags & MF_SEPARATOR) != 0 ? 0 : f.item()->id;
}

HMENU GetSubMenu(HMENU menu, INT16 position) {
  Found f = position >= 0 ? findItem(menu, static_cast<UINT>(position), MF_BYPOSITION) : Found{};
  return f && (f.item()->flags & MF_POPUP) != 0 ? static_cast<HMENU>(f.item()->id) : 0;
}

INT16 GetMenuString(HMENU menu, UINT id, char *buffer, INT16 size, UINT flags) {
  Found f = findItem(menu, id, flags);
  if (!f || buffer == nullptr || size <= 0) return 0;
  return static_cast<INT16>(w16ctl::copyText(f.item()->text, static_cast<WPARAM>(size),
                                             static_cast<LPARAM>(reinterpret_cast<uintptr_t>(buffer))));
}

void DrawMenuBar(HWND hwnd) { redrawBar(hwnd); }

UINT w16_MenuCount(void) { return static_cast<UINT>(g_menus.size()); }

BOOL TrackPopupMenu(HMENU menu, UINT flags, INT16 x, INT16 y, INT16, HWND owner, const RECT *) {
  if (menuOf(menu) == nullptr || !IsWindow(owner)) return FALSE;
  UINT wanted = 0;
  if (!g_picks.empty()) {
    wanted = g_picks.front();
    g_picks.pop_front();
  }
  closeAll();
  SendMessage(owner, WM_INITMENUPOPUP, menu, 0);
  // The owner's handler may have destroyed the menu or the owner itself, so both are checked again
  // before a window is made.
  if (menuOf(menu) == nullptr || !IsWindow(owner) || !openTracked(owner, menu, x, y, flags))
    return FALSE;
  RECT shown{};
  GetWindowRect(g_open.levels.back().window, &shown);
  g_track = {g_track.tracks + 1, menu, owner, {x, y}, flags, shown, 0};
  std::vector<UINT> path;
  // The queued command is turned into positions and followed like a user's choice, so the owner
  // gets the same WM_MENUSELECT and WM_INITMENUPOPUP messages. If it is missing or disabled the
  // pop-up is dismissed, and the call still returns TRUE because it was shown.
  if (wanted != 0 && w16ctl::commandPath(menu, wanted, &path) &&
      follow(owner, path.data(), static_cast<UINT>(path.size()), false)) {
    g_track.lastPicked = wanted;
  } else {
    closeAll();
  }
  return TRUE;
}

HMENU LoadMenu(HINSTANCE module, const char *name) {
  const W16Resource *r =
      w16kernel::findIn(w16kernel::moduleTable(module), w16kernel::kRtMenu, name);
  return r != nullptr ? buildMenu(r->data, r->data + r->size) : 0;
}

HMENU LoadMenuIndirect(const void *menuTemplate) {
  return menuTemplate != nullptr ? buildMenu(static_cast<const BYTE *>(menuTemplate), nullptr) : 0;
}

void w16_PickNextPopupCommand(UINT id) { g_picks.push_back(id); }

W16PopupRecord w16_PopupRecord(void) { return g_track; }
