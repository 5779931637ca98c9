/*
 * preftypes.h: the preference store's result codes, flag bits and change
 * hook, which its API (prefapi.h) and its modules' shared records use.
 */
#ifndef OPTSTORE_PREFTYPES_H
#define OPTSTORE_PREFTYPES_H

#include "basert16/prtypes.h"

typedef int16 PrefResult;
static const PrefResult PrefChanged = 1;      /* a setter changed the visible value (or locked it) */
static const PrefResult PrefOK = 0;           /* success; for a setter: nothing visible changed */
static const PrefResult PrefFailed = -1;      /* not found, wrong kind for a getter, no value ... */
static const PrefResult PrefBadLockFile = -2; /* the lock file's digest did not match */
static const PrefResult PrefNotStarted = -3;  /* no table (or no script context) */
static const PrefResult PrefWrongKind = -4;   /* a setter got another kind than the preference's */
static const PrefResult PrefOutOfMemory = -5;

/* The flag bits of a preference; exactly one kind bit is set, for good.
 * PREF_GetPrefType answers the kind bit. */
typedef uint8 PrefFlags;
static const PrefFlags PrefLocked = 1;
static const PrefFlags PrefHasUserValue = 2;
static const PrefFlags PrefSetByConfig = 4;
static const PrefFlags PrefKindString = 8;
static const PrefFlags PrefKindInt = 16;
static const PrefFlags PrefKindBool = 32;

/* Called with the name of a preference whose visible value changed (or
 * whose user value was cleared); a nonzero answer is reported back to the
 * setter when negative. */
typedef int16 (*PrefChangeHook)(const char *name, void *data);

#endif
