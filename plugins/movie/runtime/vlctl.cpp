// vlctl.cpp: the movie controller: its time on the tick count, its
// actions and its drawing.
#include "vlctl.h"

#include "win16/clock.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/input.h"
#include "win16/message.h"
#include "win16/paint.h"
#include "win16/timer.h"
#include "win16/window.h"

#include <cmath>

namespace {

constexpr UINT kTimerId = 0x564C;  // "VL"
constexpr UINT kTimerMillis = 20;

// Owns the controllers. Each is allocated separately, so the plain pointers kept in
// VlMovie::controller stay valid until its entry is erased.
std::map<DWORD, std::unique_ptr<VlController>> g_controllers;
DWORD g_nextController = 0x00200000;

// Rounds down, so a movie time inside a frame maps to a media time that is not past it.
DWORD mediaTime(const VlMovie &m, const VlTrack &t, int64_t movieTime) {
  return DWORD(movieTime * t.mediaScale / m.file.scale);
}
// Rounds up, so that converting back does not land before the given media time. With scales 600
// and 7, media time 1 becomes 86 and 86 * 7 / 600 is 1 again; rounded down to 85 it would give 0,
// the frame before.
int64_t movieTime(const VlMovie &m, const VlTrack &t, DWORD media) {
  return (int64_t(media) * m.file.scale + t.mediaScale - 1) / t.mediaScale;
}

// The bounds playback keeps to: the whole movie, or the selection when that is switched on and has
// a length, cut to the movie's end.
void range(const VlController &c, const VlMovie &m, int64_t *low, int64_t *high) {
  *low = 0;
  *high = m.file.duration;
  if (c.selectionOnly && c.selectionDuration > 0) {
    *low = std::min<int64_t>(c.selectionBegin, m.file.duration);
    *high = std::min<int64_t>(int64_t(c.selectionBegin) + c.selectionDuration, m.file.duration);
  }
}

// The movie's time after `elapsed` milliseconds at the controller's rate,
// with looping, back-and-forth and the ends applied; clears the rate at an
// end it stops at.
int64_t advance(VlController *c, VlMovie *m, DWORD elapsed) {
  int64_t low, high;
  range(*c, *m, &low, &high);
  // The rate has 16 fraction bits and elapsed is in milliseconds, hence 65536 * 1000. At rate
  // 0x10000 and scale 600, 20 ms move the time by 12 units.
  const long double moved = (long double)elapsed * c->rate * m->file.scale / 65536000.0L;
  int64_t t = int64_t(m->time) + int64_t(std::floor(moved));
  const int64_t length = high - low;
  // An empty range would make the remainders below divide by zero.
  if (length <= 0) return low;
  if (c->palindrome) {
    // There and back is one round of twice the length, and the second half is mirrored. With a
    // length of 600, time 650 becomes 550 with the rate turned; going backwards, -30 becomes 1170
    // and then 30, and the rate turns forward again.
    int64_t p = (t - low) % (2 * length);
    if (p < 0) p += 2 * length;
    if (p > length) {  // on the way back: the rate turns
      p = 2 * length - p;
      if (elapsed > 0) c->rate = -c->rate;
    }
    return low + p;
  }
  if (c->looping) {
    // The end itself wraps to the start, and a time 10 units before the start comes out 10 units
    // before the end.
    int64_t p = (t - low) % length;
    return low + (p < 0 ? p + length : p);
  }
  if (t >= high) { c->rate = 0; return high; }
  if (t <= low && c->rate < 0) { c->rate = 0; return low; }
  // A time still below the range while playing forward, as after a selection was set further on,
  // jumps to the range's start.
  return std::max(t, low);
}

// The caller owns the brush and must delete it.
HBRUSH barBrush() { return CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0)); }

}  // namespace

VlController *vl_Controller(DWORD number) {
  auto it = g_controllers.find(number);
  return it == g_controllers.end() ? nullptr : it->second.get();
}

// Works out where the picture goes and stores it in the movie. With VL_CTL_SCALE the controller's
// rectangle holds picture and bar together, so the bar's height is taken off, but not beyond the
// top. Otherwise the picture keeps its own size from the top left corner and the bar hangs below
// it.
static void placeBox(VlController *c, VlMovie *m) {
  const VlTrack *t = m->file.videoTrack();
  const bool bar = c->visible && !(c->flags & VL_CTL_NO_BAR);
  RECT box = c->rect;
  if (c->flags & VL_CTL_SCALE) {
    if (bar) box.bottom = INT16(std::max<int>(box.top, box.bottom - VL_BAR_HEIGHT));
  } else {
    box.right = INT16(box.left + t->width);
    box.bottom = INT16(box.top + t->height);
  }
  m->box = box;
}

DWORD vl_NewController(DWORD movie, const RECT *rect, DWORD flags, HWND window) {
  VlMovie *m = vl_Movie(movie);
  if (m == nullptr || rect == nullptr) { vl_Fail(VLERR_BAD_OBJECT); return 0; }
  auto c = std::make_unique<VlController>();
  c->number = g_nextController++;
  c->movie = movie;
  c->window = window;
  c->rect = *rect;
  c->flags = flags;
  // Counting starts now; the first update would otherwise take all the ticks before this moment as
  // elapsed time.
  c->lastTick = GetTickCount();
  // A "ctyp" item of either panorama kind makes this a panorama controller, provided that
  // vl_PanoramaRegistered agrees.
  for (const VlUserItem &item : m->file.userData)
    if (item.type == VL_FOURCC('c', 't', 'y', 'p') && (item.body == "stna" || item.body == "STpn"))
      c->panorama = vl_PanoramaRegistered();
  placeBox(c.get(), m);
  m->controller = c.get();
  const DWORD number = c->number;
  g_controllers[number] = std::move(c);
  vl_ClearError();
  return number;
}

void vl_DisposeController(DWORD number) {
  VlController *c = vl_Controller(number);
  if (c == nullptr) return;
  if (c->window != 0) KillTimer(c->window, kTimerId);
  // Another controller may have been attached to the movie since, and its link must stay.
  if (VlMovie *m = vl_Movie(c->movie); m != nullptr && m->controller == c) m->controller = nullptr;
  g_controllers.erase(number);
}

void vl_DisposeMovie(DWORD number) {
  VlMovie *m = vl_Movie(number);
  if (m == nullptr) return;
  // The controller outlives its movie; with the number cleared it no longer refers to an erased
  // one.
  if (m->controller != nullptr) m->controller->movie = 0;
  vl_EraseMovie(number);
}

// Brings the movie's time up to the present tick. The actions, events and flag queries call this
// first, so they work on the current time; with draw set it also repaints, but only when the frame
// to show has changed.
void vl_UpdateController(VlController *c, bool draw) {
  VlMovie *m = vl_Movie(c->movie);
  if (m == nullptr) return;
  const DWORD now = GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFB to 5 is 10.
  const DWORD elapsed = now - c->lastTick;
  c->lastTick = now;
  if (c->rate != 0 && elapsed > 0) {
    const VlTrack *t = m->file.videoTrack();
    int64_t next = advance(c, m, elapsed);
    if (c->everyFrame && c->rate > 0 && next > m->time) {
      // no frame is passed over: at most to the start of the next one
      long s = t->sampleAt(mediaTime(*m, *t, m->time));
      // On the last sample there is no next start to stop at, so the time may run on to the end.
      if (size_t(s + 1) < t->samples.size())
        next = std::min(next, movieTime(*m, *t, t->samples[size_t(s + 1)].time));
    }
    m->time = DWORD(next);
    // advance sets the rate to 0 when it stops at an end, and the timer has no more work then.
    if (c->rate == 0 && c->window != 0) KillTimer(c->window, kTimerId);
  }
  if (draw) {
    const VlTrack *t = m->file.videoTrack();
    if (t->sampleAt(mediaTime(*m, *t, m->time)) != c->shownSample) vl_DrawController(c);
  }
}

void vl_DrawController(VlController *c) {
  VlMovie *m = vl_Movie(c->movie);
  if (m == nullptr || c->window == 0 || !m->active) return;
  const VlTrack *t = m->file.videoTrack();
  const long sample = t->sampleAt(mediaTime(*m, *t, m->time));
  std::vector<BYTE> dib;
  // A frame that cannot be read leaves the window and shownSample as they were, so a later update
  // tries again.
  if (!vl_ReadFrame(m, *t, sample, &dib)) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = t->width;
  // A negative height tells GDI that the rows run from the top down.
  info.bmiHeader.biHeight = -LONG(t->height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = GetDC(c->window);
  const RECT &b = m->box;
  StretchDIBits(dc, b.left, b.top, INT16(b.right - b.left), INT16(b.bottom - b.top), 0, 0, INT16(t->width),
                INT16(t->height), dib.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  if (c->visible && !(c->flags & VL_CTL_NO_BAR)) {
    RECT bar = {b.left, b.bottom, b.right, INT16(b.bottom + VL_BAR_HEIGHT)};
    HBRUSH brush = barBrush();
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
  }
  ReleaseDC(c->window, dc);
  c->shownSample = sample;
}

// Answers the picture's box plus the bar if one is shown, which can differ from the rectangle the
// caller set; without a movie that rectangle is all there is.
void vl_ControllerBounds(VlController *c, RECT *bounds) {
  VlMovie *m = vl_Movie(c->movie);
  if (m == nullptr) { *bounds = c->rect; return; }
  *bounds = m->box;
  if (c->visible && !(c->flags & VL_CTL_NO_BAR)) bounds->bottom = INT16(bounds->bottom + VL_BAR_HEIGHT);
}

void vl_SetControllerBounds(VlController *c, const RECT *rect, DWORD flags) {
  c->rect = *rect;
  c->flags = flags;
  if (VlMovie *m = vl_Movie(c->movie)) placeBox(c, m);
  // No sample has this index, so the next drawing update repaints even though the frame is the
  // same.
  c->shownSample = -2;
}

void vl_SetControllerVisible(VlController *c, bool visible) {
  c->visible = visible;
  // Showing or hiding the bar changes the room left for a scaled picture, so the box is worked out
  // again.
  if (VlMovie *m = vl_Movie(c->movie)) placeBox(c, m);
  c->shownSample = -2;
}

void vl_SetControllerMovie(VlController *c, DWORD movie, HWND window, POINT topLeft) {
  // The old movie lets go of this controller first, unless another controller has already taken it
  // over.
  if (VlMovie *old = vl_Movie(c->movie); old != nullptr && old->controller == c) old->controller = nullptr;
  if (c->window != 0 && c->window != window) KillTimer(c->window, kTimerId);
  c->movie = movie;
  c->window = window;
  // The rectangle keeps its size and moves to the new corner.
  const INT16 w = INT16(c->rect.right - c->rect.left), h = INT16(c->rect.bottom - c->rect.top);
  c->rect = {INT16(topLeft.x), INT16(topLeft.y), INT16(topLeft.x + w), INT16(topLeft.y + h)};
  c->rate = 0;
  c->shownSample = -2;
  if (VlMovie *m = vl_Movie(movie)) {
    m->controller = c;
    placeBox(c, m);
  }
}

// Converts a time record to the movie's scale, so 3 at scale 2 becomes 900 at scale 600, capped at
// the largest DWORD. The parameter carries a pointer; a null one, a zero scale or a negative value
// is refused and *out is left alone.
static LONG timeOf(const VlMovie &m, DWORD parameter, DWORD *out) {
  const auto *record = reinterpret_cast<const VlTimeRecord *>(uintptr_t(parameter));
  if (record == nullptr || record->scale == 0 || record->value < 0) return VLERR_BAD_ARGUMENT;
  *out = DWORD(std::min<int64_t>(record->value * m.file.scale / record->scale, 0xFFFFFFFF));
  return VLERR_NONE;
}

LONG vl_ControllerAction(VlController *c, WORD action, DWORD parameter) {
  // The filter sees each action first, and a nonzero answer means that it has dealt with it:
  // nothing more happens and the caller gets success.
  if (c->filter != nullptr && c->filter(c->number, action, parameter, c->filterReference) != 0) return VLERR_NONE;
  VlMovie *m = vl_Movie(c->movie);
  if (m == nullptr) return VLERR_BAD_OBJECT;
  // The time passed so far is settled under the old rate and modes before the action changes them.
  vl_UpdateController(c, false);
  const VlTrack *t = m->file.videoTrack();
  const bool panoramaAction = action == VL_ACT_HOT_SPOT || action == VL_ACT_NODE || action == VL_ACT_PAN ||
                              action == VL_ACT_TILT || action == VL_ACT_FIELD_OF_VIEW ||
                              action == VL_ACT_CORRECTION || action == VL_ACT_PAN_ALT ||
                              action == VL_ACT_TILT_ALT;
  if (panoramaAction && !c->panorama) return VLERR_NOT_PANORAMA;
  DWORD value = 0;
  switch (action) {
    case VL_ACT_PREROLL: return VLERR_NONE;
    case VL_ACT_PLAY:
      // The rate is signed: 0x10000 plays forward at normal speed and 0xFFFF0000 backward.
      c->rate = LONG(parameter);
      if (c->window != 0) {
        if (c->rate != 0) SetTimer(c->window, kTimerId, kTimerMillis, nullptr);
        else KillTimer(c->window, kTimerId);
      }
      return VLERR_NONE;
    case VL_ACT_GO_TO_TIME:
      if (LONG e = timeOf(*m, parameter, &value); e != VLERR_NONE) return e;
      m->time = std::min(value, m->file.duration);
      break;
    case VL_ACT_STEP: {
      // The parameter is a signed count of frames, so 0xFFFFFFFF steps back by one; steps past
      // either end stop at the first or last frame.
      long s = t->sampleAt(mediaTime(*m, *t, m->time)) + LONG(parameter);
      s = std::clamp<long>(s, 0, long(t->samples.size()) - 1);
      m->time = DWORD(movieTime(*m, *t, t->samples[size_t(s)].time));
      c->rate = 0;
      break;
    }
    case VL_ACT_SET_VOLUME: c->volume = WORD(std::min<DWORD>(parameter, 256)); return VLERR_NONE;
    case VL_ACT_LOOPING: c->looping = parameter != 0; return VLERR_NONE;
    case VL_ACT_PALINDROME: c->palindrome = parameter != 0; return VLERR_NONE;
    case VL_ACT_EVERY_FRAME: c->everyFrame = parameter != 0; return VLERR_NONE;
    case VL_ACT_GROW_BOX: {
      const auto *r = reinterpret_cast<const RECT *>(uintptr_t(parameter));
      if (r == nullptr) return VLERR_BAD_ARGUMENT;
      c->growBox = *r;
      return VLERR_NONE;
    }
    case VL_ACT_SELECTION_BEGIN: return timeOf(*m, parameter, &c->selectionBegin);
    case VL_ACT_SELECTION_DURATION: return timeOf(*m, parameter, &c->selectionDuration);
    case VL_ACT_PLAY_SELECTION: c->selectionOnly = parameter != 0; return VLERR_NONE;
    case VL_ACT_HOT_SPOT: {
      const auto *p = reinterpret_cast<const POINT *>(uintptr_t(parameter));
      if (p == nullptr) return VLERR_BAD_ARGUMENT;
      c->hotSpot = *p;
      return VLERR_NONE;
    }
    case VL_ACT_NODE: c->node = parameter; return VLERR_NONE;
    // Both selectors set the same field, and the tilt pair does likewise.
    case VL_ACT_PAN: case VL_ACT_PAN_ALT: c->pan = LONG(parameter); return VLERR_NONE;
    case VL_ACT_TILT: case VL_ACT_TILT_ALT: c->tilt = LONG(parameter); return VLERR_NONE;
    case VL_ACT_FIELD_OF_VIEW: c->fieldOfView = LONG(parameter); return VLERR_NONE;
    case VL_ACT_CORRECTION: c->correction = LONG(parameter); return VLERR_NONE;
    default: return VLERR_BAD_ARGUMENT;
  }
  // Reached by the actions that move the time, which may need another frame on the screen; the
  // others have returned already.
  vl_UpdateController(c, true);
  return VLERR_NONE;
}

// A paint it takes it does whole, between BeginPaint and EndPaint.  A
// panorama controller takes the left button and the mouse's moves (its drag).
LONG vl_ControllerEvent(VlController *c, HWND window, UINT message) {
  // Messages for another window, or after the movie is gone, are left to the caller.
  if (vl_Movie(c->movie) == nullptr || window != c->window) return 0;
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(window, &ps);
    // The time is updated without drawing, and the draw that follows is unconditional: the window
    // has lost its contents, so an unchanged frame must be painted too.
    vl_UpdateController(c, false);
    vl_DrawController(c);
    EndPaint(window, &ps);
    return 1;
  }
  // Any other message also moves the movie along, even when the answer is 0 and the caller still
  // has to handle it.
  vl_UpdateController(c, true);
  const bool drag = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_MOUSEMOVE;
  return message == WM_TIMER || (c->panorama && drag) ? 1 : 0;
}

// The controller's number comes first for every selector; the rest must be read in the order and
// with the types that selector's callers pass. Values of 16 bits arrive as int because variable
// arguments are promoted.
DWORD vl_ControllerCall(WORD selector, va_list a) {
  VlController *c = vl_Controller(va_arg(a, DWORD));
  if (c == nullptr) return DWORD(vl_Fail(VLERR_BAD_OBJECT));
  switch (selector) {
    case VL_SEL_CtlAction: {
      // Read in a statement of its own, because the order in which a call's arguments are
      // evaluated is not fixed.
      WORD action = WORD(va_arg(a, int));
      return DWORD(vl_Fail(vl_ControllerAction(c, action, va_arg(a, DWORD))));
    }
    case VL_SEL_CtlGetBounds: case VL_SEL_CtlQueryRect: {
      RECT *r = va_arg(a, RECT *);
      if (r == nullptr) return DWORD(vl_Fail(VLERR_BAD_ARGUMENT));
      vl_ControllerBounds(c, r);
      return 0;
    }
    case VL_SEL_CtlGetFlags: {
      DWORD *flags = va_arg(a, DWORD *);
      if (flags == nullptr) return DWORD(vl_Fail(VLERR_BAD_ARGUMENT));
      // Updated first, so that a movie that has meanwhile reached its end is not reported as
      // playing.
      vl_UpdateController(c, false);
      *flags = (c->flags & ~DWORD(VL_CTL_PLAYING)) | (c->rate != 0 && vl_Movie(c->movie) ? VL_CTL_PLAYING : 0);
      return 0;
    }
    case VL_SEL_CtlGetMovie: return c->movie;
    case VL_SEL_CtlUsesOwnBounds: return 0;
    case VL_SEL_CtlEvent: {
      HWND window = HWND(va_arg(a, int));
      return DWORD(vl_ControllerEvent(c, window, UINT(va_arg(a, int))));
    }
    case VL_SEL_CtlSetBounds: {
      const RECT *r = va_arg(a, const RECT *);
      (void)va_arg(a, int);
      (void)va_arg(a, int);
      // The two ints before the flags are read just to get past them.
      DWORD flags = va_arg(a, DWORD);
      if (r == nullptr) return DWORD(vl_Fail(VLERR_BAD_ARGUMENT));
      vl_SetControllerBounds(c, r, flags);
      return 0;
    }
    case VL_SEL_CtlSetFilter: {
      c->filter = va_arg(a, VlFilter);
      c->filterReference = va_arg(a, DWORD);
      return 0;
    }
    case VL_SEL_CtlSetVisible: vl_SetControllerVisible(c, va_arg(a, int) != 0); return 0;
    case VL_SEL_CtlSetAttached: c->attached = va_arg(a, int) != 0; return 0;
    case VL_SEL_CtlSetMovie: {
      DWORD movie = va_arg(a, DWORD);
      HWND window = HWND(va_arg(a, int));
      POINT at;
      at.x = INT16(va_arg(a, int));
      at.y = INT16(va_arg(a, int));
      vl_SetControllerMovie(c, movie, window, at);
      return 0;
    }
    default: return VL_UNUSED_SELECTOR;
  }
}
