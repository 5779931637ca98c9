/*
 * vlfuzz.h: the movie fuzz target's run, which the tests replay.
 *
 * vl_FuzzOne opens arbitrary bytes as a movie file and, when it opens,
 * plays it in a controller for three virtual seconds (scaled, looping,
 * back-and-forth, every frame, forwards or backwards as its last byte says), stepping and asking where its
 * samples lie on the way.  It answers whether the movie opened.
 */
#ifndef VLFUZZ_H
#define VLFUZZ_H

#include <cstddef>
#include <cstdint>

bool vl_FuzzOne(const uint8_t *data, size_t size);

#endif
