/*
 * looks.h: pages of the Appearance category: which components start with
 * the suite and how toolbars look (CAppearancePage), and the colours of
 * text, background and links (CColorsPage), whose buttons show their
 * colour and open the colour dialog.
 *
 * The pages read at their first showing and write at the frame's OK; the
 * colours are stored as "#RRGGBB" texts.
 */
#ifndef WEBOPTS_LOOKS_H
#define WEBOPTS_LOOKS_H

#include "prefpage.h"

CPrefPage *NewAppearancePage();
CPrefPage *NewColorsPage();

#endif
