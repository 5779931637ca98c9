/*
 * awtgraphics.h: the native half of a Java WGraphics object, a graphics
 * context drawing into a component peer's window or an offscreen image.
 *
 * A context shares the DcState of its window or image with every other
 * context drawing there (the wrapper re-applies this context's raster mode
 * and clip whenever another client configured the device context last).
 * It holds one counted reference on each of its wrapper, font, pen, brush
 * and screen palette, and lets them go when it is destroyed.  Its current
 * colour is what its pen and brush are made of: in XOR mode the Java
 * colour already combined with the XOR colour.  The clip is kept in device
 * coordinates of the target and only shrinks.  A context made for a
 * component without a native peer has a private wrapper without owner and
 * draws nothing.
 */
#ifndef AWTGRAPHICS_H
#define AWTGRAPHICS_H

#include "awtdc.h"
#include "awtimage.h"
#include "awtobject.h"
#include "beanui16/awtgraphics.h"
#include "beanui16/awtpalette.h"

// The body of a basis.awt.windows.WGraphics object as the natives read it
// (the offsets are checked against the class when the toolkit starts).
struct WGraphicsFields {
  int32 pData;          // the GraphicsContext's address, 0 when none
  HObject *foreground;  // the java.awt.Color set last, or null
  HObject *font;        // the java.awt.Font set last, or null
  int32 originX;        // the translation every drawing native adds
  int32 originY;
};

class PR_VISIBLE GraphicsContext : public NativeObject, public DcClient {
 public:
  // Links the context and makes the Java object's native field point at it.
  explicit GraphicsContext(HObject *graphics);
  // Lets go of the wrapper, font, brush, pen and palette (each when held)
  // and clears the Java object's native field.
  ~GraphicsContext() override;
  int16 request(void *) override { return 1; }
  // Sets the raster mode and the clip on the device context.
  void applyState(HDC dc) override;

  DcState *dcState = nullptr;  // shared; null when a private one could not be had
  FontEntry *font = nullptr;
  GdiCacheEntry *brush = nullptr;
  GdiCacheEntry *pen = nullptr;
  PaletteState *palette = nullptr;   // the screen's; null for a context without a target
  ImageBits *targetImage = nullptr;  // null for a window's context
  INT16 rasterMode = R2_COPYPEN;     // R2_XORPEN in XOR mode
  RECT clip = {0, 0, 0, 0};          // device coordinates of the target
  COLORREF colour = 0;               // of the pen and brush, palette-relative
  COLORREF xorColour = 0x00FFFFFF;   // palette-relative once set by setXORMode
};

// The translation origin of a WGraphics object.
struct GraphicsOrigin {
  int32 x, y;
};

// The native half of a WGraphics object (null for a null object or when
// it has none), and its origin.
PR_VISIBLE GraphicsContext *GraphicsContextOf(HObject *graphics);
GraphicsOrigin GraphicsOriginOf(HObject *graphics);

// The colour a java.awt.Color object holds, as a palette-relative
// colour reference.
COLORREF ColourOfJavaColor(HObject *color);

// The native half of the Java object for a window's owner: the owner's
// wrapper, the client area as clip, white brush and black pen; a null
// owner gives a private wrapper that draws nothing.  Null with
// OutOfMemoryError pending when the context cannot be had.
PR_VISIBLE GraphicsContext *CreateWindowContext(HObject *graphics, DcOwner *owner);
// The same for an image's wrapper (null: the context has its base only):
// red first pen, white brush, the image's extent as clip.
PR_VISIBLE GraphicsContext *CreateImageContext(HObject *graphics, ImageBits *image,
                                               DcState *imageState, int32 width, int32 height);

// What imageDraw needs of a graphics object (false: it has no native
// half); installed as the image module's hook when the toolkit starts.
bool GraphicsDrawTarget(HObject *graphics, ImageDrawTarget *target);

// The check of the WGraphics fields the natives read by position (those
// of Color and Rectangle are the peers'): 1 when every one sits where the
// natives expect it, else 0 with InternalError pending.
bool16 CheckGraphicsFieldOffsets(ExecEnv *ee);

#endif
