/*
 * jvverify.h: the bytecode verifier.
 *
 * VerifyClassCodes proves, method by method, that every instruction gets
 * operands of the right types, that the stack neither underflows nor
 * overflows, that registers are read only once they hold a value of the
 * right type, that objects are initialised before use, that branches land
 * on instructions and that subroutines are used consistently.  It stops at
 * the first fault of a class, which it reports as one "# Verifier error"
 * block on the console; the class stays unverified and may be checked
 * again.  Class lookups on the way may load classes; the verifier takes no
 * lock of its own but "Verifier lock" around its count of verifications in
 * progress.
 */
#ifndef BEANVM16_JVVERIFY_H
#define BEANVM16_JVVERIFY_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* Every method of the class; false after the report of the first fault. */
PR_PUBLIC_API(bool16) VerifyClassCodes(ClassHandle *cb);

/* Verifications running at this moment, in every thread. */
PR_PUBLIC_API(int32) VerificationsInProgress(void);

/* The verifier's merge of two field types (signatures such as "I" or
 * "[Ljava/lang/String;") as seen from class `cb`, for an assignment of
 * `a` to `b` or for a join of two paths: the merged type's signature in
 * the buffer, "" when the two have no merge ("null" for the null type).
 * False when a class is not found or the buffer is too small (the
 * verifier's report is printed then).  For tools and tests. */
PR_PUBLIC_API(bool16) VerifierMergeSignatures(ClassHandle *cb, const char *a, const char *b,
                                              bool16 forAssignment, char *buffer, int32 size);

PR_END_EXTERN_C

#endif
