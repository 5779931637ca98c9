/*
 * bridgefuzz.h: one fuzz input through a script that may reach Java, as
 * `corvane js --java` runs it, shared by the libFuzzer target (host/fuzz)
 * and the corpus regression test.
 *
 * The VM starts once, on the first input, with the classes of
 * host/tests/java (Packages.jsj.Members and its kin) on its class path;
 * every input is one script on a fresh global of one script context,
 * under a branch budget, its reports swallowed.  The first call must
 * come from the frame every later call comes from: the runtime's stack
 * region starts there.
 */
#ifndef HOST_TESTS_BRIDGEFUZZ_H
#define HOST_TESTS_BRIDGEFUZZ_H

#include <stddef.h>
#include <stdint.h>

/* Runs one input; answers whether the script ran to its end. */
bool bridge_FuzzOne(const uint8_t *data, size_t size);

#endif
