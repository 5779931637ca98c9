/*
 * jvfind.h: finding classes by name.
 *
 * Every request goes through FindClassFromClass: array names are made from
 * their element class, a name asked for on behalf of a class with a class
 * loader goes to that loader, and every other name is looked up in the
 * loaded-class table and loaded from the class path on a miss, under
 * "Class loading lock" (entered before "BinClass lock" whenever both are
 * held).  A found class is linked and, on request, resolved before it is
 * returned; lookup itself raises nothing, so a null result with no
 * exception pending means "not found".  The nine primitive classes are
 * made once each, on first request.
 */
#ifndef BEANVM16_JVFIND_H
#define BEANVM16_JVFIND_H

#include "jvhooks.h"
#include "beanvm16/jvobject.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* The host names a thread so when it must never wait for "Class loading
 * lock" here. */
#define UNLOCKED_LOOKUP_THREAD "trelby"

/* FindClassFromClass, FindLoadedClass and FindClass (on behalf of the
 * class of the method running in `ee`): beanvm16/jvobject.h. */
/* FindStickySystemClass and MakeAllPrimitiveClasses, which linking
 * calls: jvhooks.h. */
/* The first class of that name of any loader; the caller holds
 * "BinClass lock". */
PR_PUBLIC_API(ClassHandle *) LockedPreviouslyLoadedAnywhere(const char *name);
PR_PUBLIC_API(void) EnterClassLoadingLocks(void);
PR_PUBLIC_API(void) ExitClassLoadingLocks(void);

/* The array class of that name, its element class found from `from`. */
PR_PUBLIC_API(ClassHandle *) FindArrayClass(ExecEnv *ee, const char *name, ClassHandle *from);
/* "int", "void" ...: the same class every time, or null. */
PR_PUBLIC_API(ClassHandle *) FindPrimitiveClass(const char *name);

/* The address of a static field's value (a long's or double's 8 bytes),
 * or null. */
PR_PUBLIC_API(void *) FindStaticFieldAddress(ClassHandle *cb, const char *name);

PR_END_EXTERN_C

#endif
