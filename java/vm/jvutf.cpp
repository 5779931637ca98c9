// jvutf.cpp: modified UTF-8 conversions and the class-name string helpers.
#include "jvutf.h"

#include "basert16/prhost.h"

namespace {

// The zero test sends NUL to the two-byte form, C0 80, which leaves the terminator as the only
// zero byte in the output.
int32 utfBytes(unicode c) { return c != 0 && c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

bool continuation(char b) { return (static_cast<uint8>(b) & 0xC0) == 0x80; }

}  // namespace

int32 unicodeUTFLength(const unicode *chars, int32 count) {
  int32 n = 1;
  for (int32 i = 0; i < count; ++i) n += utfBytes(chars[i]);
  return n;
}

char *unicodeToUTF(const unicode *chars, int32 count, char *buffer, int32 size) {
  if (buffer == nullptr) {
    if (size != 0) return nullptr;
    size = unicodeUTFLength(chars, count);
    buffer = static_cast<char *>(rt_malloc(static_cast<size_t>(size)));
    if (buffer == nullptr) return nullptr;
  }
  if (size <= 0) return buffer;
  uint8 *out = reinterpret_cast<uint8 *>(buffer);
  // One byte is held back for the final NUL, so a size of 1 yields an empty string.
  int32 room = size - 1;
  for (int32 i = 0; i < count; ++i) {
    unicode c = chars[i];
    int32 n = utfBytes(c);
    // Output ends at the first character that does not fit whole, even if a shorter one follows
    // it.
    if (n > room) break;
    room -= n;
    if (n == 1) {
      *out++ = static_cast<uint8>(c);
    } else if (n == 2) {
      *out++ = static_cast<uint8>(0xC0 | (c >> 6));
      *out++ = static_cast<uint8>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<uint8>(0xE0 | (c >> 12));
      *out++ = static_cast<uint8>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<uint8>(0x80 | (c & 0x3F));
    }
  }
  *out = 0;
  return buffer;
}

unicode utfNextChar(const char **cursor) {
  const char *p = *cursor;
  uint8 a = static_cast<uint8>(p[0]);
  // The result for a malformed sequence. Each continuation byte is tested before the next is read,
  // and a NUL fails that test, so a cut-off sequence does not carry the cursor past the
  // terminator. A zero lead byte is consumed like any other, so callers must test for the end
  // first.
  unicode c = 0x80;
  int32 used = 1;
  if (a < 0x80) {
    c = a;
  } else if (a >= 0xC0 && a <= 0xDF) {
    if (continuation(p[1])) {
      c = static_cast<unicode>(((a & 0x1F) << 6) | (p[1] & 0x3F));
      used = 2;
    }
  } else if (a >= 0xE0 && a <= 0xEF) {
    if (continuation(p[1])) {
      used = 2;
      if (continuation(p[2])) {
        c = static_cast<unicode>(((a & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        used = 3;
      }
    }
  }
  *cursor = p + used;
  return c;
}

int32 utfCharCount(const char *utf8) {
  int32 n = 0;
  while (*utf8 != '\0') {
    utfNextChar(&utf8);
    ++n;
  }
  return n;
}

int32 utfRangeCharCount(const char *utf8, int32 length) {
  const char *end = utf8 + length;
  int32 n = 0;
  while (utf8 < end) {
    utfNextChar(&utf8);
    ++n;
  }
  return n;
}

int32 utfToUnicode(const char *utf8, unicode *chars, int32 capacity, int32 *length) {
  int32 n = 0;
  if (capacity >= 0) {
    while (n < capacity && *utf8 != '\0') chars[n++] = utfNextChar(&utf8);
    // The cursor is already past what was stored, so this adds the leftover characters: five
    // characters with capacity 3 store three and count 5. No terminator is stored.
    n += utfCharCount(utf8);
  }
  if (length != nullptr) *length = n;
  return n;
}

// Writes no terminator; the returned end lets a caller append more or close the string itself.
char *AppendStringUntil(const char *source, char *dest, char *destEnd, char stop) {
  while (dest < destEnd && *source != '\0' && *source != stop) *dest++ = *source++;
  return dest;
}

char *ClassNameToDotted(const char *name, char *buffer, int32 size) {
  if (size <= 0) return buffer;
  int32 i = 0;
  for (; i < size - 1 && name[i] != '\0'; ++i) buffer[i] = name[i] == '/' ? '.' : name[i];
  buffer[i] = '\0';
  return buffer;
}
