/*
 * jcloader.h: the natives through which a class loader written in Java
 * defines, resolves and finds classes.
 *
 * defineClass0 checks the range of the bytes before it makes anything,
 * takes them out of an array laid out in pieces when they do not lie in
 * one block, parses them under the class-loading locks into a class of
 * the loader and links it; a class that fails to link stays in the
 * loaded-class table.  Names come dotted and are looked up slashed; a
 * name longer than a class name may be is refused as one that names
 * nothing.  The VM asks a loader for a class through its
 * loadClassInternal, which the first loader's constructor finds (init);
 * what the loader's Java code answers is the answer, with what it threw
 * left pending.
 */
#ifndef BEANVM16_JCLOADER_H
#define BEANVM16_JCLOADER_H

#include "beanvm16/jvexec.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(void) java_lang_ClassLoader_init(HObject *self);
/* The loader's class of that name (the VM's form, "pkg/Name"), linked and
 * resolved as the loader's Java code does it; null with the loader's
 * exception pending, or with nothing pending when the loader answered
 * null or no loader was ever made. */
PR_PUBLIC_API(ClassHandle *) ClassLoaderFindClass(ExecEnv *ee, HObject *loader, const char *name, bool16 resolve);
/* The loaded-class table, its count and java/lang/Class, for the native
 * interfaces and the heap dump. */
PR_PUBLIC_API(ClassHandle **) GetLoadedClassTable(void);
PR_PUBLIC_API(int32) GetLoadedClassCount(void);
PR_PUBLIC_API(ClassHandle *) GetClassJavaLangClass(void);
PR_PUBLIC_API(ClassHandle *) java_lang_ClassLoader_defineClass0(HObject *self, Hjava_lang_String *name,
                                                                HArray *data, int32 offset, int32 length,
                                                                HObject *zig, Hjava_lang_String *memberName);
PR_PUBLIC_API(void) java_lang_ClassLoader_resolveClass0(HObject *self, ClassHandle *cb);
PR_PUBLIC_API(ClassHandle *) java_lang_ClassLoader_findSystemClass0(HObject *self, Hjava_lang_String *name);

PR_END_EXTERN_C

#endif
