/*
 * jcsecurity.h: the natives of java.lang.SecurityManager, which tell the
 * classes and class loaders on the calling thread's Java stack and mark a
 * frame with a scope permission.
 *
 * Every native walks the calling thread's frames from the current one (the
 * caller of the native, depth 0) down, stepping a compiled frame through
 * the compiler and passing over frames that run no method; depth counts
 * only frames with a method.  A class "has a loader" when a Java class
 * loader defined it.  A loaded class is trusted, and passed over by
 * currentClassLoader0 and classLoaderDepth0, only when it has principals
 * and the installed security manager is a basis.applet.AppletSecurity whose
 * assessTrust accepts them; an exception raised while asking stays
 * pending and the class counts as untrusted.  getClassContext refuses a
 * manager whose constructor has not completed (its initialised flag, the
 * second field, still clear).
 */
#ifndef BEANVM16_JCSECURITY_H
#define BEANVM16_JCSECURITY_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* NullPointerException for a null manager, SecurityException "Attempted
 * use of uninitialized Security Manager" for one not yet constructed. */
PR_PUBLIC_API(HArray *) java_lang_SecurityManager_getClassContext(HObject *self);
PR_PUBLIC_API(HObject *) java_lang_SecurityManager_currentClassLoader0(HObject *self);
/* The depth of the first frame of the class of that (dotted) name, or -1. */
PR_PUBLIC_API(int32) java_lang_SecurityManager_classDepth0(HObject *self, Hjava_lang_String *name);
PR_PUBLIC_API(int32) java_lang_SecurityManager_classLoaderDepth0(HObject *self);
PR_PUBLIC_API(HObject *) java_lang_SecurityManager_currentLoadedClass0(HObject *self);
PR_PUBLIC_API(int32) java_lang_SecurityManager_checkClassLoader0(HObject *self, int32 depth);
/* SecurityException "setScopePermission is restricted" when no frame is
 * that deep. */
PR_PUBLIC_API(void) java_lang_SecurityManager_setScopePermissionInternal(void *unused, HObject *annotation,
                                                                         int32 depth);

PR_END_EXTERN_C

#endif
