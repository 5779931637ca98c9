/*
 * awtgraphics.h: the natives of basis.awt.windows.WGraphics, the Java side
 * of a graphics context that draws into a component's window or into an
 * offscreen image.
 *
 * Every native takes the Java WGraphics object first and does nothing
 * (answering 0, or -1 where the comment says so) when that object is
 * null, its native half is gone, or a required object argument is null.
 * Coordinates are Java ints shifted by the object's translation origin
 * and then used as 16-bit device coordinates.  Exceptions are left
 * pending on the calling thread with SignalError; nothing is drawn then.
 */
#ifndef BEANUI16_AWTGRAPHICS_H
#define BEANUI16_AWTGRAPHICS_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* Creation: OutOfMemoryError when the native half cannot be had. */
PR_PUBLIC_API(void) basis_awt_windows_WGraphics_createFromComponent(HObject *self, HObject *peer);
PR_PUBLIC_API(void) basis_awt_windows_WGraphics_createFromGraphics(HObject *self, HObject *other);
/* A context drawing into the offscreen image of an ImageRepresentation
 * (one without pixels of its own draws nothing). */
PR_PUBLIC_API(void) basis_awt_windows_WGraphics_imageCreate(HObject *self, HObject *representation);

PR_PUBLIC_API(void) basis_awt_windows_WGraphics_pSetFont(HObject *self, HObject *font);
PR_PUBLIC_API(void) basis_awt_windows_WGraphics_pSetForeground(HObject *self, HObject *color);
PR_PUBLIC_API(void) basis_awt_windows_WGraphics_setPaintMode(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WGraphics_setXORMode(HObject *self, HObject *color);
/* The clip only shrinks; a width or height of 0 or less empties it. */
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_clipRect(HObject *self, int32 x, int32 y, int32 width, int32 height);
/* NullPointerException "null clip" for a null rectangle. */
PR_PUBLIC_API(void) basis_awt_windows_WGraphics_getClipRect(HObject *self, HObject *rectangle);
PR_PUBLIC_API(void) basis_awt_windows_WGraphics_dispose(HObject *self);

PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_drawLine(HObject *self, int32 x1, int32 y1, int32 x2, int32 y2);
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_drawRect(HObject *self, int32 x, int32 y, int32 width, int32 height);
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_fillRect(HObject *self, int32 x, int32 y, int32 width, int32 height);
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_clearRect(HObject *self, int32 x, int32 y, int32 width, int32 height);
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_drawRoundRect(HObject *self, int32 x, int32 y, int32 width,
                                          int32 height, int32 arcWidth, int32 arcHeight);
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_fillRoundRect(HObject *self, int32 x, int32 y, int32 width,
                                          int32 height, int32 arcWidth, int32 arcHeight);
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_drawOval(HObject *self, int32 x, int32 y, int32 width, int32 height);
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_fillOval(HObject *self, int32 x, int32 y, int32 width, int32 height);
/* Angles in degrees, counter-clockwise from 3 o'clock; an extent of 0
 * draws nothing. */
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_drawArc(HObject *self, int32 x, int32 y, int32 width, int32 height,
                                    int32 start, int32 extent);
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_fillArc(HObject *self, int32 x, int32 y, int32 width, int32 height,
                                    int32 start, int32 extent);
/* NullPointerException for a null array, IllegalArgumentException when
 * count passes either array's end. */
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_drawPolygon(HObject *self, HArray *xs, HArray *ys, int32 count);
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_fillPolygon(HObject *self, HArray *xs, HArray *ys, int32 count);
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_copyArea(HObject *self, int32 x, int32 y, int32 width, int32 height,
                                     int32 dx, int32 dy);

/* Text at the baseline point (x, y).  The width forms answer the drawn
 * width in pixels: 0 without a font, -1 for a null string, a bad range
 * (ArrayIndexOutOfBoundsException pending) or no memory
 * (OutOfMemoryError pending). */
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_drawString(HObject *self, Hjava_lang_String *string, int32 x, int32 y);
PR_PUBLIC_API(int32)
basis_awt_windows_WGraphics_drawStringWidth(HObject *self, Hjava_lang_String *string, int32 x,
                                            int32 y);
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_drawChars(HObject *self, HArray *chars, int32 offset, int32 length,
                                      int32 x, int32 y);
PR_PUBLIC_API(int32)
basis_awt_windows_WGraphics_drawCharsWidth(HObject *self, HArray *chars, int32 offset, int32 length,
                                           int32 x, int32 y);
PR_PUBLIC_API(void)
basis_awt_windows_WGraphics_drawBytes(HObject *self, HArray *bytes, int32 offset, int32 length,
                                      int32 x, int32 y);
PR_PUBLIC_API(int32)
basis_awt_windows_WGraphics_drawBytesWidth(HObject *self, HArray *bytes, int32 offset, int32 length,
                                           int32 x, int32 y);

PR_END_EXTERN_C

#endif
