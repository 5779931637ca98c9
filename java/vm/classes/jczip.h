/*
 * jczip.h: the natives of java.util.zip's CRC32, Adler32, Inflater and
 * Deflater, done by the system zlib.
 *
 * They work on the objects' instance fields, one 32-bit word each in the
 * classes' declaration order (the records below).  An Inflater or Deflater
 * owns one zlib stream (zero-filled memory of the run-time library) whose
 * address its stream field holds, 0 once ended; the input range (array,
 * offset, length) lives in the object and moves on by what zlib consumed.
 * A byte range given as an argument must be inside its array with the
 * offset below the array's length even when the length is 0; the stored
 * input range may end at the array's end.  zlib needs contiguous memory,
 * so a range that crosses the pieces of a big array (jvalloc.h) goes
 * through a bounce buffer: the output range whole, the input a window of
 * 64 KB or twice the output range, whichever is more (a Deflater then
 * finishes only in a call that holds the rest of its input).  Every failure raises its Java
 * exception on the current thread and returns 0 or nothing, the fields as they were, except that a
 * Deflater whose new level could not yet be applied keeps what zlib did.
 */
#ifndef BEANVM16_JCZIP_H
#define BEANVM16_JCZIP_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* CRC32 and Adler32: the running checksum. */
typedef struct Classjava_util_zip_CRC32 {
  int32 crc;
} Classjava_util_zip_CRC32;
typedef struct Classjava_util_zip_Adler32 {
  int32 adler;
} Classjava_util_zip_Adler32;

/* Inflater: the zlib stream's address (0: none), the input range, and the
 * flags Java reads (booleans, one word each). */
typedef struct Classjava_util_zip_Inflater {
  int32 strm;
  HArray *buf;
  int32 off;
  int32 len;
  int32 finished;
  int32 needDict;
} Classjava_util_zip_Inflater;

/* Deflater: as the Inflater, plus the level and strategy Java set, and
 * setParams (a new level or strategy waits to be handed to zlib) and
 * finish (the caller has given all its input). */
typedef struct Classjava_util_zip_Deflater {
  int32 strm;
  HArray *buf;
  int32 off;
  int32 len;
  int32 level;
  int32 strategy;
  int32 setParams;
  int32 finish;
  int32 finished;
} Classjava_util_zip_Deflater;

PR_PUBLIC_API(void)
java_util_zip_Adler32_updateBytes(HObject *self, HArray *bytes, int32 offset, int32 length);
PR_PUBLIC_API(void) java_util_zip_Adler32_updateByte(HObject *self, int32 byte);
PR_PUBLIC_API(void)
java_util_zip_CRC32_updateBytes(HObject *self, HArray *bytes, int32 offset, int32 length);
PR_PUBLIC_API(void) java_util_zip_CRC32_updateByte(HObject *self, int32 byte);

/* deflate and inflate return the bytes written into the range. */
PR_PUBLIC_API(void)
java_util_zip_Deflater_setDictionary(HObject *self, HArray *bytes, int32 offset, int32 length);
PR_PUBLIC_API(int32)
java_util_zip_Deflater_deflate(HObject *self, HArray *bytes, int32 offset, int32 length);
PR_PUBLIC_API(int32) java_util_zip_Deflater_getAdler(HObject *self);
PR_PUBLIC_API(int32) java_util_zip_Deflater_getTotalIn(HObject *self);
PR_PUBLIC_API(int32) java_util_zip_Deflater_getTotalOut(HObject *self);
PR_PUBLIC_API(void) java_util_zip_Deflater_reset(HObject *self);
PR_PUBLIC_API(void) java_util_zip_Deflater_end(HObject *self);
PR_PUBLIC_API(void) java_util_zip_Deflater_init(HObject *self, int32 nowrap);

PR_PUBLIC_API(void)
java_util_zip_Inflater_setDictionary(HObject *self, HArray *bytes, int32 offset, int32 length);
PR_PUBLIC_API(int32)
java_util_zip_Inflater_inflate(HObject *self, HArray *bytes, int32 offset, int32 length);
PR_PUBLIC_API(int32) java_util_zip_Inflater_getAdler(HObject *self);
PR_PUBLIC_API(int32) java_util_zip_Inflater_getTotalIn(HObject *self);
PR_PUBLIC_API(int32) java_util_zip_Inflater_getTotalOut(HObject *self);
PR_PUBLIC_API(void) java_util_zip_Inflater_reset(HObject *self);
PR_PUBLIC_API(void) java_util_zip_Inflater_end(HObject *self);
PR_PUBLIC_API(void) java_util_zip_Inflater_init(HObject *self, int32 nowrap);

PR_END_EXTERN_C

#endif
