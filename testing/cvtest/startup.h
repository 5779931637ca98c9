/*
 * startup.h: how a test program starts the runtime and gives drive C: its
 * root folder.
 *
 * cvtest_StartRuntime drives the virtual clock to its fixed start
 * (cvtest_kStartWall, 14 November 2023, with idle time skipped), runs the
 * program's own preparation (host services, a display) and starts the
 * runtime on the calling thread.  It is compiled into its caller, so the
 * shared stack region starts in the caller's frame and everything the
 * caller calls afterwards (the tests) lies in it, where the collector's
 * scan of the primordial stack and the thread switches reach.  A
 * start-up step that fails ends the program with status 2 and one line on
 * standard error naming the program (cvtest_Require, cvtest_UseRoot): a
 * test program that cannot start never reports its tests as passed.
 */
#ifndef CVTEST_STARTUP_H
#define CVTEST_STARTUP_H

#include <cstdio>
#include <cstdlib>

#include <basert16/prthread.h>
#include <win16/clock.h>
#include <win16/dosfile.h>

/* The virtual clock's start, in microseconds since 1970. */
constexpr int64 cvtest_kStartWall = int64{1700000000} * 1000000;

/* The program's name in its start-up failures ("link tests"). */
inline const char *cvtest_program = "tests";

/* Ends the program (status 2) with "PROGRAM: WHAT failed" unless ok. */
inline void cvtest_Require(bool ok, const char *what)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s: %s failed\n", cvtest_program, what);
    std::exit(2);
}

__attribute__((always_inline)) inline void cvtest_StartRuntime(const char *program,
                                                               void (*prepare)(void) = nullptr)
{
    cvtest_program = program;
    w16_DriveClock(cvtest_kStartWall, 0, TRUE);
    if (prepare != nullptr)
        prepare();
    PR_Init("main", 10);
}

/* Makes the host folder the root of drive C:, or ends the program. */
inline void cvtest_UseRoot(const char *folder)
{
    if (w16dos_SetRoot(folder))
        return;
    std::fprintf(stderr, "%s: no fixture folder %s\n", cvtest_program, folder);
    std::exit(2);
}

#endif
