/*
 * advpages.h: the pages of the Advanced category: the product's switches
 * for images, Java, scripts, style sheets, updates and cookies
 * (CAdvancedPage), the memory and disk cache (CCachePage) and the proxy
 * configuration (CProxiesPage), whose View button runs the "Manual Proxy
 * Configuration" dialog.
 *
 * The pages read at their first showing and write at the frame's OK; the
 * two Clear buttons, Reload and the manual dialog's own OK write at once,
 * whatever the frame's end.
 */
#ifndef WEBOPTS_ADVPAGES_H
#define WEBOPTS_ADVPAGES_H

#include "prefpage.h"

CPrefPage *NewAdvancedPage();
CPrefPage *NewCachePage();
CPrefPage *NewProxiesPage();

#endif
