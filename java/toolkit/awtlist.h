/*
 * awtlist.h: the native list, choice and scrollbar peers behind
 * beanui16/awtlist.h, and the owner-drawn items' text that the peer base
 * draws and frees.
 *
 * A list keeps the widest item width it knows (0 until an item is
 * measured); the control's horizontal extent is that width plus 3 once the
 * list is narrower than it.  A mode change makes a new control and moves
 * the items over, the old one's items freed as it goes.  The scrollbar
 * keeps its line and page increments; the control keeps the range and the
 * thumb, which stays inside the range.  Item changes, selections, mode
 * changes, the choice's drop-down sizing and the scrollbar's setters hold
 * the VM monitor keyed by the native peer's address.
 */
#ifndef AWTLIST_H
#define AWTLIST_H

#include <cstddef>

#include "awtpeer.h"
#include "awttext.h"
#include "awtwindow.h"
#include "beanui16/awtlist.h"

class CompoundString;

// An owner-drawn item's text, from the runtime's heap (null when no memory
// is left); Delete takes null.
PR_VISIBLE CompoundString *NewItemString(Hjava_lang_String *text);
PR_VISIBLE CompoundString *CopyItemString(const CompoundString &text);
PR_VISIBLE void DeleteItemString(CompoundString *text);
// The peer base's share of owner-drawn list and combo items: the text of
// a drawn item in the peer's font and colours already set, and the text
// of an item that went (1 when it had one).
PR_VISIBLE void DrawItemString(NativePeer *peer, const DRAWITEMSTRUCT *item);
PR_VISIBLE int16 DeleteItemString(const DELETEITEMSTRUCT *item);

// A control's create native: its peer and window in the parent peer's
// (nothing for a null receiver or parent).
template <typename Peer>
void CreateControlPeer(HObject *self, HObject *parent) {
  if (self == nullptr || parent == nullptr) return;
  if (auto *peer = MakePeer<Peer>(self)) peer->createWindow(peer->windowOfPeer(parent));
}

// The colour of the component's background field (its own, not its
// container's), `rgb` when it has none.
PR_VISIBLE COLORREF BackgroundField(HObject *component, int32 rgb);

class PR_VISIBLE NativeListPeer : public NativeChildPeer {
 public:
  explicit NativeListPeer(HObject *javaPeer);
  int16 lacksFocus() override { return 0; }
  // The left button is the control's own (as the text controls').
  void captureMouse(int16 button, WPARAM flags) override { ControlCaptureMouse(this, button, flags); }
  int16 releaseMouse(int16 button, WPARAM flags, int16 x, int16 y) override {
    return ControlReleaseMouse(this, button, flags, x, y);
  }
  int16 setFont(FontEntry *entry) override;
  int16 onPaint(UINT type, int16 x, int16 y, int16 width, int16 height) override;
  int16 onEraseBackground(HDC) override { return 0; }
  int16 onSize(UINT type, int16 x, int16 y, int16 width, int16 height) override;
  int16 onControlCommand(UINT notification, UINT id) override;
  int16 onDoubleClick(int16) override { return 0; }
  int16 onDestroy() override;
  const char *className() override { return "LISTBOX"; }
  DWORD windowStyle() override;
  int16 unusedOperation50() override { return 0; }

  // A width measured (0: measure every item again).
  void updateExtent(int32 itemWidth);
  void setMultipleSelections(bool multiple);
  // An item's width in the list's font.
  int32 measure(HDC dc, Hjava_lang_String *item);

  DWORD multipleStyle = 0;  // LBS_MULTIPLESEL or 0
  int32 widest = 0;         // the widest item known, in pixels
};

class PR_VISIBLE NativeChoicePeer : public NativeChildPeer {
 public:
  explicit NativeChoicePeer(HObject *javaPeer);
  int16 lacksFocus() override { return 0; }
  void captureMouse(int16, WPARAM) override {}
  int16 releaseMouse(int16, WPARAM, int16, int16) override { return 0; }
  int16 setFont(FontEntry *entry) override;
  int16 onPaint(UINT type, int16 x, int16 y, int16 width, int16 height) override;
  int16 onSize(UINT, int16, int16, int16, int16) override { return 0; }
  int16 onControlCommand(UINT notification, UINT id) override;
  int16 onDestroy() override;
  const char *className() override { return "COMBOBOX"; }
  DWORD windowStyle() override;
  int16 unusedOperation50() override { return 0; }
};

// The most items a dropped choice shows at once.
constexpr int16 kChoiceDroppedItems = 9;

class PR_VISIBLE NativeScrollbarPeer : public NativeChildPeer {
 public:
  explicit NativeScrollbarPeer(HObject *javaPeer);
  int16 lacksFocus() override { return 0; }
  void captureMouse(int16, WPARAM) override {}
  int16 releaseMouse(int16, WPARAM, int16, int16) override { return 0; }
  int16 onPaint(UINT type, int16 x, int16 y, int16 width, int16 height) override;
  int16 onScroll(UINT code, int16 position) override;
  const char *className() override { return "SCROLLBAR"; }
  DWORD windowStyle() override;

  int16 pageIncrement = 10;
  int16 lineIncrement = 1;
};

// java.awt.Scrollbar as the scrollbar peer reads it: its orientation
// (0 horizontal, 1 vertical) after the component's fields.
struct JavaScrollbarFields {
  JavaComponentFields component;
  int32 componentRest[4];  // font, visible, enabled, valid
  int32 value, visible, minimum, maximum, lineIncrement;
  int32 orientation;
};
static_assert(offsetof(JavaScrollbarFields, orientation) == 68, "the scrollbar's orientation is at byte 68");

#endif
