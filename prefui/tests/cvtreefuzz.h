/*
 * cvtreefuzz.h: one run of the category tree over an input (the libFuzzer
 * target `cvtree` and the replay of its corpus).
 *
 * The input is a list of operations of a few bytes each, applied to a tree
 * of five rows in a shown parent: insertions first or last under the root
 * or an item made before, expansions, selections, ensure-visible, hit
 * tests, presses and double clicks, keys (with and without Ctrl), scroll
 * codes, painting, and messages naming handles that are no items.  The
 * parent answers the notifications as the input says.  Afterwards the
 * window, every local block and GDI object made is gone; a failed
 * assertion or a broken rule ends the program with a message.
 */
#ifndef PREFUI_TESTS_CVTREEFUZZ_H
#define PREFUI_TESTS_CVTREEFUZZ_H

#include <cstddef>
#include <cstdint>

/* Runs one input; answers the number of items it inserted. */
int cvtree_FuzzOne(const uint8_t *data, size_t size);

#endif
