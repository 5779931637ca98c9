/*
 * moviefuzz.h: the movie fuzz target's run, which the tests replay.
 *
 * movie_Run loads arbitrary bytes as a movie in pieces whose sizes come
 * from chunkSeed (0: the whole input at once), ticking the main timeline
 * after every piece, then jumps back and forth, searches a label, runs
 * every sprite's own timeline and scans the streamed sound.  The bytes are
 * copied to a block of exactly their size, so any read past them is the
 * address checker's error.  movie_FuzzOne takes its chunk seed and jump
 * targets from the input's last bytes.
 */
#ifndef VECPLAY_TESTS_MOVIEFUZZ_H
#define VECPLAY_TESTS_MOVIEFUZZ_H

#include <cstddef>
#include <cstdint>

// What a run reached, the same however the input was cut into pieces.
struct MovieRun {
  int error;           // the movie's error
  int framesLoaded;
  int characters;      // in the dictionary after the run
  int lastFrame;       // the main timeline's frame after playing to the end
  int spriteFrames;    // frames the sprites' timelines ran
  int refills;         // streamed-sound blocks handed out
};

MovieRun movie_Run(const uint8_t *data, size_t size, uint32_t chunkSeed, int16_t jump);
void movie_FuzzOne(const uint8_t *data, size_t size);

// Decodes arbitrary bytes as ADPCM: byte 0 the sound format, bytes 1-2 the
// frames to decode (at most 65535), bytes 3-4 the frames to skip first, the
// rest the data.  Returns a sum of the samples, so nothing is optimised away.
int64_t adpcm_FuzzOne(const uint8_t *data, size_t size);

#endif
