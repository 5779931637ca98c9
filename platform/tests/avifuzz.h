/*
 * avifuzz.h: one run of the avivideo device over an input (the libFuzzer
 * target `avi` and the replay of its corpus).
 *
 * The input is written as C:\FUZZ.AVI of a DOS root of the run's own and
 * opened as a child of a shown window; an opened clip is played for a
 * second of the driven clock, paused, stepped both ways, sought to its end
 * and drawn into a memory context, then closed.  Afterwards no device and
 * no window of the device is left; a broken rule ends the program with a
 * message.
 */
#ifndef PLATFORM_TESTS_AVIFUZZ_H
#define PLATFORM_TESTS_AVIFUZZ_H

#include <cstddef>
#include <cstdint>

/* Runs one input; answers whether it opened as a clip. */
bool avi_FuzzOne(const uint8_t *data, size_t size);
/* Destroys the window and the root, for a program that goes on. */
void avi_FuzzDone(void);

#endif
