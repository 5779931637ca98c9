/*
 * jcgif.h: the LZW decoder of GIF image data behind
 * basis.awt.image.GifImageDecoder.parseImage.
 *
 * The decoder works in place in the Java object's three tables and in the
 * block and row buffers it is handed, allocating nothing: it pulls each
 * data sub-block, with the length byte behind it, through the object's
 * readBytes and hands every finished row to its sendPixels (one call per
 * row, the pass height of an interlaced image with it).  Codes are at most
 * 12 bits; every table index the data can name stays inside the tables,
 * and a string that would overrun the output stack ends the decoding.
 * The decoder reads the object by field position (the record below).
 */
#ifndef BEANVM16_JCGIF_H
#define BEANVM16_JCGIF_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

typedef struct Classbasis_awt_image_GifImageDecoder {
  HObject *consumer; /* ImageDecoder's */
  HObject *input;    /* the stream, which must be set */
  HArray *prefix;    /* 4,096 shorts */
  HArray *suffix;    /* 4,096 bytes */
  HArray *outCode;   /* 4,097 bytes */
} Classbasis_awt_image_GifImageDecoder;

/* True when the image was decoded, or its data ended early (what came is
 * shown); false before decoding for a bad argument (NullPointerException
 * for a missing buffer, table, stream or model,
 * ArrayIndexOutOfBoundsException for a table of another length, a row
 * buffer shorter than the width or a block buffer under 257 bytes,
 * NoSuchMethodException naming a missing call-back, nothing raised for an
 * initial code size outside 0..11 or a size below 1), and false when
 * sendPixels asked to stop or a call-back threw. */
PR_PUBLIC_API(int32)
basis_awt_image_GifImageDecoder_parseImage(HObject *self, int32 x, int32 y, int32 width,
                                           int32 height, int32 interlace, int32 initCodeSize,
                                           HArray *block, HArray *rasline, HObject *model);

PR_END_EXTERN_C

#endif
