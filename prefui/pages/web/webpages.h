/*
 * webpages.h: three pages of the Veldro category: how Veldro starts with
 * its home page and history (CVeldroPage), the languages of web pages in
 * order of preference with the "Add Languages" dialog (CLanguagesPage),
 * and the browsing aids (CWaymarkPage).
 *
 * Each reads its preferences into members at its first showing only, so
 * what the user changed survives another showing; DoDataExchange moves
 * them to and from the controls, OnApply writes them at the frame's OK,
 * and the controls of locked preferences are disabled.  Clear History and
 * Clear Location Bar write at once, whatever the frame's end.
 */
#ifndef WEBOPTS_WEBPAGES_H
#define WEBOPTS_WEBPAGES_H

#include "prefpage.h"

CPrefPage *NewVeldroPage();
CPrefPage *NewLanguagesPage();
CPrefPage *NewWaymarkPage();

#endif
