// wsprintf.cpp: formatting into a buffer of at most 1024 bytes.
#include "win16/wsprintf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The output so far, which stops taking characters at the limit.
struct Out {
  char *to;
  size_t n = 0;
  void put(char c) {
    // One place stays free for the terminator; characters past the limit are dropped silently, so
    // n is also the returned length.
    if (n < W16_WSPRINTF_MAX - 1) to[n++] = c;
  }
  void put(const std::string &s) {
    for (char c : s) put(c);
  }
};

// One specification, as read from the format.
struct Spec {
  bool left = false, alternate = false, zeros = false, isLong = false;
  size_t width = 0;
  long precision = -1;  // -1: none
  char type = 0;
};

// Returns the position after the type letter. When the format ends early it stays on the null, so
// the caller's loop stops there.
const char *readSpec(const char *p, Spec *spec) {
  for (;; ++p) {
    if (*p == '-')
      spec->left = true;
    else if (*p == '#')
      spec->alternate = true;
    else if (*p == '0')
      spec->zeros = true;
    else
      break;
  }
  // Clamping at each digit keeps a long run of digits from overflowing and bounds the padding
  // built later.
  for (; *p >= '0' && *p <= '9'; ++p)
    spec->width = std::min<size_t>(spec->width * 10 + (*p - '0'), W16_WSPRINTF_MAX);
  if (*p == '.') {
    // A point without digits means precision 0, so "%.s" prints nothing.
    spec->precision = 0;
    for (++p; *p >= '0' && *p <= '9'; ++p)
      spec->precision = std::min<long>(spec->precision * 10 + (*p - '0'), W16_WSPRINTF_MAX);
  }
  if (*p == 'l') {
    spec->isLong = true;
    ++p;
  }
  spec->type = *p;
  return *p != '\0' ? p + 1 : p;
}

// Pads `body` (after its sign or prefix `head`) to the width.
void padded(Out &out, const Spec &spec, const std::string &head, std::string body, bool number) {
  size_t length = head.size() + body.size();
  // The comparison comes first because the subtraction is unsigned and would wrap for a body wider
  // than the field.
  size_t fill = spec.width > length ? spec.width - length : 0;
  if (spec.left) {
    out.put(head + body + std::string(fill, ' '));
  } else if (spec.zeros && number && spec.precision < 0) {
    // Zeros go between head and body: -42 under "%05d" gives "-0042". A left flag or a given
    // precision rules this out.
    out.put(head + std::string(fill, '0') + body);
  } else {
    out.put(std::string(fill, ' ') + head + body);
  }
}

std::string digits(unsigned long value, unsigned base, bool upper, long precision) {
  const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string s;
  // The body runs once even for 0, which therefore prints as "0".
  do {
    s.insert(s.begin(), set[value % base]);
    value /= base;
  } while (value != 0);
  if (precision > static_cast<long>(s.size()))
    s.insert(0, static_cast<size_t>(precision) - s.size(), '0');
  return s;
}

void integer(Out &out, const Spec &spec, va_list &args) {
  // 32 bits are taken with or without 'l'; the narrowing comes afterwards, so 70000 under "%d"
  // prints 4464.
  uint32_t raw = va_arg(args, uint32_t);
  if (spec.type == 'd' || spec.type == 'i') {
    long value =
        spec.isLong ? static_cast<long>(static_cast<int32_t>(raw)) : static_cast<int16_t>(raw);
    // Negating as unsigned avoids signed overflow at the lowest value.
    unsigned long magnitude =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    padded(out, spec, value < 0 ? "-" : "", digits(magnitude, 10, false, spec.precision), true);
    return;
  }
  unsigned long value = spec.isLong ? static_cast<uint32_t>(raw) : static_cast<uint16_t>(raw);
  if (spec.type == 'u') {
    padded(out, spec, "", digits(value, 10, false, spec.precision), true);
    return;
  }
  bool upper = spec.type == 'X';
  // As the head, the prefix precedes any zero fill: 255 under "%#06x" gives "0x00ff".
  std::string prefix = spec.alternate && value != 0 ? (upper ? "0X" : "0x") : "";
  padded(out, spec, prefix, digits(value, 16, upper, spec.precision), true);
}

}  // namespace

INT16 wvsprintf(char *to, const char *format, va_list arguments) {
  Out out{to};
  va_list args;
  // Where va_list is an array type, a parameter of it is really a pointer and could not bind to
  // integer's reference; the local copy can.
  va_copy(args, arguments);
  for (const char *p = format; *p != '\0';) {
    if (*p != '%') {
      out.put(*p++);
      continue;
    }
    Spec spec;
    p = readSpec(p + 1, &spec);
    switch (spec.type) {
      case '\0':
        break;
      case '%':
        out.put('%');
        break;
      case 'c':
        padded(out, spec, "", std::string(1, static_cast<char>(va_arg(args, int))), false);
        break;
      case 's': {
        const char *s = va_arg(args, const char *);
        if (s == nullptr) s = "(null)";
        // With a precision, strnlen reads no further than that many bytes, so the string may lack
        // a terminator.
        size_t n =
            spec.precision >= 0 ? strnlen(s, static_cast<size_t>(spec.precision)) : std::strlen(s);
        padded(out, spec, "", std::string(s, n), false);
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
        integer(out, spec, args);
        break;
      default:
        // An unknown type prints its letter alone and takes no argument: "%5q" gives "q".
        out.put(spec.type);
        break;
    }
  }
  va_end(args);
  to[out.n] = '\0';
  return static_cast<INT16>(out.n);
}

INT16 wsprintf(char *to, const char *format, ...) {
  va_list args;
  va_start(args, format);
  INT16 n = wvsprintf(to, format, args);
  va_end(args);
  return n;
}
