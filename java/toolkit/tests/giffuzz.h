/*
 * giffuzz.h: one fuzz input through the GIF decoder's LZW native in a
 * created VM.
 *
 * The input's first four bytes are the parameters: the width and the
 * height (each 1 + byte mod 64), the interlace flag (bit 7) with the
 * initial code size (the low 4 bits, so sizes the decoder refuses come
 * too), and the colour model's table size (the root limit; 0 makes every
 * code a table code).  The rest is the stream the decoder reads its data
 * sub-blocks from.  Answers the native's result, or -1 for an input too
 * short to hold the parameters; an exception the native leaves is
 * cleared.  The VM must be created with the toolkit tests' archives.
 */
#ifndef GIFFUZZ_H
#define GIFFUZZ_H

#include <stddef.h>
#include <stdint.h>

#include "beanvm16/jvexec.h"

int32 gif_FuzzOne(ExecEnv *ee, const uint8_t *data, size_t size);

#endif
