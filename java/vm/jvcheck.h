/*
 * jvcheck.h: the class-file format checker and the name checks.
 *
 * VerifyClass checks a parsed class (its constant pool, every name and
 * signature, the interface and superclass rules) and then runs the
 * bytecode verifier; each problem is one "# Verifier error" block on the
 * console, and the result is only true or false.  A verified class is not
 * checked again.  Names are modified UTF-8 of Java letters and digits.
 */
#ifndef BEANVM16_JVCHECK_H
#define BEANVM16_JVCHECK_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(bool16) VerifyClass(ClassHandle *cb);
PR_PUBLIC_API(bool16) IsLegalClassName(const char *name, bool16 allowArrays);
PR_PUBLIC_API(bool16) isJavaLetter(unicode c);
PR_PUBLIC_API(bool16) isJavaDigit(unicode c);

typedef enum { LegalClass, LegalField, LegalMethod } LegalNameKind;
/* The checks of one member, reporting against `cb` when they fail. */
PR_PUBLIC_API(bool16) CheckLegalName(ClassBlock *cb, const char *name, LegalNameKind kind);
PR_PUBLIC_API(bool16) CheckFieldSignature(ClassBlock *cb, const char *name, const char *signature);
PR_PUBLIC_API(bool16) CheckMethodSignature(ClassBlock *cb, const char *name, const char *signature);

PR_END_EXTERN_C

#endif
