/*
 * mailpages.h: MAILOPTS's pages: the sender's identity (CIdentityPage),
 * whether the product starts online or offline (COfflinePage) and what is
 * downloaded for reading discussions offline (CDownloadPage).
 *
 * Each reads its preferences into members at its first showing only, so
 * what the user changed survives another showing; DoDataExchange moves
 * them to and from the controls, OnApply writes them at the frame's OK,
 * and the controls of locked preferences are disabled.
 */
#ifndef MAILOPTS_MAILPAGES_H
#define MAILOPTS_MAILPAGES_H

#include "prefpage.h"

CPrefPage *NewIdentityPage();
CPrefPage *NewOfflinePage();
CPrefPage *NewDownloadPage();

#endif
