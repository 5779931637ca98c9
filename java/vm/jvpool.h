/*
 * jvpool.h: identifier string pools and name-and-type identifiers.
 *
 * A pool interns NUL-terminated strings into chained open-addressing
 * tables of 2003 slots; a string's identifier is its table's first
 * identifier plus its slot.  Tables are never enlarged or moved, so an
 * identifier and its string stay valid for the life of the pool; a new
 * table is chained when the last one is four fifths full, and only while
 * every identifier it could give fits in 16 bits (else the pool is full).
 * Identifier 0 names no string.  A pool has no lock: its owner guards it.
 */
#ifndef BEANVM16_JVPOOL_H
#define BEANVM16_JVPOOL_H

#include "beanvm16/jvobject.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

#define STR_ID_TABLE_SIZE 2003

typedef uint32 (*StrIDHashProc)(const char *s);

/* One slot of a table. */
typedef struct StrIDSlot {
  char *name;   /* null when free */
  uint16 flags; /* STR_ID_COPIED: the name lives in the pool's arena */
  uint32 key;   /* the low 16 bits of the name's hash */
} StrIDSlot;
#define STR_ID_COPIED 1

typedef struct StrIDhash {
  uint16 size;
  StrIDHashProc hash;
  struct StrIDhash *next;
  uint32 used;
  uint16 baseid;     /* identifier of slot 0 */
  uint32 *param;     /* one value word per slot, made on first request */
  PRArenaPool *arena; /* "string pool": the copies of every table of the pool */
  StrIDSlot entry[STR_ID_TABLE_SIZE];
} StrIDhash;

/* The identifier of `s` (added when absent; copied into the pool with
 * `copy`), and through `param` the address of its value word; 0 when memory
 * runs out or the pool is full. */
PR_PUBLIC_API(uint16) Str2ID(StrIDhash **pool, const char *s, uint32 **param, bool16 copy);
/* The string of an identifier, or null when no table of the pool holds it. */
PR_PUBLIC_API(char *) ID2Str(StrIDhash *pool, uint16 id, uint32 **param);
/* callback(string, value word or 0) for every string, in identifier order. */
PR_PUBLIC_API(void) Str2IDCallback(StrIDhash **pool, void (*callback)(char *, uint32));
PR_PUBLIC_API(void) Str2IDFree(StrIDhash **pool);
/* h = h * 37 + (signed) byte over the string. */
PR_PUBLIC_API(uint32) stringHash(const char *s);

/* The global name-and-type pool and its identifiers: (signature << 16) |
 * name.  A member of a class whose signature names a class only its loader
 * can find is interned under "<loader in hex> <name>". */
PR_PUBLIC_DATA(StrIDhash *) nameTypeHash;
/* NameAndTypeToHash: beanvm16/jvobject.h. */
PR_PUBLIC_API(char *) IDToName(uint32 id);
PR_PUBLIC_API(char *) IDToType(uint32 id);

/* Prints "**Out of memory, exiting**" and ends through sysExit(1). */
PR_PUBLIC_API(void) outOfMemoryExit(void);

PR_END_EXTERN_C

#endif
