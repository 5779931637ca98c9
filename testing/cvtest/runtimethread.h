/*
 * runtimethread.h: running test code on a runtime thread.
 *
 * A runtime thread's stack is the size it was made with, and its live part
 * is copied out at every switch, so code that recurses must stop well
 * within it.  cvtest_RunOnRuntimeThread starts the runtime below the
 * caller's frame, runs body(arg) on a new thread of stackSize bytes and
 * sleeps the primordial thread (on the driven clock) until it has run.
 */
#ifndef CVTEST_RUNTIMETHREAD_H
#define CVTEST_RUNTIMETHREAD_H

#include <gtest/gtest.h>

#include <basert16/prclock.h>
#include <basert16/prthread.h>
#include <win16/clock.h>

__attribute__((noinline)) inline void cvtest_RunOnRuntimeThread(void (*body)(void *, void *),
                                                                 void *arg, uint32 stackSize)
{
    w16_DriveClock(int64{1700000000} * 1000000, 0, TRUE);
    PR_Init("main", 10);
    PRThread *t = PR_CreateThread("test body", 10, stackSize);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(PR_Start(t, body, arg, nullptr), 0);
    PR_Sleep(int64{1000} * 1000);
}

#endif
