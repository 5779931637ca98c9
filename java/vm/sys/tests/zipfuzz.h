/*
 * zipfuzz.h: one fuzz input through the zip reader.
 *
 * The input is written as the archive FUZZ.ZIP in the current DOS root,
 * opened, and every member is stat'ed and read (members above 4 MB only
 * stat'ed), then listed and closed.  Answers 1 when the archive opened.
 * The runtime must be started.
 */
#ifndef ZIPFUZZ_H
#define ZIPFUZZ_H

#include <stddef.h>
#include <stdint.h>

int zip_FuzzOne(const uint8_t *data, size_t size);

#endif
