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

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "basert16/prhost.h"

namespace {

// ---------------------------------------------------------------------------
// Sinks.

// One call's output state.  emit takes the next piece and answers 0, or a
// negative value to stop the call.
struct PrintState {
  intn (*emit)(PrintState &state, const char *text, uint32 count);
  char *base;      // start of the output (bounded buffer or heap string)
  uint32 used;     // bytes stored, or handed on for PR_sxprintf
  uint32 capacity; // bytes the buffer holds
  bool bytewise;   // the format's plain text goes one byte per piece
  PROutputFunc output;
  void *closure;
};

intn emitBounded(PrintState &state, const char *text, uint32 count) {
  uint32 room = state.capacity - state.used;
  if (count > room) count = room;
  std::memcpy(state.base + state.used, text, count);
  state.used += count;
  return 0;
}

// Heap strings grow by the larger of the piece and 32 bytes whenever the
// piece would reach the capacity; the runtime's malloc family refuses sizes
// past 64 KB, which ends the call.
intn emitGrowing(PrintState &state, const char *text, uint32 count) {
  if (count == 0) return 0;
  if (state.used + count >= state.capacity) {
    uint32 capacity = state.capacity + (count > 32 ? count : 32);
    char *grown = static_cast<char *>(state.base != nullptr ? rt_realloc(state.base, capacity)
                                                            : rt_malloc(capacity));
    if (grown == nullptr) return -1;
    state.base = grown;
    state.capacity = capacity;
  }
  std::memcpy(state.base + state.used, text, count);
  state.used += count;
  return 0;
}

// A piece larger than the output function's 16-bit count goes in parts.
intn emitToOutput(PrintState &state, const char *text, uint32 count) {
  while (count > 0) {
    uint32 part = count < 0xFFFF ? count : 0xFFFF;
    if (state.output(state.closure, text, static_cast<uintn>(part)) < 0) return -1;
    state.used += part;
    text += part;
    count -= part;
  }
  return 0;
}

intn emitRepeated(PrintState &state, char c, int32 count) {
  static const char kSpaces[] = "                                ";
  static const char kZeros[] = "00000000000000000000000000000000";
  const char *run = c == ' ' ? kSpaces : kZeros;
  for (; count > 0; count -= 32) {
    if (intn rc = state.emit(state, run, count < 32 ? count : 32)) return rc;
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
  kUnsignedLong = 5,  // %p prints as this kind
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

int16 integerKind(int32 size, bool isSigned) {
  int16 kind = size == 'h' ? kShort : size == 'l' ? kLong : size == 'q' ? kLongLong : kInt;
  return static_cast<int16>(isSigned ? kind : kind + 1);
}

int16 kindOfLetter(char letter, int32 size) {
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
  int32 size = 0;
  if (*p == 'h') {
    size = 'h';
    p++;
  } else if (*p == 'L') {
    size = 'q';
    p++;
  } else if (*p == 'l') {
    size = 'l';
    p++;
    if (*p == 'l') {
      size = 'q';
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

intn emitInteger(PrintState &state, const Conversion &c, uint64 magnitude, bool isSigned) {
  if (c.precision == 0 && magnitude == 0) return 0;
  const char *digitSet = c.letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[24];
  char *end = digits + sizeof digits, *p = end;
  if (c.letter == 'o' || c.letter == 'x' || c.letter == 'X' || c.letter == 'p') {
    int32 bits = c.letter == 'o' ? 3 : 4;
    uint32 mask = (1u << bits) - 1;
    do *--p = digitSet[magnitude & mask];
    while ((magnitude >>= bits) != 0);
  } else {
    for (; magnitude >> 32 != 0; magnitude /= 10) *--p = digitSet[magnitude % 10];
    uint32 small = static_cast<uint32>(magnitude);
    do *--p = digitSet[small % 10];
    while ((small /= 10) != 0);
  }
  int32 count = static_cast<int32>(end - p);
  char sign = c.flags & kNegative ? '-' : isSigned && (c.flags & kSigned) ? '+' : '\0';
  int32 signLength = sign != '\0' ? 1 : 0;
  int32 zeros = c.precision > count ? c.precision - count : 0;
  if ((c.flags & kZeroFill) && c.precision < 0 && c.width > signLength + count) {
    zeros = c.width - signLength - count;
  }
  int32 pad = c.width - signLength - zeros - count;
  intn rc = 0;
  if (!(c.flags & kLeft) && pad > 0) rc = emitRepeated(state, ' ', pad);
  if (rc == 0 && sign != '\0') rc = state.emit(state, &sign, 1);
  if (rc == 0 && zeros > 0) rc = emitRepeated(state, '0', zeros);
  if (rc == 0) rc = state.emit(state, p, static_cast<uint32>(count));
  if (rc == 0 && (c.flags & kLeft) && pad > 0) rc = emitRepeated(state, ' ', pad);
  return rc;
}

intn emitString(PrintState &state, const Conversion &c, const char *s) {
  if (c.precision == 0) return 0;
  if (s == nullptr) s = "(null)";
  size_t length = c.precision > 0 ? strnlen(s, static_cast<size_t>(c.precision)) : std::strlen(s);
  int32 pad = c.width > 0 && static_cast<size_t>(c.width) > length
                  ? c.width - static_cast<int32>(length)
                  : 0;
  intn rc = 0;
  if (!(c.flags & kLeft) && pad > 0) rc = emitRepeated(state, c.flags & kZeroFill ? '0' : ' ', pad);
  if (rc == 0) rc = state.emit(state, s, static_cast<uint32>(length));
  if (rc == 0 && (c.flags & kLeft) && pad > 0) rc = emitRepeated(state, ' ', pad);
  return rc;
}

// The C library formats the double with the sign flags and a precision of at
// most kPrecisionCap; the engine adds the zeros of a larger precision (past
// 1100 places a double's digits are all zeros, and %g drops them) and the
// width.  No fixed buffer can overflow and nothing of the caller's pattern
// (a * or a size letter) reaches the C library.
constexpr int32 kPrecisionCap = 1100;

intn emitDouble(PrintState &state, const Conversion &c, double value) {
  char pattern[16], *p = pattern;
  *p++ = '%';
  if (c.flags & kSigned) *p++ = '+';
  if (c.flags & kSpace) *p++ = ' ';
  int32 precision = c.precision > kPrecisionCap ? kPrecisionCap : c.precision;
  if (precision >= 0) p += std::snprintf(p, 8, ".%d", static_cast<int>(precision));
  *p++ = c.letter;
  *p = '\0';
  char body[kPrecisionCap + 400];  // sign, 309 digits, point, places, exponent
  int32 length = std::snprintf(body, sizeof body, pattern, value);
  bool finite = std::isfinite(value);
  int32 zeros = finite && c.letter != 'g' && c.precision > kPrecisionCap
                    ? c.precision - kPrecisionCap
                    : 0;
  int32 zerosAt = length;  // before the exponent of %e, else at the end
  if (c.letter == 'e' && zeros > 0) zerosAt = static_cast<int32>(std::strchr(body, 'e') - body);
  int32 pad = c.width - length - zeros;
  int32 signLength = body[0] == '-' || body[0] == '+' || body[0] == ' ' ? 1 : 0;
  intn rc = 0;
  if (!(c.flags & kLeft) && pad > 0) {
    if ((c.flags & kZeroFill) && finite) {
      rc = state.emit(state, body, static_cast<uint32>(signLength));
      if (rc == 0) rc = emitRepeated(state, '0', pad);
    } else {
      rc = emitRepeated(state, ' ', pad);
      signLength = 0;
    }
  } else {
    signLength = 0;
  }
  if (rc == 0) rc = state.emit(state, body + signLength, static_cast<uint32>(zerosAt - signLength));
  if (rc == 0 && zeros > 0) rc = emitRepeated(state, '0', zeros);
  if (rc == 0) rc = state.emit(state, body + zerosAt, static_cast<uint32>(length - zerosAt));
  if (rc == 0 && (c.flags & kLeft) && pad > 0) rc = emitRepeated(state, ' ', pad);
  return rc;
}

intn convert(PrintState &state, Conversion &c, ArgValue v) {
  switch (c.letter) {
    case 'd':
    case 'i': {
      int64 value = c.kind == kLongLong ? static_cast<int64>(v.bits)
                    : c.kind == kLong   ? static_cast<int32>(static_cast<uint32>(v.bits))
                                        : static_cast<int16>(static_cast<uint16>(v.bits));
      if (value < 0) c.flags |= kNegative;
      uint64 magnitude = value < 0 ? 0 - static_cast<uint64>(value) : static_cast<uint64>(value);
      return emitInteger(state, c, magnitude, true);
    }
    case 'o':
    case 'u':
    case 'x':
    case 'X': {
      uint64 value = c.kind == kUnsignedLongLong ? v.bits
                     : c.kind == kUnsignedLong   ? static_cast<uint32>(v.bits)
                                                 : static_cast<uint16>(v.bits);
      return emitInteger(state, c, value, false);
    }
    case 'p':
      return emitInteger(state, c, static_cast<uint32>(v.bits), false);
    case 'c': {
      char byte = static_cast<char>(v.bits);
      return state.emit(state, &byte, 1);
    }
    case 's':
      return emitString(state, c, reinterpret_cast<const char *>(static_cast<prword>(v.bits)));
    case 'e':
    case 'f':
    case 'g':
      return emitDouble(state, c, std::bit_cast<double>(v.bits));
    case 'n':
      // The distance from the start of the output (an appended-to string
      // included), as far as a platform int reaches.
      if (intn *where = reinterpret_cast<intn *>(static_cast<prword>(v.bits))) {
        *where = static_cast<intn>(state.used > 32767 ? 32767 : state.used);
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
  for (const char *p = format; (p = std::strchr(p, '%')) != nullptr;) {
    p++;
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
// take an argument of the same width both times.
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
    else if (argumentWidth(entry.kind) != argumentWidth(c.kind)) {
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

// Formats into the state.  Returns 0, or -1 when the format was rejected or
// the sink stopped the call.
int32 run(PrintState &state, const char *format, va_list list) {
  if (format == nullptr) return -1;
  readDiagnosticsSetting();
  Arguments args;
  va_copy(args.list, list);
  NumberedTable table;
  int32 rc = readNumbered(format, args, table);
  for (const char *p = format; rc >= 0 && *p != '\0';) {
    if (*p != '%') {
      const char *run = p + 1;
      if (!state.bytewise) {
        while (*run != '\0' && *run != '%') run++;
      }
      rc = state.emit(state, p, static_cast<uint32>(run - p));
      p = run;
      continue;
    }
    p++;
    if (*p == '%') {
      rc = state.emit(state, p++, 1);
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
      rc = state.emit(state, "%", 1);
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
        rc = state.emit(state, text, 2);
      }
      continue;
    }
    ArgValue value = numbered != nullptr ? numbered->value : fetch(args, c.kind);
    rc = convert(state, c, value);
  }
  if (rc >= 0) rc = state.emit(state, "", 1);
  va_end(args.list);
  return rc < 0 ? -1 : 0;
}

PrintState growingState(char *string) {
  uint32 length = string != nullptr ? static_cast<uint32>(std::strlen(string)) : 0;
  return {emitGrowing, string, length, length, false, nullptr, nullptr};
}

}  // namespace

uintn PR_vsnprintf(char *buffer, uintn bufferSize, const char *format, va_list args) {
  if (buffer == nullptr || bufferSize == 0) return 0;
  PrintState state{emitBounded, buffer, 0, bufferSize, false, nullptr, nullptr};
  int32 rc = run(state, format, args);
  buffer[bufferSize - 1] = '\0';
  return static_cast<uintn>(rc < 0 || state.used == 0 ? 0 : state.used - 1);
}

uintn PR_snprintf(char *buffer, uintn bufferSize, const char *format, ...) {
  va_list args;
  va_start(args, format);
  uintn n = PR_vsnprintf(buffer, bufferSize, format, args);
  va_end(args);
  return n;
}

char *PR_vsmprintf(const char *format, va_list args) {
  PrintState state = growingState(nullptr);
  if (run(state, format, args) < 0) {
    if (state.base != nullptr) rt_free(state.base);
    return nullptr;
  }
  return state.base;
}

char *PR_smprintf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  char *s = PR_vsmprintf(format, args);
  va_end(args);
  return s;
}

char *PR_vsprintf_append(char *string, const char *format, va_list args) {
  PrintState state = growingState(string);
  if (run(state, format, args) < 0) {
    if (state.base != nullptr) rt_free(state.base);
    return nullptr;
  }
  return state.base;
}

char *PR_sprintf_append(char *string, const char *format, ...) {
  va_list args;
  va_start(args, format);
  char *s = PR_vsprintf_append(string, format, args);
  va_end(args);
  return s;
}

uintn PR_vsxprintf(PROutputFunc output, void *closure, const char *format, va_list args) {
  if (output == nullptr) return PR_SXPRINTF_FAILED;
  PrintState state{emitToOutput, nullptr, 0, 0, true, output, closure};
  if (run(state, format, args) < 0) return PR_SXPRINTF_FAILED;
  return static_cast<uintn>(state.used < 0xFFFE ? state.used : 0xFFFE);
}

uintn PR_sxprintf(PROutputFunc output, void *closure, const char *format, ...) {
  va_list args;
  va_start(args, format);
  uintn n = PR_vsxprintf(output, closure, format, args);
  va_end(args);
  return n;
}
