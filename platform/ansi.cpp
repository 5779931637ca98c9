// ansi.cpp: the string calls of the system code page: lengths, copies,
// dictionary comparison, case and stepping by characters.
#include "w16kernel.h"
#include "win16/ansi.h"
#include "win16/keyboard.h"

#include <cstdint>
#include <cstring>

namespace {

bool g_doubleByte = false;

bool lead(BYTE c) { return g_doubleByte && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)); }

// The other-case pairs of code page 1252 beyond the two ranges of 32.
struct Pair {
  BYTE upper, lower;
};
constexpr Pair kPairs[] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x9F, 0xFF}};

// The letter in the wanted case: A-Z and a-z, the two accented ranges of
// 32 (but the times and division signs) and the pairs; any other byte
// stays itself.
BYTE inCase(BYTE c, bool upper) {
  BYTE ascii = upper ? 'a' : 'A', accented = upper ? 0xE0 : 0xC0, sign = upper ? 0xF7 : 0xD7;
  int shift = upper ? -0x20 : 0x20;
  if (c >= ascii && c < ascii + 26) return static_cast<BYTE>(c + shift);
  if (g_doubleByte) return c;
  for (const Pair &p : kPairs)
    if (c == (upper ? p.lower : p.upper)) return upper ? p.upper : p.lower;
  if (c >= accented && c <= accented + 0x1E && c != sign) return static_cast<BYTE>(c + shift);
  return c;
}

BYTE toUpper(BYTE c) { return inCase(c, true); }
BYTE toLower(BYTE c) { return inCase(c, false); }
bool isUpper(BYTE c) { return toLower(c) != c; }

// The width of the character at p: 2 for a lead byte with its trail byte.
size_t width(const BYTE *p) { return lead(p[0]) && p[1] != 0 ? 2 : 1; }

// The character at p as a comparison key: a single byte in lower case, a
// double-byte character above every single byte.
uint32_t key(const BYTE *p) {
  return width(p) == 2 ? 0x10000u | (p[0] << 8 | p[1]) : toLower(p[0]);
}

INT16 sign(long d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

INT16 collate(const char *a, const char *b, bool ignoreCase) {
  auto *p = reinterpret_cast<const BYTE *>(a);
  auto *q = reinterpret_cast<const BYTE *>(b);
  for (const BYTE *x = p, *y = q;; x += width(x), y += width(y)) {
    if (*x == 0 || *y == 0) {
      if (*x != *y) return *x == 0 ? -1 : 1;
      break;
    }
    if (key(x) != key(y)) return key(x) < key(y) ? -1 : 1;
  }
  if (ignoreCase) return 0;
  for (const BYTE *x = p, *y = q; *x != 0; x += width(x), y += width(y))
    if (*x != *y) return sign(static_cast<long>(isUpper(*x)) - static_cast<long>(isUpper(*y)));
  return 0;
}

template <BYTE (*Change)(BYTE)>
char *changeCase(char *text) {
  auto value = reinterpret_cast<uintptr_t>(text);
  if (value <= 0xFFFF)
    return reinterpret_cast<char *>(static_cast<uintptr_t>(Change(static_cast<BYTE>(value))));
  for (auto *p = reinterpret_cast<BYTE *>(text); *p != 0; p += width(p))
    if (width(p) == 1) *p = Change(*p);
  return text;
}

}  // namespace

INT16 lstrlen(const char *text) {
  size_t n = std::strlen(text);
  return static_cast<INT16>(n > 0x7FFF ? 0x7FFF : n);
}

char *lstrcpy(char *to, const char *from) { return std::strcpy(to, from); }
char *lstrcat(char *to, const char *from) { return std::strcat(to, from); }
INT16 lstrcmp(const char *a, const char *b) { return collate(a, b, false); }
INT16 lstrcmpi(const char *a, const char *b) { return collate(a, b, true); }

char *AnsiUpper(char *text) { return changeCase<toUpper>(text); }
char *AnsiLower(char *text) { return changeCase<toLower>(text); }

char *AnsiNext(const char *at) {
  auto *p = reinterpret_cast<const BYTE *>(at);
  return const_cast<char *>(*p == 0 ? at : at + width(p));
}

char *AnsiPrev(const char *start, const char *at) {
  if (at <= start) return const_cast<char *>(start);
  const char *q = start;
  for (const char *next = AnsiNext(q); next < at && next != q; next = AnsiNext(q)) q = next;
  return const_cast<char *>(q);
}

BOOL IsDBCSLeadByte(BYTE c) { return lead(c) ? TRUE : FALSE; }

void w16_SetDoubleByteCodePage(BOOL on) { g_doubleByte = on != FALSE; }

bool w16kernel::doubleByte() { return g_doubleByte; }
