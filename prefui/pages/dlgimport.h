/*
 * dlgimport.h: the page server's imports of DLGBASE, which exports by
 * ordinal only.  The server's start routine loads DLGBASE and resolves
 * every row of its export list by ordinal into a table; the classes of
 * DLGBASE's headers are defined in the server as calls through that
 * table, so a page of the server is one of DLGBASE's pages.
 */
#ifndef PAGESRV_DLGIMPORT_H
#define PAGESRV_DLGIMPORT_H

#include "win16/win16.h"

/* Loads DLGBASE and resolves its ordinals: FALSE (nothing held) when the
 * library does not load or an ordinal is missing. */
BOOL DlgImportsBind();
/* Lets DLGBASE go again. */
void DlgImportsUnbind();

#endif
