/*
 * wsprintf.h: USER's formatting into a buffer.
 *
 * The format is copied with each specification %[-][#][0][width][.precision]
 * [l]type replaced by the next argument: type c a character, d or i a
 * signed integer, u an unsigned one, x or X one in lower- or upper-case
 * hexadecimal, s a string; %% is a percent sign.  Without l the integers
 * are Windows 3.1's 16-bit int, so only an argument's low 16 bits count
 * (40000 prints -25536 with %d); with l all 32.  "-" pads on the right, "0"
 * with zeros after the sign (not with "-"), "#" puts 0x or 0X before a
 * hexadecimal number that is not 0; the precision is the fewest digits of a
 * number and the most characters of a string.  A null string prints
 * "(null)".  An unknown type prints as itself, taking no argument.  On this
 * build each argument takes 32 bits, as the compiler passes them.
 *
 * The output, with its terminating zero, never passes 1024 bytes, whatever
 * the arguments: the text is cut at 1023 characters.  The result is the
 * number of characters stored, the zero not counted.
 */
#ifndef WIN16_WSPRINTF_H
#define WIN16_WSPRINTF_H

#include <stdarg.h>

#include "win16/win16.h"

#define W16_WSPRINTF_MAX 1024

WIN16_API INT16 wsprintf(char *out, const char *format, ...);
WIN16_API INT16 wvsprintf(char *out, const char *format, va_list arguments);

#endif
