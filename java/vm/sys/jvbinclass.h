/*
 * jvbinclass.h: the table of loaded classes, loading system classes from
 * the class path, and the host's signing hooks.
 *
 * The table holds every class the VM made, in the order they were added,
 * with the stringHash of each name in a parallel array; "BinClass lock"
 * guards it.  A system class (no loader) replaces an entry of the same
 * name; a class of a loader is always appended.  Growing keeps the table
 * consistent: each array is stored as soon as it is had, the capacity
 * rises only when both grew, and a failure leaves the class out with
 * OutOfMemoryError pending.
 *
 * Without host hooks classes get no zig, a digest of 0 and null
 * principals, and every preference reads false.
 */
#ifndef BEANVM16_JVBINCLASS_H
#define BEANVM16_JVBINCLASS_H

#include "jvhooks.h"
#include "beanvm16/jvobject.h"
#include "beanvm16/jvtypes.h"
#include "sys/jvzip.h"

PR_BEGIN_EXTERN_C

/* The loaded-class table, read directly by class lookup and the collector. */
PR_PUBLIC_DATA(ClassHandle **) binclasses;
PR_PUBLIC_DATA(uint32 *) binclassHashes;
PR_PUBLIC_DATA(int32) nbinclasses;    /* entries in use */
PR_PUBLIC_DATA(int32) sizebinclasses; /* entries allocated: 0, 50, 100, 200 ... */
/* Nonzero (the start-up record's verbose flag): each class loaded from the
 * class path prints "[Loaded NAME from PLACE]" on the console. */
PR_PUBLIC_DATA(int16) verboseClassLoading;

/* Principal modes handed to the system principal hook. */
enum {
  PRINCIPAL_TRUSTED_SYSTEM = 1,
  PRINCIPAL_CLASS_PATH = 2,
  PRINCIPAL_SIGNED_ARCHIVE = 3,
  PRINCIPAL_DEFINED = 4
};

/* The table's entry of a new class, and the hooks as the VM calls them
 * (declared for the base in jvhooks.h, exported from here). */
PR_PUBLIC_API(void) AddBinClass(ClassBlock *cb);
PR_PUBLIC_API(uint32) CallCalcSignatureHook(const uint8 *bytes, uint32 length);
PR_PUBLIC_API(int32) CallVerifySignatureHook(void *zig, const char *memberName, uint32 digest);
PR_PUBLIC_API(bool16) JavaRuntimeGetBoolPref(const char *name);

/* The host's hooks. */
typedef uint32 (*CalcSignatureHook)(const uint8 *bytes, uint32 length);
typedef int32 (*VerifySignatureHook)(void *zig, const char *memberName, uint32 digest);
typedef void (*SystemPrincipalHook)(ClassHandle *cb, const char *context, int32 mode);
typedef void *(*MakeZigHook)(zip_t *archive);
typedef void (*DestroyZigHook)(void *zig);
typedef bool16 (*GetBoolPrefHook)(const char *name);

/* Each setter keeps its hook (null: none) and returns it. */
PR_PUBLIC_API(CalcSignatureHook) setCalcSignatureCallback(CalcSignatureHook hook);
PR_PUBLIC_API(VerifySignatureHook) setVerifySignatureCallback(VerifySignatureHook hook);
PR_PUBLIC_API(SystemPrincipalHook) setSystemPrincipalCallback(SystemPrincipalHook hook);
PR_PUBLIC_API(MakeZigHook) setInitializeZigCallback(MakeZigHook make, DestroyZigHook destroy);
PR_PUBLIC_API(GetBoolPrefHook) setJavaRuntimeGetBoolPrefCallback(GetBoolPrefHook hook);

/* GetSystemZig, SetSystemZig and CallDestroyZigHook: jvhooks.h. */
/* Gives the class principals through the host, or clears them. */
PR_PUBLIC_API(void) CallSystemPrincipalHook(ClassHandle *cb, const char *context, int32 mode);

/* MakeClassSticky: beanvm16/jvobject.h. */

/* A system class by internal name from the first class path entry that
 * holds a class file of it that parses as that class, or null.  A file
 * that is there but cannot be read or parsed (another class's, another
 * version's, a bad CRC-32) is passed over; when no later entry has the
 * class, ClassFormatError is raised with the first such file's reason and
 * place ("Bad major version number (C:\CP1\Bad.class)").  Called under
 * "Class loading lock". */
PR_PUBLIC_API(ClassHandle *) LoadClassFromClassPath(const char *name);
/* Opens an archive entry's file on first need: 1 when its archive is
 * open, 0 when it can't be (the entry is tried again next time). */
PR_PUBLIC_API(int16) OpenClassPathArchive(struct cpe_t *entry);
/* The first archive of the class path holding name + ".class", its zig
 * made (exactly once, with the hook run outside every lock), or null. */
PR_PUBLIC_API(zip_t *) FindClassArchive(const char *name);
/* Parses [first, end) into the empty class `cb`, enters it into the table
 * and gives it principals of a defined class: 1, or 0 with the reason in
 * *message. */
PR_PUBLIC_API(bool16) DefineClassFromBytes(const uint8 *first, const uint8 *end, ClassHandle *cb,
                                           HObject *loader, const char *expectedName,
                                           const char **message, void *zig,
                                           const char *memberName);
/* Gives every loaded class the principals of a trusted system class;
 * SecurityException "system classes were not signed" when neither the
 * preference to simulate signatures nor a system zig allows it. */
PR_PUBLIC_API(void) setSystemPrincipalForAlreadyLoadedClasses(void);

/* java/lang/reflect/Field, looked up on first use and kept (null while
 * it can't be found). */
PR_PUBLIC_API(ClassHandle *) GetReflectFieldClass(void);

/* Class lookup's, defined by that module: a system class made sticky. */
PR_PUBLIC_API(ClassHandle *) FindStickySystemClass(ExecEnv *ee, const char *name, bool16 resolve);

/* Whether the path starts with '\' or with a drive and '\'. */
PR_PUBLIC_API(bool16) sysIsAbsolute(const char *path);

PR_END_EXTERN_C

#endif
