/*
 * afmenu.h: the application framework's menu, CMenu: a menu handle the
 * object destroys when it goes (unless detached or destroyed before).
 */
#ifndef APPFW_AFMENU_H
#define APPFW_AFMENU_H

#include "appfw/afwnd.h"
#include "win16/menu.h"

class CMenu {
 public:
  CMenu() = default;
  CMenu(const CMenu &) = delete;
  CMenu &operator=(const CMenu &) = delete;
  ~CMenu() { DestroyMenu(); }

  HMENU m_hMenu = 0;
  operator HMENU() const { return m_hMenu; }

  // FALSE when the menu could not be made or one is held already.
  BOOL CreatePopupMenu();
  BOOL DestroyMenu();
  HMENU Detach();
  BOOL AppendMenu(UINT flags, UINT id = 0, const char *item = nullptr) { return ::AppendMenu(m_hMenu, flags, id, item); }
  UINT EnableMenuItem(UINT id, UINT flags) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, flags)); }
  // Tracks the menu at screen point (x, y) for `owner`, whose map gets the
  // command picked.
  BOOL TrackPopupMenu(UINT flags, INT16 x, INT16 y, CWnd *owner, const RECT *rect = nullptr) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner->m_hWnd, rect);
  }
};

#endif
