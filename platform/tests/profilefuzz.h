/*
 * profilefuzz.h: one run of the profile reader and writer over an input
 * (the libFuzzer target `profile` and the replay of its corpus).
 *
 * An input is a profile and a list of calls: two bytes (low first) give
 * the length of the profile that follows, the rest are calls, each an
 * operation byte, a buffer size byte and its section, key and value as
 * zero-ended texts.  The profile is written to C:\FUZZ.INI of the DOS root
 * set up beforehand, and the calls run over it with buffers of exactly the
 * size given.  After each write the key reads back as written and the
 * section's other keys keep their values; a refused write leaves the file
 * as it was.  A broken rule ends the program with a message.
 */
#ifndef PLATFORM_TESTS_PROFILEFUZZ_H
#define PLATFORM_TESTS_PROFILEFUZZ_H

#include <cstddef>
#include <cstdint>

/* Runs one input; answers the number of writes that were made. */
int profile_FuzzOne(const uint8_t *data, size_t size);

#endif
