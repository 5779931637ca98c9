/*
 * prprf.h: the runtime's printf family.
 *
 * One formatting engine prints into a bounded buffer (PR_snprintf), into a
 * new heap string (PR_smprintf), onto the end of a heap string
 * (PR_sprintf_append) or through a caller's output function (PR_sxprintf).
 *
 * Conversions: d i o u x X p c s e f g n, flags - + space 0, width and
 * precision (digits or *), sizes h, l, ll and L.  Plain and h integers are
 * 16 bits wide (%x of -1 prints ffff); l is 32 bits, ll and L 64 bits.  %p
 * prints the pointer in lower-case hex without a prefix; # is no flag; an
 * unknown conversion letter prints itself after a %.  A format may instead
 * number all its arguments (%2$s %1$s) so translations can reorder them;
 * mixing numbered and unnumbered conversions, a number out of range, a gap
 * in the numbers, or one number used at two argument widths rejects the
 * format before anything is printed.
 *
 * Heap strings come from the runtime's malloc family (free them with
 * rt_free); every count here is 16 bits, as the exports always were.
 */
#ifndef BASERT16_PRPRF_H
#define BASERT16_PRPRF_H

#include <stdarg.h>

#include "basert16/prtypes.h"

/* The result of PR_sxprintf when the format was rejected or the output
 * function stopped the call. */
#define PR_SXPRINTF_FAILED ((uintn)0xFFFF)

/* Takes one piece of output for PR_sxprintf; a negative result stops the
 * call. */
typedef intn (*PROutputFunc)(void *closure, const char *text, uintn count);

/* Prints into buffer, storing at most bufferSize bytes, and always NUL in
 * the last byte when bufferSize is not 0.  Returns the count of bytes stored
 * before the final NUL (0 when nothing was stored or the format was
 * rejected). */
PR_PUBLIC_API(uintn) PR_snprintf(char *buffer, uintn bufferSize,
                                 const char *format, ...);
PR_PUBLIC_API(uintn) PR_vsnprintf(char *buffer, uintn bufferSize,
                                  const char *format, va_list args);

/* A new NUL-terminated heap string, or null when memory runs out or the
 * format is rejected. */
PR_PUBLIC_API(char *) PR_smprintf(const char *format, ...);
PR_PUBLIC_API(char *) PR_vsmprintf(const char *format, va_list args);

/* Appends to `string` (null or a heap string) and returns the possibly
 * moved string; on failure `string` is freed and null returned. */
PR_PUBLIC_API(char *) PR_sprintf_append(char *string, const char *format, ...);
PR_PUBLIC_API(char *) PR_vsprintf_append(char *string, const char *format,
                                         va_list args);

/* Hands every piece of output, in order, to output(closure, text, count);
 * the final NUL goes as a last piece of one byte, and each byte of the
 * format's plain text goes alone.  Returns the count of bytes handed on, the
 * NUL included (at most 65534), or PR_SXPRINTF_FAILED. */
PR_PUBLIC_API(uintn) PR_sxprintf(PROutputFunc output, void *closure,
                                 const char *format, ...);
PR_PUBLIC_API(uintn) PR_vsxprintf(PROutputFunc output, void *closure,
                                  const char *format, va_list args);

#endif
