/*
 * jpegfile.h: PICDEC16, the JPEG library as a library of ours, and its
 * file destination.
 *
 * The library's interface (jpeglib.h, release 6) is exported by name from
 * the module's export list, so a module that loads PICDEC16 by name finds
 * it there; modules that link the library call it directly.  Beside it the
 * module has a compression destination of its own that opens the file it
 * writes and closes it when the compression finishes.
 *
 * The destination lives in the compression record's permanent pool and
 * buffers 4096 bytes (in the image pool) between writes.  A short write or
 * a stream that shows an error once flushed is the library error
 * JERR_FILE_WRITE, through the record's error manager; the file then stays
 * open until jpeg_close_file.  A finished compression leaves it closed.
 */
#ifndef PICDEC16_JPEGFILE_H
#define PICDEC16_JPEGFILE_H

#include <stdio.h>

#include <jpeglib.h>

#include "basert16/prtypes.h"

PR_BEGIN_EXTERN_C

/* Makes the record write into the DOS file `filename`, opened with mode
 * "wb" (inside drive C:'s root).  The opened stream, or null (no library
 * error raised) when it cannot be opened.  A record that has this
 * destination already keeps its block and takes the new file (close an
 * abandoned compression's file first); one with another destination gets
 * a block of its own. */
PR_PUBLIC_API(FILE *) jpeg_file_dest(j_compress_ptr cinfo, const char *filename);

/* Closes the file of a compression that did not finish (an error left it
 * open); nothing for a record without this destination or whose file is
 * already closed. */
PR_PUBLIC_API(void) jpeg_close_file(j_compress_ptr cinfo);

/* The ordinals of the two in the module's export list. */
#define PICDEC16_ORDINAL_FILE_DEST 24
#define PICDEC16_ORDINAL_CLOSE_FILE 25

PR_END_EXTERN_C

#endif
