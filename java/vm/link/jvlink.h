/*
 * jvlink.h: linking, resolution and initialisation of classes, the
 * resolution of constant-pool entries, access checks between classes and
 * the Java string intern table.
 *
 * A class moves from created to linked (superclass and interfaces found)
 * to resolution begun to verified (fields laid out, method and interface
 * tables built, initialiser started); any step may end in the error state,
 * which is permanent.  Linking and resolution of a class run under the
 * monitor of its class object and report failures as an error class name
 * and a message, which class lookup raises.  Pool entries are resolved one
 * by one and raise their own errors.  Method and interface tables are
 * stored in the class only once complete.
 */
#ifndef BEANVM16_JVLINK_H
#define BEANVM16_JVLINK_H

#include "jvhooks.h"
#include "beanvm16/jvobject.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* MethodTable: beanvm16/jvobject.h. */

/* One entry of an interface table; `offsets` holds one method-table slot
 * per method of the interface (-1: not implemented, 0: static), null in
 * an interface's own table. */
typedef struct ImethodEntry {
  ClassHandle *classdescriptor;
  int32 *offsets;
} ImethodEntry;
typedef struct ImethodTable {
  uint16 icount;
  ImethodEntry itable[1];
} ImethodTable;

/* Declared fields a class may have before linking refuses it. */
#define MAX_DECLARED_FIELDS 2000

/* The well-known classes, kept once java/lang/Class is linked. */
PR_PUBLIC_DATA(ClassHandle *) classJavaLangObject;
PR_PUBLIC_DATA(ClassHandle *) classJavaLangString;
PR_PUBLIC_DATA(ClassHandle *) classJavaLangThreadDeath;
PR_PUBLIC_DATA(ClassHandle *) classJavaLangThrowable;
PR_PUBLIC_DATA(ClassHandle *) classJavaLangException;
PR_PUBLIC_DATA(ClassHandle *) classJavaLangError;
PR_PUBLIC_DATA(ClassHandle *) classJavaLangRuntimeException;
PR_PUBLIC_DATA(ClassHandle *) interfaceJavaLangCloneable;
PR_PUBLIC_DATA(ClassHandle *) interfaceJavaIoSerializable;

/* Which classes are verified: 0 none, 1 all but those of the class
 * library's own archive (CCF_FromLibrary), 2 all. */
PR_PUBLIC_DATA(int32) verifyMode;

/* Each returns null, or the error class name with *message set (possibly
 * to null). */
PR_PUBLIC_API(const char *) LinkClass(ClassHandle *cb, const char **message);
PR_PUBLIC_API(const char *) ResolveClass(ClassHandle *cb, const char **message);
PR_PUBLIC_API(const char *) VerifyAndInitialize(ClassHandle *cb);

/* Kinds a caller expects of a pool entry (bit per tag); informative. */
#define CONSTANT_KIND(tag) (1u << (tag))

/* Resolve one pool entry: false with the error pending. */
PR_PUBLIC_API(bool16) ResolveConstant(cp_item *pool, uint32 index, ExecEnv *ee, uint32 kinds);
PR_PUBLIC_API(bool16) ResolveConstantOfClass(ClassHandle *cb, uint32 index, ExecEnv *ee,
                                             uint32 kinds);
/* Declared in jvhooks.h for the parser. */
PR_PUBLIC_API(bool16) ResolveStringConstant(ClassBlock *cb, uint32 index, ExecEnv *ee);

/* Access between classes; `loaderOnly` lets a class without a loader
 * reach everything. */
PR_PUBLIC_API(bool16) VerifyClassAccess(ClassHandle *current, ClassHandle *other, bool16 loaderOnly);
PR_PUBLIC_API(bool16) VerifyFieldAccess(ClassHandle *current, ClassHandle *memberClass,
                                        int32 access, bool16 loaderOnly);
PR_PUBLIC_API(bool16) IsSamePackage(ClassHandle *a, ClassHandle *b);

/* Every field of the class, its most distant superclass's first; null
 * when memory ran out.  The count lands in all_fields_count. */
PR_PUBLIC_API(FieldBlock **) GetAllFieldsTable(ClassHandle *cb);

/* The native of String.intern: the one String of that text. */
PR_PUBLIC_API(Hjava_lang_String *) java_lang_String_intern(Hjava_lang_String *s);
/* Calls `visit` with every interned String (a collector root). */
PR_PUBLIC_API(void) ScanInternedStrings(void (*visit)(Hjava_lang_String *s, void *arg), void *arg);

PR_END_EXTERN_C

#endif
