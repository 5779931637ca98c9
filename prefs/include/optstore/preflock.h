/*
 * preflock.h: the administrator's lock file.
 *
 * A lock file is a preference script stored with every byte raised by a
 * fixed shift (modulo 256).  Its first line, 51 bytes as read, is a line
 * comment holding at offset 3 the MD5 digest of a built-in key (23
 * characters and their NUL) followed by everything after the first line,
 * as 16 lower-case hex pairs separated by blanks.  The shift and the key
 * are build settings (PREF_LOCK_SHIFT, PREF_LOCK_KEY); they make a lock
 * file tamper-evident, not secret: anyone with the program can seal one.
 */
#ifndef OPTSTORE_PREFLOCK_H
#define OPTSTORE_PREFLOCK_H

#include "basert16/prtypes.h"

PR_BEGIN_EXTERN_C

/* Bytes of the first line as the check sees it: "// ", the digest text
 * and the line end. */
#define PREF_LOCK_HEADER_LENGTH 51

/* Undoes the shift in place (always), then checks the digest: 1 accepted,
 * 0 rejected. */
PR_PUBLIC_API(PRBool) pref_VerifyLockFile(char *buffer, int32 length);

/* Seals a script as the administrator's tool does: a new block of
 * *sealedLength bytes to write to the lock file as they are.  0; -1 when
 * the script holds a byte that the shift turns into something a text-mode
 * read would change (Ctrl-Z, or CR before LF), or the file would reach the
 * 65,535 bytes its 16-bit length holds; -5 when memory runs out. */
PR_PUBLIC_API(int16) pref_SealLockFile(const char *script, uint16 length, char **sealed,
                                       uint16 *sealedLength);

PR_END_EXTERN_C

#endif
