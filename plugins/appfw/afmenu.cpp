// afmenu.cpp: the menu object.
#include "appfw/afmenu.h"

// Keeps one menu handle per object; destroying or detaching zeroes it, leaving the destructor
// nothing to destroy.
BOOL CMenu::CreatePopupMenu() {
  if (m_hMenu != 0) return FALSE;
  m_hMenu = ::CreatePopupMenu();
  return m_hMenu != 0;
}

BOOL CMenu::DestroyMenu() {
  if (m_hMenu == 0) return FALSE;
  BOOL done = ::DestroyMenu(m_hMenu);
  m_hMenu = 0;
  return done;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  m_hMenu = 0;
  return menu;
}
