/*
 * pagebrowse.h: the file-open dialog a page's Browse button opens, over a
 * filter kept as a string resource whose line feeds stand for the zeros
 * between the filter's texts.
 */
#ifndef PAGESRV_PAGEBROWSE_H
#define PAGESRV_PAGEBROWSE_H

#include "dlgbase/dlgbase.h"

/* Asks for a file of the filter string `filterId` of `module` in a
 * 260-byte name, titled `title` (null: the dialog's own) with the open
 * dialog's `flags`; TRUE with the chosen file in *file. */
BOOL PageBrowseForFile(HINSTANCE module, HWND owner, UINT filterId, const char *title, DWORD flags, CDlgString *file);

#endif
