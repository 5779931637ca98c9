/*
 * awtimage_fixture.h: what the image tests share: representations,
 * colour models and pixel arrays made in the test's VM, an offscreen
 * canvas to draw onto, and reading what an image stored.  A case begins by
 * choosing the display's depth, before anything has made the screen
 * palette, which it lets go (images made before keep a palette no longer
 * there: each case runs in its own process).  A canvas whose case failed
 * is saved as a PNG in the temporary folder, named after the case.
 */
#ifndef AWTIMAGE_FIXTURE_H
#define AWTIMAGE_FIXTURE_H

#include <string>
#include <vector>

#include "awt_fixture.h"
#include "awtimage.h"
#include "awtimagefields.h"

namespace tk {

void BeginAtDepth(BYTE bits);

/* A representation of that size; with a source size it has been told its
 * dimensions (setDimensions), so pixels may come. */
HObject *NewRepresentation(int32 width, int32 height);
HObject *ProducedImage(int32 width, int32 height, int32 hints, int32 sourceWidth = -1,
                       int32 sourceHeight = -1);
void CallVoid(HObject *object, const char *method, const char *signature, ...);

HArray *ByteArray(const std::vector<uint8> &values);
HArray *IntArray(const std::vector<uint32> &values);
/* An IndexColorModel of colours 0xRRGGBB (opaque), with a transparent
 * index or -1. */
HObject *IndexModel(const std::vector<uint32> &colours, int32 transparent = -1);
HObject *DirectModel(int32 bits, uint32 red, uint32 green, uint32 blue, uint32 alpha);

/* The natives' answer for a rectangle of bytes or ints. */
int32 SendBytes(HObject *rep, int32 x, int32 y, int32 w, int32 h, HObject *model, HArray *pixels,
                int32 off, int32 scansize);
int32 SendInts(HObject *rep, int32 x, int32 y, int32 w, int32 h, HObject *model, HArray *pixels,
               int32 off, int32 scansize);

/* The rectangle the last delivery changed (the representation's). */
JavaRectangleFields ChangedArea(HObject *rep);

/* The bytes of a file ("" when it cannot be read). */
std::string ContentsOf(const std::string &path);

/* The pending exception's class, cleared ("" for none). */
std::string TakePending();

/* What an image stored at a pixel: the 8-bit index, the 24-bit colour
 * 0xRRGGBB, whether the mask shows it (true without a mask). */
uint8 StoredIndex(const ImageBits *image, int32 x, int32 y);
uint32 StoredColour(const ImageBits *image, int32 x, int32 y);
bool Opaque(const ImageBits *image, int32 x, int32 y);

/* An offscreen image of that size to draw onto (white at first). */
class Canvas {
 public:
  Canvas(int32 width, int32 height);
  ~Canvas();
  ImageDrawTarget target(bool xorMode = false, COLORREF xorColour = 0) const;
  uint32 pixel(int32 x, int32 y) const;
  void fill(const RECT &area, COLORREF colour) const;
  // The number of pixels of the area showing the colour.
  uint32 count(const RECT &area, uint32 rgb) const;
  HObject *rep;
  ImageBits *bits;
};

}  // namespace tk

#endif
