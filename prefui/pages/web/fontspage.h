/*
 * fontspage.h: the Fonts page of the Appearance category: the variable-
 * and fixed-width fonts and their sizes for each of the shell's character
 * encodings, reached through IFontPrefs on the object the shell wraps
 * around the category, and whether documents may choose their own fonts.
 *
 * The face lists show the screen's scalable fonts by pitch, each face
 * drawn in itself.  Switching the encoding shows what the shell holds for
 * it: only the encoding shown at OK is written back.
 */
#ifndef WEBOPTS_FONTSPAGE_H
#define WEBOPTS_FONTSPAGE_H

#include "prefpage.h"

CPrefPage *NewFontsPage();

#endif
