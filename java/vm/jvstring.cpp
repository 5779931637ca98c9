// jvstring.cpp: Java string conversions, and the platform encoding with its
// converter classes.
#include "beanvm16/jvstring.h"

#include <string.h>

#include "basert16/prhost.h"
#include "jvalloc.h"
#include "beanvm16/jvbasis.h"
#include "jvhooks.h"
#include "jvutf.h"

namespace {

// Null stands for a null handle, a handle without body and a string without characters array
// alike, so callers need this one test before they read count, offset or value.
const Classjava_lang_String *bodyOf(Hjava_lang_String *s) {
  if (s == nullptr || s->body == nullptr) return nullptr;
  auto *body = static_cast<const Classjava_lang_String *>(s->body);
  return body->value != nullptr ? body : nullptr;
}

// The characters that lie in one piece from element `index` on.
int32 runInPiece(int32 index, int32 wanted) {
  // The index is that of the array, not of the string. Were a piece 16 bytes, index 6 would have
  // (16 - 12) / 2 = 2 characters left, and index 8 a whole piece of 8.
  int32 left = (ARRAY_PIECE_BYTES - (index * 2) % ARRAY_PIECE_BYTES) / 2;
  return wanted < left ? wanted : left;
}

// Calls take(chars, n) for the string's characters [0, n), piece by piece.
template <typename F>
void eachRun(const Classjava_lang_String *s, int32 n, F take) {
  for (int32 done = 0; done < n;) {
    // The string may start inside its array, so pieces are measured from offset + done, while take
    // gets the position within the string as its second argument.
    int32 run = runInPiece(s->offset + done, n - done);
    take(static_cast<const unicode *>(ArrayElementAddress(s->value, s->offset + done)), done, run);
    done += run;
  }
}

// Needs n + 1 bytes at `out`. The high byte of each character is dropped: U+0141 becomes 0x41.
void toLowBytes(const Classjava_lang_String *s, int32 n, char *out) {
  eachRun(s, n, [&](const unicode *c, int32 at, int32 run) {
    for (int32 i = 0; i < run; ++i) out[at + i] = static_cast<char>(c[i]);
  });
  out[n] = '\0';
}

// A flat copy of all the string's characters, or null (caller frees).
unicode *flatChars(const Classjava_lang_String *s) {
  // The 2 extra bytes keep the request above zero for an empty string. No terminator is written
  // there, so readers must go by count.
  auto *chars = static_cast<unicode *>(rt_malloc(static_cast<size_t>(s->count) * 2 + 2));
  if (chars == nullptr) return nullptr;
  eachRun(s, s->count, [&](const unicode *c, int32 at, int32 run) {
    memcpy(chars + at, c, static_cast<size_t>(run) * 2);
  });
  return chars;
}

void outOfMemory() { SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr); }

// A null array from a failed allocation is handed on as null, which lets callers nest the two
// calls without a test between them.
Hjava_lang_String *stringOfArray(HArray *chars) {
  if (chars == nullptr) return nullptr;
  return execute_java_constructor(nullptr, "java/lang/String", nullptr, "([C)", chars);
}

char *g_encoding = nullptr;  // the platform encoding, read once

const char *platformEncoding() {
  if (g_encoding != nullptr) return g_encoding;
  const char *name = "8859_1";
  ExecEnv *ee = EE();
  // Both strings are made by makeJavaString, which never asks for the platform encoding; a
  // conversion that did would come back here before g_encoding is set.
  Hjava_lang_String *key = makeJavaString("file.encoding", 13);
  Hjava_lang_String *fallback = makeJavaString(name, 6);
  ClassHandle *system = FindClassFromClass(ee, "java/lang/System", PR_TRUE, nullptr);
  Hjava_lang_String *value = nullptr;
  if (system != nullptr && key != nullptr && fallback != nullptr)
    value = reinterpret_cast<Hjava_lang_String *>(execute_java_static_method(
        ee, system, "getProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", key,
        fallback));
  // The copy comes from rt_malloc, not from the Java heap, because it outlives this call and
  // FreePlatformEncoding gives it to rt_free. A pending exception selects the fallback and stays
  // pending.
  g_encoding = value != nullptr && !exceptionOccurred(ee) ? allocCString(value) : nullptr;
  if (g_encoding == nullptr) {
    // Six characters and the NUL. The default is copied so that g_encoding can always be freed; if
    // even that fails, the literal is returned without being kept, and the next call tries again.
    g_encoding = static_cast<char *>(rt_malloc(7));
    if (g_encoding == nullptr) return name;
    memcpy(g_encoding, name, 7);
  }
  return g_encoding;
}

bool latin1() { return strcmp(platformEncoding(), "8859_1") == 0; }

// Null means no class, no name or an exception, which is left pending for the caller. One already
// pending on entry gives null too.
HObject *converter(ExecEnv *ee, const char *className, const char *signature, const char *encoding) {
  ClassHandle *c = FindClassFromClass(ee, className, PR_TRUE, nullptr);
  Hjava_lang_String *name = makeJavaStringUTF(encoding);
  if (c == nullptr || name == nullptr || exceptionOccurred(ee)) return nullptr;
  auto *conv = reinterpret_cast<HObject *>(execute_java_static_method(ee, c, "getConverter", signature, name));
  return exceptionOccurred(ee) ? nullptr : conv;
}

}  // namespace

Hjava_lang_String *makeJavaStringOfChars(const unicode *chars, int32 count) {
  return stringOfArray(makeJavaCharArray(chars, count));
}

namespace {

// The bytes up to `length` or a NUL as characters.
// The bytes up to a NUL as characters: sign-extended as makeJavaString
// always widened them, or as Latin-1 (0xFF is U+00FF) for the platform
// conversion.
Hjava_lang_String *latin1String(const char *bytes, int32 length, bool signExtended) {
  // The array has `length` elements even when a NUL stops the copying early, so the string is not
  // shortened to the text.
  HArray *chars = makeJavaCharArray(nullptr, bytes == nullptr ? 0 : length);
  if (chars == nullptr) return nullptr;
  for (int32 i = 0; bytes != nullptr && i < length && bytes[i] != '\0'; ++i) {
    // Byte 0xE9 becomes U+FFE9 when sign-extended and U+00E9 otherwise.
    unicode c = signExtended ? static_cast<unicode>(static_cast<int8>(bytes[i]))
                             : static_cast<unicode>(static_cast<uint8>(bytes[i]));
    memcpy(ArrayElementAddress(chars, i), &c, 2);
  }
  return stringOfArray(chars);
}

}  // namespace

// javaText in jvprops.cpp repeats this sign extension for texts longer than 65535 bytes, so the
// two must change together.
Hjava_lang_String *makeJavaString(const char *bytes, uint16 length) { return latin1String(bytes, length, true); }

int32 javaStringLength(Hjava_lang_String *string) {
  const Classjava_lang_String *s = bodyOf(string);
  return s != nullptr ? s->count : 0;
}

unicode *javaString2unicode(Hjava_lang_String *string, unicode *buffer, uint16 length) {
  const Classjava_lang_String *s = bodyOf(string);
  int32 n = s == nullptr ? 0 : s->count < length ? s->count : length;
  if (s != nullptr)
    eachRun(s, n, [&](const unicode *c, int32 at, int32 run) {
      memcpy(buffer + at, c, static_cast<size_t>(run) * 2);
    });
  // Three characters in a buffer of 8 leave elements 3 to 7 zero and return buffer + 3. When the
  // string fills the buffer, nothing is zeroed and there is no terminator.
  memset(buffer + n, 0, static_cast<size_t>(length - n) * 2);
  return buffer + n;
}

char *javaString2CString(Hjava_lang_String *string, char *buffer, uint16 size) {
  // With size 0 the limit below would be -1 and the NUL would land before the buffer.
  if (size == 0) return buffer;
  const Classjava_lang_String *s = bodyOf(string);
  // One byte is held back for the NUL: ten characters with size 8 give seven bytes and the
  // terminator.
  int32 n = s == nullptr ? 0 : s->count < size - 1 ? s->count : size - 1;
  if (s == nullptr) buffer[0] = '\0';
  else toLowBytes(s, n, buffer);
  return buffer;
}

namespace {

// count + 1 bytes of the string's low bytes, from `allocate`, or null.
template <typename Allocate>
char *lowBytesCopy(Hjava_lang_String *string, Allocate allocate) {
  // A null string gives an empty text, so a null result means only that `allocate` failed; the
  // allocator raises the error itself.
  const Classjava_lang_String *s = bodyOf(string);
  int32 n = s != nullptr ? s->count : 0;
  char *out = allocate(n + 1);
  if (out == nullptr) return nullptr;
  if (s != nullptr) toLowBytes(s, n, out);
  else out[0] = '\0';
  return out;
}

// Always one flat block without references, whatever its size: a pieced
// byte array would be written past its first piece.  Null after
// OutOfMemoryError (also for more bytes than an array's length holds).
HObject *flatBytes(int32 bytes) {
  // The length is checked before the shift, which packs it above the five low bits that hold the
  // element type.
  HObject *h = bytes <= ARRAY_MAX_LENGTH ? AllocObjectHandle((static_cast<uint32>(bytes) << 5) | T_BYTE, bytes, 0)
                                         : nullptr;
  if (h == nullptr) outOfMemory();
  return h;
}

}  // namespace

// The text is the body of a Java byte array and must not go to rt_free, unlike that of
// allocCString.
char *makeCString(Hjava_lang_String *string) {
  return lowBytesCopy(string, [](int32 bytes) -> char * {
    HObject *h = flatBytes(bytes);
    return h != nullptr ? static_cast<char *>(h->body) : nullptr;
  });
}

char *allocCString(Hjava_lang_String *string) {
  return lowBytesCopy(string, [](int32 bytes) -> char * {
    auto *p = static_cast<char *>(rt_malloc(static_cast<size_t>(bytes)));
    if (p == nullptr) outOfMemory();
    return p;
  });
}

int32 javaStringUTFLength(Hjava_lang_String *string) {
  const Classjava_lang_String *s = bodyOf(string);
  // -1 tells a null string from an empty one, whose length is 0.
  if (s == nullptr) return -1;
  int32 n = 0;
  // The 1 is taken off for each run, not once at the end, because unicodeUTFLength is called anew
  // for each piece.
  eachRun(s, s->count, [&](const unicode *c, int32, int32 run) { n += unicodeUTFLength(c, run) - 1; });
  return n;
}

char *javaString2UTF(Hjava_lang_String *string, char *buffer, int32 size) {
  const Classjava_lang_String *s = bodyOf(string);
  if (s == nullptr) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return buffer;
  }
  // unicodeToUTF takes one contiguous range, while the string's characters may be spread over
  // several pieces.
  unicode *chars = flatChars(s);
  if (chars == nullptr) {
    outOfMemory();
    return nullptr;
  }
  char *out = unicodeToUTF(chars, s->count, buffer, size);
  rt_free(chars);
  if (out == nullptr) outOfMemory();
  return out;
}

Hjava_lang_String *makeJavaStringUTF1(const char *utf8, int32 length) {
  int32 n = utfRangeCharCount(utf8, length);
  HArray *chars = makeJavaCharArray(nullptr, n);
  if (chars == nullptr) return nullptr;
  size_t bytes = static_cast<size_t>(n) * 2 + 2;
  // The decoder writes to one flat block, which the loop below then deals out to the array's
  // pieces. It is cleared first, so characters the decoder leaves unwritten are zero.
  auto *flat = static_cast<unicode *>(rt_malloc(bytes));
  if (flat == nullptr) {
    outOfMemory();
    return nullptr;
  }
  memset(flat, 0, bytes);
  utfToUnicode(utf8, flat, n, nullptr);
  for (int32 done = 0; done < n;) {
    int32 run = runInPiece(done, n - done);
    memcpy(ArrayElementAddress(chars, done), flat + done, static_cast<size_t>(run) * 2);
    done += run;
  }
  rt_free(flat);
  return stringOfArray(chars);
}

Hjava_lang_String *makeJavaStringUTF(const char *utf8) {
  return makeJavaStringUTF1(utf8, static_cast<int32>(strlen(utf8)));
}

const char *PlatformEncoding(void) { return platformEncoding(); }

// Pointers got earlier from PlatformEncoding are dead after this; the next request reads
// "file.encoding" again.
void FreePlatformEncoding(void) {
  rt_free(g_encoding);
  g_encoding = nullptr;
}

Hjava_lang_String *makeJavaStringInEncoding(const char *bytes, int32 length, const char *encoding) {
  ExecEnv *ee = EE();
  HObject *conv = converter(ee, JV_BYTE_TO_CHAR_CONVERTER,
                            "(Ljava/lang/String;)Lbasis/io/ByteToCharConverter;", encoding);
  HArray *in = conv != nullptr ? makeJavaByteArray(bytes, length) : nullptr;
  // The room is one character per input byte, and convert and flush are both held to that limit.
  HArray *out = in != nullptr ? makeJavaCharArray(nullptr, length) : nullptr;
  // Without a converter or an array the bytes are still turned into a string, as Latin-1; an
  // exception raised on the way is not cleared here.
  if (out == nullptr) return latin1String(bytes, length, false);
  int32 m = execute_java_dynamic_method(ee, conv, "convert", "([BII[CII)I", in, 0, length, out, 0, length);
  // A lead byte cut off at the end is held by the converter until flushed.
  if (!exceptionOccurred(ee)) m += execute_java_dynamic_method(ee, conv, "flush", "([CII)I", out, m, length);
  if (exceptionOccurred(ee)) return latin1String(bytes, length, false);
  // Only the first m characters are used: four bytes that form two double-byte characters give m =
  // 2, and the rest of the array is ignored.
  return execute_java_constructor(ee, "java/lang/String", nullptr, "([CII)", out, 0, m);
}

Hjava_lang_String *makeJavaStringFromPlatformCString(const char *bytes, uint16 length) {
  if (latin1()) return latin1String(bytes, length, false);
  return makeJavaStringInEncoding(bytes, length, platformEncoding());
}

namespace {

// What encodeInto answers besides a count.
constexpr int32 kNoConversion = -1;  // no converter, or it raised
constexpr int32 kNoRoom = -2;        // OutOfMemoryError raised

// Converts the string's characters into a byte array of the room they
// may take, from allocate(room): the count of bytes written there.
template <typename Allocate>
int32 encodeInto(Hjava_lang_String *string, const char *encoding, Allocate allocate, HObject **out) {
  const Classjava_lang_String *s = bodyOf(string);
  ExecEnv *ee = EE();
  HObject *conv = s != nullptr ? converter(ee, JV_CHAR_TO_BYTE_CONVERTER,
                                           "(Ljava/lang/String;)Lbasis/io/CharToByteConverter;", encoding)
                               : nullptr;
  if (conv == nullptr) return kNoConversion;
  int32 perChar = execute_java_dynamic_method(ee, conv, "getMaxBytesPerChar", "()I");
  // The division keeps count * perChar + 1 within 32 bits: at 3 bytes per character the longest
  // string accepted has 715827882 characters.
  if (exceptionOccurred(ee) || perChar <= 0 || s->count > (0x7FFFFFFF - 1) / perChar) return kNoConversion;
  int32 room = s->count * perChar + 1;
  *out = allocate(room);
  if (*out == nullptr) return kNoRoom;
  // The converter takes start and end positions in the array, not a length, hence offset + count.
  int32 m = execute_java_dynamic_method(ee, conv, "convert", "([CII[BII)I", s->value, s->offset,
                                        s->offset + s->count, *out, 0, room);
  // m must stay below room so that a NUL fits at index m: 5 characters of at most 2 bytes give
  // room 11 and m up to 10.
  return exceptionOccurred(ee) || m < 0 || m >= room ? kNoConversion : m;
}

}  // namespace

char *makeCStringInEncoding(Hjava_lang_String *string, const char *encoding) {
  HObject *bytes = nullptr;
  const int32 m = encodeInto(string, encoding, flatBytes, &bytes);
  // OutOfMemoryError is already raised here, so the low-byte fallback, which would allocate again,
  // is kept for a missing or failed conversion.
  if (m == kNoRoom) return nullptr;
  if (m == kNoConversion) return makeCString(string);
  static_cast<char *>(bytes->body)[m] = '\0';
  return static_cast<char *>(bytes->body);
}

// The array is as long as the room, so only its first m bytes are text. *bytes may already be set
// when the answer is -1, so the count must be tested first.
int32 encodeJavaString(Hjava_lang_String *string, const char *encoding, HArray **bytes) {
  const int32 m = encodeInto(
      string, encoding,
      [](int32 room) {
        // An ordinary array will do here, pieced or not, since no byte is written through its body
        // as makeCStringInEncoding does.
        HArray *array = ArrayAlloc(T_BYTE, room);
        if (array == nullptr) outOfMemory();
        return array;
      },
      bytes);
  return m < 0 ? -1 : m;
}

char *makePlatformCString(Hjava_lang_String *string) {
  // The low bytes are already the Latin-1 codes up to U+00FF, so no converter is loaded. Either
  // way the result is the body of a Java byte array.
  if (latin1()) return makeCString(string);
  return makeCStringInEncoding(string, platformEncoding());
}
