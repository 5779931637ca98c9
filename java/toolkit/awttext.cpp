// awttext.cpp: the text peers over the EDIT control, their natives, and
// the mouse handling of the standard controls' peers (awttext.h,
// beanui16/awttext.h).
#include "awttext.h"

#include <cstdint>
#include <cstring>

#include "awtintl.h"
#include "awtlist.h"
#include "awtmonitor.h"
#include "basert16/prhost.h"
#include "basert16/prtime.h"
#include "beanui16/awtevent.h"
#include "beanvm16/jvstring.h"
#include "win16/controls.h"
#include "win16/input.h"
#include "win16/memory.h"
#include "win16/paint.h"

namespace {

// Moves text and selections between Java strings and EDIT controls, and applies the mouse-capture
// rules of the standard controls. The natives at the end look up their peer with textPeer and call
// its methods, most of them virtual; the text area overrides those that must deal with CR LF,
// while the text field keeps the base versions. Control text is read through controlText and Java
// text is prepared by controlBytes, both returning an rt_malloc buffer that the caller frees.
// Selection positions pass between characters, bytes and control indexes, so the conversions in
// both directions have to stay inverses of each other.
constexpr int32 kWhite = 0xFFFFFF;
constexpr UINT kEnter = 13;

LPARAM pointerParam(const void *p) { return static_cast<LPARAM>(reinterpret_cast<uintptr_t>(p)); }

// The text with a CR before every LF (rt_malloc; the text is freed), null
// without memory.
char *withCarriageReturns(char *text) {
  // Feeds are counted first so that the buffer fits exactly: "a\nb" has length 3 and one feed,
  // giving 5 bytes with the added CR and the terminator.
  size_t feeds = 0, length = 0;
  for (; text[length] != '\0'; ++length)
    if (text[length] == '\n') ++feeds;
  // Without a line feed the same buffer comes back, so a caller must go on with the returned
  // pointer alone.
  if (feeds == 0) return text;
  auto *out = static_cast<char *>(rt_malloc(length + feeds + 1));
  if (out != nullptr) {
    char *at = out;
    for (const char *p = text; *p != '\0'; ++p) {
      if (*p == '\n') *at++ = '\r';
      *at++ = *p;
    }
    *at = '\0';
  }
  // The input goes even when the allocation failed, which leaves the caller nothing to free on
  // null.
  rt_free(text);
  return out;
}

// Drops the CR of every CR LF in place; the new length.
int32 withoutCarriageReturns(char *text, int32 length) {
  // kept never overtakes i, so the copy overwrites only bytes already read. "a\r\nb" of length 4
  // becomes 3 bytes; a CR not followed by LF stays, also as the last byte.
  int32 kept = 0;
  for (int32 i = 0; i < length; ++i)
    if (text[i] != '\r' || i + 1 >= length || text[i + 1] != '\n') text[kept++] = text[i];
  text[kept] = '\0';
  return kept;
}

// The control index of a position counted without CRs: the smallest index
// with that many other bytes before it, the text's length at or past its
// end.
int32 controlIndex(const char *text, int32 length, int32 position) {
  // In "a\r\nb" position 1 gives index 1, in front of the CR, and position 2 gives index 3, behind
  // the LF. No position therefore lands between the CR and its LF.
  int32 counted = 0;
  for (int32 i = 0; i < length; ++i) {
    if (counted == position) return i;
    if (text[i] != '\r') ++counted;
  }
  return length;
}

// 16-bit control positions, as EM_SETSEL takes them (-1 stays -1).
LPARAM selectionParam(int32 start, int32 end) {
  // The start goes in the low word and the end in the high word; -1 becomes 0xFFFF there.
  return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
}

}  // namespace

char *LowBytesOf(Hjava_lang_String *text) {
  const int32 length = javaStringLength(text);
  auto *bytes = static_cast<char *>(rt_malloc(static_cast<size_t>(length) + 1));
  if (bytes == nullptr) return nullptr;
  // The size argument has 16 bits. Unclamped, a string of 65536 characters would pass 65537, which
  // wraps to 1.
  javaString2CString(text, bytes, static_cast<uint16>(length + 1 > UINT16_MAX ? UINT16_MAX : length + 1));
  return bytes;
}

// ---- The standard controls' mouse ----

void ControlCaptureMouse(NativeChildPeer *peer, int16 button, WPARAM flags) {
  if (button == 1) {
    // Only the count is cleared, without ReleaseCapture, so that a later button release does not
    // let go of a capture that now belongs to the control.
    peer->captureCount = 0;
  } else if ((flags & MK_LBUTTON) == 0 && peer->captureCount == 0) {
    SetCapture(peer->window);
    peer->captureCount = 1;
  }
}

int16 ControlReleaseMouse(NativeChildPeer *peer, int16 button, WPARAM flags, int16 x, int16 y) {
  // The flags of a button-up message tell which buttons are still down; while the left one is, the
  // capture is the control's and stays untouched.
  if ((flags & MK_LBUTTON) != 0) return 0;
  if (button == 1 && (flags & (MK_RBUTTON | MK_MBUTTON)) != 0) {
    // The control must see the release before the peer captures: an EDIT control gives up its own
    // capture on button up, which would undo a SetCapture made earlier.
    CallWindowProc(peer->previousProc, peer->window, WM_LBUTTONUP, flags, MAKELONG(x, y));
    SetCapture(peer->window);
    peer->captureCount = 1;
    return 1;
  }
  // The last button is up, so a capture taken by the peer ends here. The count keeps it from
  // releasing one it did not take.
  if ((flags & (MK_RBUTTON | MK_MBUTTON)) == 0 && peer->captureCount != 0) {
    ReleaseCapture();
    peer->captureCount = 0;
  }
  return 0;
}

// ---- NativeTextComponentPeer ----

NativeTextComponentPeer::NativeTextComponentPeer(HObject *javaPeer) : NativeControlPeer(javaPeer) {
  background = GetCachedBrush(BackgroundField(target(), kWhite));
}

// A control still there keeps its text in the block.
NativeTextComponentPeer::~NativeTextComponentPeer() {
  if (dataBlock != 0 && window == 0) GlobalFree(dataBlock);
}

HINSTANCE NativeTextComponentPeer::moduleInstance() {
  // A failed allocation leaves dataBlock at 0, so the next call tries again.
  if (dataBlock == 0) dataBlock = GlobalAlloc(GMEM_SHARE | GMEM_ZEROINIT | GMEM_MOVEABLE, kTextBlockBytes);
  return dataBlock;
}

// Goes straight to NativePeer, past any painting of the classes in between.
int16 NativeTextComponentPeer::onPaint(UINT type, int16 x, int16 y, int16 w, int16 h) {
  return NativePeer::onPaint(type, x, y, w, h);
}

char *NativeTextComponentPeer::controlText(int32 *length) {
  // The length is asked first to size the buffer. Without a window the result is an empty string,
  // not null.
  const LRESULT n = window != 0 ? SendMessage(window, WM_GETTEXTLENGTH, 0, 0) : 0;
  *length = n < 0 ? 0 : n;
  auto *text = static_cast<char *>(rt_malloc(static_cast<size_t>(*length) + 1));
  if (text == nullptr) return nullptr;
  text[0] = '\0';
  // The count really copied replaces the estimate, so the terminator below sits right behind the
  // text. The buffer size is clamped because WPARAM has 16 bits.
  if (window != 0)
    *length = SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(*length + 1 > UINT16_MAX ? UINT16_MAX : *length + 1),
                          pointerParam(text));
  text[*length] = '\0';
  return text;
}

char *NativeTextComponentPeer::controlBytes(Hjava_lang_String *text) {
  // Without the shell's functions each character keeps only its low byte.
  return IntlFunctionsAvailable() ? JavaStringToCharset(static_cast<uint16>(charsetId()), text) : LowBytesOf(text);
}

int32 NativeTextComponentPeer::charsBefore(const char *text, int32 bytes) {
  return TextBytesToChars(static_cast<uint16>(charsetId()), text, bytes);
}

int32 NativeTextComponentPeer::bytesOf(const char *text, int32 chars) {
  return TextCharsToBytes(static_cast<uint16>(charsetId()), text, chars);
}

namespace {

// The text as a Java string: the shell's for the peer's set, else each
// byte as a character.
Hjava_lang_String *javaText(NativeTextComponentPeer *peer, const char *text, int32 length) {
  if (IntlFunctionsAvailable())
    return JavaStringFromCharset(static_cast<uint16>(peer->charsetId()), text, length);
  return makeJavaString(text, static_cast<uint16>(length));
}

// A text field's control position as a Java one.
int32 fieldPosition(NativeTextComponentPeer *peer, uint16 bytes) {
  // Position 0 is the same in both counts, and without the shell's functions one byte is one
  // character. Otherwise byte 4 behind two two-byte characters becomes position 2.
  if (!IntlFunctionsAvailable() || bytes == 0) return bytes;
  int32 length = 0;
  char *text = peer->controlText(&length);
  // Without a buffer the byte index stands in for the character position.
  if (text == nullptr) return bytes;
  const int32 chars = peer->charsBefore(text, bytes);
  rt_free(text);
  return chars;
}

}  // namespace

Hjava_lang_String *NativeTextComponentPeer::getText() {
  ObjectMonitor hold(this);
  int32 length = 0;
  char *text = controlText(&length);
  if (text == nullptr) return nullptr;
  Hjava_lang_String *made = javaText(this, text, length);
  rt_free(text);
  return made;
}

// When the conversion yields no buffer the control keeps its old text.
void NativeTextComponentPeer::setText(Hjava_lang_String *text) {
  char *bytes = controlBytes(text);
  if (bytes == nullptr) return;
  SendMessage(window, WM_SETTEXT, 0, pointerParam(bytes));
  rt_free(bytes);
}

uint16 NativeTextComponentPeer::selectionEnd(bool high) {
  // The result packs both ends: 0x00050002 means a selection from 2 up to, but not including, 5.
  const auto selection = static_cast<DWORD>(SendMessage(window, EM_GETSEL, 0, 0));
  return high ? HIWORD(selection) : LOWORD(selection);
}

int32 NativeTextComponentPeer::selectionStart() {
  ObjectMonitor hold(this);
  return fieldPosition(this, selectionEnd(false));
}

int32 NativeTextComponentPeer::selectionEnd() {
  ObjectMonitor hold(this);
  return fieldPosition(this, selectionEnd(true));
}

void NativeTextComponentPeer::select(int32 start, int32 end) {
  if (IntlFunctionsAvailable()) {
    ObjectMonitor hold(this);
    int32 length = 0;
    char *text = controlText(&length);
    if (text != nullptr) {
      // Both ends are converted against one reading of the text. Values of 0 and below, and those
      // past the last character, go to the control unchanged, so -1 keeps its meaning for
      // EM_SETSEL.
      const int32 chars = charsBefore(text, length);
      if (start > 0 && start <= chars) start = bytesOf(text, start);
      if (end > 0 && end <= chars) end = bytesOf(text, end);
      rt_free(text);
    }
  }
  // In the 16-bit message a wParam of 1 sets the selection without scrolling the caret into view.
  SendMessage(window, EM_SETSEL, 1, selectionParam(start, end));
}

// ---- NativeTextAreaPeer ----

DWORD NativeTextAreaPeer::windowStyle() {
  // ES_AUTOHSCROLL also turns off word wrap in a multiline control. javaPosition depends on that:
  // it takes the line number as the count of CR LF pairs, which wrapped lines would inflate.
  return WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
         ES_AUTOHSCROLL;
}

Hjava_lang_String *NativeTextAreaPeer::getText() {
  ObjectMonitor hold(this);
  int32 length = 0;
  char *text = controlText(&length);
  if (text == nullptr) return nullptr;
  // The CRs are removed inside the fetched copy, and the shorter length that results is the one
  // converted.
  Hjava_lang_String *made = javaText(this, text, withoutCarriageReturns(text, length));
  rt_free(text);
  return made;
}

// The range 0 to -1 passes through select unchanged and makes EM_SETSEL select the whole text,
// which is then replaced.
void NativeTextAreaPeer::setText(Hjava_lang_String *text) { replaceRange(text, 0, -1); }

void NativeTextAreaPeer::replaceRange(Hjava_lang_String *text, int32 start, int32 end) {
  char *bytes = controlBytes(text);
  // When withCarriageReturns fails it has already freed the bytes, so returning here leaks
  // nothing.
  if (bytes == nullptr || (bytes = withCarriageReturns(bytes)) == nullptr) return;
  {
    // Held across both messages, so that another thread's selection cannot slip in and redirect
    // the replacement. select enters the same monitor again, which must therefore be reentrant.
    ObjectMonitor hold(this);
    select(start, end);
    SendMessage(window, EM_REPLACESEL, 0, pointerParam(bytes));
  }
  rt_free(bytes);
}

// A control index as a Java position: characters before it, less one for
// the CR of each line break.
int32 NativeTextAreaPeer::javaPosition(uint16 index) {
  int32 position = index;
  if (IntlFunctionsAvailable() && index != 0) {
    int32 length = 0;
    if (char *text = controlText(&length)) {
      // An index beyond the text fetched stays a byte count.
      if (index <= length) position = charsBefore(text, index);
      rt_free(text);
    }
  }
  return position - SendMessage(window, EM_LINEFROMCHAR, index, 0);
}

// The qualified name is needed: the override of selectionEnd in this class hides the base overload
// that takes a flag.
int32 NativeTextAreaPeer::selectionStart() { return javaPosition(NativeTextComponentPeer::selectionEnd(false)); }

int32 NativeTextAreaPeer::selectionEnd() { return javaPosition(NativeTextComponentPeer::selectionEnd(true)); }

// Java positions count the characters of the text without its CRs: they
// become bytes of that text, then control indexes of the text with them.
void NativeTextAreaPeer::select(int32 start, int32 end) {
  ObjectMonitor hold(this);
  int32 length = 0;
  char *text = controlText(&length);
  if (text != nullptr) {
    if (IntlFunctionsAvailable()) {
      // A second copy is needed because the character count must run without CRs, while
      // controlIndex below needs the text with them.
      char *plain = static_cast<char *>(rt_malloc(static_cast<size_t>(length) + 1));
      if (plain != nullptr) {
        std::memcpy(plain, text, static_cast<size_t>(length) + 1);
        const int32 plainLength = withoutCarriageReturns(plain, length);
        const int32 chars = charsBefore(plain, plainLength);
        // For a two-byte character, a line break and "b", position 2 becomes byte 3 of the plain
        // text, and controlIndex then finds index 4, just before "b".
        if (start > 0 && start <= chars) start = bytesOf(plain, start);
        if (end > 0 && end <= chars) end = bytesOf(plain, end);
        rt_free(plain);
      }
    }
    // Runs with or without the shell's functions. An end past the text is brought back to its
    // length; 0 and -1 are left alone.
    if (start > 0) start = controlIndex(text, length, start);
    if (end > 0) end = controlIndex(text, length, end);
    rt_free(text);
  }
  SendMessage(window, EM_SETSEL, 1, selectionParam(start, end));
}

// ---- NativeTextFieldPeer ----

int16 NativeTextFieldPeer::onChar(UINT character) {
  if (owner == nullptr) return 0;
  // Enter is posted as an event and answered with 1 instead of going on, as a single-line EDIT
  // control would only beep at it.
  if (character != kEnter) return NativePeer::onChar(character);
  post(AWT_EVENT_27, PR_NowMS(), currentMessage(), 0, 0, static_cast<int32>(kEnter), KeyModifiers());
  return 1;
}

int16 NativeTextFieldPeer::onSize(UINT type, int16 x, int16 y, int16 w, int16 h) {
  // A null rectangle marks the whole field for repainting, not just the strip a larger size
  // uncovers.
  InvalidateRect(window, nullptr, TRUE);
  return NativePeer::onSize(type, x, y, w, h);
}

// ---- Natives ----

namespace {

// Null stands for a missing peer as well as for one without a window, so the natives below can
// send messages without checking the handle.
template <typename Peer = NativeTextComponentPeer>
Peer *textPeer(HObject *self) {
  auto *peer = PeerAs<Peer>(self);
  return peer != nullptr && peer->window != 0 ? peer : nullptr;
}

}  // namespace

void basis_awt_windows_WTextComponentPeer_widget_setEditable(HObject *self, bool16 editable) {
  // The message asks for read-only, the opposite of editable, hence the swapped values.
  if (auto *peer = textPeer(self)) SendMessage(peer->window, EM_SETREADONLY, editable ? 0 : 1, 0);
}

void basis_awt_windows_WTextComponentPeer_select(HObject *self, int32 start, int32 end) {
  if (auto *peer = textPeer(self)) peer->select(start, end);
}

int32 basis_awt_windows_WTextComponentPeer_getSelectionStart(HObject *self) {
  auto *peer = textPeer(self);
  return peer != nullptr ? peer->selectionStart() : 0;
}

int32 basis_awt_windows_WTextComponentPeer_getSelectionEnd(HObject *self) {
  auto *peer = textPeer(self);
  return peer != nullptr ? peer->selectionEnd() : 0;
}

void basis_awt_windows_WTextComponentPeer_setText(HObject *self, Hjava_lang_String *text) {
  auto *peer = textPeer(self);
  // A null string is ignored. The call is virtual, so a text area goes through replaceRange and
  // gets its CRs.
  if (peer != nullptr && text != nullptr) peer->setText(text);
}

Hjava_lang_String *basis_awt_windows_WTextComponentPeer_getText(HObject *self) {
  auto *peer = textPeer(self);
  return peer != nullptr ? peer->getText() : nullptr;
}

void basis_awt_windows_WTextAreaPeer_create(HObject *self, HObject *parent) {
  CreateControlPeer<NativeTextAreaPeer>(self, parent);
}

void basis_awt_windows_WTextAreaPeer_insertText(HObject *self, Hjava_lang_String *text, int32 position) {
  auto *peer = textPeer<NativeTextAreaPeer>(self);
  // Equal ends make an empty selection, so the text is inserted and nothing is removed.
  if (peer != nullptr && text != nullptr) peer->replaceRange(text, position, position);
}

void basis_awt_windows_WTextAreaPeer_replaceText(HObject *self, Hjava_lang_String *text, int32 start, int32 end) {
  auto *peer = textPeer<NativeTextAreaPeer>(self);
  if (peer != nullptr && text != nullptr) peer->replaceRange(text, start, end);
}

void basis_awt_windows_WTextFieldPeer_create(HObject *self, HObject *parent) {
  CreateControlPeer<NativeTextFieldPeer>(self, parent);
}

void basis_awt_windows_WTextFieldPeer_setEchoCharacter(HObject *self, uint16 character) {
  // Character 0 makes the control show its text plainly again.
  if (auto *peer = textPeer<NativeTextFieldPeer>(self)) SendMessage(peer->window, EM_SETPASSWORDCHAR, character, 0);
}
