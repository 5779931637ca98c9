/*
 * prhost.h: the host services table and the runtime's C-library exports.
 *
 * The runtime owns almost no system services of its own: memory, the
 * environment, host lookups, sockets, time formatting, debug output and
 * ending the process come from the browser shell, which installs one
 * PRHostServices table with PR_MDInit before any other call.  Until then
 * (or after PR_MDInit(NULL)) every function below runs on a fixed fallback:
 * the Windows global heap, no environment, OutputDebugString, TerminateApp.
 *
 * The rt_ functions are what every library of the system calls in place of
 * the C library's malloc, getenv, sscanf ...; the module registry exports
 * them under the plain names (`_malloc`).  The shell's slots take 16-bit
 * sizes; a block of more than 65535 bytes is huge memory, taken from the
 * global heap whether a table is installed or not, and rt_free and
 * rt_realloc tell the two kinds apart.  A block from one library may be
 * freed by another.
 */
#ifndef BASERT16_PRHOST_H
#define BASERT16_PRHOST_H

#include <stdio.h>
#include <time.h>

#include "basert16/prtypes.h"
#include "basert16/prwinsock.h"
#include "win16/win16.h"

/*
 * The shell's services, 36 slots in this order; the runtime calls them with
 * their results passed through unchanged.  Slots 14 to 35 behave as the
 * WinSock 1.1 functions of the same names.  The host keeps the table alive
 * as long as the runtime is loaded (it is not copied).
 */
typedef struct PRHostServices {
  void *(*allocate)(uint16 size);                               /* 0 */
  void *(*reallocate)(void *block, uint16 size);                /* 1 */
  void *(*allocateZeroed)(uint16 count, uint16 size);           /* 2 */
  void (*release)(void *block);                                 /* 3 */
  intn (*getHostName)(char *buffer, intn length);               /* 4: 0 ok */
  WSHostEnt *(*getHostByName)(const char *name);                /* 5 */
  WSHostEnt *(*getHostByAddr)(const char *address, intn length, intn type); /* 6 */
  char *(*getEnv)(const char *name);                            /* 7 */
  intn (*putEnv)(const char *text);                             /* 8: name=value */
  void (*debugOutput)(const char *text);                        /* 9: no formatting */
  intn (*exit)(intn code);                                      /* 10: may return */
  uint16 (*formatTime)(char *buffer, uint16 size, const char *format,
                       const struct tm *time);                  /* 11 */
  void (*unused12)(void);                                       /* 12 */
  void (*unused13)(void);                                       /* 13 */
  intn (*wsCloseSocket)(WSSocket s);                            /* 14 */
  intn (*wsSetSockOpt)(WSSocket s, intn level, intn option, const char *value,
                       intn length);                            /* 15 */
  WSSocket (*wsSocket)(intn family, intn type, intn protocol);  /* 16 */
  intn (*wsGetSockName)(WSSocket s, WSSockAddr *address, intn *length); /* 17 */
  uint32 (*wsHtonl)(uint32 value);                              /* 18 */
  uint16 (*wsHtons)(uint16 value);                              /* 19 */
  uint32 (*wsInetAddr)(const char *dotted);                     /* 20 */
  intn (*wsGetLastError)(void);                                 /* 21 */
  intn (*wsConnect)(WSSocket s, const WSSockAddr *address, intn length); /* 22 */
  intn (*wsRecv)(WSSocket s, char *buffer, intn length, intn flags);    /* 23 */
  intn (*wsIoctlSocket)(WSSocket s, int32 command, uint32 *argument);   /* 24 */
  intn (*wsRecvFrom)(WSSocket s, char *buffer, intn length, intn flags,
                     WSSockAddr *from, intn *fromLength);       /* 25 */
  intn (*wsSend)(WSSocket s, const char *buffer, intn length, intn flags); /* 26 */
  intn (*wsSendTo)(WSSocket s, const char *buffer, intn length, intn flags,
                   const WSSockAddr *to, intn toLength);        /* 27 */
  WSSocket (*wsAccept)(WSSocket s, WSSockAddr *address, intn *length);  /* 28 */
  intn (*wsListen)(WSSocket s, intn backlog);                   /* 29 */
  intn (*wsBind)(WSSocket s, const WSSockAddr *address, intn length);   /* 30 */
  intn (*wsSelect)(intn count, WSFdSet *read, WSFdSet *write, WSFdSet *error,
                   const WSTimeVal *timeout);                   /* 31 */
  intn (*wsGetSockOpt)(WSSocket s, intn level, intn option, char *value,
                       intn *length);                           /* 32 */
  WSProtoEnt *(*wsGetProtoByName)(const char *name);            /* 33 */
  intn (*wsAsyncSelect)(WSSocket s, HWND window, uint16 message, int32 events); /* 34 */
  void (*wsSetLastError)(intn error);                           /* 35 */
} PRHostServices;

#define PR_HOST_SERVICE_SLOTS 36
static_assert(sizeof(PRHostServices) == PR_HOST_SERVICE_SLOTS * sizeof(void *),
              "the services table is 36 far-pointer slots");

/* Installs the shell's table (null goes back to the fallbacks). */
PR_PUBLIC_API(void) PR_MDInit(const PRHostServices *table);

/* Library entry and exit, called by the module registry: entry keeps the
 * module's instance handle (the owner of the runtime's window classes), exit
 * clears it.  Both report success (1). */
PR_PUBLIC_API(intn) LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize,
                            char *commandLine);
PR_PUBLIC_API(intn) WEP(intn reason);

/* Slots 0 to 3; without a table, zero-filled locked global-heap blocks. */
PR_PUBLIC_API(void *) rt_malloc(size_t size);
PR_PUBLIC_API(void *) rt_realloc(void *block, size_t size);
PR_PUBLIC_API(void *) rt_calloc(size_t count, size_t size);
PR_PUBLIC_API(void) rt_free(void *block);
/* A copy of the text (of at most its first `max` bytes for rt_strndup),
 * NUL-terminated, in a block from rt_malloc (freed with rt_free); null
 * when memory runs out. */
PR_PUBLIC_API(char *) rt_strdup(const char *text);
PR_PUBLIC_API(char *) rt_strndup(const char *text, size_t max);

/* Slots 7 and 8: the value or null; 0 for done, -1 for a text the host
 * refused.  Without a table null and 0. */
PR_PUBLIC_API(char *) rt_getenv(const char *name);
PR_PUBLIC_API(intn) rt_putenv(const char *text);

/* Slot 11; without a table 0. */
PR_PUBLIC_API(size_t) rt_strftime(char *buffer, size_t size, const char *format,
                                  const struct tm *time);

/* Formats with PR_vsnprintf into 1024 bytes (longer output is cut) and
 * writes the text to the stream, or with a null stream to the host's debug
 * output (OutputDebugString without one).  Always 0. */
PR_PUBLIC_API(intn) rt_fprintf(FILE *stream, const char *format, ...);

/* Does nothing (there is no console): 0. */
PR_PUBLIC_API(intn) rt_printf(const char *format, ...);
/* Does nothing. */
PR_PUBLIC_API(void) rt_perror(const char *text);

/*
 * The runtime's scanner.  Conversions d i o x X (16-bit stores, 32-bit after
 * l; h is ignored), c and s, with * and a width; every directive that stores
 * takes the next destination, suppressed or not.  Floating-point and the
 * other conversions stop the scan.  Returns the number of conversions done
 * before the first mismatch.
 */
PR_PUBLIC_API(intn) rt_sscanf(const char *text, const char *format, ...);

/* The exit service (slot 10, else TerminateApp): what the slot returns, or 0. */
PR_PUBLIC_API(intn) _MD_Exit(intn code);

#endif
