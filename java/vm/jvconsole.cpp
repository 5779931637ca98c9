// jvconsole.cpp: console output through the start-up record's hook, and
// the VM's bounded formatter.
#include "beanvm16/jvconsole.h"

#include <ctype.h>
#include <stdint.h>
#include <string.h>

#include "jvalloc.h"

// Routes console text either to an installed hook or to stdio, and formats text into fixed buffers
// with its own small printf. The printing calls all end in ConsoleVfprintf, which picks the hook
// or the stream. vmFormat walks a format string, hands each percent sign to conversion, and writes
// through an Output that stops at the buffer's end. Report blocks and Java character arrays are
// first built in a stack buffer with that formatter, then printed. The hook and the two stream
// pointers are shared globals without a lock here.
FILE *consoleErrorStream = nullptr;
FILE *consoleOutputStream = nullptr;

namespace {

ConsoleOutputHook g_hook = nullptr;

// One vmFormat call: where the next character goes and the last place one
// may go (the byte before the terminating zero at size - 1).
struct Output {
  char *position;
  char *limit;

  bool put(char c) {
    // A control byte other than newline and tab becomes a caret pair, so 0x1B comes out as "^["
    // and takes two places in the buffer.
    unsigned char u = static_cast<unsigned char>(c);
    if (iscntrl(u) && c != '\n' && c != '\t') return raw('^') && raw(static_cast<char>((u & 0x1F) | 0x40));
    return raw(c);
  }
  bool raw(char c) {
    if (position >= limit) return false;
    *position++ = c;
    return true;
  }
  bool pad(int32 n, char c) {
    for (; n > 0; --n)
      if (!raw(c)) return false;
    return true;
  }
};

// One conversion's settings.  Without a precision every character is
// written, so a text that does not fit gives -1 rather than a cut.
struct Spec {
  bool right = true;
  bool zero = false;
  bool point = false;
  bool longArg = false;
  int32 width = 0;
  int32 precision = INT32_MAX;
};

bool number(Output &out, const Spec &spec, uint32 magnitude, bool negative, uint32 base,
            bool upper) {
  const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char text[32];
  int32 n = 0;
  // Digits are collected lowest first and written backwards by body. Testing after the step makes
  // zero yield one digit.
  do {
    text[n++] = digits[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0 && n < 32);
  int32 pad = spec.width > n ? spec.width - n : 0;
  int32 shown = n < spec.precision ? n : spec.precision;
  auto body = [&] {
    for (int32 i = n - 1; i >= n - shown; --i)
      if (!out.put(text[i])) return false;
    return true;
  };
  if (!spec.right) {
    if (negative && !out.put('-')) return false;
    return body() && out.pad(pad, ' ');
  }
  if (spec.zero && pad > 0) {
    if (negative) {
      if (!out.put('-')) return false;
      // The sign takes one of the padded places: -42 with "%05d" has pad 3, drops to 2 and gives
      // "-0042".
      --pad;
    }
    return out.pad(pad, '0') && body();
  }
  if (!out.pad(pad, ' ')) return false;
  if (negative && !out.put('-')) return false;
  return body();
}

bool string(Output &out, const Spec &spec, const char *text) {
  // A null text fails the whole format, so vmFormat returns -1.
  if (text == nullptr) return false;
  int32 length = static_cast<int32>(strlen(text));
  int32 n = length < spec.precision ? length : spec.precision;
  int32 pad = spec.width > n ? spec.width - n : 0;
  if (spec.right && !out.pad(pad, ' ')) return false;
  for (int32 i = 0; i < n; ++i)
    if (!out.put(text[i])) return false;
  return spec.right || out.pad(pad, ' ');
}

// Reads one conversion after '%'; false ends the formatting with -1.
bool conversion(Output &out, const char *&format, va_list &args) {
  Spec spec;
  for (;; ++format) {
    char c = *format;
    switch (c) {
      case '%':
        ++format;
        return out.put('%');
      case '-':
        spec.right = false;
        continue;
      case 'l':
        spec.longArg = true;
        continue;
      case '.':
        spec.point = true;
        spec.precision = 0;
        continue;
      case 'd':
      case 'D': {
        ++format;
        // Without the l flag only the low 16 bits count: 70000 under "%d" prints 4464. Callers
        // need "%ld" for a full int32.
        int32 v = spec.longArg ? va_arg(args, int32) : static_cast<int16>(va_arg(args, int));
        // Negating in unsigned arithmetic keeps the lowest int32 defined, giving the magnitude
        // 2147483648.
        uint32 magnitude = v < 0 ? 0u - static_cast<uint32>(v) : static_cast<uint32>(v);
        return number(out, spec, magnitude, v < 0, 10, false);
      }
      case 'u': case 'U': case 'o': case 'O': case 'x': case 'X': {
        ++format;
        uint32 v = spec.longArg ? va_arg(args, uint32) : static_cast<uint16>(va_arg(args, int));
        uint32 base = c == 'u' || c == 'U' ? 10 : c == 'o' || c == 'O' ? 8 : 16;
        return number(out, spec, v, false, base, c == 'X');
      }
      case 'c':
        ++format;
        return out.put(static_cast<char>(va_arg(args, int)));
      case 's':
        ++format;
        return string(out, spec, va_arg(args, const char *));
      default:
        // The terminating zero lands here too, so a format that ends inside a conversion fails
        // without being read past its end.
        if (c < '0' || c > '9') return false;
        if (spec.point) {
          spec.precision = spec.precision * 10 + (c - '0');
        } else if (c == '0' && spec.width == 0) {
          // A zero is a flag only before any width digit: "%05d" sets zero and width 5, while
          // "%10d" gives width 10.
          spec.zero = true;
        } else {
          spec.width = spec.width * 10 + (c - '0');
        }
    }
  }
}

}  // namespace

// Returns the previous hook so the caller can put it back; null returns output to stdio.
ConsoleOutputHook SetConsoleOutputHook(ConsoleOutputHook hook) {
  ConsoleOutputHook old = g_hook;
  g_hook = hook;
  return old;
}

void ConsoleVfprintf(FILE *stream, const char *format, va_list args) {
  if (g_hook != nullptr) {
    g_hook(stream, format, args);
    return;
  }
  // Both console streams start out null, so without a hook their output goes to stderr until they
  // are set.
  vfprintf(stream != nullptr ? stream : stderr, format, args);
}

void ConsolePrintf(FILE *stream, const char *format, ...) {
  va_list args;
  va_start(args, format);
  ConsoleVfprintf(stream, format, args);
  va_end(args);
}

void ConsoleOutPrintf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  ConsoleVfprintf(consoleOutputStream, format, args);
  va_end(args);
}

void ConsoleReportBlock(const char *head, const char *format, va_list args) {
  char buffer[1024];
  int32 used = vmFormatString(buffer, sizeof buffer, "%s", head);
  // An overlong head has filled the buffer up to its final zero, so its length is 1023 and one
  // byte remains for the calls below.
  if (used < 0) used = static_cast<int32>(strlen(buffer));
  int16 n = vmFormat(buffer + used, static_cast<int32>(sizeof buffer) - used, format, args);
  used = n < 0 ? static_cast<int32>(strlen(buffer)) : used + n;
  vmFormatString(buffer + used, static_cast<int32>(sizeof buffer) - used, "\n");
  // The finished block goes out in one call, as an argument to "%s", so percent signs in it are
  // not formatted again.
  ConsolePrintf(consoleErrorStream, "%s", buffer);
}

void ConsolePuts(const char *text) { ConsolePrintf(consoleOutputStream, "%s", text); }

int16 vmFormat(char *buffer, int32 size, const char *format, va_list args) {
  if (buffer == nullptr || size <= 0) return -1;
  buffer[0] = '\0';
  buffer[size - 1] = '\0';
  Output out{buffer, buffer + size - 1};
  va_list cursor;
  // Conversions advance this local copy by reference, which also works where va_list is an array
  // type that decays as a parameter.
  va_copy(cursor, args);
  bool ok = true;
  while (ok && *format != '\0') {
    if (*format == '%') {
      ++format;
      ok = conversion(out, format, cursor);
    } else {
      ok = out.put(*format++);
    }
  }
  va_end(cursor);
  if (!ok) return -1;
  *out.position = '\0';
  return static_cast<int16>(out.position - buffer);
}

int16 vmFormatString(char *buffer, int32 size, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int16 n = vmFormat(buffer, size, format, args);
  va_end(args);
  return n;
}

int32 PrintJavaCharArray(HArray *array, int32 start, int32 count) {
  if (array == nullptr || count <= 0) return start + count;
  char line[101];
  int32 used = 0;
  auto flush = [&] {
    line[used] = '\0';
    if (used > 0) ConsolePrintf(consoleOutputStream, "%s", line);
    used = 0;
  };
  for (int32 i = start; i < start + count; ++i) {
    unicode c;
    memcpy(&c, ArrayElementAddress(array, i), sizeof c);
    if (c < 256) {
      line[used++] = static_cast<char>(c);
    } else {
      // A character above 255 is written as hex, so 0x20AC becomes "\<20AC>".
      int16 n = vmFormatString(line + used, 101 - used, "\\<%X>", c);
      used += n > 0 ? n : 0;
    }
    // An escape is at most 7 characters, so a line holding 90 grows to 97 at most and still fits
    // the 101 bytes with its zero.
    if (used >= 91) flush();
  }
  flush();
  return start + count;
}
