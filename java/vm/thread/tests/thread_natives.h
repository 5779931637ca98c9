/*
 * thread_natives.h: the natives of the thread tests' static table
 * (thread_natives.tbl), defined in thread_fixture.cpp.
 */
#ifndef THREAD_NATIVES_H
#define THREAD_NATIVES_H

#include "beanvm16/jvtypes.h"

extern "C" {
/* Moves the driven clock on by `millis` milliseconds. */
void tt_Spin_pass(void *, int32 millis);
}

#endif
