// awtlist.cpp: the list and choice peers, their natives, and the text of
// their owner-drawn items (awtlist.h, beanui16/awtlist.h).
#include "awtlist.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "awtintl.h"
#include "awtmonitor.h"
#include "basert16/prhost.h"
#include "basert16/prtime.h"
#include "beanui16/awtevent.h"
#include "beanui16/awtlib.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvsys.h"
#include "beanvm16/jvthread.h"
#include "win16/controls.h"
#include "win16/gdi.h"
#include "win16/gdifont.h"
#include "win16/input.h"
#include "win16/paint.h"

namespace {

// Runs the Windows list box and drop-down combo box behind Java's lists and choices. With the
// shell's text functions the controls are owner-drawn and each item's data is a pointer to a heap
// CompoundString; otherwise the control keeps plain 8-bit text. Natives insert, delete and select
// by messages, and notifications come back as posted events. A list also tracks its widest item
// for its horizontal scroll range, which must be worked out again after a change of font, size or
// items. An item string belongs to its control once inserted, and is freed when the item or the
// window goes.
constexpr int32 kWhite = 0xFFFFFF;
// Items of an owner-drawn control without text (the stand-in's and
// Windows' LB_ERR as item data).
constexpr LRESULT kNoItemData = -1;

LPARAM pointerParam(const void *p) { return static_cast<LPARAM>(reinterpret_cast<uintptr_t>(p)); }
CompoundString *itemStringOf(DWORD data) {
  return reinterpret_cast<CompoundString *>(static_cast<uintptr_t>(data));
}



// A context of the desktop with a font selected for one measuring.
class DesktopDc {
 public:
  explicit DesktopDc(HFONT font) : dc_(GetDC(0)) { SelectObject(dc_, font); }
  ~DesktopDc() {
    // The stock font replaces the peer's before the release, so the context does not go back with
    // the peer's font still selected.
    SelectObject(dc_, GetStockObject(DEVICE_DEFAULT_FONT));
    ReleaseDC(0, dc_);
  }
  // A copy would release the same context a second time.
  DesktopDc(const DesktopDc &) = delete;
  DesktopDc &operator=(const DesktopDc &) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
};

// The Windows font a peer's text is in: its entry's, else the control's,
// else the system font.
HFONT peerFont(NativeChildPeer *peer) {
  if (peer->font != nullptr && peer->font->font != 0) return peer->font->font;
  // WM_GETFONT answers 0 for a control that uses the system font, hence the last fallback.
  const auto control = static_cast<HFONT>(SendMessage(peer->window, WM_GETFONT, 0, 0));
  return control != 0 ? control : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// A control's extent is 16-bit; wider items scroll to its end.
constexpr int32 kMostExtent = INT16_MAX;
// Text measured in slices, so that no extent passes 16 bits.
constexpr size_t kMeasuredSlice = 256;

// TextOut takes at most 32767 bytes.
INT16 drawableLength(const char *text) {
  const size_t length = std::strlen(text);
  return static_cast<INT16>(length > INT16_MAX ? INT16_MAX : length);
}

int32 textWidth(HDC dc, const char *text) {
  int32 width = 0;
  // Slice widths are added up in 32 bits: 600 bytes are measured as 256, 256 and 88. A full slice
  // fits 16 bits as long as its characters average at most 127 pixels (256 * 127 = 32512).
  for (size_t left = std::strlen(text); left > 0;) {
    const size_t slice = left < kMeasuredSlice ? left : kMeasuredSlice;
    SIZE size = {0, 0};
    GetTextExtentPoint(dc, text, static_cast<INT16>(slice), &size);
    width += size.cx;
    text += slice;
    left -= slice;
  }
  return width;
}

int32 runsWidth(HDC dc, FontEntry *entry, const CompoundString &text) {
  int32 height = 0;
  return RunsWidth(dc, entry, text, &height);
}

// A copy of a list item's text, from the runtime's heap (the caller frees
// it); null when no memory is left.
char *listItemText(HWND list, int16 index) {
  // A bad index answers a negative length, which counts as 0, so the buffer still has room for the
  // terminator written below and the caller gets an empty string.
  const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  auto *text = static_cast<char *>(rt_malloc(static_cast<size_t>(length < 0 ? 0 : length) + 1));
  if (text == nullptr) return nullptr;
  text[0] = '\0';
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), pointerParam(text));
  return text;
}

// Inserts an item at the index with one of the two insertion messages:
// its compound string or its 8-bit text.  The index where it went, or a
// negative answer when it could not go in (the compound string is freed).
LRESULT insertItem(HWND window, UINT message, Hjava_lang_String *item, int32 index) {
  // Narrowing to 16 bits keeps -1 as -1, which the insertion messages take as "at the end".
  const auto at = static_cast<WPARAM>(static_cast<int16>(index));
  if (IntlFunctionsAvailable()) {
    CompoundString *text = NewItemString(item);
    if (text == nullptr) return LB_ERRSPACE;
    // The control has no strings of its own in this mode, so the pointer itself becomes the item's
    // data. Once placed it belongs to the control and must not be freed here; only a refused one
    // is.
    const LRESULT placed = SendMessage(window, message, at, pointerParam(text));
    if (placed < 0) DeleteItemString(text);
    return placed;
  }
  char *text = allocCString(item);
  if (text == nullptr) return LB_ERRSPACE;
  const LRESULT placed = SendMessage(window, message, at, pointerParam(text));
  // Here the control has copied the bytes, so the buffer is freed whether or not the item went in.
  rt_free(text);
  return placed;
}

// The font's cell height and external leading in a context of the window.
int16 itemHeightOf(HWND window, FontEntry *entry) {
  HDC dc = GetDC(window);
  HGDIOBJ previous = SelectObject(dc, entry->font);
  TEXTMETRIC tm = {};
  GetTextMetrics(dc, &tm);
  // The entry's font must not stay selected in a context that is being released.
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return static_cast<int16>(tm.tmHeight + tm.tmExternalLeading);
}

// Redraws the control with its frame, erased.
void redrawWhole(HWND window) {
  SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  InvalidateRect(window, nullptr, TRUE);
}

}  // namespace

COLORREF BackgroundField(HObject *component, int32 rgb) {
  // Only the component's own background field is read; a null component or an unset field leaves
  // the default passed in.
  HObject *colour =
      component != nullptr ? static_cast<JavaComponentFields *>(component->body)->background : nullptr;
  if (colour != nullptr) rgb = static_cast<JavaColorFields *>(colour->body)->value;
  return JavaColourReference(rgb);
}

// ---- Owner-drawn items' text ----

CompoundString *NewItemString(Hjava_lang_String *text) {
  // The block comes from rt_malloc and the object is built in place, so running out of memory
  // gives null. Such a string must be freed with DeleteItemString, not with delete.
  void *block = rt_malloc(sizeof(CompoundString));
  return block != nullptr ? new (block) CompoundString(text) : nullptr;
}

CompoundString *CopyItemString(const CompoundString &text) {
  void *block = rt_malloc(sizeof(CompoundString));
  return block != nullptr ? new (block) CompoundString(text) : nullptr;
}

void DeleteItemString(CompoundString *text) {
  if (text == nullptr) return;
  // The destructor is called by hand because rt_free gives back only the block, not the shell's
  // handle inside it.
  text->~CompoundString();
  rt_free(text);
}

void DrawItemString(NativePeer *peer, const DRAWITEMSTRUCT *item) {
  // An item number of 0xFFFF means that there is no item to draw, as for an empty list that has
  // the focus.
  if (item->itemData == 0 || item->itemID == 0xFFFF) return;
  const CompoundString &text = *itemStringOf(item->itemData);
  HDC dc = item->hDC;
  SIZE size = {0, 0};
  MeasureRuns(dc, peer->font, &size, text);
  const auto x = static_cast<int16>(item->rcItem.left + 2);
  // The y passed on is the bottom of the text, placed so that the cells are centred. For an item
  // from 20 to 40 and text 16 high it is (20 + 40 + 16) / 2 = 38, so the text covers 22 to 38.
  const auto y = static_cast<int16>((item->rcItem.top + item->rcItem.bottom + size.cy) / 2);
  // Transparent mode keeps the item's background visible behind the letters; the old mode is put
  // back at the end.
  const INT16 mode = SetBkMode(dc, TRANSPARENT);
  if (peer->font != nullptr) {
    DrawRuns(dc, x, y, peer->font, text);
  } else {
    // A component without a font of its own shows its items in the
    // control's font, as a plain control shows its text.
    const UINT align = SetTextAlign(dc, TA_BOTTOM);
    int32 at = x;
    CompoundString::Run run;
    for (bool more = text.first(&run); more; more = text.next(&run)) {
      TextOut(dc, static_cast<INT16>(at), y, run.text, drawableLength(run.text));
      // TextOut is given an explicit position for each run, so the pen is moved on by the run's
      // measured width, in the same selected font.
      at += textWidth(dc, run.text);
    }
    SetTextAlign(dc, align);
  }
  SetBkMode(dc, mode);
}

int16 DeleteItemString(const DELETEITEMSTRUCT *item) {
  // Other control types are left to the caller with an answer of 0, and so are items whose data is
  // 0, which releaseItemStrings has already freed.
  if ((item->CtlType != ODT_LISTBOX && item->CtlType != ODT_COMBOBOX) || item->itemData == 0) return 0;
  DeleteItemString(itemStringOf(item->itemData));
  return 1;
}

// Frees the item strings a list or choice still holds as its window goes
// (its parent's peer, which WM_DELETEITEM would reach, may be gone first,
// as when the toolkit ends), leaving the items no data to free again.
void releaseItemStrings(HWND window, UINT countMessage, UINT getData, UINT setData) {
  // Without the shell's functions the item data are not pointers to strings and must not be freed.
  if (window == 0 || !IntlFunctionsAvailable()) return;
  const auto count = static_cast<int16>(SendMessage(window, countMessage, 0, 0));
  for (int16 i = 0; i < count; ++i) {
    const LRESULT data = SendMessage(window, getData, static_cast<WPARAM>(i), 0);
    if (data == kNoItemData || data == 0) continue;
    DeleteItemString(itemStringOf(static_cast<DWORD>(data)));
    // Zero is the mark that the drawing and deleting routines above pass over, so a late message
    // cannot reach the freed string.
    SendMessage(window, setData, static_cast<WPARAM>(i), 0);
  }
}

// ---- NativeListPeer ----

NativeListPeer::NativeListPeer(HObject *javaPeer) : NativeChildPeer(javaPeer) {
  background = GetCachedBrush(BackgroundField(target(), kWhite));
}

DWORD NativeListPeer::windowStyle() {
  // No LBS_HASSTRINGS goes with the owner-drawn style, which is what makes LB_GETITEMDATA answer
  // the string's pointer. multipleStyle takes effect only when a window is created, so
  // setMultipleSelections has to build a new one.
  return WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
         multipleStyle | (IntlFunctionsAvailable() ? LBS_OWNERDRAWFIXED : 0);
}

int16 NativeListPeer::setFont(FontEntry *entry) {
  if (IntlFunctionsAvailable()) {
    NativePeer::setFont(entry);
    if (entry != nullptr && window != 0) {
      // In a list of fixed item height one LB_SETITEMHEIGHT on index 0 sets the height for the
      // whole list.
      SendMessage(window, LB_SETITEMHEIGHT, 0, MAKELONG(itemHeightOf(window, entry), 0));
      redrawWhole(window);
    }
  } else {
    NativeChildPeer::setFont(entry);
  }
  // A new font changes the items' widths, so they are all measured again.
  updateExtent(0);
  return 1;
}

int16 NativeListPeer::onPaint(UINT type, int16 x, int16 y, int16 w, int16 h) {
  return NativePeer::onPaint(type, x, y, w, h);
}

int16 NativeListPeer::onDestroy() {
  releaseItemStrings(window, LB_GETCOUNT, LB_GETITEMDATA, LB_SETITEMDATA);
  return NativeChildPeer::onDestroy();
}

int16 NativeListPeer::onSize(UINT, int16, int16, int16 w, int16 h) {
  if (w != width || h != height) {
    // The new width is stored first, because updateExtent compares it with the widest item.
    width = w;
    height = h;
    updateExtent(0);
  }
  return 0;
}

int16 NativeListPeer::onControlCommand(UINT notification, UINT) {
  if (owner == nullptr) return 0;
  const int64 now = PR_NowMS();
  const auto current = static_cast<int16>(SendMessage(window, LB_GETCURSEL, 0, 0));
  if (notification == LBN_SELCHANGE) {
    // LBN_SELCHANGE does not say which way the item changed, so its present state is asked for and
    // posted as 1 or 0. In a multiple-selection list LB_GETCURSEL answers the item with the focus.
    const LRESULT selected = SendMessage(window, LB_GETSEL, static_cast<WPARAM>(current), 0);
    post(AWT_EVENT_19, now, nullptr, current, selected > 0 ? 1 : 0);
  } else if (notification == LBN_DBLCLK) {
    post(AWT_EVENT_16, now, nullptr, current);
  }
  return 0;
}

// The caller passes a context with the peer's font already selected; a peer without a FontEntry is
// measured in that font. Lack of memory for the 8-bit text answers 0.
int32 NativeListPeer::measure(HDC dc, Hjava_lang_String *item) {
  if (IntlFunctionsAvailable()) {
    CompoundString text(item);
    return runsWidth(dc, font, text);
  }
  char *text = allocCString(item);
  if (text == nullptr) return 0;
  const int32 w = textWidth(dc, text);
  rt_free(text);
  return w;
}

// An itemWidth of 0 measures every item afresh, for when the widest may have shrunk or gone; any
// other value is one item's width, which can only raise the record. With widest 120 in a list 100
// wide the extent is 123; adding an item of 90 changes nothing, and one of 150 makes it 153.
void NativeListPeer::updateExtent(int32 itemWidth) {
  if (window == 0) return;
  if (itemWidth == 0) {
    widest = 0;
    SendMessage(window, LB_SETHORIZONTALEXTENT, 0, 0);
    const auto count = static_cast<int16>(SendMessage(window, LB_GETCOUNT, 0, 0));
    if (count <= 0) return;
    DesktopDc desktop(peerFont(this));
    for (int16 i = 0; i < count; ++i) {
      int32 w = 0;
      if (IntlFunctionsAvailable()) {
        const LRESULT data = SendMessage(window, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        // An item without a string has nothing to measure, and its data must not be followed as a
        // pointer.
        if (data == kNoItemData || data == 0) continue;
        w = runsWidth(desktop.dc(), font, *itemStringOf(static_cast<DWORD>(data)));
      } else {
        char *text = listItemText(window, i);
        if (text == nullptr) continue;
        w = textWidth(desktop.dc(), text);
        rt_free(text);
      }
      if (w > itemWidth) itemWidth = w;
    }
    if (itemWidth == 0) return;
  }
  if (itemWidth <= widest) return;
  widest = itemWidth;
  if (width < widest) {
    // The list goes back to its left edge before the range changes. An item that fits the list's
    // width sets no extent.
    SendMessage(window, WM_HSCROLL, SB_TOP, 0);
    SendMessage(window, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 3 < kMostExtent ? widest + 3 : kMostExtent),
                0);
  }
}

// The selection style cannot be changed on a live list box, so a second window is made with the
// new style, the items and the first selected one are carried over, and the old window is
// destroyed last because it is read until then. Without a window the style is just kept for
// createWindow.
void NativeListPeer::setMultipleSelections(bool multiple) {
  ObjectMonitor hold(this);
  const DWORD style = multiple ? LBS_MULTIPLESEL : 0;
  if (style == multipleStyle) return;
  multipleStyle = style;
  if (window == 0) return;
  const HWND old = window;
  // The peer lets go of the old window and its device context before createWindow binds it to the
  // new one.
  unsubclass();
  if (dcState != nullptr) {
    DetachDc(dcState);
    ReleaseDcReference(dcState);
    dcState = nullptr;
  }
  window = 0;
  createWindow(GetParent(old));
  // On failure the peer is left with no window, a state the natives below check for.
  if (window == 0) {
    DestroyWindow(old);
    return;
  }
  const auto count = static_cast<int16>(SendMessage(old, LB_GETCOUNT, 0, 0));
  bool found = false;
  for (int16 i = 0; i < count; ++i) {
    LRESULT placed;
    if (IntlFunctionsAvailable()) {
      const LRESULT data = SendMessage(old, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
      if (data == kNoItemData || data == 0) continue;
      // The new window gets copies, since the old one still holds its own strings until it is
      // destroyed.
      CompoundString *copy = CopyItemString(*itemStringOf(static_cast<DWORD>(data)));
      if (copy == nullptr) continue;
      placed = SendMessage(window, LB_INSERTSTRING, static_cast<WPARAM>(-1), pointerParam(copy));
      if (placed < 0) DeleteItemString(copy);
    } else {
      char *text = listItemText(old, i);
      if (text == nullptr) continue;
      placed = SendMessage(window, LB_INSERTSTRING, static_cast<WPARAM>(-1), pointerParam(text));
      rt_free(text);
    }
    // Only the first selected item is carried over. The old list is asked by i, but the new one is
    // told placed, which is smaller once an item has been skipped.
    if (found || placed < 0 || SendMessage(old, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
    found = true;
    // LB_SETSEL takes the index in its last argument, LB_SETCURSEL in the one before; each works
    // only with its own kind of list.
    if (multiple) SendMessage(window, LB_SETSEL, TRUE, placed);
    else SendMessage(window, LB_SETCURSEL, static_cast<WPARAM>(placed), 0);
  }
  if (font != nullptr) SendMessage(window, WM_SETFONT, font->font, 0);
  const int32 previousWidest = widest;
  // With the record cleared, updateExtent accepts the old width instead of rejecting it as no
  // wider, and sets the new window's range without measuring. An old record of 0 measures all the
  // items.
  widest = 0;
  updateExtent(previousWidest);
  UpdateWindow(window);
  ShowWindow(window, SW_SHOW);
  DestroyWindow(old);
}

// ---- NativeChoicePeer ----

NativeChoicePeer::NativeChoicePeer(HObject *javaPeer) : NativeChildPeer(javaPeer) {
  background = GetCachedBrush(BackgroundField(target(), kWhite));
}

DWORD NativeChoicePeer::windowStyle() {
  return WS_CHILD | WS_CLIPSIBLINGS | WS_VSCROLL | CBS_DROPDOWNLIST |
         (IntlFunctionsAvailable() ? CBS_OWNERDRAWFIXED : CBS_HASSTRINGS);
}

int16 NativeChoicePeer::setFont(FontEntry *entry) {
  NativeChildPeer::setFont(entry);
  if (IntlFunctionsAvailable() && entry != nullptr && window != 0) {
    const int16 itemHeight = itemHeightOf(window, entry);
    SendMessage(window, CB_SETITEMHEIGHT, 0, MAKELONG(itemHeight, 0));
    // Index -1 addresses the closed control's selection field, which is set apart from the rows of
    // the dropped list.
    SendMessage(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                MAKELONG(itemHeight + AwtChoiceSelectionMargin, 0));
    redrawWhole(window);
  }
  return 1;
}

int16 NativeChoicePeer::onPaint(UINT type, int16 x, int16 y, int16 w, int16 h) {
  return NativePeer::onPaint(type, x, y, w, h);
}

int16 NativeChoicePeer::onDestroy() {
  releaseItemStrings(window, CB_GETCOUNT, CB_GETITEMDATA, CB_SETITEMDATA);
  return NativeChildPeer::onDestroy();
}

int16 NativeChoicePeer::onControlCommand(UINT notification, UINT) {
  if (notification == CBN_SELCHANGE) {
    post(AWT_EVENT_16, PR_NowMS(), nullptr, static_cast<int16>(SendMessage(window, CB_GETCURSEL, 0, 0)));
  } else if (notification == CBN_DROPDOWN) {
    const auto count = static_cast<int16>(SendMessage(window, CB_GETCOUNT, 0, 0));
    if (count > 0) {
      const auto itemHeight = static_cast<int16>(SendMessage(window, CB_GETITEMHEIGHT, 0, 0));
      // Asks for one row more than there are items, up to kChoiceDroppedItems. With 3 items of 16
      // pixels and a higher limit, that is 4 rows, and 64 pixels are added to the window's height.
      // An empty choice keeps its size.
      const int16 rows = count < kChoiceDroppedItems ? static_cast<int16>(count + 1) : kChoiceDroppedItems;
      ObjectMonitor hold(this);
      RECT r;
      GetWindowRect(window, &r);
      SetWindowPos(window, 0, 0, 0, static_cast<INT16>(r.right - r.left),
                   static_cast<INT16>(r.bottom - r.top + itemHeight * rows), SWP_NOMOVE | SWP_NOZORDER);
    }
  }
  return 0;
}

// ---- Natives ----

void basis_awt_windows_WListPeer_create(HObject *self, HObject *parent) { CreateControlPeer<NativeListPeer>(self, parent); }

void basis_awt_windows_WListPeer_setMultipleSelections(HObject *self, bool16 multiple) {
  if (auto *peer = PeerAs<NativeListPeer>(self)) peer->setMultipleSelections(multiple != 0);
}

void basis_awt_windows_WListPeer_addItem(HObject *self, Hjava_lang_String *item, int32 index) {
  auto *peer = PeerAs<NativeListPeer>(self);
  if (peer == nullptr || item == nullptr || peer->window == 0) return;
  if (insertItem(peer->window, LB_INSERTSTRING, item, index) < 0) return;
  int32 w;
  {
    // The inner block releases the desktop context before updateExtent, which may open another.
    DesktopDc desktop(peerFont(peer));
    w = peer->measure(desktop.dc(), item);
  }
  // A width of 0, as for an empty item, makes updateExtent measure the whole list.
  peer->updateExtent(w);
}

void basis_awt_windows_WListPeer_delItems(HObject *self, int32 start, int32 end) {
  auto *peer = PeerAs<NativeListPeer>(self);
  if (peer == nullptr || peer->window == 0) return;
  ObjectMonitor hold(peer);
  // Deletes from the end down, both bounds included, so the indices still to come stay valid: 2 to
  // 4 goes 4, 3, 2. An end below start deletes nothing.
  for (int32 i = end; i >= start; --i) SendMessage(peer->window, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
  peer->updateExtent(0);
}

void basis_awt_windows_WListPeer_select(HObject *self, int32 index) {
  auto *peer = PeerAs<NativeListPeer>(self);
  if (peer == nullptr || peer->window == 0) return;
  ObjectMonitor hold(peer);
  const auto at = static_cast<WPARAM>(static_cast<int16>(index));
  if (peer->multipleStyle != 0) {
    SendMessage(peer->window, LB_SETSEL, TRUE, index);
    return;
  }
  SendMessage(peer->window, LB_SETCURSEL, at, 0);
  // An item above the first visible row is brought to the top.
  if (index < SendMessage(peer->window, LB_GETTOPINDEX, 0, 0)) SendMessage(peer->window, LB_SETTOPINDEX, at, 0);
}

void basis_awt_windows_WListPeer_deselect(HObject *self, int32 index) {
  auto *peer = PeerAs<NativeListPeer>(self);
  if (peer == nullptr || peer->window == 0) return;
  ObjectMonitor hold(peer);
  // In a single-selection list, -1 clears the selection and the index plays no part.
  if (peer->multipleStyle != 0) SendMessage(peer->window, LB_SETSEL, FALSE, index);
  else SendMessage(peer->window, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void basis_awt_windows_WListPeer_makeVisible(HObject *self, int32 index) {
  auto *peer = PeerAs<NativeListPeer>(self);
  if (peer != nullptr && peer->window != 0)
    SendMessage(peer->window, LB_SETTOPINDEX, static_cast<WPARAM>(static_cast<int16>(index)), 0);
}

bool16 basis_awt_windows_WListPeer_isSelected(HObject *self, int32 index) {
  auto *peer = PeerAs<NativeListPeer>(self);
  if (peer == nullptr || peer->window == 0) return PR_FALSE;
  // LB_GETSEL answers a negative value for a bad index, so only a positive one counts as selected.
  return SendMessage(peer->window, LB_GETSEL, static_cast<WPARAM>(static_cast<int16>(index)), 0) > 0 ? PR_TRUE
                                                                                                      : PR_FALSE;
}

void basis_awt_windows_WChoicePeer_create(HObject *self, HObject *parent) {
  CreateControlPeer<NativeChoicePeer>(self, parent);
}

void basis_awt_windows_WChoicePeer_addItem(HObject *self, Hjava_lang_String *item, int32 index) {
  auto *peer = PeerAs<NativeChoicePeer>(self);
  // A choice has no horizontal extent to keep, so the insertion's answer is not needed.
  if (peer != nullptr && item != nullptr && peer->window != 0) insertItem(peer->window, CB_INSERTSTRING, item, index);
}

void basis_awt_windows_WChoicePeer_select(HObject *self, int32 index) {
  auto *peer = PeerAs<NativeChoicePeer>(self);
  if (peer != nullptr && peer->window != 0)
    SendMessage(peer->window, CB_SETCURSEL, static_cast<WPARAM>(static_cast<int16>(index)), 0);
}

void basis_awt_windows_WChoicePeer_remove(HObject *self, int32 index) {
  auto *peer = PeerAs<NativeChoicePeer>(self);
  if (peer != nullptr && peer->window != 0)
    SendMessage(peer->window, CB_DELETESTRING, static_cast<WPARAM>(static_cast<int16>(index)), 0);
}
