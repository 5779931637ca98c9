/*
 * debug.h: the debugger's output channel.
 *
 * OutputDebugString sends text to the installed sink; with none installed it
 * goes to standard error.  Tests install a sink to read what was written.
 */
#ifndef WIN16_DEBUG_H
#define WIN16_DEBUG_H

#include "win16/win16.h"

typedef void (*W16DebugSink)(const char *text, void *closure);

WIN16_API void OutputDebugString(const char *text);

/* Installs a sink (null restores standard error); returns the previous one. */
WIN16_API W16DebugSink w16_SetDebugSink(W16DebugSink sink, void *closure);

#endif
