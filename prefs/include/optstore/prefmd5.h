/*
 * prefmd5.h: the MD5 message digest (RFC 1321) that seals the lock file.
 *
 * A state is fed any number of byte runs between md5_Start and md5_Finish;
 * the digest depends only on the bytes, not on how they were cut into
 * runs.  Lengths are 16-bit, as the store's buffers are.
 */
#ifndef OPTSTORE_PREFMD5_H
#define OPTSTORE_PREFMD5_H

#include "basert16/prtypes.h"

PR_BEGIN_EXTERN_C

#define MD5_DIGEST_LENGTH 16

typedef struct Md5State {
  uint32 chain[4];     /* the chaining words A, B, C, D */
  uint32 bits[2];      /* bits fed so far, low word first */
  uint8 block[64];     /* the partial block not yet compressed */
} Md5State;

/* A new zero-filled state from the runtime's heap, or null. */
PR_PUBLIC_API(Md5State *) md5_Create(void);
/* With freeIt set, wipes the state and frees it. */
PR_PUBLIC_API(void) md5_Release(Md5State *state, PRBool freeIt);
PR_PUBLIC_API(void) md5_Start(Md5State *state);
PR_PUBLIC_API(void) md5_Feed(Md5State *state, const void *data, uint16 length);
/* Pads, writes the 16 digest bytes (when maximum allows them) and stores
 * the digest's length (16, or 0 when maximum is smaller). */
PR_PUBLIC_API(void) md5_Finish(Md5State *state, uint8 *digest, uint16 *length,
                               uint16 maximum);

PR_END_EXTERN_C

#endif
