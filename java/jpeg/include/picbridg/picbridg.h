/*
 * picbridg.h: PICBRIDG, the native half of basis.awt.image.JPEGImageDecoder.
 *
 * readImage decodes one JPEG stream, pulled through the Java InputStream's
 * read into the caller's byte buffer, and hands the image back to the
 * decoder object: sendHeaderInfo(width, height, greyscale, multi-scan)
 * once, then sendPixels(row, y) for each scanline, a byte row for a
 * greyscale image and an int row of 0x00RRGGBB pixels otherwise, one
 * array reused for every line.  A multi-scan (progressive) image is shown
 * in passes as its data arrives, the fast DCT for the early passes and
 * the accurate one for the last; every pass sends its rows from 0 up.  A
 * false answer or an exception from either call-back stops the decoding.
 *
 * Nothing outlives one call: the library's records live on its stack and
 * every exit destroys them.  A library error becomes ImageFormatException
 * with the library's text unless a Java exception (the stream's) is
 * already pending, which stays.  The end of the stream is no error: the
 * image decodes as far as its data goes.
 */
#ifndef PICBRIDG_PICBRIDG_H
#define PICBRIDG_PICBRIDG_H

#include "beanvm16/jvnative.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* NullPointerException for a null stream or buffer,
 * ArrayIndexOutOfBoundsException for a buffer under 2 bytes (the room an
 * end-of-image marker takes), OutOfMemoryError when the row cannot be
 * made; nothing decoded then. */
PR_PUBLIC_API(void)
basis_awt_image_JPEGImageDecoder_readImage(HObject *decoder, HObject *stream, HArray *buffer);

/* The rows of the library's static table, for CheckNativeTable. */
PR_PUBLIC_API(const NativeTableRow *) PicbridgNativeTableRows(void);

PR_END_EXTERN_C

#endif
