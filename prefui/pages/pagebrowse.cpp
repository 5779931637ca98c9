// pagebrowse.cpp: the file-open dialog of the pages' Browse buttons.
#include "pagebrowse.h"

#include "win16/ansi.h"
#include "win16/commdlg.h"

BOOL PageBrowseForFile(HINSTANCE module, HWND owner, UINT filterId, const char *title, DWORD flags, CDlgString *file) {
  CDlgString filter;
  filter.LoadString(module, filterId);
  // The filter's line feeds are its zeros; a double-byte character is
  // stepped over whole.
  INT16 length = filter.Length();
  char *text = filter.GetBufferSetLength(length);
  for (char *p = text, *end = text + (text != nullptr ? length : 0); p < end;) {
    char *next = AnsiNext(p);  // found before the line feed becomes the end of a text
    if (*p == '\n') *p = '\0';
    p = next;
  }
  char name[260] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = text;
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.lpstrTitle = title;
  ofn.Flags = flags;
  if (!GetOpenFileName(&ofn)) return FALSE;
  *file = name;
  return TRUE;
}
