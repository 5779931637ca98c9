/*
 * awtbutton.h: the label, button and checkbox peers behind
 * beanui16/awtbutton.h.
 *
 * A label is a window of the toolkit's class "AwtLabelClass" that its
 * peer paints: its text in the DrawText alignment the peer keeps.  Buttons
 * and checkboxes are BUTTON controls: standard ones normally, owner-drawn
 * ones while the shell's multilingual functions are there.  Owner-drawn
 * peers (and labels then) keep their text as a compound string (the
 * window text stays empty), and an owner-drawn checkbox keeps its check
 * itself.  Owner-drawn controls look as the standard ones do: a push
 * button's frame and raised (pressed: sunken) edge round its label, a
 * check box's square (a radio button's circle) in the 18 pixels left of
 * its label, crossed (dotted) when on.  A click never changes
 * a checkbox: the peer reports the opposite of its check and Java sets
 * the new one.  The label's alignment changes under the VM monitor keyed
 * by the native peer's address.
 */
#ifndef AWTBUTTON_H
#define AWTBUTTON_H

#include <cstddef>

#include "awtpeer.h"
#include "awttext.h"
#include "beanui16/awtbutton.h"

class CompoundString;

// The label's window class, registered on first use.
#define AWT_LABEL_CLASS "AwtLabelClass"

class PR_VISIBLE NativeLabelPeer : public NativeChildPeer {
 public:
  // The background is the target's getBackground(), light grey without one.
  explicit NativeLabelPeer(HObject *javaPeer);
  ~NativeLabelPeer() override;
  void createWindow(HWND parent) override;
  int16 setFont(FontEntry *entry) override;
  int16 onPaint(UINT type, int16 x, int16 y, int16 width, int16 height) override;
  const char *className() override { return AWT_LABEL_CLASS; }
  DWORD windowStyle() override { return WS_CHILD | WS_CLIPSIBLINGS; }

  void setText(Hjava_lang_String *text);
  // Java's alignment: 0 left, 1 centre, 2 right, anything else left.
  void setAlignment(int32 alignment);

  int32 alignment = DT_LEFT;         // DT_LEFT, DT_CENTER or DT_RIGHT
  CompoundString *label = nullptr;  // while the shell's functions are there
};

class PR_VISIBLE NativeButtonPeer : public NativeControlPeer {
 public:
  // A push button's background is its own background field, a checkbox's
  // the target's getBackground(); light grey without one.
  enum class Kind { Button, Checkbox };
  NativeButtonPeer(HObject *javaPeer, Kind kind);
  ~NativeButtonPeer() override;
  int16 onPaint(UINT type, int16 x, int16 y, int16 width, int16 height) override;
  int16 onControlCommand(UINT notification, UINT id) override;
  int16 onDrawItem(WPARAM wParam, DRAWITEMSTRUCT *item) override;
  int16 onDeleteItem(WPARAM, DELETEITEMSTRUCT *) override { return 0; }
  const char *className() override { return "BUTTON"; }
  DWORD windowStyle() override;

  void setLabel(Hjava_lang_String *text);
  void setState(bool on);

  DWORD buttonStyle;                // BS_PUSHBUTTON, BS_CHECKBOX or BS_RADIOBUTTON
  int16 checkState = 0;             // the owner-drawn checkbox's check
  CompoundString *label = nullptr;  // while the shell's functions are there

 private:
  void drawPushButton(const DRAWITEMSTRUCT *item);
  void drawCheckbox(const DRAWITEMSTRUCT *item);
};

// Both kinds made by the checkbox's create.
struct NativeCheckboxPeer : NativeButtonPeer {
  explicit NativeCheckboxPeer(HObject *javaPeer) : NativeButtonPeer(javaPeer, Kind::Checkbox) {}
};
struct NativePushButtonPeer : NativeButtonPeer {
  explicit NativePushButtonPeer(HObject *javaPeer) : NativeButtonPeer(javaPeer, Kind::Button) {}
};

// java.awt.Checkbox as its peer reads it: the checkbox group after the
// component's fields and the checkbox's own.
struct JavaCheckboxFields {
  JavaComponentFields component;
  int32 componentRest[4];  // font, visible, enabled, valid
  HObject *label, *name;
  int32 state;
  HObject *group;
};
static_assert(offsetof(JavaCheckboxFields, group) == 60, "the checkbox's group is at byte 60");

// The colours of a disabled owner-drawn label: the highlight drawn one
// pixel down and right (each component background + background/2 -
// foreground/2, 255 outside 0-255), then the average over it.
PR_VISIBLE COLORREF DisabledHighlight(COLORREF foreground, COLORREF background);
PR_VISIBLE COLORREF DisabledText(COLORREF foreground, COLORREF background);

#endif
