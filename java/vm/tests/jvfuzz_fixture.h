/*
 * jvfuzz_fixture.h: one input of the class-file fuzz target: the bytes are
 * parsed into a new class, and a class that parses is linked to the
 * fixture's java/lang/Object when that is its superclass (the fixture's
 * class lookup has no class path) and checked by the format checker and
 * the bytecode verifier.  Returns what broke an invariant, or null.  The class's
 * memory is released afterwards (its body stays in the uncollected heap).
 */
#ifndef JVFUZZ_FIXTURE_H
#define JVFUZZ_FIXTURE_H

#include <stddef.h>
#include <stdint.h>

const char *jv_fuzz_one(const uint8_t *data, size_t size);

#endif
