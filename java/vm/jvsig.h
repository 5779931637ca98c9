/*
 * jvsig.h: the one reader of field and method signatures.
 *
 * A field type is a primitive letter (B C D F I J S Z), a class "Lname;"
 * or an array: '[' before its element type; a method signature is '(',
 * its parameter types, ')' and its result (a field type or V).  Readers
 * step from type to type with jv_SkipSignatureType, which never steps past
 * the end of a signature cut short: it answers null there, as for every
 * position where no whole type starts.  Names are not checked here (the
 * format checker does that).
 */
#ifndef BEANVM16_JVSIG_H
#define BEANVM16_JVSIG_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* The position just after the type that starts at p (V included, as a
 * result stands), or null for an unknown letter, the end of the string,
 * an array without element type or of V, and a class name without ';'. */
PR_PUBLIC_API(const char *) jv_SkipSignatureType(const char *p);
/* The words a value of the type at p takes on the operand stack: 2 for
 * long and double, 0 for void, 1 for the rest (arrays and classes too). */
PR_PUBLIC_API(int32) jv_SignatureTypeWords(const char *p);
/* The argument words of a method signature (without `this`); 256 for a
 * malformed one or one of 256 or more words. */
PR_PUBLIC_API(int32) SignatureArgWords(const char *signature);

PR_END_EXTERN_C

#endif
