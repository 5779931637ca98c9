/*
 * needs.h: tests that need a tool of the machine (node, python3, the
 * Unicode character database, md5sum).
 *
 * CVTEST_NEEDS(available, what) skips the test when the tool is missing,
 * except under CI=true, where tools/setup has installed everything a test
 * needs: there a missing tool fails the test instead, so a check never goes
 * quietly unrun.
 */
#ifndef CVTEST_NEEDS_H
#define CVTEST_NEEDS_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline bool cvtest_InCI()
{
    const char *ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

#define CVTEST_NEEDS(available, what)                                                    \
    do {                                                                                 \
        if (!(available)) {                                                              \
            if (cvtest_InCI())                                                           \
                FAIL() << (what) << " is missing; tools/setup installs it";              \
            GTEST_SKIP() << (what) << " is missing";                                     \
        }                                                                                \
    } while (0)

#endif
