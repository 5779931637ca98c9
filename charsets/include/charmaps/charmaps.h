/*
 * charmaps.h: CHARMAPS, the character-set tables and the display's
 * character sets.
 *
 * The library holds, as RCDATA resources, the tables between UCS-2 and the
 * shell's 8-bit and multibyte character sets (ids below; 0x100 marks a
 * multibyte set) and hands them out locked and counted; readers walk the
 * tables themselves (tools/gen-charmaps describes their format).  It also
 * answers which of a list of sets the display's fonts can show and which set
 * the menu (system) font uses.
 *
 * Every export has C linkage with 16-bit ints; the module registry finds
 * them by their underscore names ("_UNICODE_LOADUCS2TABLE").  Nothing is
 * guarded: callers keep to one thread at a time.
 */
#ifndef CHARMAPS_CHARMAPS_H
#define CHARMAPS_CHARMAPS_H

#include "win16/win16.h"

#define CHARMAPS_API(type) extern "C" __attribute__((visibility("default"))) type

/* The character-set ids the library knows. */
#define CM_CSID_TABLES_ONLY 1 /* CP1252's tables under counts of their own */
#define CM_CSID_WESTERN 2
#define CM_CSID_TURKISH 20
#define CM_CSID_MAC_SYMBOL 21
#define CM_CSID_MAC_DINGBATS 22
#define CM_CSID_CYRILLIC 41
#define CM_CSID_GREEK 43
#define CM_CSID_CENTRAL_EUROPEAN 44
#define CM_CSID_JAPANESE 260
#define CM_CSID_TRADITIONAL_CHINESE 263
#define CM_CSID_SIMPLIFIED_CHINESE 264
#define CM_CSID_KOREAN 1292
#define CM_CSID_MULTIBYTE 0x100

/* Library entry: keeps the instance handle the tables are found under; 1. */
CHARMAPS_API(INT16) LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, char *commandLine);
/* Exit procedure: forgets the instance handle; 1. */
CHARMAPS_API(INT16) WEP(INT16 reason);

/* Keeps, in place and in order, the `count` ids of `list` the display can
 * show, and answers how many it kept; a negative count is taken as 0.  When
 * no "DISPLAY" information context can be made, the list stays as it is and
 * the answer is the count. */
CHARMAPS_API(INT16) UNICODE_VERIFYCSIDLIST(INT16 count, UINT *list);
/* The id of the character set of the display's system font, 2 (Western)
 * when no set matches or no information context can be made. */
CHARMAPS_API(UINT) UNICODE_MENUFONTCSID(void);
/* The stock-object number of the menu font: 13, SYSTEM_FONT. */
CHARMAPS_API(INT16) UNICODE_MENUFONTID(void);

/* The set's table to UCS-2 (fromUnicode 0) or from UCS-2 (non-zero),
 * locked, its lock count raised.  Null for an id without tables or when the
 * resource cannot be found, loaded or locked; nothing is counted then. */
CHARMAPS_API(void *) UNICODE_LOADUCS2TABLE(UINT id, INT16 fromUnicode);
/* Undoes one load of the table (`table` is not read).  The last unload
 * frees the resource and answers 0; an earlier one answers the unlock's
 * result (non-zero while locks remain).  CAREFUL: a table that is not
 * loaded answers non-zero, and an id without tables 0. */
CHARMAPS_API(INT16) UNICODE_UNLOADUCS2TABLE(UINT id, void *table, INT16 fromUnicode);

#endif
