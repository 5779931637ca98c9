/*
 * jri/jvjri.h: what the JRI operations share.  A JRIEnv is the calling
 * thread's ExecEnv; its first six words are the interface slots, each
 * holding the address of that interface's constant table.  An interface
 * pointer is the address of its slot, so an operation of slot k finds its
 * environment 4 * k bytes below.
 *
 * JRI references are plain handles (no local table).  Global references
 * are 1 + an index of the one global table; a free entry holds -1.  The
 * table is guarded by the object monitor keyed by the table's address and
 * marked by the collector.  Every check raises a Java exception on the
 * environment and returns null.
 */
#ifndef JRI_JVJRI_H
#define JRI_JVJRI_H

#include <cstdarg>
#include <cstdint>

#include "basert16/prgc.h"
#include "beanvm16/jri.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvtypes.h"
#include "jvhooks.h"

PR_BEGIN_EXTERN_C

/* The identifiers of the six slots, in slot order: environment, runtime,
 * reflection, debugger, the fifth and the sixth interfaces. */
enum { JRI_INTERFACE_COUNT = 6 };
PR_PUBLIC_DATA(const JRIInterfaceID) jri_InterfaceIDs[JRI_INTERFACE_COUNT];

/* The environment interface's table and slot names (generated from
 * gen/jrislots.tbl). */
PR_PUBLIC_DATA(const struct JRIEnvInterface) jri_EnvInterface;
PR_PUBLIC_DATA(const char *const) jri_EnvSlotNames[133];

/* The other five interfaces' tables and slot names (generated from
 * gen/jriinterfaces.tbl), in environment slot order 1 to 5. */
PR_PUBLIC_DATA(const struct JRIRuntimeInterface) jri_RuntimeInterface;
PR_PUBLIC_DATA(const struct JRIReflectionInterface) jri_ReflectionInterface;
PR_PUBLIC_DATA(const struct JRIDebuggerInterface) jri_DebuggerInterface;
PR_PUBLIC_DATA(const struct JRIInterface5) jri_Interface5Interface;
PR_PUBLIC_DATA(const struct JRIInterface6) jri_Interface6Interface;
PR_PUBLIC_DATA(const char *const) jri_RuntimeSlotNames[13];
PR_PUBLIC_DATA(const char *const) jri_ReflectionSlotNames[16];
PR_PUBLIC_DATA(const char *const) jri_DebuggerSlotNames[31];
PR_PUBLIC_DATA(const char *const) jri_Interface5SlotNames[5];
PR_PUBLIC_DATA(const char *const) jri_Interface6SlotNames[6];

/* The ExecEnv behind an environment pointer. */
static inline ExecEnv *jri_Env(JRIEnv *env) { return reinterpret_cast<ExecEnv *>(env); }
/* The ExecEnv behind the interface pointer of environment slot `slot`. */
static inline ExecEnv *jri_EnvOfSlot(const void *interfacePointer, int32 slot) {
  return reinterpret_cast<ExecEnv *>(reinterpret_cast<uintptr_t>(interfacePointer) - sizeof(void *) * slot);
}
/* jri_InitEnv and jri_FreeCopies, which the environments call:
 * jvhooks.h. */

/* The address of the slot whose identifier equals `id`, or null. */
PR_PUBLIC_API(void *) jri_LookupInterface(ExecEnv *ee, const JRIInterfaceID *id);

/* The object as a class; null after NullPointerException (null object) or
 * IllegalAccessError (not a class). */
PR_PUBLIC_API(ClassHandle *) jri_CheckClass(ExecEnv *ee, HObject *obj);
/* The field of the class or a superclass with that identifier (the last
 * of the all-fields table wins) and its index there when asked; null after
 * NoSuchFieldError. */
PR_PUBLIC_API(FieldBlock *) jri_CheckField(ExecEnv *ee, ClassHandle *cb, uint32 id, int32 *index);
/* Resolves the class unless it is verified already: false after the
 * resolution's error. */
PR_PUBLIC_API(bool16) jri_ResolveClass(ExecEnv *ee, ClassHandle *cb);
/* The method with that identifier (the method table first, then the
 * class's own methods) whose static flag is `isStatic`; null after the
 * resolution's error or NoSuchMethodError. */
PR_PUBLIC_API(MethodBlock *) jri_FindMethod(ExecEnv *ee, ClassHandle *cb, uint32 id, bool16 isStatic);

/* Argument pushers: write the arguments of `signature` as operand words
 * at the frame's top and advance it; the ')' of the signature, or null
 * after the console line of an invalid letter.  The list form takes
 * floats as doubles; the value form takes one JRIValue per argument (a
 * float read as a double). */
typedef const char *(*JRIPusher)(ExecEnv *ee, const char *name, const char *signature, JavaFrame *frame,
                                 void *arguments);
PR_PUBLIC_API(const char *) jri_PushArgs(ExecEnv *ee, const char *name, const char *signature, JavaFrame *frame,
                                         void *list /* va_list * */);
PR_PUBLIC_API(const char *) jri_PushArgArray(ExecEnv *ee, const char *name, const char *signature,
                                             JavaFrame *frame, void *values /* const JRIValue * */);

/* Calls the method `id` of the object's class (or, static, of the class
 * `obj`) without virtual dispatch; the result, zero when nothing was
 * returned.  An exception the method raised stays pending. */
PR_PUBLIC_API(JRIValue) jri_InvokeMethod(ExecEnv *ee, HObject *obj, uint32 id, JRIPusher pusher, void *arguments,
                                         bool16 isStatic);

/* The global-reference table: entries hold handles, -1 when free. */
typedef struct JRIGlobalRefTable {
  HObject **entries; /* rt_malloc'd; null until the first reference */
  int32 capacity;    /* entries allocated, grown 256 at a time */
  int32 count;       /* high-water mark of entries used */
} JRIGlobalRefTable;

PR_PUBLIC_API(bool16) jri_InitGlobalRefTable(JRIGlobalRefTable *table);
/* The new reference (index + 1): appended while there is room, else the
 * highest free entry, else after growing; 0 when it cannot grow. */
PR_PUBLIC_API(int32) jri_AddGlobalRef(JRIGlobalRefTable *table, HObject *obj);
/* The VM's one table (its monitor is keyed by this address). */
PR_PUBLIC_DATA(JRIGlobalRefTable) jri_GlobalRefs;
/* Under the table's monitor: a new reference (0 with OutOfMemoryError
 * pending); the entry's object (null for 0, out of range or free);
 * dispose and set (NullPointerException for 0 or out of range). */
PR_PUBLIC_API(int32) jri_TableNewRef(ExecEnv *ee, HObject *obj);
PR_PUBLIC_API(HObject *) jri_TableGetRef(ExecEnv *ee, int32 ref);
PR_PUBLIC_API(void) jri_TableDisposeRef(ExecEnv *ee, int32 ref);
PR_PUBLIC_API(void) jri_TableSetRef(ExecEnv *ee, int32 ref, HObject *obj);
/* Storage for a copy handed to native code, which has no call to give it
 * back: up to 32,768 bytes a reference-free block of the collected heap
 * (reclaimed once nothing, the native stack included, points at it);
 * above, runtime memory that the environment keeps until it is disposed.
 * Null with OutOfMemoryError pending. */
PR_PUBLIC_API(void *) jri_CopyStorage(ExecEnv *ee, int32 bytes);

/* Frees the table and clears its record. */
PR_PUBLIC_API(void) jri_FreeGlobalRefTable(void);
/* The collector's root marker of the table's entries. */
PR_PUBLIC_API(void) jri_MarkRoots(PRGCMarkPointerProc markOne, PRGCMarkBlockProc markRange);

PR_END_EXTERN_C

#endif
