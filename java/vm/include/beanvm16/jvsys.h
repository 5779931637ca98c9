/*
 * jvsys.h: the system layer, the VM's only road to the operating system.
 *
 * Each sys routine is a thin, fixed mapping onto the portable runtime: the
 * named locks and Java object monitors (the runtime's cached monitors keyed
 * by the object's handle, once two threads or a wait need one; until then
 * a slot of the layer's own table holds an object's owner and count, so
 * an uncontended enter and exit never touch the cache), clocks and the
 * calendar, the descriptor words of java.io.FileDescriptor, native
 * libraries (only through the runtime's linker and so the platform's module
 * registry) and the call of a JNI function, the debug agent and the exit.
 *
 * A descriptor word holds the runtime handle + 1: 0 no handle, -1 closed.
 * Words 2 and 3 (standard output and error) never reach a file: their bytes
 * go in pieces of at most 32 to the Java console writer, which the host
 * may install; without one they go to the runtime's printf, which drops
 * them.  Failures that Java sees leave an exception pending (SignalError).
 */
#ifndef BEANVM16_JVSYS_H
#define BEANVM16_JVSYS_H

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

#include "basert16/prlink.h"
#include "beanvm16/jvtypes.h"
#include "win16/dosfile.h"

PR_BEGIN_EXTERN_C

/* Named locks and object monitors (sysMonitorEnter / Exit and sysExit are
 * declared for the base in jvhooks.h, exported from here). */
PR_PUBLIC_API(int32) sysMonitorEnter(sys_mon_t *monitor);
/* 0, or -1 when the caller does not hold the monitor. */
PR_PUBLIC_API(int32) sysMonitorExit(sys_mon_t *monitor);
PR_PUBLIC_API(int32) sysMonitorSize(void);
/* Clears the record's first word and initialises it with the name: 0. */
PR_PUBLIC_API(int32) sysMonitorInit(sys_mon_t *monitor, const char *name);
PR_PUBLIC_API(int32) sysNamedLockInit(sys_mon_t *monitor, const char *name);
PR_PUBLIC_API(bool16) sysMonitorEntered(sys_mon_t *monitor);
/* 0, or -1 when the runtime has no monitor for the object. */
PR_PUBLIC_API(int16) monitorEnter(HObject *object);
/* The runtime's result (-1 for an object without a cached monitor); raises
 * nothing. */
PR_PUBLIC_API(int16) monitorExit(HObject *object);
/* IllegalMonitorStateException when the caller does not own the monitor,
 * ThreadDeath when the thread was stopped. */
PR_PUBLIC_API(void) monitorNotify(HObject *object);
PR_PUBLIC_API(void) monitorNotifyAll(HObject *object);
/* -1 milliseconds waits without limit. */
PR_PUBLIC_API(void) monitorWait(HObject *object, int32 millis);
PR_PUBLIC_API(void) monitorCheckResult(intn result);
/* Lets go of every object monitor the thread holds without the cache (a
 * thread that exits while holding one; the runtime frees the cached ones). */
PR_PUBLIC_API(void) ReleaseThinMonitors(PRThread *thread);
PR_PUBLIC_API(void) sysAttachThreadLock(void);
PR_PUBLIC_API(void) sysAttachThreadUnlock(void);

/* Clocks and the calendar. */
PR_PUBLIC_API(int64) sysTimeMillis(void);
PR_PUBLIC_API(uint32) sysMillisLow(void);
/* The run-time library's broken-down time, 16-bit fields in this order. */
typedef struct SysTm {
  int16 tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
} SysTm;
/* GMT fields of the seconds since 1970 (year - 1900, month 0-11); the
 * record. */
PR_PUBLIC_API(SysTm *) sysGmtime(const int32 *seconds, SysTm *tm);

/* Descriptor words. */
PR_PUBLIC_API(void) sysFdInit(int32 *fd, int32 handle);
/* The handle (the word set), or -1 (the word unchanged). */
PR_PUBLIC_API(int32) sysFdOpen(int32 *fd, const char *name, int32 flags, int32 mode);
/* PR_CLOSE's result, or -1 without a handle; the word becomes -1. */
PR_PUBLIC_API(int32) sysFdClose(int32 *fd);
/* Bytes moved, or -1 (IOException "invalid file handle" without a handle). */
PR_PUBLIC_API(int32) sysFdRead(int32 *fd, void *buffer, int32 count);
PR_PUBLIC_API(int32) sysFdWrite(int32 *fd, const void *buffer, int32 count);
/* 0 and the count set, or -1. */
PR_PUBLIC_API(int32) sysFdAvailable(int32 *fd, int32 *count);
/* The new position, or -1. */
PR_PUBLIC_API(int32) sysFdSeek(int32 *fd, int32 offset, int32 whence);
/* Raises InternalError "sync not supported". */
PR_PUBLIC_API(void) sysFdSync(int32 *fd);
/* Opens read-only and binary and reads the status: the handle, or -2. */
PR_PUBLIC_API(int32) sysOpenWithStatus(const char *name, int32 unused1, int32 unused2,
                                       W16Stat *status);

/* Receives what Java writes to its standard output (handle 1) and error
 * (handle 2), every byte as written, zero bytes included.  Without a
 * writer the bytes go to the runtime's printf in NUL-terminated pieces of
 * at most 32 bytes (and are dropped there).  Returns the previous writer;
 * null: none. */
typedef void (*JavaConsoleWriter)(int32 handle, const char *bytes, int32 count);
PR_PUBLIC_API(JavaConsoleWriter) sysSetJavaConsoleWriter(JavaConsoleWriter writer);

/* Native libraries. */
PR_PUBLIC_API(void) sysBuildLibName(char *buffer, int32 size, const char *directory,
                                    const char *name);
/* A copy from the runtime's heap, or null. */
PR_PUBLIC_API(char *) sysGetLibraryPath(void);
PR_PUBLIC_API(bool16) sysLoadLibrary(const char *path);
PR_PUBLIC_API(void *) sysFindLibraryEntry(const char *name, PRLibrary **library);
/* Mode 0: "_" + name + "@" + argument bytes; mode 1: the name as it is.
 * 1 done, 0 not possible (the buffer too small, another mode). */
PR_PUBLIC_API(int16) sysDecorateNativeName(char *buffer, int32 size, MethodBlock *mb, int32 mode);
/* Calls the JNI function with (env, class or nothing, the argument words as
 * the signature's letters say), stores its result at args[0] as Java words
 * and returns the address just past them. */
PR_PUBLIC_API(uint32 *) sysInvokeNative(void *env, void *function, uint32 *args,
                                        const char *signature, int32 argWords, void *clazz);

/* The debug agent's class, kept from the "java.debug.agent" property. */
PR_PUBLIC_API(void) sysSetDebugAgentClass(const char *className);
/* 0 started (or nothing to start for a negative port), -1 failed. */
PR_PUBLIC_API(int16) sysStartDebugger(int32 port);

/* The JNI 1.1 start-up record (70 bytes, as outside callers lay it out). */
typedef int32 (*VfprintfHook)(FILE *stream, const char *format, va_list args);
typedef void (*VMExitHook)(int32 code);
typedef void (*VMAbortHook)(void);
#pragma pack(push, 2)
typedef struct JavaVMInitArgs {
  int32 version;
  char **properties;
  int32 checkSource;
  int32 nativeStackSize;
  int32 javaStackSize;
  int32 minHeapSize;
  int32 maxHeapSize;
  int32 verifyMode;
  char *classpath;
  VfprintfHook vfprintf;
  VMExitHook exit;
  VMAbortHook abort;
  int32 enableClassGC;
  int32 enableVerboseGC;
  int32 disableAsyncGC;
  int32 verbose;
  uint8 debugging;
  int32 debugPort;
} JavaVMInitArgs;
#pragma pack(pop)
#ifdef __cplusplus
static_assert(sizeof(JavaVMInitArgs) == 70, "the start-up record is 70 bytes");
static_assert(offsetof(JavaVMInitArgs, version) == 0 && offsetof(JavaVMInitArgs, properties) == 4 &&
              offsetof(JavaVMInitArgs, checkSource) == 8 && offsetof(JavaVMInitArgs, nativeStackSize) == 12 &&
              offsetof(JavaVMInitArgs, javaStackSize) == 16 && offsetof(JavaVMInitArgs, minHeapSize) == 20 &&
              offsetof(JavaVMInitArgs, maxHeapSize) == 24 && offsetof(JavaVMInitArgs, verifyMode) == 28 &&
              offsetof(JavaVMInitArgs, classpath) == 32 && offsetof(JavaVMInitArgs, vfprintf) == 36 &&
              offsetof(JavaVMInitArgs, exit) == 40 && offsetof(JavaVMInitArgs, abort) == 44 &&
              offsetof(JavaVMInitArgs, enableClassGC) == 48 && offsetof(JavaVMInitArgs, enableVerboseGC) == 52 &&
              offsetof(JavaVMInitArgs, disableAsyncGC) == 56 && offsetof(JavaVMInitArgs, verbose) == 60 &&
              offsetof(JavaVMInitArgs, debugging) == 64 && offsetof(JavaVMInitArgs, debugPort) == 66,
              "outside callers lay the start-up record out this way; byte 65 is padding");
#endif
/* Sets the native stack size and both heap sizes to 0 and the output hook
 * to DefaultVfprintfHook: 0. */
PR_PUBLIC_API(int32) sysGetDefaultJavaVMInitArgs(JavaVMInitArgs *args);
/* With a stream, vfprintf to it; without, the text to OutputDebugString. */
PR_PUBLIC_API(int32) DefaultVfprintfHook(FILE *stream, const char *format, va_list args);

/* The start-up record's exit hook, kept by VM creation (null: none). */
PR_PUBLIC_API(VMExitHook) sysSetExitHook(VMExitHook hook);
/* Calls the exit hook with the code when one is set, then ends the calling
 * thread. */
PR_PUBLIC_API(void) sysExit(int32 code);
PR_PUBLIC_API(void) sysAbort(void);

PR_PUBLIC_API(void) sysPinObject(void *body);
PR_PUBLIC_API(void) sysUnpinObject(void *body);
PR_PUBLIC_API(bool16) sysIsValidHandle(HObject *handle);
/* 0 for a value from -999 to 999, else 1. */
PR_PUBLIC_API(bool16) sysIsValidPointer(int32 value);
PR_PUBLIC_API(void) sysSocketInit(void);

/* Hooks of class lookup and exceptions, defined by those modules. */
PR_PUBLIC_API(ClassHandle *) FindClass(ExecEnv *ee, const char *name, bool16 resolve);
PR_PUBLIC_API(void) exceptionDescribe(ExecEnv *ee);
PR_PUBLIC_API(void) exceptionClear(ExecEnv *ee);

PR_END_EXTERN_C

#endif
