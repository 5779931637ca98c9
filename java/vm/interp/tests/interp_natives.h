/*
 * interp_natives.h: the natives of the interpreter tests' static table
 * (interp_natives.tbl), defined in interp_fixture.cpp.
 */
#ifndef INTERP_NATIVES_H
#define INTERP_NATIVES_H

#include "beanvm16/jvtypes.h"

extern "C" {
/* Raises ArithmeticException "from a native" when k is positive, else
 * returns k. */
int32 it_Natives_fail(void *, int32 k);
/* Leaves a yield request (exceptionKind -1) as the clock hook does. */
void it_Natives_askYield(void *);
}

#endif
