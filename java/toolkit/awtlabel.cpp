// awtlabel.cpp: the label peer, its window class and the natives of
// WLabelPeer (awtbutton.h, beanui16/awtbutton.h).
#include <cstdint>

#include "awtbutton.h"
#include "awtintl.h"
#include "awtlist.h"
#include "awtmonitor.h"
#include "basert16/prhost.h"
#include "win16/gdi.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/module.h"
#include "win16/paint.h"

namespace {

// Draws a one-line label in a window of its own and carries the Java peer's text and alignment to
// it. Setting the text stores it in one of two places, a compound string kept by the peer or the
// window's own text, and painting asks the same IntlFunctionsAvailable question to know where to
// read it. A change only marks the window for repainting; the drawing itself is done in onPaint.
constexpr int32 kDrawTextLength = -1;  // the text runs to its terminator

// The DT_ values equal Java's own 0, 1 and 2, so the stored result serves both DrawText and
// DrawRunsInRect. Other values become left.
int32 drawTextAlignment(int32 java) {
  switch (java) {
    case 1: return DT_CENTER;
    case 2: return DT_RIGHT;
    default: return DT_LEFT;
  }
}

LPARAM pointerParam(const void *p) { return static_cast<LPARAM>(reinterpret_cast<uintptr_t>(p)); }

// The window text (rt_malloc; the caller frees it), null without memory.
char *windowText(HWND window) {
  const LRESULT length = SendMessage(window, WM_GETTEXTLENGTH, 0, 0);
  const size_t size = static_cast<size_t>(length < 0 ? 0 : length) + 1;
  auto *text = static_cast<char *>(rt_malloc(size));
  if (text == nullptr) return nullptr;
  // Terminated beforehand, so the buffer is a valid string even if the window copies nothing into
  // it.
  text[0] = '\0';
  // The size counts the terminator and is held to 65535, the most a 16-bit WPARAM carries.
  SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size > UINT16_MAX ? UINT16_MAX : size), pointerParam(text));
  return text;
}

}  // namespace

NativeLabelPeer::NativeLabelPeer(HObject *javaPeer) : NativeChildPeer(javaPeer) {
  background = GetCachedBrush(TargetBackground(target()));
}

NativeLabelPeer::~NativeLabelPeer() { DeleteItemString(label); }

void NativeLabelPeer::createWindow(HWND parent) {
  RegisterToolkitClass(AWT_LABEL_CLASS);
  NativeChildPeer::createWindow(parent);
}

int16 NativeLabelPeer::setFont(FontEntry *entry) {
  NativePeer::setFont(entry);
  if (entry != nullptr && window != 0) InvalidateRect(window, nullptr, TRUE);
  return 1;
}

int16 NativeLabelPeer::onPaint(UINT, int16, int16, int16, int16) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  SetBkColor(dc, background->colour);
  SetTextColor(dc, foreground->colour);
  if (font != nullptr) SelectObject(dc, font->font);
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, backgroundBrush());
  // The same question is asked in setText: with the shell's functions the text is in label,
  // otherwise in the window. A null label leaves just the background.
  if (IntlFunctionsAvailable()) {
    if (label != nullptr && font != nullptr)
      DrawRunsInRect(dc, font, client, static_cast<int16>(alignment), *label);
  } else if (char *text = windowText(window)) {
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    DrawText(dc, text, kDrawTextLength, &client, static_cast<UINT>(alignment) | DT_SINGLELINE | DT_VCENTER);
    rt_free(text);
  }
  EndPaint(window, &ps);
  return 1;
}

void NativeLabelPeer::setText(Hjava_lang_String *text) {
  if (IntlFunctionsAvailable()) {
    DeleteItemString(label);
    label = NewItemString(text);
    SendMessage(window, WM_SETTEXT, 0, pointerParam(""));
  } else {
    char *bytes = LowBytesOf(text);
    // Without the bytes the old text stays on show and nothing is repainted.
    if (bytes == nullptr) return;
    SendMessage(window, WM_SETTEXT, 0, pointerParam(bytes));
    rt_free(bytes);
  }
  InvalidateRect(window, nullptr, TRUE);
}

void NativeLabelPeer::setAlignment(int32 java) {
  const int32 flags = drawTextAlignment(java);
  // The comparison and the change are made under one hold of the peer's monitor.
  ObjectMonitor hold(this);
  if (flags == alignment) return;
  alignment = flags;
  if (window != 0) InvalidateRect(window, nullptr, TRUE);
}

// ---- Natives ----

void basis_awt_windows_WLabelPeer_create(HObject *self, HObject *parent) {
  CreateControlPeer<NativeLabelPeer>(self, parent);
}

void basis_awt_windows_WLabelPeer_setText(HObject *self, Hjava_lang_String *text) {
  auto *peer = PeerAs<NativeLabelPeer>(self);
  if (peer != nullptr && text != nullptr && peer->window != 0) peer->setText(text);
}

void basis_awt_windows_WLabelPeer_setAlignment(HObject *self, int32 alignment) {
  if (auto *peer = PeerAs<NativeLabelPeer>(self)) peer->setAlignment(alignment);
}
