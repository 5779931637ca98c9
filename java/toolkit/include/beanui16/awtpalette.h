/*
 * awtpalette.h: the screen palette of the toolkit and its colour cube.
 *
 * A PaletteState is built once per device context asked for (in practice
 * the desktop's): the display's static colours, a fixed default table, a
 * uniform colour cube (6 x 6 x 6 at depths 8 and 24, 4 x 4 x 3 at depth 4)
 * from entry 20 on, and a 32 KB inverse table mapping every colour of 5
 * bits per component to its cube entry.  The entry array holds black at the
 * cube's first entry and white at its last; the logical palette keeps the
 * colours it was created with there.  States are reference counted (the
 * toolkit's cache holds the creation reference) and all go at shut-down.
 */
#ifndef BEANUI16_AWTPALETTE_H
#define BEANUI16_AWTPALETTE_H

#include "basert16/prtypes.h"
#include "win16/gdipal.h"

#define AWT_PALETTE_ENTRIES 256
#define AWT_CUBE_BASE 20
#define AWT_INVERSE_BYTES 0x8000

typedef struct PaletteState {
  struct PaletteState *next, *prev; /* the list of states */
  int16 refCount;                   /* 1 at creation */
  PALETTEENTRY *entries;            /* the 256 entries inside `block` */
  LOGPALETTE *block;                /* {0x300, 256, entries} */
  int16 count;                      /* 256 */
  int16 depth;                      /* 4, 8 or 24 */
  HPALETTE palette;                 /* the logical palette, 0 once released */
  HDC key;                          /* the context the state was built for */
  uint8 *inverse;                   /* index r5 * 1024 + g5 * 32 + b5 -> entry */
  uint8 taken[AWT_PALETTE_ENTRIES]; /* entries the cube step has given a colour */
  HGLOBAL inverseMemory;            /* the inverse table's locked global block */
} PaletteState;

PR_BEGIN_EXTERN_C

/* The state of that device context, built and appended to the list when
 * there is none; null when memory runs out (nothing is left behind). */
PR_PUBLIC_API(PaletteState *) FindPaletteState(HDC hdc);
PR_PUBLIC_API(void) AddPaletteReference(PaletteState *state);
/* At 0 the logical palette, the tables and the record go. */
PR_PUBLIC_API(void) ReleasePaletteReference(PaletteState *state);
/* The entry nearest to the colour (components clamped to 255), the lowest
 * index winning a tie; at depth 4 only the 16 system colours are looked at. */
PR_PUBLIC_API(uint8) NearestPaletteIndex(int32 red, int32 green, int32 blue, const PaletteState *state);
/* The entries as RGBQUAD {blue, green, red, 0}, `count` of them. */
PR_PUBLIC_API(void) PaletteColourTable(const PaletteState *state, uint8 *table);
/* Selects the state's palette into the context (as a background palette
 * when the shell manages the palette) and realizes it; the entries written. */
PR_PUBLIC_API(UINT) RealizePaletteState(const PaletteState *state, HDC hdc, BOOL background);
/* Shut-down: every state goes, whatever its count. */
PR_PUBLIC_API(void) EmptyPaletteStates(void);
/* The states on the list. */
PR_PUBLIC_API(int32) PaletteStateCount(void);

PR_END_EXTERN_C

#endif
