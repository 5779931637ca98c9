/*
 * jvconsole.h: the VM's console output and its bounded formatter.
 *
 * Every diagnostic of the VM goes through ConsoleVfprintf: to the output
 * hook of the VM's start-up record when one is set, else to the stream
 * (standard error for the null stream).  vmFormat never writes past the
 * buffer it is given, always leaves it NUL-terminated (for a size above 0),
 * shows control characters other than newline and tab as ^X, and gives -1
 * when the text does not fit, a conversion is unknown or a text is null.
 */
#ifndef BEANVM16_JVCONSOLE_H
#define BEANVM16_JVCONSOLE_H

#include <stdarg.h>
#include <stdio.h>

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

typedef int32 (*ConsoleOutputHook)(FILE *stream, const char *format, va_list args);

/* The console's streams; nothing sets them, so both are null. */
PR_PUBLIC_DATA(FILE *) consoleErrorStream;
PR_PUBLIC_DATA(FILE *) consoleOutputStream;

/* Keeps the hook (null: none) and returns the previous one. */
PR_PUBLIC_API(ConsoleOutputHook) SetConsoleOutputHook(ConsoleOutputHook hook);

PR_PUBLIC_API(void) ConsoleVfprintf(FILE *stream, const char *format, va_list args);
PR_PUBLIC_API(void) ConsolePrintf(FILE *stream, const char *format, ...);
PR_PUBLIC_API(void) ConsoleOutPrintf(const char *format, ...);
PR_PUBLIC_API(void) ConsolePuts(const char *text);
/* Prints `count` characters of a char array from `start`; returns
 * start + count. */
PR_PUBLIC_API(int32) PrintJavaCharArray(HArray *array, int32 start, int32 count);

/* One diagnostic block, formatted in a 1,024-byte buffer: the head, the
 * message, "\n" (a message that does not fit is cut). */
PR_PUBLIC_API(void) ConsoleReportBlock(const char *head, const char *format, va_list args);

/* Conversions: %d %u %o %x %X %c %s with '-', '0', width, '.precision' and
 * 'l' (32-bit argument; else 16-bit). */
PR_PUBLIC_API(int16) vmFormat(char *buffer, int32 size, const char *format, va_list args);
PR_PUBLIC_API(int16) vmFormatString(char *buffer, int32 size, const char *format, ...);

PR_END_EXTERN_C

#endif
