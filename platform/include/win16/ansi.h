/*
 * ansi.h: KERNEL's and USER's string calls over the system code page.
 *
 * The code page is Windows 1252 (Western): AnsiUpper and AnsiLower change
 * the letters A-Z, the accented letters 0xC0-0xDE (but 0xD7, the times sign)
 * and their lower-case forms 0xE0-0xFE (but 0xF7), and the pairs
 * 0x8A/0x9A (S caron), 0x8C/0x9C (OE) and 0x9F/0xFF (Y diaeresis); 0xDF
 * (sharp s) has no upper case.  A test may switch to a double-byte code
 * page (932's lead bytes 0x81-0x9F and 0xE0-0xFC, which IsDBCSLeadByte of
 * keyboard.h then answers): a lead byte and the byte after it are then one
 * character, which AnsiNext and AnsiPrev step over whole and the case calls
 * leave alone, and only A-Z and a-z change case.
 *
 * lstrcmp orders strings as a dictionary does: by their characters with the
 * case of letters set aside, then, for strings equal that way, at the first
 * letter that differs in case the lower-case one first ("a" < "A" < "b");
 * lstrcmpi only by the first rule.  Characters are compared by their code
 * in lower case, a double-byte character after every single byte.  Results
 * are -1, 0 or 1.  The pointers must be valid strings, as in Windows.
 */
#ifndef WIN16_ANSI_H
#define WIN16_ANSI_H

#include "win16/win16.h"

/* The length in bytes (lengths above 32767 answer 32767). */
WIN16_API INT16 lstrlen(const char *text);
/* Copy and append; both answer `to`. */
WIN16_API char *lstrcpy(char *to, const char *from);
WIN16_API char *lstrcat(char *to, const char *from);
WIN16_API INT16 lstrcmp(const char *a, const char *b);
WIN16_API INT16 lstrcmpi(const char *a, const char *b);

/* Changes the string's case in place and answers it; given a character in
 * place of a pointer (a value below 0x10000, as MAKEINTRESOURCE makes one),
 * answers that character changed, in the same form. */
WIN16_API char *AnsiUpper(char *text);
WIN16_API char *AnsiLower(char *text);
/* The character after the one at `at` (`at` itself at the terminator). */
WIN16_API char *AnsiNext(const char *at);
/* The character before `at` in a string that begins at `start` (`start`
 * when `at` is not past it). */
WIN16_API char *AnsiPrev(const char *start, const char *at);

/* For tests: the double-byte code page (TRUE) or 1252 again (FALSE). */
WIN16_API void w16_SetDoubleByteCodePage(BOOL on);

#endif
