/*
 * awtmenu.h: the native menu objects behind beanui16/awtmenu.h.
 *
 * A NativeMenu hangs in its parent (a menu or the bar) at `index`, the
 * position of its item there; when an earlier item or submenu of the
 * parent goes, the index moves down with it.  Its children are the
 * submenus attached to it, each linked through its child link; a parent
 * that goes first lets its children go (they keep no parent).  A label
 * kept in a menu's list lives exactly as long as the item that shows it
 * and is destroyed with the menu.  The bar is the only parent that hands
 * out command ids: a menu passes registration up.
 */
#ifndef AWTMENU_H
#define AWTMENU_H

#include "awtobject.h"
#include "beanui16/awtmenu.h"

class NativeMenu;

// The bodies of the Java peers the natives read (the toolkit checks the
// offsets when it starts).
struct MenuPeerFields {
  HObject *appletPeer;
  int32 pData;  // the NativeMenu or NativeMenuBar
  HObject *target;
};
struct ItemPeerFields {
  HObject *appletPeer;
  int32 id;  // the command id, 0 when none
  HObject *target;
};

// A menu's place in its parent's child list (the head has no menu).
struct MenuLink : ObjectLink {
  NativeMenu *menu;
};

// A label kept for destruction under the item's id; a submenu's item is
// keyed by the submenu's handle, which may equal a command id, so the two
// kinds are told apart.
class MenuLabel;
struct KeptLabel {
  uint16 id;
  bool popup;
  MenuLabel *label;
  KeptLabel *next;
};

class PR_VISIBLE NativeMenu : public NativeObject {
 public:
  explicit NativeMenu(HObject *javaPeer);
  ~NativeMenu() override;
  int16 request(void *record) override;
  virtual void attach(NativeMenu *parentMenu, Hjava_lang_String *label);
  virtual void create(HWND window);
  // The item's position (a submenu) or command id; 0 when no label could
  // be made.
  virtual int16 addItem(Hjava_lang_String *label, HObject *itemPeer, NativeMenu *submenu);
  virtual void redraw();
  // A new command id for the item peer, -1 when there is no bar above.
  virtual int16 registerItem(HObject *itemPeer);
  virtual void unregisterItem(int32 id);
  // Where an owner-drawn label of this menu's items starts, in pixels.
  virtual int16 labelOffset() const { return 12; }

  // The item at `position` went: the count and the later children's
  // positions move down.
  void itemRemovedAt(int32 position);
  // Takes the child out of the child list (and out of the help slot).
  virtual void detachChild(NativeMenu *child);
  // Keeps a label shown by the item of that id (a submenu's: its handle),
  // in place of one kept for it before; drop destroys it.
  void keepLabel(UINT id, bool popup, KeptLabel *kept);
  void dropLabel(UINT id, bool popup);

  MenuLink childLink;   // in the parent's child list
  MenuLink children;    // head of this menu's child list
  HMENU handle = 0;     // 0 until made
  NativeMenu *parent = nullptr;
  int16 index = 0;      // a menu: its position in the parent; the bar: the next command id
  int16 itemCount = 0;  // items appended to this menu or bar
  KeptLabel *labels = nullptr;  // newest first
};

class PR_VISIBLE NativeMenuBar : public NativeMenu {
 public:
  explicit NativeMenuBar(HObject *javaPeer);
  ~NativeMenuBar() override;
  void create(HWND window) override;
  int16 addItem(Hjava_lang_String *label, HObject *itemPeer, NativeMenu *submenu) override;
  void redraw() override;
  int16 registerItem(HObject *itemPeer) override;
  void unregisterItem(int32 id) override;
  int16 labelOffset() const override { return 6; }
  virtual int16 command(int32 id);
  void detachChild(NativeMenu *child) override;

  HObject **commandTable = nullptr;  // entry id - 1: the item peer of command id
  int16 capacity = 0;                // entries of the table
  HWND frameWindow = 0;
  NativeMenu *helpMenu = nullptr;    // the menu labelled "help" (any case), kept last
};

// The menu (or bar) a Java menu or bar peer keeps, or null.
PR_VISIBLE NativeMenu *NativeMenuOfPeer(HObject *menuPeer);
// The number of command-table entries a bar grows by (and starts with).
constexpr int16 kCommandTableStep = 10;

#endif
