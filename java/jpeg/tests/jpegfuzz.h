/*
 * jpegfuzz.h: one fuzz input through JPEGImageDecoder.readImage in a VM
 * of this process, and the VM the tests, the fuzz target and the
 * benchmark make.
 *
 * The first byte is jp.Fuzz's mode (the stream and the buffer), the rest
 * the JPEG data.  Answers the rows sent (negative: -1 - those, for data
 * refused with ImageFormatException).  Any other exception, a row outside
 * the image among them, aborts.
 */
#ifndef JPEGFUZZ_H
#define JPEGFUZZ_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "beanvm16/jvexec.h"

int32 jpeg_FuzzOne(ExecEnv *ee, const uint8_t *data, size_t size);

/* jp.Fuzz.drain: the rows of the whole image, every one dropped. */
int32 jpeg_Drain(ExecEnv *ee, const std::string &jpeg);

/* Starts the runtime and creates the VM in `ee` on build/java/jpegfix's
 * archives; ends the program when that fails.  Call it from main, below
 * every frame that holds Java objects. */
void jpeg_CreateVM(ExecEnv *ee, const char *program);

#endif
