/*
 * serialfuzz.h: one fuzz input through our ObjectInputStream in a created
 * VM.
 *
 * iot/SerialFuzz reads one object from the bytes; whatever the stream's
 * Java code throws counts as a refusal.  An input beginning with 'F' is a
 * crafted field sequence handed to ObjectInputStream.inputClassFields
 * instead, with the rest of the input as the stream of values.  Answers 1 for an object, 0 for
 * null, -1 for a refused stream; an exception that escapes the Java code
 * aborts.  The VM must be created with the java.io tests' archives.
 */
#ifndef SERIALFUZZ_H
#define SERIALFUZZ_H

#include <stddef.h>
#include <stdint.h>

#include "beanvm16/jvexec.h"

int32 serial_FuzzOne(ExecEnv *ee, const uint8_t *data, size_t size);

#endif
