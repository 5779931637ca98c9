/*
 * hostintl.h: the shell's fifteen text functions (awtintl.tbl),
 * which the Java toolkit finds by name in the program's module, over
 * CHARMAPS's tables.
 *
 * The shell's list of character sets is, in this order, Western, Central
 * European, Cyrillic, Greek, Turkish, Japanese, Simplified Chinese,
 * Traditional Chinese and Korean, kept to the sets the display can show
 * (CHARMAPS's list check) when it is first asked for.  UCS-2 text becomes
 * runs of the first listed set that encodes each character; a character no
 * listed set encodes is a '?' of the run before it (of the first set at the
 * start).  Conversions into a set write '?' for what it lacks; out of a
 * set, codes it does not map become U+FFFD.  A set's tables are read once,
 * by the first-item rule, when first needed.  Nothing is guarded: the
 * runtime's threads take turns.
 */
#ifndef CORVANE_HOSTINTL_H
#define CORVANE_HOSTINTL_H

/* Offers the functions as the program's exports (on) or withdraws them;
 * either way the list and the tables are read again on next use. */
void HostOfferIntlFunctions(bool on);

#endif
