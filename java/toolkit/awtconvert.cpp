// awtconvert.cpp: ConvertPixels, the one place where Java pixels meet the
// display's format (awtimage.h).
//
// Each source pixel is resolved to red, green, blue and alpha through its
// colour model (the two standard models read directly, any other through
// its getRGB), picked by nearest neighbour when the representation's size
// differs from the source's, and stored into the pixel bitmap: 24-bit
// blue-green-red, or an 8-bit palette index, dithered by Floyd-Steinberg
// against the screen palette's cube while the RGB error row exists (pixels
// that arrive top-down).  Alpha goes into the 1-bit mask, dithered the
// same way while the alpha error row exists.  The error rows hold one slot
// per destination column plus one at each end for errors that fall
// outside; slot k + 1 is column k's.
#include <cstdint>
#include <cstring>

#include "awtimage.h"
#include "awtimagefields.h"
#include "basert16/prhost.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvobject.h"

namespace {

struct Colour {
  int32 red, green, blue, alpha;
};

// How the colour of a pixel value is found.
class ColourSource {
 public:
  enum Kind { kIndex, kDirect, kGeneric };

  // False (nothing raised) when the model has no getRGB.
  bool bind(ExecEnv *ee, HObject *model) {
    model_ = model;
    auto *table = reinterpret_cast<MethodTable *>(static_cast<uintptr_t>(model->methods));
    ClassHandle *cls = table->classdescriptor;
    const ClassBlock *cb = unhand_class(cls);
    const uint32 id = NameAndTypeToHash("getRGB", "(I)I", cls);
    getRGB_ = nullptr;
    for (int32 i = cb->methodtable_size - 1; i > 0 && getRGB_ == nullptr; --i) {
      MethodBlock *mb = table->methods[i];
      if (mb != nullptr && mb->fb.ID == id) getRGB_ = mb;
    }
    if (getRGB_ == nullptr) return false;
    kind_ = kGeneric;
    if (cls == FindClass(ee, "java/awt/image/IndexColorModel", PR_TRUE)) {
      kind_ = kIndex;
      const IndexModelFields *f = JavaFields<IndexModelFields>(model);
      rgb_ = f->rgb;
      rgbLength_ = rgb_ != nullptr ? ArrayLength(rgb_) : 0;
      transparent_ = f->transparentIndex;
    } else if (cls == FindClass(ee, "java/awt/image/DirectColorModel", PR_TRUE)) {
      kind_ = kDirect;
      const DirectModelFields *f = JavaFields<DirectModelFields>(model);
      hasAlpha_ = f->alphaMask != 0;
      shifts_[0] = static_cast<uint8>(f->redOffset);
      shifts_[1] = static_cast<uint8>(f->greenOffset);
      shifts_[2] = static_cast<uint8>(f->blueOffset);
      shifts_[3] = static_cast<uint8>(f->alphaOffset);
    }
    return true;
  }

  // False with the exception pending.
  bool resolve(ExecEnv *ee, uint32 p, Colour *c) const {
    switch (kind_) {
      case kIndex:
        // The table's own length bounds the index, not only the byte range.
        if (p > 255 || static_cast<int32>(p) >= rgbLength_) {
          SignalError(ee, "java/lang/ArrayIndexOutOfBoundsException", nullptr);
          return false;
        }
        split(*static_cast<uint32 *>(ArrayElementAddress(rgb_, static_cast<int32>(p))), c);
        if (static_cast<int32>(p) == transparent_) c->alpha = 0;
        return true;
      case kDirect:
        c->red = component(p, shifts_[0]);
        c->green = component(p, shifts_[1]);
        c->blue = component(p, shifts_[2]);
        c->alpha = hasAlpha_ ? component(p, shifts_[3]) : 255;
        return true;
      case kGeneric:
        break;
    }
    const int32 rgb = do_execute_java_method(ee, model_, nullptr, nullptr, getRGB_, PR_FALSE,
                                             static_cast<int32>(p));
    if (exceptionOccurred(ee)) return false;
    split(static_cast<uint32>(rgb), c);
    return true;
  }

  Kind kind() const { return kind_; }

 private:
  static int32 component(uint32 p, uint8 shift) {
    return static_cast<int32>((p >> (shift & 31)) & 0xFF);
  }
  static void split(uint32 rgb, Colour *c) {
    c->alpha = static_cast<int32>(rgb >> 24);
    c->red = static_cast<int32>((rgb >> 16) & 0xFF);
    c->green = static_cast<int32>((rgb >> 8) & 0xFF);
    c->blue = static_cast<int32>(rgb & 0xFF);
  }

  HObject *model_ = nullptr;
  MethodBlock *getRGB_ = nullptr;
  Kind kind_ = kGeneric;
  HArray *rgb_ = nullptr;
  int32 rgbLength_ = 0;
  int32 transparent_ = -1;
  bool hasAlpha_ = false;
  uint8 shifts_[4] = {};
};

// The destination span of a source span [from, from + length) when the
// source size `source` is drawn at `dest`.
void destinationSpan(int32 from, int32 length, int32 source, int32 dest, int32 *first, int32 *end) {
  if (source == dest) {
    *first = from;
    *end = from + length;
    return;
  }
  const int64 twice = 2 * int64{source};
  *first = static_cast<int32>((2 * int64{dest} * from + source - 1) / twice);
  *end = static_cast<int32>((2 * int64{dest} * (int64{from} + length) + source - 1) / twice);
}

// The source position of a destination position under scaling.
int32 sourceOf(int32 d, int32 source, int32 dest) {
  return source == dest
             ? d
             : static_cast<int32>(int64{source} * (2 * int64{d} + 1) / (2 * int64{dest}));
}

int16 *zeroedRow(int32 slots) {
  return static_cast<int16 *>(rt_calloc(static_cast<size_t>(slots), sizeof(int16)));
}

// One running error spread over a row of slots: 7/16 to the right, 3/16
// down-left, 5/16 down, the rest down-right (carried to the next column).
struct Diffusion {
  int16 *slots;  // the row, `stride` values per slot
  int32 stride;
  int32 carry = 0;

  // The error waiting for column k, the slot taking the carry in its place.
  int32 take(int32 k) {
    int16 &own = slots[(k + 1) * stride];
    const int32 waiting = own;
    own = static_cast<int16>(carry);
    return waiting;
  }
  void spread(int32 k, int32 error) {
    const int32 downLeft = (error * 3) >> 4, down = (error * 5) >> 4, right = (error * 7) >> 4;
    slots[k * stride] = static_cast<int16>(slots[k * stride] + downLeft);
    slots[(k + 1) * stride] = static_cast<int16>(slots[(k + 1) * stride] + down);
    slots[(k + 2) * stride] = static_cast<int16>(slots[(k + 2) * stride] + right);
    carry = error - downLeft - down - right;
  }
};

int32 clampByte(int32 v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The state of one call of the conversion.
class Conversion {
 public:
  Conversion(ImageBits *image, const ColourSource &colours, ExecEnv *ee)
      : image_(image), colours_(colours), ee_(ee) {}

  int32 run(HArray *pixels, int32 off, int32 pixelSize, int32 scansize, int32 x, int32 y, int32 x0,
            int32 x1, int32 y0, int32 y1);

 private:
  bool convertPixel(int32 k, int32 j, uint32 p, uint8 *out);
  // The pixel's mask bit after its alpha; answers the effective alpha.
  int32 applyAlpha(int32 k, int32 j, int32 alpha);
  void setMaskBit(int32 k, int32 j, bool opaque);
  uint8 storedIndex(int32 k, const Colour &c, int32 effectiveAlpha, uint32 p);

  ImageBits *image_;
  const ColourSource &colours_;
  ExecEnv *ee_;
  Diffusion alpha_{nullptr, 1};
  Diffusion rgb_[3] = {{nullptr, 3}, {nullptr, 3}, {nullptr, 3}};
  bool cached_ = false;  // 8-bit source pixels without dithering
  StoredArea stored_ = {};
};

void Conversion::setMaskBit(int32 k, int32 j, bool opaque) {
  if (image_->mask == nullptr) return;
  uint8 *byte = image_->mask + (image_->height - 1 - j) * MaskStride(image_->width) + k / 8;
  const uint8 bit = static_cast<uint8>(0x80 >> (k % 8));
  *byte = static_cast<uint8>(opaque ? *byte | bit : *byte & ~bit);
}

int32 Conversion::applyAlpha(int32 k, int32 j, int32 alpha) {
  stored_.row = j;
  stored_.column = k;
  if (alpha_.slots != nullptr) {
    const int32 a = alpha + alpha_.take(k);
    const bool opaque = a > 127;
    if (!opaque) EnsureMask(image_, stored_);
    setMaskBit(k, j, opaque);
    alpha_.spread(k, opaque ? a - 255 : a);
    return opaque ? a : 0;
  }
  if (alpha == 255) {
    setMaskBit(k, j, true);
    return 255;
  }
  if (alpha > 0 && (image_->hints & kTopDownLeftRight) != 0) {
    image_->alphaErrors = zeroedRow(image_->width + 2);
    alpha_.slots = image_->alphaErrors;
  }
  const bool opaque = alpha > 127;
  if (!opaque) EnsureMask(image_, stored_);
  setMaskBit(k, j, opaque);
  return opaque ? alpha : 0;
}

uint8 Conversion::storedIndex(int32 k, const Colour &c, int32 effectiveAlpha, uint32 p) {
  const PaletteState *palette = image_->paletteState;
  if (palette == nullptr) return 0;
  const uint8 black = palette->inverse[0];
  if (rgb_[0].slots != nullptr) {
    int32 v[3] = {c.red, c.green, c.blue};
    for (int i = 0; i < 3; ++i) v[i] = clampByte(v[i] + rgb_[i].take(k));
    const uint8 index = palette->inverse[(v[0] >> 3) * 1024 + (v[1] >> 3) * 32 + (v[2] >> 3)];
    const PALETTEENTRY &chosen = palette->entries[index];
    rgb_[0].spread(k, v[0] - chosen.peRed);
    rgb_[1].spread(k, v[1] - chosen.peGreen);
    rgb_[2].spread(k, v[2] - chosen.peBlue);
    return effectiveAlpha == 0 ? black : index;
  }
  if (effectiveAlpha == 0) return black;
  if (!cached_ || image_->colourCache == nullptr)
    return NearestPaletteIndex(c.red, c.green, c.blue, palette);
  if (!image_->cacheFilled[p]) {
    image_->colourCache[p] = NearestPaletteIndex(c.red, c.green, c.blue, palette);
    image_->cacheFilled[p] = 1;
  }
  return static_cast<uint8>(image_->colourCache[p]);
}

bool Conversion::convertPixel(int32 k, int32 j, uint32 p, uint8 *out) {
  Colour c;
  if (!colours_.resolve(ee_, p, &c)) return false;
  const int32 effectiveAlpha = applyAlpha(k, j, c.alpha);
  if (out == nullptr) return true;
  if (image_->pixelBits() == 24) {
    out[0] = static_cast<uint8>(c.blue);
    out[1] = static_cast<uint8>(c.green);
    out[2] = static_cast<uint8>(c.red);
  } else {
    *out = storedIndex(k, c, effectiveAlpha, p);
  }
  return true;
}

int32 Conversion::run(HArray *pixels, int32 off, int32 pixelSize, int32 scansize, int32 x, int32 y,
                      int32 x0, int32 x1, int32 y0, int32 y1) {
  ImageBits *im = image_;
  if (im->rgbErrors == nullptr && (im->hints & kTopDownLeftRight) != 0)
    im->rgbErrors = zeroedRow((im->width + 2) * 3);
  const bool dithering = im->rgbErrors != nullptr && im->pixelBits() == 8;
  for (int i = 0; i < 3; ++i) rgb_[i].slots = dithering ? im->rgbErrors + i : nullptr;
  alpha_.slots = im->alphaErrors;
  cached_ = pixelSize == 8 && !dithering && im->pixelBits() == 8;
  if (cached_) {
    if (im->colourCache == nullptr) {
      im->colourCache = static_cast<uint32 *>(rt_calloc(256, sizeof(uint32)));
      im->cacheFilled = static_cast<uint8 *>(rt_calloc(256, 1));
      if (im->colourCache == nullptr || im->cacheFilled == nullptr) {
        rt_free(im->colourCache);
        rt_free(im->cacheFilled);
        im->colourCache = nullptr;
        im->cacheFilled = nullptr;
      }
    }
    if (im->cacheFilled != nullptr) std::memset(im->cacheFilled, 0, 256);
  }
  stored_ = {x0, x1, y0, y0, x0};
  const int32 bytesPerPixel = im->pixelBits() / 8;
  for (int32 j = y0; j < y1; ++j) {
    const int32 sj = sourceOf(j, im->sourceHeight, im->height);
    for (Diffusion &d : rgb_) d.carry = x0 == 0 || d.slots == nullptr ? 0 : d.slots[0];
    alpha_.carry = x0 == 0 || alpha_.slots == nullptr ? 0 : alpha_.slots[0];
    uint8 *out = im->pixels != nullptr
                     ? im->pixels + (im->height - 1 - j) * im->stride + x0 * bytesPerPixel
                     : nullptr;
    const int32 rowStart = off + (sj - y) * scansize;
    for (int32 k = x0; k < x1; ++k) {
      const int32 index = rowStart + (sourceOf(k, im->sourceWidth, im->width) - x);
      void *element = ArrayElementAddress(pixels, index);
      if (element == nullptr) return -1;
      const uint32 p =
          pixelSize == 8 ? *static_cast<uint8 *>(element) : *static_cast<uint32 *>(element);
      if (!convertPixel(k, j, p, out)) return -1;
      if (out != nullptr) out += bytesPerPixel;
    }
  }
  if (x0 > 0) {
    for (Diffusion &d : rgb_)
      if (d.slots != nullptr) d.slots[0] = static_cast<int16>(d.carry);
    if (alpha_.slots != nullptr) alpha_.slots[0] = static_cast<int16>(alpha_.carry);
  }
  NoteDelivery(im, x0, y0, x1, y1);
  return 1;
}

}  // namespace

int32 ConvertPixels(HObject *model, COLORREF, int32 x, int32 y, int32 w, int32 h, HArray *pixels,
                    int32 off, int32 pixelSize, int32 scansize, ImageBits *image) {
  if (x < 0 || y < 0 || w < 0 || h < 0 || w > image->sourceWidth - x || h > image->sourceHeight - y)
    return -1;
  if (pixelSize != 8 && pixelSize != 32) return -1;
  if (w == 0 || h == 0) return 0;
  int32 x0, x1, y0, y1;
  destinationSpan(x, w, image->sourceWidth, image->width, &x0, &x1);
  destinationSpan(y, h, image->sourceHeight, image->height, &y0, &y1);
  if (x1 <= x0 || y1 <= y0) return 0;
  EnsurePixelBitmap(image, model);
  if (image->pixels != nullptr && int64{x1 - x0} * image->pixelBits() / 8 > image->stride)
    return -1;
  ExecEnv *ee = EE();
  ColourSource colours;
  if (!colours.bind(ee, model)) return -1;
  Conversion conversion(image, colours, ee);
  return conversion.run(pixels, off, pixelSize, scansize, x, y, x0, x1, y0, y1);
}
