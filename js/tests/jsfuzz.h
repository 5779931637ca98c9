/*
 * jsfuzz.h: one fuzz input through JS_EvaluateScript, shared by the
 * libFuzzer target (js/fuzz) and the corpus regression test.
 *
 * The first byte picks the language version, the rest is the script.  A
 * branch-callback budget stops runaway loops, a heap limit stops runaway
 * allocation; every report is swallowed.  Each input has a runtime of its
 * own, destroyed after it, so what one input leaves behind (locked things,
 * watch points, a full heap) cannot reach the next, and the global heap
 * ends as it began.
 */
#ifndef JS_TESTS_JSFUZZ_H
#define JS_TESTS_JSFUZZ_H

#include <stddef.h>
#include <stdint.h>

/* Runs one input; answers whether the script ran to its end. */
bool js_FuzzOne(const uint8_t *data, size_t size);

#endif
