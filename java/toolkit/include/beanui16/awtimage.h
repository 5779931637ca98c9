/*
 * awtimage.h: the natives of basis.awt.image.ImageRepresentation,
 * basis.awt.image.OffScreenImageSource and java.awt.image.ColorModel, and
 * the check of the image classes' field positions.
 *
 * The natives read the Java objects by field position; the positions are
 * one table that CheckImageFieldOffsets compares with the classes by name
 * when the toolkit starts.  Every native does nothing for a null receiver
 * or a receiver whose native half is gone, unless it says otherwise.
 */
#ifndef BEANUI16_AWTIMAGE_H
#define BEANUI16_AWTIMAGE_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(bool16) CheckImageFieldOffsets(ExecEnv *ee);

/* IllegalArgumentException for a size below 1, OutOfMemoryError when no
 * bitmap can be had; on success the availability flags become 43. */
PR_PUBLIC_API(void)
basis_awt_image_ImageRepresentation_offscreenInit(HObject *self, HObject *background);
PR_PUBLIC_API(void) basis_awt_image_ImageRepresentation_offscreenInit102(HObject *self);
/* 1 after a conversion, 0 when no native half can be made or nothing maps
 * to a destination pixel, -1 on refusal (NullPointerException for a null
 * receiver, model or array, ArrayIndexOutOfBoundsException for a range
 * the array does not hold). */
PR_PUBLIC_API(int32)
basis_awt_image_ImageRepresentation_setBytePixels(HObject *self, int32 x, int32 y, int32 w, int32 h,
                                                  HObject *model, HArray *pixels, int32 off,
                                                  int32 scansize);
PR_PUBLIC_API(int32)
basis_awt_image_ImageRepresentation_setIntPixels(HObject *self, int32 x, int32 y, int32 w, int32 h,
                                                 HObject *model, HArray *pixels, int32 off,
                                                 int32 scansize);
/* Frees the conversion buffers; true when the pixels should be sent again
 * top-down (not forced, and they did not come that way). */
PR_PUBLIC_API(int32) basis_awt_image_ImageRepresentation_finish(HObject *self, int32 force);
/* NullPointerException for a null receiver or graphics object. */
PR_PUBLIC_API(void)
basis_awt_image_ImageRepresentation_imageDraw(HObject *self, HObject *graphics, int32 x, int32 y,
                                              HObject *background);
PR_PUBLIC_API(void)
basis_awt_image_ImageRepresentation_imageStretch(HObject *self, HObject *graphics, int32 x, int32 y,
                                                 int32 w, int32 h, HObject *background);
PR_PUBLIC_API(void) basis_awt_image_ImageRepresentation_disposeImage(HObject *self);
/* IllegalAccessError when the representation is not complete (flags 43). */
PR_PUBLIC_API(void) basis_awt_image_OffScreenImageSource_sendPixels(HObject *self);
PR_PUBLIC_API(void) java_awt_image_ColorModel_deletepData(HObject *self);

PR_END_EXTERN_C

#endif
