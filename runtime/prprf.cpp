// prprf.cpp: the printf family's one formatting engine.
//
// A call runs in two stages.  First, when the format numbers its arguments,
// three passes check it and fetch every argument in number order (count the
// numbered conversions, learn each number's kind, read the values); a
// format they reject fails before anything is printed.  Then one pass over
// the format emits its pieces through the sink of the export: a bounded
// buffer, a growing heap string or the caller's output function.  Counts
// are 32-bit inside, so nothing wraps past 64 KB; the exports keep their
// 16-bit sizes and results.
#include "basert16/prprf.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "basert16/prhost.h"

namespace {

// ---------------------------------------------------------------------------
// Sinks: where one call's pieces go.  put takes the next piece and answers
// 0, or a negative value to stop the call; `used` counts what was stored
// (or handed on) so far, which %n reports.  The engine is a template over
// the sink, so the common bounded copy is inlined.

// Copies a short piece byte by byte: cheaper than a library call for the
// few bytes most pieces have.
inline void copyBytes(char *to, const char *from, uint32 count) {
  if (count > 8) {
    std::memcpy(to, from, count);
    return;
  }
  for (uint32 i = 0; i < count; i++) to[i] = from[i];
}

// PR_snprintf: stores what still fits of each piece and never fails.
struct BoundedSink {
  static constexpr bool kBytewise = false;
  char *base;
  uint32 used;
  uint32 capacity;

  intn put(const char *text, uint32 count) {
    uint32 room = capacity - used;
    if (count > room) count = room;
    copyBytes(base + used, text, count);
    used += count;
    return 0;
  }
};

// PR_smprintf and PR_sprintf_append: the string grows by the larger of the
// piece and 32 bytes whenever the piece would reach the capacity (past
// 64 KB it moves to huge memory); a failed growth ends the call.
struct HeapSink {
  static constexpr bool kBytewise = false;
  char *base;
  uint32 used;
  uint32 capacity;

  intn put(const char *text, uint32 count) {
    if (count == 0) return 0;
    if (used + count >= capacity) {
      uint32 grown = capacity + (count > 32 ? count : 32);
      char *moved = static_cast<char *>(base != nullptr ? rt_realloc(base, grown) : rt_malloc(grown));
      if (moved == nullptr) return -1;
      base = moved;
      capacity = grown;
    }
    copyBytes(base + used, text, count);
    used += count;
    return 0;
  }
};

// PR_sxprintf: hands each piece on, one larger than the output function's
// 16-bit count in parts; the format's plain text goes a byte at a time.
struct OutputSink {
  static constexpr bool kBytewise = true;
  PROutputFunc output;
  void *closure;
  uint32 used;

  intn put(const char *text, uint32 count) {
    while (count > 0) {
      uint32 part = count < 0xFFFF ? count : 0xFFFF;
      if (output(closure, text, static_cast<uintn>(part)) < 0) return -1;
      used += part;
      text += part;
      count -= part;
    }
    return 0;
  }
};

template <class Sink>
intn putRepeated(Sink &sink, char c, int32 count) {
  static const char kSpaces[] = "                                ";
  static const char kZeros[] = "00000000000000000000000000000000";
  const char *run = c == ' ' ? kSpaces : kZeros;
  for (; count > 0; count -= 32) {
    if (intn rc = sink.put(run, static_cast<uint32>(count < 32 ? count : 32))) return rc;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Diagnostics of rejected numbered formats, on when the environment
// variable CORVANE_LOCALIZATION_DEBUG begins with 1 (read once).

int8 gDiagnostics = -1;

void readDiagnosticsSetting() {
  if (gDiagnostics < 0) {
    const char *value = rt_getenv("CORVANE_LOCALIZATION_DEBUG");
    gDiagnostics = value != nullptr && value[0] == '1' ? 1 : 0;
  }
}

// ---------------------------------------------------------------------------
// Conversions.

enum Flag : uint8 {
  kLeft = 1,       // -
  kSigned = 2,     // +
  kSpace = 4,      // space
  kZeroFill = 8,   // 0
  kNegative = 16,  // set by the engine
};

// The kinds of arguments (the values of a numbered argument's kind field).
enum ArgKind : int16 {
  kShort = 0,
  kUnsignedShort = 1,
  kInt = 2,
  kUnsignedInt = 3,
  kLong = 4,
  kUnsignedLong = 5,  // also the kind %p prints as
  kLongLong = 6,
  kUnsignedLongLong = 7,
  kString = 8,
  kDouble = 9,
  kIntPointer = 10,
  kUnknown = 20,
  kPointer = 21,  // %p: read from the argument list as a pointer
  kNone = 22,     // takes no argument (%C, %E, %G, %S and unknown letters)
};

// The bytes an argument of the kind takes in the argument list, or 0.
int32 argumentWidth(int16 kind) {
  switch (kind) {
    case kLongLong:
    case kUnsignedLongLong:
    case kDouble:
      return 8;
    case kUnknown:
    case kNone:
      return 0;
    default:
      return 4;  // a platform int travels as a C int; pointers are 32 bits
  }
}

// What an argument of the kind is: the argument list holds an integer, a
// pointer (a string, %p, %n) or a double, and a number used twice must name
// the same sort both times, or one conversion would read the other's bits
// as its own (an integer as a string's address).
enum ArgSort { kIntegerSort, kPointerSort, kDoubleSort, kNoSort };

ArgSort argumentSort(int16 kind) {
  switch (kind) {
    case kString:
    case kIntPointer:
    case kPointer:
      return kPointerSort;
    case kDouble:
      return kDoubleSort;
    case kUnknown:
    case kNone:
      return kNoSort;
    default:
      return kIntegerSort;
  }
}

// Whether one argument can serve two conversions of these kinds.
bool sameArgument(int16 first, int16 second) {
  return argumentSort(first) == argumentSort(second) &&
         argumentWidth(first) == argumentWidth(second);
}

// One fetched argument as raw bits; a conversion reads it by its own kind.
struct ArgValue {
  uint64 bits;
};

// One parsed conversion.
struct Conversion {
  uint8 flags;
  bool widthStar, precisionStar;
  int32 width;      // 0 when not given
  int32 precision;  // -1 when not given
  int16 kind;
  char letter;
};

inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Reads decimal digits, keeping the value within a 16-bit int.
const char *readNumber(const char *p, int32 &value) {
  value = 0;
  for (; isDigit(*p); p++) {
    value = value * 10 + (*p - '0');
    if (value > 32767) value = 32767;
  }
  return p;
}

// The size letters: none, h, l, and ll or L.
enum Size { kPlainSize, kShortSize, kLongSize, kLongLongSize };

int16 integerKind(Size size, bool isSigned) {
  int16 kind = size == kShortSize      ? kShort
               : size == kLongSize     ? kLong
               : size == kLongLongSize ? kLongLong
                                       : kInt;
  return static_cast<int16>(isSigned ? kind : kind + 1);
}

int16 kindOfLetter(char letter, Size size) {
  switch (letter) {
    case 'd':
    case 'i':
    case 'c':
      return integerKind(size, true);
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      return integerKind(size, false);
    case 'p':
      return kPointer;
    case 's':
      return kString;
    case 'e':
    case 'f':
    case 'g':
      return kDouble;
    case 'n':
      return kIntPointer;
    default:
      return kNone;
  }
}

// Parses flags, width, precision, size and letter after the % (and after
// n$ when numbered).  The letter is '\0' when the format ends first.
const char *parseConversion(const char *p, Conversion &c) {
  c.flags = 0;
  for (;; p++) {
    if (*p == '-') c.flags |= kLeft;
    else if (*p == '+') c.flags |= kSigned;
    else if (*p == ' ') c.flags |= kSpace;
    else if (*p == '0') c.flags |= kZeroFill;
    else break;
  }
  if (c.flags & kSigned) c.flags &= ~kSpace;
  if (c.flags & kLeft) c.flags &= ~kZeroFill;
  c.widthStar = *p == '*';
  if (c.widthStar) p++, c.width = 0;
  else p = readNumber(p, c.width);
  c.precisionStar = false;
  c.precision = -1;
  if (*p == '.') {
    p++;
    c.precisionStar = *p == '*';
    if (c.precisionStar) p++;
    else p = readNumber(p, c.precision);
  }
  Size size = kPlainSize;
  if (*p == 'h') {
    size = kShortSize;
    p++;
  } else if (*p == 'L') {
    size = kLongLongSize;
    p++;
  } else if (*p == 'l') {
    size = kLongSize;
    p++;
    if (*p == 'l') {
      size = kLongLongSize;
      p++;
    }
  }
  c.letter = *p;
  if (*p != '\0') p++;
  c.kind = kindOfLetter(c.letter, size);
  return p;
}

// The argument list, passed around by address.
struct Arguments {
  va_list list;
};

ArgValue fetch(Arguments &args, int16 kind) {
  switch (kind) {
    case kLongLong:
    case kUnsignedLongLong:
      return {static_cast<uint64>(va_arg(args.list, int64))};
    case kDouble:
      return {std::bit_cast<uint64>(va_arg(args.list, double))};
    case kString:
      return {reinterpret_cast<prword>(va_arg(args.list, const char *))};
    case kIntPointer:
      return {reinterpret_cast<prword>(va_arg(args.list, intn *))};
    case kPointer:
      return {reinterpret_cast<prword>(va_arg(args.list, const void *))};
    case kLong:
    case kUnsignedLong:
      return {static_cast<uint32>(va_arg(args.list, int32))};
    default:  // short and int kinds: a platform int, which travels as a C int
      return {static_cast<uint32>(va_arg(args.list, int))};
  }
}

// "00" to "99": decimal digits go two at a time.
constexpr std::array<char, 200> makeDigitPairs() {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; i++) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}
constexpr std::array<char, 200> kDigitPairs = makeDigitPairs();

// Writes the digits of magnitude in the conversion's radix backwards from
// end; returns where they start.
char *integerDigits(const Conversion &c, uint64 magnitude, char *end) {
  char *p = end;
  if (c.letter == 'o' || c.letter == 'x' || c.letter == 'X' || c.letter == 'p') {
    const char *digitSet = c.letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    int32 bits = c.letter == 'o' ? 3 : 4;
    uint32 mask = (1u << bits) - 1;
    do *--p = digitSet[magnitude & mask];
    while ((magnitude >>= bits) != 0);
    return p;
  }
  for (; magnitude >> 32 != 0; magnitude /= 10) *--p = static_cast<char>('0' + magnitude % 10);
  uint32 small = static_cast<uint32>(magnitude);
  for (; small >= 100; small /= 100) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * (small % 100)], 2);
  }
  if (small >= 10) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * small], 2);
  } else {
    *--p = static_cast<char>('0' + small);
  }
  return p;
}

// Padding, in order: spaces on the left when right-justified, the sign,
// zeros up to the precision, or up to the width when zero-filling without a
// precision, the digits, spaces on the right when left-justified.
template <class Sink>
intn putInteger(Sink &sink, const Conversion &c, uint64 magnitude, bool isSigned) {
  if (c.precision == 0 && magnitude == 0) return 0;
  char digits[24];
  char *end = digits + sizeof digits;
  char *p = integerDigits(c, magnitude, end);
  int32 count = static_cast<int32>(end - p);
  char sign = c.flags & kNegative ? '-' : isSigned && (c.flags & kSigned) ? '+' : '\0';
  int32 signLength = sign != '\0' ? 1 : 0;
  int32 zeros = c.precision > count ? c.precision - count : 0;
  if ((c.flags & kZeroFill) && c.precision < 0 && c.width > signLength + count) {
    zeros = c.width - signLength - count;
  }
  int32 pad = c.width - signLength - zeros - count;
  if (pad <= 0 && zeros == 0) {  // the common case: at most a sign and the digits
    if (signLength != 0) *--p = sign;
    return sink.put(p, static_cast<uint32>(end - p));
  }
  intn rc = 0;
  if (!(c.flags & kLeft) && pad > 0) rc = putRepeated(sink, ' ', pad);
  if (rc == 0 && sign != '\0') rc = sink.put(&sign, 1);
  if (rc == 0 && zeros > 0) rc = putRepeated(sink, '0', zeros);
  if (rc == 0) rc = sink.put(p, static_cast<uint32>(count));
  if (rc == 0 && (c.flags & kLeft) && pad > 0) rc = putRepeated(sink, ' ', pad);
  return rc;
}

template <class Sink>
intn putString(Sink &sink, const Conversion &c, const char *s) {
  if (c.precision == 0) return 0;
  if (s == nullptr) s = "(null)";
  size_t length = c.precision > 0 ? strnlen(s, static_cast<size_t>(c.precision)) : std::strlen(s);
  int32 pad = c.width > 0 && static_cast<size_t>(c.width) > length
                  ? c.width - static_cast<int32>(length)
                  : 0;
  intn rc = 0;
  if (!(c.flags & kLeft) && pad > 0) rc = putRepeated(sink, c.flags & kZeroFill ? '0' : ' ', pad);
  if (rc == 0) rc = sink.put(s, static_cast<uint32>(length));
  if (rc == 0 && (c.flags & kLeft) && pad > 0) rc = putRepeated(sink, ' ', pad);
  return rc;
}

// The C library formats the double with the sign flags and a precision of at
// most kPrecisionCap; the engine adds the zeros of a larger precision (past
// 1100 places a double's digits are all zeros, and %g drops them) and the
// width.  No fixed buffer can overflow and nothing of the caller's pattern
// (a * or a size letter) reaches the C library.
constexpr int32 kPrecisionCap = 1100;

// A double's text and how it is laid out: left pad (spaces, or zeros after
// the sign), the body up to zerosAt, extra zeros, the rest, right pad.
struct DoubleText {
  char body[kPrecisionCap + 400];  // sign, 309 digits, point, places, exponent
  int32 length;
  int32 signLength;  // the sign that goes before zero padding
  int32 zerosAt;     // where the extra zeros go: before the exponent of %e, else at the end
  int32 zeros;
  int32 pad;
  bool zeroPad;
};

void formatDouble(const Conversion &c, double value, DoubleText &t) {
  char pattern[16], *p = pattern;
  *p++ = '%';
  if (c.flags & kSigned) *p++ = '+';
  if (c.flags & kSpace) *p++ = ' ';
  int32 precision = c.precision > kPrecisionCap ? kPrecisionCap : c.precision;
  if (precision >= 0) p += std::snprintf(p, 8, ".%d", static_cast<int>(precision));
  *p++ = c.letter;
  *p = '\0';
  t.length = std::snprintf(t.body, sizeof t.body, pattern, value);
  bool finite = std::isfinite(value);
  t.zeros = finite && c.letter != 'g' && c.precision > kPrecisionCap ? c.precision - kPrecisionCap : 0;
  t.zerosAt = c.letter == 'e' && t.zeros > 0 ? static_cast<int32>(std::strchr(t.body, 'e') - t.body)
                                             : t.length;
  t.pad = c.width - t.length - t.zeros;
  t.zeroPad = (c.flags & kZeroFill) && finite;
  bool signed_ = t.body[0] == '-' || t.body[0] == '+' || t.body[0] == ' ';
  t.signLength = t.zeroPad && signed_ ? 1 : 0;
}

template <class Sink>
intn putDouble(Sink &sink, const Conversion &c, double value) {
  DoubleText t;
  formatDouble(c, value, t);
  bool right = !(c.flags & kLeft) && t.pad > 0;
  int32 head = right && t.zeroPad ? t.signLength : 0;
  intn rc = 0;
  if (right) {
    rc = sink.put(t.body, static_cast<uint32>(head));
    if (rc == 0) rc = putRepeated(sink, t.zeroPad ? '0' : ' ', t.pad);
  }
  if (rc == 0) rc = sink.put(t.body + head, static_cast<uint32>(t.zerosAt - head));
  if (rc == 0 && t.zeros > 0) rc = putRepeated(sink, '0', t.zeros);
  if (rc == 0) rc = sink.put(t.body + t.zerosAt, static_cast<uint32>(t.length - t.zerosAt));
  if (rc == 0 && (c.flags & kLeft) && t.pad > 0) rc = putRepeated(sink, ' ', t.pad);
  return rc;
}

template <class Sink>
intn convert(Sink &sink, Conversion &c, ArgValue v) {
  switch (c.letter) {
    case 'd':
    case 'i': {
      int64 value = c.kind == kLongLong ? static_cast<int64>(v.bits)
                    : c.kind == kLong   ? static_cast<int32>(static_cast<uint32>(v.bits))
                                        : static_cast<int16>(static_cast<uint16>(v.bits));
      if (value < 0) c.flags |= kNegative;
      uint64 magnitude = value < 0 ? 0 - static_cast<uint64>(value) : static_cast<uint64>(value);
      return putInteger(sink, c, magnitude, true);
    }
    case 'o':
    case 'u':
    case 'x':
    case 'X': {
      uint64 value = c.kind == kUnsignedLongLong ? v.bits
                     : c.kind == kUnsignedLong   ? static_cast<uint32>(v.bits)
                                                 : static_cast<uint16>(v.bits);
      return putInteger(sink, c, value, false);
    }
    case 'p':
      return putInteger(sink, c, static_cast<uint32>(v.bits), false);
    case 'c': {
      char byte = static_cast<char>(v.bits);
      return sink.put(&byte, 1);
    }
    case 's':
      return putString(sink, c, reinterpret_cast<const char *>(static_cast<prword>(v.bits)));
    case 'e':
    case 'f':
    case 'g':
      return putDouble(sink, c, std::bit_cast<double>(v.bits));
    case 'n':
      // The distance from the start of the output (an appended-to string
      // included), as far as a platform int reaches.
      if (intn *where = reinterpret_cast<intn *>(static_cast<prword>(v.bits))) {
        *where = static_cast<intn>(sink.used > 32767 ? 32767 : sink.used);
      }
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Numbered arguments.

// The table of one call: the kind each number was first used with and its
// fetched value.  Up to 20 entries live on the caller's stack.
struct NumberedArgument {
  int16 kind;
  ArgValue value;
};

constexpr int32 kStackEntries = 20;

struct NumberedTable {
  NumberedArgument local[kStackEntries];
  NumberedArgument *entries = local;
  int32 count = 0;  // numbered conversions in the format; 0 for an ordinary format

  ~NumberedTable() {
    if (entries != local) rt_free(entries);
  }
};

// Prints a rejection when diagnostics are on; returns -1.
int32 reject(const char *message, const char *format) {
  if (gDiagnostics > 0) rt_printf(message, format);
  return -1;
}

// Pass 1: the count of numbered conversions (n$ after the %); a format
// mixing them with unnumbered ones is rejected.
int32 countNumbered(const char *format) {
  int32 numbered = 0;
  bool unnumbered = false;
  for (const char *p = format; *p != '\0';) {
    if (*p++ != '%') continue;
    if (*p == '%') {
      p++;
      continue;
    }
    if (*p == '\0') break;
    const char *q = p;
    while (isDigit(*q)) q++;
    if (*q == '$') numbered++;
    else unnumbered = true;
    if (numbered > 0 && unnumbered) {
      return reject("either no *OR* all arguments are numbered \"%s\"\n", format);
    }
  }
  return numbered;
}

// Passes 2 and 3: every conversion's number and kind, then the values in
// number order.  Numbers used must run from 1 without a gap (an unused
// number hides the width of its argument), and a number used twice must
// take an argument of the same sort and width both times.
int32 readNumbered(const char *format, Arguments &args, NumberedTable &table) {
  int32 count = countNumbered(format);
  if (count <= 0) return count;
  if (count > kStackEntries) {
    table.entries = static_cast<NumberedArgument *>(rt_malloc(sizeof(NumberedArgument) * count));
    if (table.entries == nullptr) {
      table.entries = table.local;
      return reject("calloc() error for \"%s\"\n", format);
    }
  }
  table.count = count;
  for (int32 i = 0; i < count; i++) table.entries[i].kind = kUnknown;
  int32 highest = 0;
  for (const char *p = format; (p = std::strchr(p, '%')) != nullptr;) {
    p++;
    if (*p == '%') {
      p++;
      continue;
    }
    if (*p == '\0') break;
    int32 number;
    p = readNumber(p, number);
    if (*p != '$' || number < 1 || number > count) {
      if (gDiagnostics > 0) {
        rt_printf("invalid argument number (valid range [1, %d]), \"%s\"\n", count, format);
      }
      return -1;
    }
    Conversion c;
    p = parseConversion(p + 1, c);
    if (c.widthStar) return reject("* width specifier not support for numbered arguments \"%s\"\n", format);
    if (c.precisionStar) {
      return reject("* precision specifier not support for numbered arguments \"%s\"\n", format);
    }
    if (c.kind == kNone) return reject("unknown type \"%s\"\n", format);
    NumberedArgument &entry = table.entries[number - 1];
    if (entry.kind == kUnknown) entry.kind = c.kind;
    else if (!sameArgument(entry.kind, c.kind)) {
      return reject("numbered argument type unknown\n", format);
    }
    if (number > highest) highest = number;
  }
  for (int32 i = 0; i < highest; i++) {
    if (table.entries[i].kind == kUnknown) return reject("numbered argument type unknown\n", format);
    table.entries[i].value = fetch(args, table.entries[i].kind);
  }
  return count;
}

// ---------------------------------------------------------------------------
// The engine.

// Formats into the sink.  Returns 0, or -1 when the format was rejected or
// the sink stopped the call.
template <class Sink>
int32 run(Sink &sink, const char *format, va_list list) {
  if (format == nullptr) return -1;
  readDiagnosticsSetting();
  Arguments args;
  va_copy(args.list, list);
  NumberedTable table;
  int32 rc = readNumbered(format, args, table);
  for (const char *p = format; rc >= 0 && *p != '\0';) {
    if (*p != '%') {
      const char *run = p + 1;
      if (!Sink::kBytewise) {
        while (*run != '\0' && *run != '%') run++;
      }
      rc = sink.put(p, static_cast<uint32>(run - p));
      p = run;
      continue;
    }
    p++;
    if (*p == '%') {
      rc = sink.put(p++, 1);
      continue;
    }
    Conversion c;
    const NumberedArgument *numbered = nullptr;
    if (table.count > 0) {
      int32 number;
      p = readNumber(p, number) + 1;  // checked by readNumbered: n$ with n in range
      numbered = &table.entries[number - 1];
    }
    p = parseConversion(p, c);
    if (c.letter == '\0') {  // the format ends inside the conversion
      rc = sink.put("%", 1);
      break;
    }
    if (c.widthStar) {
      c.width = static_cast<int16>(va_arg(args.list, int));  // a negative width pads nothing
    }
    if (c.precisionStar) {
      c.precision = static_cast<int16>(va_arg(args.list, int));
      if (c.precision < 0) c.precision = -1;
    }
    if (c.kind == kNone) {
      if (c.letter != 'C' && c.letter != 'E' && c.letter != 'G' && c.letter != 'S') {
        char text[2] = {'%', c.letter};
        rc = sink.put(text, 2);
      }
      continue;
    }
    ArgValue value = numbered != nullptr ? numbered->value : fetch(args, c.kind);
    rc = convert(sink, c, value);
  }
  if (rc >= 0) rc = sink.put("", 1);
  va_end(args.list);
  return rc < 0 ? -1 : 0;
}

uintn printBounded(char *buffer, uintn bufferSize, const char *format, va_list args) {
  if (buffer == nullptr || bufferSize == 0) return 0;
  BoundedSink sink{buffer, 0, bufferSize};
  int32 rc = run(sink, format, args);
  buffer[bufferSize - 1] = '\0';
  return static_cast<uintn>(rc < 0 || sink.used == 0 ? 0 : sink.used - 1);
}

// Appends to string (null for a new one); on failure frees it.
char *printHeap(char *string, const char *format, va_list args) {
  uint32 length = string != nullptr ? static_cast<uint32>(std::strlen(string)) : 0;
  HeapSink sink{string, length, length};
  if (run(sink, format, args) < 0) {
    if (sink.base != nullptr) rt_free(sink.base);
    return nullptr;
  }
  return sink.base;
}

uintn printToOutput(PROutputFunc output, void *closure, const char *format, va_list args) {
  if (output == nullptr) return PR_SXPRINTF_FAILED;
  OutputSink sink{output, closure, 0};
  if (run(sink, format, args) < 0) return PR_SXPRINTF_FAILED;
  return static_cast<uintn>(sink.used < 0xFFFE ? sink.used : 0xFFFE);
}

}  // namespace

uintn PR_vsnprintf(char *buffer, uintn bufferSize, const char *format, va_list args) {
  return printBounded(buffer, bufferSize, format, args);
}

uintn PR_snprintf(char *buffer, uintn bufferSize, const char *format, ...) {
  va_list args;
  va_start(args, format);
  uintn n = printBounded(buffer, bufferSize, format, args);
  va_end(args);
  return n;
}

char *PR_vsmprintf(const char *format, va_list args) { return printHeap(nullptr, format, args); }

char *PR_smprintf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  char *s = printHeap(nullptr, format, args);
  va_end(args);
  return s;
}

char *PR_vsprintf_append(char *string, const char *format, va_list args) {
  return printHeap(string, format, args);
}

char *PR_sprintf_append(char *string, const char *format, ...) {
  va_list args;
  va_start(args, format);
  char *s = printHeap(string, format, args);
  va_end(args);
  return s;
}

uintn PR_vsxprintf(PROutputFunc output, void *closure, const char *format, va_list args) {
  return printToOutput(output, closure, format, args);
}

uintn PR_sxprintf(PROutputFunc output, void *closure, const char *format, ...) {
  va_list args;
  va_start(args, format);
  uintn n = printToOutput(output, closure, format, args);
  va_end(args);
  return n;
}
