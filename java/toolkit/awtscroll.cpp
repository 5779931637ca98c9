// awtscroll.cpp: the scrollbar peer and the natives of WScrollbarPeer
// (awtlist.h, beanui16/awtlist.h).
#include <cstdint>

#include "awtlist.h"
#include "awtmonitor.h"
#include "basert16/prtime.h"
#include "beanui16/awtevent.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvsys.h"
#include "beanvm16/jvthread.h"
#include "win16/controls.h"

namespace {

// All three components are equal, so the value is the same colour in red-first and blue-first
// order.
constexpr int32 kLightGrey = 0xC0C0C0;

// How a scroll code moves the thumb: by the line or page increment, up
// (-1) or down (+1), or to the message's position; and the event it posts.
struct ScrollMove {
  UINT code;
  int16 direction;  // 0 for the message's position
  bool page;
  AwtEventKind kind;
};
// Codes without a row, such as SB_THUMBPOSITION and SB_ENDSCROLL, make moveOf return null, and
// onScroll then neither moves the thumb nor posts an event.
constexpr ScrollMove kMoves[] = {
    {SB_LINEUP, -1, false, AWT_EVENT_21},   {SB_LINEDOWN, 1, false, AWT_EVENT_20},
    {SB_PAGEUP, -1, true, AWT_EVENT_23},    {SB_PAGEDOWN, 1, true, AWT_EVENT_22},
    {SB_THUMBTRACK, 0, false, AWT_EVENT_24},
};

const ScrollMove *moveOf(UINT code) {
  for (const ScrollMove &m : kMoves)
    if (m.code == code) return &m;
  return nullptr;
}

// A computed position as the control can take it (it keeps the thumb in
// its range anyway).
INT16 controlPosition(int32 position) {
  // Limits the value before narrowing it: 32760 plus an increment of 10 gives 32767, where a bare
  // cast would wrap 32770 to -32766.
  return static_cast<INT16>(position < INT16_MIN ? INT16_MIN : position > INT16_MAX ? INT16_MAX : position);
}


// For natives that call the control itself; null both when there is no native peer and when its
// window does not exist.
NativeScrollbarPeer *withWindow(HObject *self) {
  auto *peer = PeerAs<NativeScrollbarPeer>(self);
  return peer != nullptr && peer->window != 0 ? peer : nullptr;
}

}  // namespace

NativeScrollbarPeer::NativeScrollbarPeer(HObject *javaPeer) : NativeChildPeer(javaPeer) {
  // The base class leaves the background entry to each concrete constructor. Light grey is the
  // fallback colour passed along with the target.
  background = GetCachedBrush(BackgroundField(target(), kLightGrey));
}

// Any nonzero orientation means vertical; without a target component the bar is horizontal.
DWORD NativeScrollbarPeer::windowStyle() {
  HObject *component = target();
  const bool vertical =
      component != nullptr && static_cast<JavaScrollbarFields *>(component->body)->orientation != 0;
  return WS_CHILD | WS_CLIPSIBLINGS | (vertical ? SBS_VERT : SBS_HORZ);
}

// Calls NativePeer's version directly, passing over the override in NativeChildPeer.
int16 NativeScrollbarPeer::onPaint(UINT type, int16 x, int16 y, int16 w, int16 h) {
  return NativePeer::onPaint(type, x, y, w, h);
}

int16 NativeScrollbarPeer::onScroll(UINT code, int16 position) {
  const ScrollMove *move = moveOf(code);
  if (move == nullptr || window == 0) return 0;
  const int32 step = move->page ? pageIncrement : lineIncrement;
  // With the thumb at 40 and a page increment of 10, SB_PAGEUP gives 40 + (-1) * 10 = 30. The sum
  // is kept in 32 bits so that it cannot wrap before controlPosition limits it.
  const int32 moved = move->direction == 0 ? position : GetScrollPos(window, SB_CTL) + move->direction * step;
  // A Windows scroll bar control does not move its own thumb for these codes, so without this call
  // it would spring back.
  SetScrollPos(window, SB_CTL, controlPosition(moved), TRUE);
  // The event carries the computed position, not the one limited for the control.
  post(move->kind, PR_NowMS(), nullptr, moved);
  return 0;
}

void basis_awt_windows_WScrollbarPeer_pCreate(HObject *self, HObject *parent) {
  CreateControlPeer<NativeScrollbarPeer>(self, parent);
}

// Moves the thumb without posting an event; onScroll is what reports moves to Java.
void basis_awt_windows_WScrollbarPeer_nativeSetValue(HObject *self, int32 value) {
  NativeScrollbarPeer *peer = withWindow(self);
  if (peer == nullptr) return;
  ObjectMonitor hold(peer);
  SetScrollPos(peer->window, SB_CTL, static_cast<INT16>(value), TRUE);
}

void basis_awt_windows_WScrollbarPeer_nativeSetData(HObject *self, int32, int32 minimum, int32 maximum) {
  NativeScrollbarPeer *peer = withWindow(self);
  if (peer == nullptr) return;
  ObjectMonitor hold(peer);
  SetScrollRange(peer->window, SB_CTL, static_cast<INT16>(minimum), static_cast<INT16>(maximum), TRUE);
}

// The increment is just stored for the next onScroll, so the peer needs no window yet.
void basis_awt_windows_WScrollbarPeer_setLineIncrement(HObject *self, int32 increment) {
  auto *peer = PeerAs<NativeScrollbarPeer>(self);
  if (peer == nullptr) return;
  ObjectMonitor hold(peer);
  peer->lineIncrement = static_cast<int16>(increment);
}

void basis_awt_windows_WScrollbarPeer_setPageIncrement(HObject *self, int32 increment) {
  auto *peer = PeerAs<NativeScrollbarPeer>(self);
  if (peer == nullptr) return;
  ObjectMonitor hold(peer);
  peer->pageIncrement = static_cast<int16>(increment);
}
