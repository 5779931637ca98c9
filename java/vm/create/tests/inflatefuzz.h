/*
 * inflatefuzz.h: one fuzz input through Inflater.inflate in a created VM.
 *
 * The first byte picks the run: bit 0 a raw stream (nowrap), bits 1-3 the
 * output buffer (1 byte up to 40,000, which lies in pieces), bits 4-6 how
 * many input bytes each setInput hands over (1 up to the whole input);
 * the rest is the stream, inflated by rc/InflateFuzz until it ends, fails
 * with DataFormatException or its input runs out.  Any other exception
 * aborts.  Answers the bytes inflated (negative: -1 - those, for a
 * malformed stream).  The VM must be created, rc/InflateFuzz on its class
 * path.
 */
#ifndef INFLATEFUZZ_H
#define INFLATEFUZZ_H

#include <stddef.h>
#include <stdint.h>

#include "beanvm16/jvexec.h"

int32 inflate_FuzzOne(ExecEnv *ee, const uint8_t *data, size_t size);

#endif
