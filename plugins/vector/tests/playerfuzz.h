/*
 * playerfuzz.h: the player fuzz target's run, which the tests replay.
 *
 * player_FuzzOne reads a step count byte, that many three-byte mouse and
 * player steps (what: move, press, release, leave, tick, zoom in or out,
 * go to a frame; then x and y in 4-pixel units), then splits the rest in
 * two: an action list, run by frames 0 and 1 of a small movie and by a
 * sprite inside it, and the body of a button (after its id) placed over
 * the movie's shape.  The movie arrives in two pieces; the instance is
 * destroyed at the end.  It answers a sum of the player's state.
 */
#ifndef VECPLAY_TESTS_PLAYERFUZZ_H
#define VECPLAY_TESTS_PLAYERFUZZ_H

#include <cstddef>
#include <cstdint>
#include <vector>

uint32_t player_FuzzOne(const uint8_t *data, size_t size);
// An input from its parts, as player_FuzzOne reads it.
std::vector<uint8_t> player_FuzzInput(const std::vector<uint8_t> &steps,
                                      const std::vector<uint8_t> &actions,
                                      const std::vector<uint8_t> &button);

#endif
