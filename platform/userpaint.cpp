// userpaint.cpp: update regions, visible regions, window contexts and scrolling.
#include "w16ctl.h"
#include "w16user.h"

#include <algorithm>
#include <optional>

using w16gdi::Rects;
using w16user::Window;

namespace {

// A context given out over a window, so that it follows the window.
struct HeldContext {
  HDC hdc;
  HWND hwnd;
  // True for the client area, false for the whole window with its frame; it decides both the
  // origin and the visible area.
  bool client;
  std::optional<Rects> paintArea;  // BeginPaint's: the update it drew, client coordinates
};
// hold adds to this list and ReleaseDC takes away. A screen context from GetDC(0) is not in it.
std::vector<HeldContext> g_held;

Rects rectRgn(const RECT &r) { return w16gdi::rectRegion(r.left, r.top, r.right, r.bottom); }
Rects sub(const Rects &a, const Rects &b) { return w16gdi::combine(a, b, RGN_DIFF); }
Rects both(const Rects &a, const Rects &b) { return w16gdi::combine(a, b, RGN_AND); }
Rects either(const Rects &a, const Rects &b) { return w16gdi::combine(a, b, RGN_OR); }

// Edges are exclusive, so rectangles that only touch, such as 0 to 10 and 10 to 20, do not
// overlap.
bool overlaps(const RECT &a, const RECT &b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The children are listed from front to back, so those before self lie above it and the loop can
// stop there. Hidden ones cover nothing.
void subtractWindowsAbove(Rects &area, const Window &parent, HWND self) {
  for (HWND h : parent.children) {
    if (h == self || area.empty()) return;
    const Window *s = w16user::find(h);
    if (s == nullptr || (s->style & WS_VISIBLE) == 0) continue;
    RECT r = w16user::screenRect(*s);
    // Comparing with the bounding box first spares a region operation for windows that are nowhere
    // near.
    if (overlaps(r, w16gdi::boundingBox(area))) area = sub(area, rectRgn(r));
  }
}

POINT clientOrigin(const Window &w) {
  RECT c = w16user::clientScreenRect(w);
  return {c.left, c.top};
}

// Adds the part of a screen area that falls in the window to its update
// region (client part) or its frame flag (non-client part).
void addUpdate(Window &w, const Rects &screenArea, bool erase) {
  Rects whole = both(screenArea, rectRgn(w16user::screenRect(w)));
  if (whole.empty()) return;
  Rects client = both(whole, rectRgn(w16user::clientScreenRect(w)));
  // Something of the area lies outside the client part, so the frame has to be drawn again.
  if (!sub(whole, client).empty()) w.frameDirty = true;
  if (client.empty()) return;
  POINT o = clientOrigin(w);
  // Kept in client coordinates, so the update region stays right when the window moves.
  w.update = either(w.update, w16gdi::offsetRects(client, -o.x, -o.y));
  // Only ever switched on here: a later request without erasing must not cancel an earlier one
  // with it.
  if (erase) w.erase = true;
}

void invalidateTree(Window &w, const Rects &screenArea, bool erase) {
  addUpdate(w, screenArea, erase);
  // Such a window's drawing leaves its children out, so invalidating it does not reach them.
  if ((w.style & WS_CLIPCHILDREN) != 0) return;
  std::vector<HWND> kids = w.children;
  for (HWND h : kids)
    if (Window *c = w16user::find(h); c != nullptr && (c->style & WS_VISIBLE) != 0)
      invalidateTree(*c, screenArea, erase);
}

// Exposes a screen area in the shown descendants of `w` it reaches; a
// window the area misses hides nothing of it in its children either.
void exposeIn(const Window &w, const Rects &area, const RECT &box) {
  std::vector<HWND> kids = w.children;
  for (HWND h : kids) {
    Window *c = w16user::find(h);
    if (c == nullptr || (c->style & WS_VISIBLE) == 0 || !overlaps(w16user::screenRect(*c), box)) continue;
    // Limited to what can be seen of the child, so covered parts are not painted for nothing.
    Rects shown = both(area, w16user::visibleRegion(*c, false));
    if (!shown.empty()) addUpdate(*c, shown, true);
    // The full area is passed down, not shown: a child with WS_CLIPCHILDREN has its own children
    // cut out of shown, and they would be missed.
    exposeIn(*c, area, box);
  }
}

Rects clientArea(const Window &w) {
  RECT r;
  GetClientRect(w.hwnd, &r);
  return rectRgn(r);
}

void fillDesktop(const Rects &screenArea) {
  Rects shown = both(screenArea, w16user::visibleRegion(w16user::desktop(), true));
  if (shown.empty()) return;
  HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BACKGROUND));
  HDC hdc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  for (const RECT &r : shown) FillRect(hdc, &r, brush);
  DeleteDC(hdc);
  DeleteObject(brush);
}

// Works out afresh where a context draws and what it may touch. Contexts whose window is gone are
// left as they are.
void setArea(const HeldContext &held) {
  Window *w = w16user::find(held.hwnd);
  w16gdi::DC *dc = w16gdi::findDC(held.hdc);
  if (w == nullptr || dc == nullptr) return;
  Rects area = w16user::visibleRegion(*w, held.client);
  RECT origin = held.client ? w16user::clientScreenRect(*w) : w16user::screenRect(*w);
  // The paint area is in client coordinates and the visible region in screen ones, so it is
  // shifted before the two are cut together.
  if (held.paintArea) area = both(area, w16gdi::offsetRects(*held.paintArea, origin.left, origin.top));
  dc->origin = {origin.left, origin.top};
  dc->visible = area;
}

HDC hold(HWND hwnd, bool client, std::optional<Rects> paintArea) {
  HDC hdc = w16_CreateDeviceDC(0, 0, 0);
  // No entry is made for a failed context, so the list holds no handle of 0.
  if (hdc == 0) return 0;
  g_held.push_back({hdc, hwnd, client, std::move(paintArea)});
  setArea(g_held.back());
  return hdc;
}

// A handle that is not a region counts as an empty one.
Rects regionRects(HRGN region) {
  auto *r = w16gdi::find<w16gdi::Region>(region, w16gdi::Kind::Region);
  return r != nullptr ? r->rects : Rects{};
}

void setRegion(HRGN region, const Rects &rects) {
  if (auto *r = w16gdi::find<w16gdi::Region>(region, w16gdi::Kind::Region)) r->rects = rects;
}

// An empty or inverted rectangle is skipped, as happens when a window is smaller than its frame.
void drawEdgeFill(HDC hdc, const RECT &r, INT16 colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = CreateSolidBrush(GetSysColor(colour));
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

// Moves the pixels of a device area by (dx, dy) through a copy, so that
// overlapping source and destination read the old pixels.
void movePixels(w16gdi::Surface &s, const Rects &dest, int dx, int dy) {
  std::vector<uint32_t> old = s.pixels;
  for (const RECT &r : dest)
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (s.contains(x, y) && s.contains(x - dx, y - dy))
          s.at(x, y) = old[static_cast<size_t>(y - dy) * s.width + (x - dx)];
}

// WM_PALETTECHANGED to every top-level window, wParam the window whose
// context realized the palette (0 for another context).  A window that
// realizes its own palette while handling it does not start another round.
bool g_telling = false;

void tellPaletteChanged(HDC hdc) {
  // Realizing a palette in a handler leads back here; the flag breaks that loop.
  if (g_telling) return;
  g_telling = true;
  HWND by = 0;
  for (const HeldContext &held : g_held)
    if (held.hdc == hdc) by = held.hwnd;
  // A copy, because handlers may create or destroy windows; those gone by their turn are skipped.
  std::vector<HWND> tops = w16user::desktop().children;
  for (HWND h : tops)
    if (IsWindow(h)) SendMessage(h, WM_PALETTECHANGED, by, 0);
  g_telling = false;
}

// USER hears of palette changes from the moment the library is loaded.
[[maybe_unused]] const bool g_hooked = (w16gdi::systemPaletteChanged = tellPaletteChanged, true);

}  // namespace

// ---- Shared with USER's other modules ----

Rects w16user::visibleRegion(const Window &w, bool client) {
  // A window that is not shown has no visible region at all.
  if (!visible(w)) return {};
  Rects area = rectRgn(client ? clientScreenRect(w) : screenRect(w));
  if ((w.style & WS_CLIPCHILDREN) != 0)
    for (HWND h : w.children)
      if (const Window *c = find(h); c != nullptr && (c->style & WS_VISIBLE) != 0)
        area = sub(area, rectRgn(screenRect(*c)));
  // Climbs to the desktop. At each step the area is cut to the parent's client area, and the
  // windows in front are taken out if this one is top-level or clips its siblings. An ancestor
  // that is covered therefore hides its children too.
  for (const Window *a = &w; a->parent != 0; a = find(a->parent)) {
    const Window &p = *find(a->parent);
    // The desktop is the one parent without a parent of its own, and its whole rectangle counts.
    area = both(area, rectRgn(p.parent == 0 ? p.rect : clientScreenRect(p)));
    if (isTopLevel(*a) || (a->style & WS_CLIPSIBLINGS) != 0) subtractWindowsAbove(area, p, a->hwnd);
  }
  return area;
}

void w16user::exposeScreen(const Rects &screenArea) {
  if (screenArea.empty()) return;
  // The background is painted at once, while windows are only marked and paint later over it.
  fillDesktop(screenArea);
  exposeIn(desktop(), screenArea, w16gdi::boundingBox(screenArea));
}

// Decides how much to repaint after a window was moved, sized, shown, hidden or raised. What it no
// longer covers goes to the windows behind; then it repaints either as a whole, or only where it
// was uncovered or has grown.
void w16user::repaintAfterChange(Window &w, const Rects &oldVisible, bool wasShown,
                                 const RECT &oldClient, UINT flags) {
  bool shown = visible(w);
  Rects nowVisible = visibleRegion(w, false);
  // Must run for a hidden window too: nowVisible is then empty, and all it used to cover is
  // exposed.
  exposeScreen(sub(oldVisible, nowVisible));
  if (!shown) return;
  bool moved = (flags & SWP_NOMOVE) == 0 || (flags & SWP_FRAMECHANGED) != 0;
  RECT c;
  GetClientRect(w.hwnd, &c);
  int oldW = oldClient.right - oldClient.left, oldH = oldClient.bottom - oldClient.top;
  UINT cs = classStyle(w);
  // The client rectangle starts at 0, so right and bottom are its width and height. The class
  // styles ask for a full repaint when one of them changes.
  bool redraw = ((cs & CS_HREDRAW) != 0 && c.right != oldW) || ((cs & CS_VREDRAW) != 0 && c.bottom != oldH);
  if (!wasShown || moved || redraw) {
    invalidateWhole(w);
    return;
  }
  // Raised: what was covered shows now, in the window and its children.
  Rects uncovered = sub(nowVisible, oldVisible);
  if (!uncovered.empty()) {
    addUpdate(w, uncovered, true);
    forEachDescendant(w, [&](Window &d) {
      if ((d.style & WS_VISIBLE) != 0) addUpdate(d, uncovered, true);
    });
  }
  if (c.right == oldW && c.bottom == oldH) return;
  // Grown or shrunk in place: the new client strips and the frame.
  w.frameDirty = true;
  // Growing from 100 to 120 wide leaves the strip from 100 to 120. Shrinking leaves no strip, and
  // only the frame is drawn again.
  Rects strips = sub(rectRgn(c), w16gdi::rectRegion(0, 0, oldW, oldH));
  if (strips.empty()) return;
  POINT o = clientOrigin(w);
  invalidateTree(w, w16gdi::offsetRects(strips, o.x, o.y), true);
}

void w16user::invalidateWhole(Window &w) {
  addUpdate(w, rectRgn(screenRect(w)), true);
  // Replaces whatever addUpdate decided: a window has a frame to draw exactly when its client area
  // is inset on some side.
  w.frameDirty = w.insets.left != 0 || w.insets.top != 0 || w.insets.right != 0 || w.insets.bottom != 0;
  forEachDescendant(w, [](Window &c) {
    if ((c.style & WS_VISIBLE) == 0) return;
    addUpdate(c, rectRgn(screenRect(c)), true);
  });
}

// Finds one window that needs painting, 0 if none. The walk cannot be stopped early, so after the
// first find the remaining windows are passed over.
HWND w16user::paintPending(HWND filter) {
  HWND found = 0;
  forEachDescendant(desktop(), [&](Window &w) {
    if (found != 0 || w.destroying || !visible(w)) return;
    if (filter != 0 && w.hwnd != filter) return;
    if (!w.update.empty() || w.frameDirty) found = w.hwnd;
  });
  return found;
}

// A context holds a computed origin and area, which go stale when windows move, so this has to run
// after such a change for contexts still held.
void w16user::refreshContexts() {
  for (const HeldContext &held : g_held) setArea(held);
}

// Paints the parts outside the client area from the outside in: edge, caption, menu bar, scroll
// bars. The window context has its origin at the window's corner, so all rectangles here start
// from 0, 0.
void w16user::drawFrame(Window &w) {
  HDC hdc = GetWindowDC(w.hwnd);
  RECT r = screenRect(w);
  OffsetRect(&r, static_cast<INT16>(-r.left), static_cast<INT16>(-r.top));
  const RECT &in = w.insets;
  bool thick = (w.style & WS_THICKFRAME) != 0;
  int edge = thick ? 4 : ((w.style & (WS_BORDER | WS_DLGFRAME)) != 0 ? 1 : 0);
  if (edge > 0) {
    // Taking the inside out of the whole leaves the edge as a few rectangles, each filled on its
    // own.
    Rects ring = sub(rectRgn(r), w16gdi::rectRegion(r.left + edge, r.top + edge, r.right - edge,
                                                    r.bottom - edge));
    for (const RECT &part : ring) drawEdgeFill(hdc, part, thick ? COLOR_ACTIVEBORDER : COLOR_WINDOWFRAME);
  }
  // Moves down as parts are drawn. With a thick frame and a caption it goes from 4 to 22, and the
  // menu bar gets what remains up to the top inset.
  int top = edge;
  // A child with a caption takes its colour from the state of its top-level window.
  bool active = activeWindow() == topLevelOf(w).hwnd;
  if ((w.style & WS_CAPTION) == WS_CAPTION) {
    RECT bar{static_cast<INT16>(edge), static_cast<INT16>(top), static_cast<INT16>(r.right - edge),
             static_cast<INT16>(top + 18)};
    drawEdgeFill(hdc, bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawText(hdc, w.title.c_str(), static_cast<INT16>(w.title.size()), &bar,
             DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    top += 18;
  }
  if (top < in.top) {
    RECT menu{static_cast<INT16>(edge), static_cast<INT16>(top), static_cast<INT16>(r.right - edge),
              in.top};
    w16ctl::drawMenuBar(hdc, w, menu);
  }
  w16ctl::drawWindowBars(hdc, w);
  ReleaseDC(w.hwnd, hdc);
}

// ---- Update regions ----

void InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  // No window means all of them, each in full and with erasing, whatever the other arguments say.
  if (hwnd == 0) {
    w16user::forEachDescendant(w16user::desktop(), [&](Window &w) { w16user::invalidateWhole(w); });
    return;
  }
  Window *w = w16user::find(hwnd);
  if (w == nullptr) return;
  // Cut to the client area, so a region that reaches outside does not mark the frame.
  Rects area = region != 0 ? both(regionRects(region), clientArea(*w)) : clientArea(*w);
  POINT o = clientOrigin(*w);
  invalidateTree(*w, w16gdi::offsetRects(area, o.x, o.y), erase != FALSE);
}

void InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase) {
  if (rect == nullptr) {
    InvalidateRgn(hwnd, 0, erase);
    return;
  }
  HRGN r = CreateRectRgnIndirect(rect);
  InvalidateRgn(hwnd, r, erase);
  DeleteObject(r);
}

// Without a region everything is validated and the wish to erase is dropped. With one, only its
// area is taken out and the wish stays for the rest.
void ValidateRgn(HWND hwnd, HRGN region) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr) return;
  if (region == 0) {
    w->update.clear();
    w->erase = false;
  } else {
    w->update = sub(w->update, regionRects(region));
  }
}

void ValidateRect(HWND hwnd, const RECT *rect) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr) return;
  if (rect == nullptr) {
    ValidateRgn(hwnd, 0);
    return;
  }
  w->update = sub(w->update, rectRgn(*rect));
}

// Sends WM_PAINT directly, so painting is done when this returns. A hidden window or one with
// nothing to paint gets no message.
void UpdateWindow(HWND hwnd) {
  Window *w = w16user::find(hwnd);
  if (w != nullptr && w16user::visible(*w) && (!w->update.empty() || w->frameDirty))
    SendMessage(hwnd, WM_PAINT, 0, 0);
}

BOOL GetUpdateRect(HWND hwnd, RECT *rect, BOOL erase) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr) {
    if (rect != nullptr) SetRectEmpty(rect);
    return FALSE;
  }
  if (erase && w->erase && !w->update.empty()) {
    // Cleared before the message, so a handler that asks again does not erase twice. The update
    // region itself stays until it is validated.
    w->erase = false;
    HDC hdc = hold(hwnd, true, w->update);
    SendMessage(hwnd, WM_ERASEBKGND, hdc, 0);
    ReleaseDC(hwnd, hdc);
  }
  if (rect != nullptr) *rect = w->update.empty() ? RECT{0, 0, 0, 0} : w16gdi::boundingBox(w->update);
  return w->update.empty() ? FALSE : TRUE;
}

// Answers ERROR if the window or the region handle is not valid. The region receives its own copy
// of the update area.
INT16 GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
  if (!IsWindow(hwnd) || w16gdi::find<w16gdi::Region>(region, w16gdi::Kind::Region) == nullptr)
    return ERROR;
  GetUpdateRect(hwnd, nullptr, erase);
  const Rects &u = w16user::find(hwnd)->update;
  setRegion(region, u);
  return w16gdi::regionType(u);
}

// ---- Contexts ----

HDC BeginPaint(HWND hwnd, PAINTSTRUCT *ps) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr || ps == nullptr) return 0;
  // The frame is drawn before the client area. The handler may destroy the window, so it is looked
  // up again.
  if (w->frameDirty) {
    w->frameDirty = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    if ((w = w16user::find(hwnd)) == nullptr) return 0;
  }
  // Emptied before the background is erased, so anything invalidated from then on belongs to the
  // next paint.
  Rects area = std::move(w->update);
  w->update.clear();
  bool erase = w->erase;
  w->erase = false;
  *ps = PAINTSTRUCT{};
  ps->rcPaint = area.empty() ? RECT{0, 0, 0, 0} : w16gdi::boundingBox(area);
  ps->hdc = hold(hwnd, true, area);
  // TRUE tells the caller to erase by itself: erasing was wanted and the handler answered 0.
  ps->fErase = erase && SendMessage(hwnd, WM_ERASEBKGND, ps->hdc, 0) == 0 ? TRUE : FALSE;
  return ps->hdc;
}

// The update region was already emptied by BeginPaint, so only the context is left to give back.
void EndPaint(HWND hwnd, const PAINTSTRUCT *ps) {
  if (ps != nullptr) ReleaseDC(hwnd, ps->hdc);
}

HDC GetDC(HWND hwnd) {
  if (hwnd == 0) return CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  return IsWindow(hwnd) ? hold(hwnd, true, std::nullopt) : 0;
}

HDC GetWindowDC(HWND hwnd) {
  if (hwnd == 0) return CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  return IsWindow(hwnd) ? hold(hwnd, false, std::nullopt) : 0;
}

INT16 ReleaseDC(HWND hwnd, HDC hdc) {
  auto it = std::find_if(g_held.begin(), g_held.end(),
                         [&](const HeldContext &h) { return h.hdc == hdc; });
  if (it == g_held.end()) {
    // A screen context from GetDC(0).
    w16gdi::DC *dc = w16gdi::findDC(hdc);
    // Memory and printer contexts did not come from GetDC and are refused.
    if (hwnd != 0 || dc == nullptr || dc->memory || dc->printer) return 0;
    DeleteDC(hdc);
    return 1;
  }
  // A window that does not match is refused, but 0 releases any held context.
  if (it->hwnd != hwnd && hwnd != 0) return 0;
  DeleteDC(hdc);
  g_held.erase(it);
  return 1;
}

// ---- Scrolling ----

BOOL ScrollDC(HDC hdc, INT16 dx, INT16 dy, const RECT *scroll, const RECT *clip, HRGN update,
              RECT *updateRect) {
  w16gdi::DC *dc = w16gdi::drawingDC(hdc);
  if (dc == nullptr || dc->surface == nullptr) return FALSE;
  w16gdi::Surface &s = *dc->surface;
  const POINT o = dc->origin;
  // All areas below are in surface coordinates. Without a visible region the whole surface may be
  // drawn on.
  Rects shown = dc->visible ? *dc->visible : w16gdi::rectRegion(0, 0, s.width, s.height);
  shown = both(shown, w16gdi::rectRegion(0, 0, s.width, s.height));
  Rects area = scroll != nullptr ? w16gdi::offsetRects(rectRgn(*scroll), o.x, o.y)
                                 : w16gdi::rectRegion(0, 0, s.width, s.height);
  // The clip limits where pixels land, not where they come from: they may
  // leave the scrolled rectangle.
  Rects limit = shown;
  if (clip != nullptr) limit = both(limit, w16gdi::offsetRects(rectRgn(*clip), o.x, o.y));
  // Only pixels that can be seen are worth copying; they are shifted and then cut to where they
  // may land.
  Rects landed = both(w16gdi::offsetRects(both(area, shown), dx, dy), limit);
  movePixels(s, landed, dx, dy);
  // What was touched but got no pixels must be repainted. Scrolling 0 to 100 by -10 lands on 0 to
  // 90, so 90 to 100 is left.
  Rects affected = both(either(area, w16gdi::offsetRects(area, dx, dy)), limit);
  Rects left = w16gdi::offsetRects(sub(affected, landed), -o.x, -o.y);
  if (update != 0) setRegion(update, left);
  if (updateRect != nullptr) *updateRect = left.empty() ? RECT{0, 0, 0, 0} : w16gdi::boundingBox(left);
  return TRUE;
}

void ScrollWindow(HWND hwnd, INT16 dx, INT16 dy, const RECT *scroll, const RECT *clip) {
  if (!IsWindow(hwnd)) return;
  HDC hdc = GetDC(hwnd);
  // ScrollDC fills an existing region, so an empty one is made for it.
  HRGN left = CreateRectRgn(0, 0, 0, 0);
  ScrollDC(hdc, dx, dy, scroll, clip, left, nullptr);
  ReleaseDC(hwnd, hdc);
  // The part left bare is erased and painted with the next WM_PAINT; nothing is drawn into it
  // here.
  InvalidateRgn(hwnd, left, TRUE);
  DeleteObject(left);
}
