/*
 * awtimagefields.h: the bodies of the Java image classes as the image
 * natives read them, by field position.  CheckImageFieldOffsets compares
 * every field named here with the class's own layout when the toolkit
 * starts, so a class that moves a field makes no toolkit.
 */
#ifndef AWTIMAGEFIELDS_H
#define AWTIMAGEFIELDS_H

#include "awtpeer.h"
#include "beanvm16/jvtypes.h"

struct RepresentationFields {  // basis.awt.image.ImageRepresentation
  HObject *image;
  int32 pData;  // ImageBits address
  int32 srcW, srcH;
  int32 width, height;
  int32 hints;
  int32 availinfo;   // ImageObserver bits
  HObject *newbits;  // java.awt.Rectangle of the last delivery
};

struct ColorModelFields {  // java.awt.image.ColorModel
  int32 pData;
  int32 pixelBits;
};

struct IndexModelFields {  // java.awt.image.IndexColorModel
  ColorModelFields base;
  HArray *rgb;  // 0xAARRGGBB words
  int32 mapSize;
  int32 opaque;
  int32 transparentIndex;
};

struct DirectModelFields {  // java.awt.image.DirectColorModel
  ColorModelFields base;
  int32 redMask, greenMask, blueMask, alphaMask;  // alphaMask 0: no alpha
  int32 redOffset, greenOffset, blueOffset, alphaOffset;
};

struct OffScreenSourceFields {  // basis.awt.image.OffScreenImageSource
  HObject *image;
  int32 width, height;
  HObject *representation;
  HObject *consumer;
};

// java.awt.Rectangle is the peer base's JavaRectangleFields, and
// JavaFields views an object's body as a record.

// ImageObserver bits.
constexpr int32 kImageWidth = 1, kImageHeight = 2, kImageComplete = 43;
// ImageConsumer hints.
constexpr int32 kTopDownLeftRight = 2, kCompleteScanLines = 4, kSinglePass = 8;

#endif
