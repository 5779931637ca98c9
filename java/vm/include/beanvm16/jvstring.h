/*
 * jvstring.h: conversions between java.lang.String objects and C strings,
 * 16-bit character buffers and modified UTF-8.
 *
 * A String's body is {value: char[] handle, offset, count}; characters are
 * read through the array helpers, so strings of any length (pieced value
 * arrays included) convert whole.  Lengths taken from a string's own count
 * are 32-bit throughout.  New strings are made by the String(char[])
 * constructor; an allocation failure raises OutOfMemoryError and gives
 * null.  The platform encoding is the "file.encoding" property, read once;
 * "8859_1" means Latin-1 and the plain conversions.
 */
#ifndef BEANVM16_JVSTRING_H
#define BEANVM16_JVSTRING_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

typedef struct Classjava_lang_String {
  HArray *value;
  int32 offset;
  int32 count;
} Classjava_lang_String;
typedef JHandle Hjava_lang_String;

PR_PUBLIC_API(Hjava_lang_String *) makeJavaString(const char *bytes, uint16 length);
PR_PUBLIC_API(int32) javaStringLength(Hjava_lang_String *string);
PR_PUBLIC_API(unicode *) javaString2unicode(Hjava_lang_String *string, unicode *buffer, uint16 length);
PR_PUBLIC_API(char *) javaString2CString(Hjava_lang_String *string, char *buffer, uint16 size);
PR_PUBLIC_API(char *) makeCString(Hjava_lang_String *string);
PR_PUBLIC_API(char *) allocCString(Hjava_lang_String *string);
PR_PUBLIC_API(Hjava_lang_String *) makeJavaStringFromPlatformCString(const char *bytes, uint16 length);
PR_PUBLIC_API(char *) makePlatformCString(Hjava_lang_String *string);
PR_PUBLIC_API(int32) javaStringUTFLength(Hjava_lang_String *string);
PR_PUBLIC_API(char *) javaString2UTF(Hjava_lang_String *string, char *buffer, int32 size);
PR_PUBLIC_API(Hjava_lang_String *) makeJavaStringUTF1(const char *utf8, int32 length);
PR_PUBLIC_API(Hjava_lang_String *) makeJavaStringUTF(const char *utf8);

/* The platform encoding's name (read once), and its release. */
PR_PUBLIC_API(const char *) PlatformEncoding(void);
PR_PUBLIC_API(void) FreePlatformEncoding(void);
/* Through the encoding's basis/io converter: a String of the bytes, and a
 * NUL-terminated flat block of the collected heap with the string's bytes.
 * When there is no converter or it raises, the bytes are taken as Latin-1
 * (makeJavaString, makeCString) with the exception left pending. */
PR_PUBLIC_API(Hjava_lang_String *) makeJavaStringInEncoding(const char *bytes, int32 length, const char *encoding);
PR_PUBLIC_API(char *) makeCStringInEncoding(Hjava_lang_String *string, const char *encoding);
/* The string's bytes in the encoding, in a new byte array of any size
 * (pieced when large): their count, or -1 with the exception pending when
 * there is no converter, it raised or memory ran out. */
PR_PUBLIC_API(int32) encodeJavaString(Hjava_lang_String *string, const char *encoding, HArray **bytes);

/* A new String of `count` characters. */
PR_PUBLIC_API(Hjava_lang_String *) makeJavaStringOfChars(const unicode *chars, int32 count);

PR_END_EXTERN_C

#endif
