// awtmenu.cpp: native menus and menu bars, the command table, and the
// natives of the Java menu peers (beanui16/awtmenu.h, awtmenu.h).
#include "awtmenu.h"

#include <cstdint>
#include <cstring>
#include <strings.h>

#include <new>

#include "awtintl.h"
#include "awtmonitor.h"
#include "awtpeer.h"
#include "awtwindow.h"
#include "basert16/prhost.h"
#include "basert16/prtime.h"
#include "beanui16/awtevent.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvsys.h"
#include "beanvm16/jvthread.h"
#include "win16/gdi.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/input.h"

namespace {

// The request codes a menu answers.
constexpr int16 kRequestCreate = 0x101;
// Create carries the frame's window in its first argument; attach carries the parent menu and then
// the label, as addresses held in 32 bits.
constexpr int16 kRequestAttach = 0x102;

// A request record: the object, the code, then the arguments.
struct MenuRequest {
  NativeObject *object;
  int16 code;
  uint32 argument[2];
};


MenuPeerFields *menuFields(HObject *peer) { return static_cast<MenuPeerFields *>(peer->body); }
ItemPeerFields *itemFields(HObject *peer) { return static_cast<ItemPeerFields *>(peer->body); }

int32 addressOf(const void *p) { return static_cast<int32>(reinterpret_cast<uintptr_t>(p)); }

// Gives 0 for a frame peer without a native peer; a bar created with that 0 is never redrawn, as
// its redraw tests the window first.
HWND windowOfFramePeer(HObject *framePeer) {
  NativePeer *peer = NativePeerOf(framePeer);
  return peer != nullptr ? peer->windowHandle() : 0;
}

// The 8-bit copy of a label, from the runtime's heap; null when no memory
// is left.
char *textOf(Hjava_lang_String *label) { return allocCString(label); }

// The label is built in place in the runtime's heap, so it has to go through deleteMenuLabel,
// which runs the destructor by hand before freeing the block. Plain delete would not match.
MenuLabel *newMenuLabel(Hjava_lang_String *label, NativeMenu *menu) {
  void *block = rt_malloc(sizeof(MenuLabel));
  return block != nullptr ? new (block) MenuLabel(label, menu) : nullptr;
}

void deleteMenuLabel(MenuLabel *label) {
  if (label == nullptr) return;
  label->~MenuLabel();
  rt_free(label);
}

// What a new or relabelled item shows: a menu label while the multilingual
// functions are there, else 8-bit text.  What is not kept goes with it.
class ItemLabel {
 public:
  // A menu label comes with the record its menu keeps it in.
  ItemLabel(Hjava_lang_String *label, NativeMenu *menu) {
    if (!IntlFunctionsAvailable()) {
      text_ = textOf(label);
      return;
    }
    // The record is allocated before the label, so once made() holds, keepIn has no allocation
    // left that could fail after the menu already shows the item. Without a record no label is
    // made, and made() is false.
    kept_ = static_cast<KeptLabel *>(rt_malloc(sizeof(KeptLabel)));
    if (kept_ != nullptr) label_ = newMenuLabel(label, menu);
  }
  // Frees whatever was not handed over. keepIn clears both pointers, so a label that a menu took
  // survives this object; the 8-bit text is freed here in every case, as Windows keeps its own
  // copy of an MF_STRING item's text.
  ~ItemLabel() {
    deleteMenuLabel(label_);
    rt_free(kept_);
    rt_free(text_);
  }
  ItemLabel(const ItemLabel &) = delete;
  ItemLabel &operator=(const ItemLabel &) = delete;

  bool made() const { return label_ != nullptr || text_ != nullptr; }
  // Needs made() to hold: without a menu label the text is compared directly, and a null text
  // would be dereferenced.
  bool separator() const { return label_ != nullptr ? label_->isSeparator() != 0 : std::strcmp(text_, "-") == 0; }
  // Valid only until keepIn, which clears label_; after that the answer would turn to MF_STRING.
  // Callers therefore test the kind before handing the label over.
  UINT kind() const { return label_ != nullptr ? MF_OWNERDRAW : MF_STRING; }
  // AppendMenu's item: the label as the owner-drawn data, or the text.
  const char *item() const { return label_ != nullptr ? reinterpret_cast<const char *>(label_) : text_; }
  // Hands the label, in its record, to the menu that shows it.
  void keepIn(NativeMenu *menu, UINT id, bool popup) {
    kept_->label = label_;
    menu->keepLabel(id, popup, kept_);
    label_ = nullptr;
    kept_ = nullptr;
  }

 private:
  MenuLabel *label_ = nullptr;
  KeptLabel *kept_ = nullptr;
  char *text_ = nullptr;
};

// The whole label must match, case aside: "Help" and "HELP" do, "&Help" and "Help me" do not.
bool isHelpLabel(const char *text) { return strcasecmp(text, "help") == 0; }

UINT enableFlag(bool16 enabled) { return enabled ? MF_ENABLED : MF_GRAYED; }
UINT checkFlag(bool16 state) { return state ? MF_CHECKED : MF_UNCHECKED; }

// The state an item keeps when its label is replaced.
UINT keptState(HMENU menu, UINT item, UINT by) {
  // A missing item is reported as all bits set, which the mask would read as grayed, disabled and
  // checked at once; it is turned into no flags instead. The mask also drops the item count that a
  // popup's state carries in its high byte.
  const UINT state = GetMenuState(menu, item, by);
  return state == static_cast<UINT>(-1) ? 0 : state & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
}

// The position of the command id among a menu's own items, -1 when absent.
int32 positionOfCommand(HMENU menu, UINT id) {
  const INT16 count = GetMenuItemCount(menu);
  for (INT16 i = 0; i < count; ++i)
    if (GetSubMenu(menu, i) == 0 && GetMenuItemID(menu, i) == id) return i;
  return -1;
}

// The item peer's id when the item has one and its parent menu a native
// object.
struct ItemTarget {
  // The id is 0 until createItem has stored one and again after unregisterItem, so natives called
  // on an item before its creation or after its disposal find a false target and do nothing.
  NativeMenu *menu = nullptr;
  UINT id = 0;
  explicit operator bool() const { return menu != nullptr && id != 0; }
};
ItemTarget itemTarget(HObject *self, HObject *parentMenuPeer) {
  if (self == nullptr) return {};
  return {NativeMenuOfPeer(parentMenuPeer), static_cast<UINT>(itemFields(self)->id)};
}

// Gives an item (by position or command) of the menu a new label, keeping
// its state; a menu label is kept under the item's id.
void setItemLabel(NativeMenu *menu, UINT item, UINT by, bool popup, UINT id, Hjava_lang_String *label) {
  // The replacement is built before the item is touched: when memory runs out, the old label stays
  // on show.
  ItemLabel shown(label, menu);
  if (!shown.made()) return;
  ObjectMonitor hold(menu);
  // ModifyMenu replaces all the flags of an item, so the grayed and checked state has to be read
  // back and passed in again. The old label is freed by keepIn only after ModifyMenu succeeded,
  // since until then the menu still refers to it.
  const UINT flags = by | (popup ? MF_POPUP : 0) | shown.kind() | keptState(menu->handle, item, by);
  if (ModifyMenu(menu->handle, item, flags, id, shown.item()) && shown.kind() == MF_OWNERDRAW)
    shown.keepIn(menu, id, popup);
}

void createItem(HObject *self, HObject *parentMenuPeer, Hjava_lang_String *label, bool16 enabled, bool16 check,
                bool16 state) {
  if (self == nullptr || label == nullptr) return;
  NativeMenu *parent = NativeMenuOfPeer(parentMenuPeer);
  if (parent == nullptr) return;
  // For a plain item addItem returns the command id, not a position, so the calls below address
  // the item by command.
  const int16 id = parent->addItem(label, self, nullptr);
  if (id == 0) return;
  const UINT command = static_cast<UINT>(id);
  if (check) CheckMenuItem(parent->handle, command, MF_BYCOMMAND | checkFlag(state));
  EnableMenuItem(parent->handle, command, MF_BYCOMMAND | enableFlag(enabled));
  // Stored last: until here the other natives see id 0 for this peer and leave the item alone.
  itemFields(self)->id = id;
}

void createMenuIn(HObject *self, NativeMenu *parent, Hjava_lang_String *label, bool16 enabled) {
  if (self == nullptr || label == nullptr || parent == nullptr) return;
  auto *menu = new NativeMenu(self);
  if (menu == nullptr) {
    SignalError(EE(), "java/lang/OutOfMemoryError", nullptr);
    return;
  }
  // Attaching sets the menu's index to its position in the parent. A popup entry has no command
  // id, so the enable call below has to use that position.
  menu->attach(parent, label);
  EnableMenuItem(parent->handle, static_cast<UINT>(menu->index), MF_BYPOSITION | enableFlag(enabled));
}

}  // namespace

NativeMenu *NativeMenuOfPeer(HObject *menuPeer) {
  if (menuPeer == nullptr) return nullptr;
  // The peer's pData holds the native menu's address as a 32-bit integer, written by the
  // constructor and set to 0 by the destructor; a peer whose menu is gone therefore yields null
  // here.
  return reinterpret_cast<NativeMenu *>(static_cast<uintptr_t>(menuFields(menuPeer)->pData));
}

// ---- NativeMenu ----

NativeMenu::NativeMenu(HObject *javaPeer) : NativeObject(javaPeer) {
  // The children form a ring through this object's own head link, whose menu is null.
  // linkBefore(&children) thus adds at the end, and walks stop when they are back at the head.
  childLink.makeEmpty();
  childLink.menu = this;
  children.makeEmpty();
  children.menu = nullptr;
  if (javaPeer != nullptr) menuFields(javaPeer)->pData = addressOf(this);
}

// Clearing pData first makes later natives on the peer find no menu. The Windows menu goes before
// the kept labels because its owner-drawn items hold their addresses. The child loop ends because
// detachChild unlinks each child, and in this destructor it is the base class's version that runs,
// even for a bar.
NativeMenu::~NativeMenu() {
  if (owner != nullptr) menuFields(owner)->pData = 0;
  if (handle != 0) DestroyMenu(handle);
  while (labels != nullptr) {
    KeptLabel *next = labels->next;
    deleteMenuLabel(labels->label);
    rt_free(labels);
    labels = next;
  }
  while (!children.isEmpty()) detachChild(static_cast<MenuLink *>(children.next)->menu);
  if (parent != nullptr) parent->detachChild(this);
}

// Returns 1 for a code it handled and 0 for one it does not know, in which case the arguments are
// not looked at.
int16 NativeMenu::request(void *record) {
  auto *r = static_cast<MenuRequest *>(record);
  if (r->code == kRequestCreate) {
    create(static_cast<HWND>(r->argument[0]));
  } else if (r->code == kRequestAttach) {
    attach(reinterpret_cast<NativeMenu *>(static_cast<uintptr_t>(r->argument[0])),
           reinterpret_cast<Hjava_lang_String *>(static_cast<uintptr_t>(r->argument[1])));
  } else {
    return 0;
  }
  return 1;
}

void NativeMenu::attach(NativeMenu *parentMenu, Hjava_lang_String *label) {
  // The popup handle must exist before addItem, which passes it to the parent's Windows menu as
  // the entry's id. The index that comes back is the menu's position among the parent's items.
  handle = CreatePopupMenu();
  parent = parentMenu;
  index = parent->addItem(label, owner, this);
  parent->redraw();
}

// A submenu needs no window; its handle is made in attach. Only the bar overrides this.
void NativeMenu::create(HWND) {}

int16 NativeMenu::addItem(Hjava_lang_String *label, HObject *itemPeer, NativeMenu *submenu) {
  ItemLabel shown(label, this);
  if (!shown.made()) return 0;
  ObjectMonitor hold(this);
  // The count doubles as the next position, which is the result for a submenu. For a plain item
  // the result is replaced below by the command id, though the item still counts as a position.
  int16 result = itemCount++;
  UINT flags, id;
  // A submenu labelled "-" stays a submenu; only a plain item becomes a separator.
  const bool separator = submenu == nullptr && shown.separator();
  if (submenu != nullptr) {
    submenu->childLink.linkBefore(&children);
    flags = MF_POPUP | shown.kind();
    id = submenu->handle;
  } else {
    result = registerItem(itemPeer);
    flags = separator ? MF_SEPARATOR : shown.kind();
    id = static_cast<UINT>(result);
  }
  // The label is handed over only when the menu took an owner-drawn item that points at it. After
  // a failed append, or for a separator, it is freed with `shown` on return.
  if (AppendMenu(handle, flags, id, separator ? "-" : shown.item()) && !separator && shown.kind() == MF_OWNERDRAW)
    shown.keepIn(this, id, submenu != nullptr);
  return result;
}

void NativeMenu::keepLabel(UINT id, bool popup, KeptLabel *kept) {
  // At most one label is kept for each pair of id and popup flag, so relabelling frees the
  // previous one. Both parts are needed because a popup's handle and an item's command id are
  // separate sets of numbers that can coincide.
  dropLabel(id, popup);
  kept->id = id;
  kept->popup = popup;
  kept->next = labels;
  labels = kept;
}

void NativeMenu::dropLabel(UINT id, bool popup) {
  // `at` points at the link that leads to the record, so the first record is unlinked in the same
  // way as any later one. An id that keeps no label, such as a text item's, changes nothing.
  for (KeptLabel **at = &labels; *at != nullptr; at = &(*at)->next) {
    KeptLabel *kept = *at;
    if (kept->id != id || kept->popup != popup) continue;
    *at = kept->next;
    deleteMenuLabel(kept->label);
    rt_free(kept);
    return;
  }
}

void NativeMenu::redraw() {
  // The call climbs the parents up to the bar, which redraws the frame's menu; in a tree with no
  // bar on top it ends without effect.
  if (parent != nullptr) parent->redraw();
}

int16 NativeMenu::registerItem(HObject *itemPeer) {
  // Registration climbs to the bar as well, so command ids are unique over the whole bar and not
  // just within one menu. Without a bar at the top the answer is -1.
  return parent != nullptr ? parent->registerItem(itemPeer) : -1;
}

void NativeMenu::unregisterItem(int32 id) {
  if (parent != nullptr) parent->unregisterItem(id);
}

void NativeMenu::itemRemovedAt(int32 position) {
  // The count drops even when the position is unknown (-1). Otherwise submenus to the right of the
  // gap move one place left: with submenus at 0, 2 and 3, removing position 1 leaves them at 0, 1
  // and 2. Plain items are addressed by id and store no position.
  --itemCount;
  if (position < 0) return;
  for (ObjectLink *l = children.next; l != &children; l = l->next) {
    NativeMenu *child = static_cast<MenuLink *>(l)->menu;
    if (child->index > position) --child->index;
  }
}

void NativeMenu::detachChild(NativeMenu *child) {
  child->childLink.unlink();
  child->parent = nullptr;
}

// ---- NativeMenuBar ----

NativeMenuBar::NativeMenuBar(HObject *javaPeer) : NativeMenu(javaPeer) { index = 1; }

NativeMenuBar::~NativeMenuBar() {
  rt_free(commandTable);
  commandTable = nullptr;
}

void NativeMenuBar::create(HWND window) {
  handle = CreateMenu();
  // Without memory for the table the capacity is 0 and registerItem answers -1; the bar can still
  // show menus.
  commandTable = static_cast<HObject **>(rt_calloc(kCommandTableStep, sizeof(HObject *)));
  capacity = commandTable != nullptr ? kCommandTableStep : 0;
  frameWindow = window;
}

int16 NativeMenuBar::addItem(Hjava_lang_String *label, HObject *, NativeMenu *submenu) {
  // The 8-bit text is made even when the label is owner-drawn: it serves the comparison with
  // "help" below and is the fallback when no menu label could be made.
  char *text = textOf(label);
  if (text == nullptr) return 0;
  ObjectMonitor hold(this);
  submenu->childLink.linkBefore(&children);
  // New menus go in front of the help menu, which so stays rightmost. Without one, position 0xFFFF
  // makes InsertMenu append.
  const UINT position = helpMenu != nullptr ? static_cast<UINT>(helpMenu->index) : 0xFFFF;
  ItemLabel shown(label, this);
  if (shown.kind() == MF_OWNERDRAW && shown.made()) {
    if (InsertMenu(handle, position, MF_BYPOSITION | MF_OWNERDRAW | MF_POPUP, submenu->handle, shown.item()))
      shown.keepIn(this, submenu->handle, true);
  } else {
    InsertMenu(handle, position, MF_BYPOSITION | MF_POPUP | MF_STRING, submenu->handle, text);
  }
  int16 result = itemCount++;
  if (helpMenu != nullptr) {
    // Everything from the insertion point on moved one place right.
    result = helpMenu->index;
    // The new submenu is skipped because its own index is set only when attach receives the
    // result. With File 0, Edit 1 and Help 2, adding View inserts at 2, moves Help to 3 and
    // returns 2.
    for (ObjectLink *l = children.next; l != &children; l = l->next) {
      NativeMenu *child = static_cast<MenuLink *>(l)->menu;
      if (child != submenu && child->index >= result) ++child->index;
    }
  }
  if (isHelpLabel(text)) helpMenu = submenu;
  rt_free(text);
  return result;
}

void NativeMenuBar::redraw() {
  if (frameWindow != 0) DrawMenuBar(frameWindow);
}

int16 NativeMenuBar::registerItem(HObject *itemPeer) {
  if (commandTable == nullptr) return -1;
  // Ids start at 1 and id n sits in slot n - 1. The table grows when the next id equals the
  // capacity, thus one slot before it is full.
  if (index == capacity) {
    const int16 grown = static_cast<int16>(capacity + kCommandTableStep);
    auto *table = static_cast<HObject **>(rt_realloc(commandTable, static_cast<size_t>(grown) * sizeof(HObject *)));
    // The member still points at the old table here, so a failed growth loses no entries. On
    // success the added slots are cleared by hand, as realloc leaves them undefined and command()
    // tests slots for null.
    if (table == nullptr) return -1;
    for (int16 i = capacity; i < grown; ++i) table[i] = nullptr;
    commandTable = table;
    capacity = grown;
  }
  commandTable[index - 1] = itemPeer;
  // The next id only ever rises; an unregistered item's id is not given out again, so a late
  // command for it cannot reach another item.
  return index++;
}

void NativeMenuBar::unregisterItem(int32 id) {
  ObjectMonitor hold(this);
  // Ids outside the table, such as the -1 of an item that was never registered, are ignored.
  if (id < 1 || id > capacity) return;
  HObject *peer = commandTable[id - 1];
  // Zeroing the peer's id is what makes later natives on the disposed item do nothing.
  if (peer != nullptr) itemFields(peer)->id = 0;
  commandTable[id - 1] = nullptr;
}

int16 NativeMenuBar::command(int32 id) {
  ObjectMonitor hold(this);
  // An accelerator's id (32909 ...) reaches the frame as well: only ids the
  // table holds are looked at.
  if (id == 0 || owner == nullptr || id > capacity) return 1;
  const int64 now = PR_NowMS();
  // An empty slot means that the item was disposed or the id not yet given out; no event is
  // posted, but the command still counts as handled.
  HObject *peer = commandTable[id - 1];
  if (peer != nullptr) PostPeerEvent(peer, AWT_EVENT_15, now, nullptr, 0, 0, 0, 0, 0);
  return 1;
}

void NativeMenuBar::detachChild(NativeMenu *child) {
  // A removed help menu must be forgotten here, or addItem would go on reading its index for the
  // insertion point. Later menus are then appended until a new help menu comes.
  if (child == helpMenu) helpMenu = nullptr;
  NativeMenu::detachChild(child);
}

// ---- The frame's side ----

NativeMenuBar *AwtMenuBarOfPeer(HObject *menuBarPeer) {
  // The cast is unchecked, so the peer must be a menu bar's, not a menu's: both keep their native
  // address in the same field.
  return static_cast<NativeMenuBar *>(NativeMenuOfPeer(menuBarPeer));
}

HMENU AwtMenuBarHandle(NativeMenuBar *bar) { return bar != nullptr ? bar->handle : 0; }

int16 AwtMenuBarCommand(NativeMenuBar *bar, UINT id) {
  return bar != nullptr ? bar->command(static_cast<int32>(id)) : 0;
}

// ---- Owner-drawn items ----

namespace {

// The item data is the label address that ItemLabel::item() gave to the menu when the item was
// added or relabelled.
MenuLabel *labelOf(DWORD data) { return reinterpret_cast<MenuLabel *>(static_cast<uintptr_t>(data)); }

void drawCheckMark(HDC dc, int16 x, int16 y) {
  HBITMAP mark = GetCheckMarkBitmap();
  BITMAP size = {};
  if (mark == 0 || GetObject(mark, sizeof size, &size) == 0) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(source, mark);
  BitBlt(dc, x, y, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
  // The bitmap has to be selected out again before its memory DC is deleted.
  SelectObject(source, previous);
  DeleteDC(source);
}

}  // namespace

int16 AwtMeasureMenuItem(WPARAM, MEASUREITEMSTRUCT *item) {
  MenuLabel *label = item != nullptr ? labelOf(item->itemData) : nullptr;
  MultilingualFont *font = GetMenuFont();
  HDC ic = GetDisplayIC();
  if (label == nullptr || font == nullptr || ic == 0) return 0;
  SIZE size = {0, 0};
  MenuMeasureRuns(ic, font, &size, *label);
  // The size is the label's plus a fixed margin: text of 40 by 13 pixels gives an item of 56 by
  // 15. When label, font or DC is lacking, the function returned 0 above with the item's sizes
  // unchanged.
  item->itemWidth = static_cast<UINT>(size.cx + 16);
  item->itemHeight = static_cast<UINT>(size.cy + 2);
  return 1;
}

int16 AwtDrawMenuItem(WPARAM, const DRAWITEMSTRUCT *item) {
  if (item == nullptr) return 0;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const bool grayed = (item->itemState & ODS_GRAYED) != 0;
  const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU);
  const COLORREF text = GetSysColor(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  HDC dc = item->hDC;
  // The background is filled before the label and font are checked, so an item without them still
  // appears as a blank bar in the right colour.
  HBRUSH fill = CreateSolidBrush(back);
  FillRect(dc, &item->rcItem, fill);
  DeleteObject(fill);
  MenuLabel *label = labelOf(item->itemData);
  MultilingualFont *font = GetMenuFont();
  if (label == nullptr || font == nullptr) return 1;
  const COLORREF oldText = SetTextColor(dc, text);
  const COLORREF oldBack = SetBkColor(dc, back);
  const INT16 oldMode = SetBkMode(dc, TRANSPARENT);
  if ((item->itemState & ODS_CHECKED) != 0)
    drawCheckMark(dc, static_cast<int16>(item->rcItem.left + 2), static_cast<int16>(item->rcItem.top + 4));
  SIZE size = {0, 0};
  MenuMeasureRuns(dc, font, &size, *label);
  const auto *menu = static_cast<NativeMenu *>(label->menu);
  const auto x = static_cast<int16>(item->rcItem.left + (menu != nullptr ? menu->labelOffset() : 0));
  // Half the text height below the item's middle, which centres the text: with top 20, bottom 38
  // and text height 16, y is 37 and the text takes up 21 to 37.
  const auto y = static_cast<int16>((item->rcItem.top + item->rcItem.bottom + size.cy) / 2);
  // Disabled text looks engraved: a white copy one pixel right and down, then the gray text over
  // it. On the highlight colour the white copy is left out.
  if (grayed && !selected) {
    SetTextColor(dc, RGB(255, 255, 255));
    MenuDrawRuns(dc, static_cast<int16>(x + 1), static_cast<int16>(y + 1), font, *label);
    SetTextColor(dc, text);
  }
  MenuDrawRuns(dc, x, y, font, *label);
  // The DC belongs to the caller, so its mode and both colours are put back.
  SetBkMode(dc, oldMode);
  SetBkColor(dc, oldBack);
  SetTextColor(dc, oldText);
  return 1;
}

// ---- Natives ----

void basis_awt_windows_WMenuBarPeer_create(HObject *self, HObject *framePeer) {
  if (self == nullptr) return;
  // Frames reach their bars from the first bar on.
  static constexpr AwtFrameMenuHooks kFrameHooks = {AwtMenuBarOfPeer, AwtMenuBarHandle, AwtMenuBarCommand};
  SetFrameMenuHooks(&kFrameHooks);
  auto *bar = new NativeMenuBar(self);
  if (bar == nullptr) {
    SignalError(EE(), "java/lang/OutOfMemoryError", nullptr);
    return;
  }
  bar->create(windowOfFramePeer(framePeer));
}

void basis_awt_windows_WMenuBarPeer_dispose(HObject *self) {
  NativeMenu *bar = NativeMenuOfPeer(self);
  if (bar != nullptr) bar->dispose();
}

void basis_awt_windows_WMenuPeer_createMenu(HObject *self, HObject *menuBarPeer, Hjava_lang_String *label,
                                          bool16 enabled) {
  createMenuIn(self, NativeMenuOfPeer(menuBarPeer), label, enabled);
}

void basis_awt_windows_WMenuPeer_createSubMenu(HObject *self, HObject *parentMenuPeer, Hjava_lang_String *label,
                                             bool16 enabled) {
  createMenuIn(self, NativeMenuOfPeer(parentMenuPeer), label, enabled);
}

void basis_awt_windows_WMenuPeer_pEnable(HObject *self, bool16 enabled) {
  NativeMenu *menu = NativeMenuOfPeer(self);
  if (menu == nullptr || menu->parent == nullptr) return;
  HMENU parentHandle;
  {
    ObjectMonitor hold(menu->parent);
    parentHandle = menu->parent->handle;
  }
  EnableMenuItem(parentHandle, static_cast<UINT>(menu->index), MF_BYPOSITION | enableFlag(enabled));
}

void basis_awt_windows_WMenuPeer_pSetLabel(HObject *self, Hjava_lang_String *label) {
  NativeMenu *menu = NativeMenuOfPeer(self);
  if (menu == nullptr || menu->parent == nullptr || label == nullptr) return;
  // The entry is found by position, but its id remains the popup's handle, so the submenu stays
  // attached and its new label is kept under the same key as the old.
  setItemLabel(menu->parent, static_cast<UINT>(menu->index), MF_BYPOSITION, true, menu->handle, label);
  menu->redraw();
}

void basis_awt_windows_WMenuPeer_dispose(HObject *self) {
  NativeMenu *menu = NativeMenuOfPeer(self);
  if (menu == nullptr) return;
  // The parent is held in a local because detachChild clears menu->parent. RemoveMenu takes the
  // entry out without destroying the popup, which the menu's own destructor does. Detaching comes
  // before the renumbering, so the walk over the children no longer meets the removed menu.
  if (NativeMenu *parent = menu->parent) {
    {
      ObjectMonitor hold(parent);
      RemoveMenu(parent->handle, static_cast<UINT>(menu->index), MF_BYPOSITION);
      parent->dropLabel(menu->handle, true);
      parent->detachChild(menu);
      parent->itemRemovedAt(menu->index);
    }
    parent->redraw();
  }
  menu->dispose();
}

void basis_awt_windows_WMenuItemPeer_create(HObject *self, HObject *parentMenuPeer, Hjava_lang_String *label,
                                          bool16 enabled) {
  createItem(self, parentMenuPeer, label, enabled, PR_FALSE, PR_FALSE);
}

void basis_awt_windows_WMenuItemPeer_pEnable(HObject *self, HObject *parentMenuPeer, bool16 enabled) {
  if (ItemTarget item = itemTarget(self, parentMenuPeer))
    EnableMenuItem(item.menu->handle, item.id, MF_BYCOMMAND | enableFlag(enabled));
}

void basis_awt_windows_WMenuItemPeer_pSetLabel(HObject *self, HObject *parentMenuPeer, Hjava_lang_String *label) {
  ItemTarget item = itemTarget(self, parentMenuPeer);
  if (!item || label == nullptr) return;
  setItemLabel(item.menu, item.id, MF_BYCOMMAND, false, item.id, label);
}

void basis_awt_windows_WMenuItemPeer_pDispose(HObject *self, HObject *parentMenuPeer) {
  ItemTarget item = itemTarget(self, parentMenuPeer);
  if (!item) return;
  ObjectMonitor hold(item.menu);
  // The position has to be looked up before RemoveMenu, after which the id is no longer in the
  // menu. The submenus to the right are then renumbered from it.
  const int32 position = positionOfCommand(item.menu->handle, item.id);
  RemoveMenu(item.menu->handle, item.id, MF_BYCOMMAND);
  item.menu->dropLabel(item.id, false);
  item.menu->unregisterItem(static_cast<int32>(item.id));
  item.menu->itemRemovedAt(position);
}

void basis_awt_windows_WCheckboxMenuItemPeer_create(HObject *self, HObject *parentMenuPeer, Hjava_lang_String *label,
                                                  bool16 enabled, bool16 state) {
  createItem(self, parentMenuPeer, label, enabled, PR_TRUE, state);
}

bool16 basis_awt_windows_WCheckboxMenuItemPeer_getState(HObject *self, HObject *parentMenuPeer) {
  ItemTarget item = itemTarget(self, parentMenuPeer);
  if (!item) return PR_FALSE;
  ObjectMonitor hold(item.menu);
  const UINT state = GetMenuState(item.menu->handle, item.id, MF_BYCOMMAND);
  // A missing item is reported as -1, which has the checked bit set too, so it is ruled out before
  // the bit is tested.
  return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0 ? PR_TRUE : PR_FALSE;
}

void basis_awt_windows_WCheckboxMenuItemPeer_pSetState(HObject *self, HObject *parentMenuPeer, bool16 state) {
  ItemTarget item = itemTarget(self, parentMenuPeer);
  if (!item) return;
  ObjectMonitor hold(item.menu);
  CheckMenuItem(item.menu->handle, item.id, MF_BYCOMMAND | checkFlag(state));
}
