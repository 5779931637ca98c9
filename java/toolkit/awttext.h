/*
 * awttext.h: the text peers behind beanui16/awttext.h, over the EDIT
 * control, and the mouse handling every standard control's peer shares.
 *
 * Java counts characters and ends lines with LF alone; the control counts
 * bytes (a multibyte character is two) and ends lines with CR LF.  Text
 * read from a text area loses the CR of every CR LF, text written gains
 * one before every LF, and positions are converted both ways (bytes and
 * characters through the shell's functions while they are there, line
 * breaks by the CRs before the position).  Each text peer owns one
 * 8192-byte global block, made on first use, that the control takes as
 * its instance and keeps its text in (the control grows it; the text has
 * no limit of its own); the peer frees it once the control is gone, so
 * that texts made and dropped do not pile up blocks.  Reading
 * or replacing text, and selecting, hold the VM monitor keyed by the
 * native peer's address, so that two Java threads' message sequences do
 * not interleave.
 */
#ifndef AWTTEXT_H
#define AWTTEXT_H

#include "awtpeer.h"
#include "beanui16/awttext.h"

// A Java string's low bytes, zero-terminated (rt_malloc; the caller frees
// it); null, with nothing pending, when no memory is left.
PR_VISIBLE char *LowBytesOf(Hjava_lang_String *text);

// The left button belongs to the control: pressing it forgets a capture
// the peer took for another button; another button is captured unless the
// left one is down.  A left release while another button is down goes to
// the control at once and the peer captures again (1: handled).
PR_VISIBLE void ControlCaptureMouse(NativeChildPeer *peer, int16 button, WPARAM flags);
PR_VISIBLE int16 ControlReleaseMouse(NativeChildPeer *peer, int16 button, WPARAM flags, int16 x, int16 y);

// What a control's peer shares with every standard control: it takes the
// focus itself and leaves the left button to the control.
class PR_VISIBLE NativeControlPeer : public NativeChildPeer {
 public:
  explicit NativeControlPeer(HObject *javaPeer) : NativeChildPeer(javaPeer) {}
  int16 lacksFocus() override { return 0; }
  void captureMouse(int16 button, WPARAM flags) override { ControlCaptureMouse(this, button, flags); }
  int16 releaseMouse(int16 button, WPARAM flags, int16 x, int16 y) override {
    return ControlReleaseMouse(this, button, flags, x, y);
  }
};

class PR_VISIBLE NativeTextComponentPeer : public NativeControlPeer {
 public:
  // The background is the target's own background field, white without one.
  explicit NativeTextComponentPeer(HObject *javaPeer);
  ~NativeTextComponentPeer() override;
  int16 onPaint(UINT type, int16 x, int16 y, int16 width, int16 height) override;
  int16 onEraseBackground(HDC) override { return 0; }
  int16 onDoubleClick(int16) override { return 0; }
  const char *className() override { return "EDIT"; }
  int16 unusedOperation50() override { return 0; }
  // The text block, made on first use (0 when it cannot be had: the
  // control then keeps its text in a block of its own).
  HINSTANCE moduleInstance() override;

  // The text as Java sees it; null when no buffer can be had.
  virtual Hjava_lang_String *getText();
  virtual void setText(Hjava_lang_String *text);
  // Java character positions of the selection's ends.
  virtual int32 selectionStart();
  virtual int32 selectionEnd();
  virtual void select(int32 start, int32 end);

  // The control's text (rt_malloc, zero-terminated; the caller frees it)
  // and its length in bytes; null when no buffer can be had.
  char *controlText(int32 *length);
  // Java text in the control's bytes (rt_malloc), null without memory.
  char *controlBytes(Hjava_lang_String *text);
  // A control byte index as a character count (the bytes before it).
  int32 charsBefore(const char *text, int32 bytes);
  // A character count as the bytes of that many characters of the text.
  int32 bytesOf(const char *text, int32 chars);

  HGLOBAL dataBlock = 0;  // the 8192-byte text block, 0 until first used

 protected:
  // One end of EM_GETSEL: the low (start) or high (end) half.
  uint16 selectionEnd(bool high);
};

class PR_VISIBLE NativeTextAreaPeer : public NativeTextComponentPeer {
 public:
  explicit NativeTextAreaPeer(HObject *javaPeer) : NativeTextComponentPeer(javaPeer) {}
  DWORD windowStyle() override;
  Hjava_lang_String *getText() override;
  void setText(Hjava_lang_String *text) override;
  int32 selectionStart() override;
  int32 selectionEnd() override;
  void select(int32 start, int32 end) override;

  // Replaces the characters between two Java positions (end -1: to the
  // text's end) by the text, its line feeds as CR LF.
  void replaceRange(Hjava_lang_String *text, int32 start, int32 end);

 private:
  int32 javaPosition(uint16 controlIndex);
};

class PR_VISIBLE NativeTextFieldPeer : public NativeTextComponentPeer {
 public:
  explicit NativeTextFieldPeer(HObject *javaPeer) : NativeTextComponentPeer(javaPeer) {}
  DWORD windowStyle() override { return WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | ES_AUTOHSCROLL; }
  // Enter is the field's action and never reaches the control.
  int16 onChar(UINT character) override;
  int16 onSize(UINT type, int16 x, int16 y, int16 width, int16 height) override;
};

// The size of a text peer's block.
constexpr DWORD kTextBlockBytes = 8192;

#endif
