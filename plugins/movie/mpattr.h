// mpattr.h: the page element's attributes of a movie instance.
//
// Every attribute is read in the page's order, each name compared without
// regard to case, a later one overriding an earlier one.  Two independent
// sets are checked for each: the first applies even when the value is
// null, the second only when it is not.  Numbers are read as 32-bit values:
// blanks and tabs skipped, an optional sign, then digits up to the first
// other character (a value past 32 bits wraps, as the reading always did).
#ifndef MPATTR_H
#define MPATTR_H

#include "movplay.h"

// A decimal number as the attributes are read (0 for null or no digits).
LONG mp_DecimalValue(const char *text);

// Text as a signed 16.16 angle: "12" is 12 << 16, "-1.5" -98304.  Digits of
// the fraction beyond what 32 bits hold are ignored.
LONG mp_ParseFixedAngle(const char *text);

// The page's attributes into the record's view and links (both made):
// `hostVersion` is the host's interface version, major * 256 + minor, for
// the CACHE attribute.
void mp_ReadPageAttributes(MovieInstanceData &data, int16_t count, char **names, char **values, WORD hostVersion);

#endif
