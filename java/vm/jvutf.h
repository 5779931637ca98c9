/*
 * jvutf.h: modified UTF-8 and the class-name string helpers.
 *
 * Characters 1-0x7F take one byte, 0 and 0x80-0x7FF two, the rest three,
 * so a NUL character never shows as a zero byte.  Decoding never stops on a
 * malformed sequence: it yields the character 0x80.  Lengths are 32-bit
 * everywhere; no routine writes past the buffer size it is given, and a
 * non-null buffer of size 0 is left untouched.
 */
#ifndef BEANVM16_JVUTF_H
#define BEANVM16_JVUTF_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* Encodes into the buffer (NUL-terminated, only whole characters); a null
 * buffer of size 0 asks for a new one of exactly the needed size. */
PR_PUBLIC_API(char *) unicodeToUTF(const unicode *chars, int32 count, char *buffer,
                                   int32 size);
/* Bytes of the encoding plus one for the NUL. */
PR_PUBLIC_API(int32) unicodeUTFLength(const unicode *chars, int32 count);
PR_PUBLIC_API(unicode) utfNextChar(const char **cursor);
PR_PUBLIC_API(int32) utfCharCount(const char *utf8);
/* Characters in the first `length` bytes. */
PR_PUBLIC_API(int32) utfRangeCharCount(const char *utf8, int32 length);
/* Decodes at most `capacity` characters; the whole string's character
 * count (0 for a negative capacity) is stored and returned. */
PR_PUBLIC_API(int32) utfToUnicode(const char *utf8, unicode *chars, int32 capacity,
                                  int32 *length);
PR_PUBLIC_API(char *) AppendStringUntil(const char *source, char *dest, char *destEnd,
                                        char stop);
PR_PUBLIC_API(char *) ClassNameToDotted(const char *name, char *buffer, int32 size);

PR_END_EXTERN_C

#endif
