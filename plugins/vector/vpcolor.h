/*
 * vpcolor.h: colours and colour transforms.
 *
 * A ColorTransform scales each channel by an 8.8 multiplier (256 = 1.0) and
 * then adds a value on the 0..255 scale; its flags say which half is in use
 * (bit 0 some multiplier differs from 256, bit 1 some adder from 0), and a
 * transform whose flags are 0 is the identity and is skipped.  Every
 * channel result is clamped to 0..255.  Products are formed wide enough
 * never to truncate before the shift.
 */
#ifndef VECPLAY_VPCOLOR_H
#define VECPLAY_VPCOLOR_H

#include <cstdint>

namespace vp {

constexpr uint16_t kCxformMultiplies = 0x01;  // some multiplier differs from 256
constexpr uint16_t kCxformAdds = 0x02;        // some adder differs from 0

struct ColorTransform {
  uint16_t flags;
  int16_t mulA;
  int16_t addA;
  int16_t mulR;
  int16_t addR;
  int16_t mulG;
  int16_t addG;
  int16_t mulB;
  int16_t addB;
  friend bool operator==(const ColorTransform &, const ColorTransform &) = default;
};

constexpr ColorTransform kIdentityCxform = {0, 256, 0, 256, 0, 256, 0, 256, 0};

// A colour of the fill records and colour lists: four 16-bit channels, in
// this order, each 0..255.
struct WideColor {
  uint16_t blue;
  uint16_t green;
  uint16_t red;
  uint16_t alpha;
  friend bool operator==(const WideColor &, const WideColor &) = default;
};

// A 32-bit packed colour: red | green << 8 | blue << 16 | alpha << 24.
constexpr uint32_t PackColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  return red | green << 8 | blue << 16 | static_cast<uint32_t>(alpha) << 24;
}

// The stops of a gradient fill: the record the fill layers keep and the
// colour transform works on.
constexpr int kGradientStops = 8;
struct GradientRecord {
  uint8_t count;                    // stops in use, at most kGradientStops
  uint8_t ratios[kGradientStops];   // 0..255 along the gradient
  uint8_t spare;
  uint8_t colors[kGradientStops][4];  // red, green, blue, alpha
};
static_assert(sizeof(GradientRecord) == 42, "the gradient record is 42 bytes");

void ColorTransformIdentity(ColorTransform &cx);
void ColorTransformUpdateFlags(ColorTransform &cx);
// add + ((v * (mul >> 1)) >> 7), clamped to 0..255.
int ColorChannelApply(int v, int mul, int add);
// v + add, clamped to 0..255.
int ColorChannelAdd(int v, int add);
// Applies cx to n colours in place (nothing when its flags are 0).
void ColorTransformApplyColors(const ColorTransform &cx, WideColor *colors, int n);
// Applies cx to the gradient's stops in place (nothing when its flags are 0).
void ColorTransformApplyGradient(const ColorTransform &cx, GradientRecord &gradient);
// outer becomes inner followed by outer.
void ColorTransformConcat(const ColorTransform &inner, ColorTransform &outer);
bool ColorTransformEqual(const ColorTransform &a, const ColorTransform &b);

}  // namespace vp

#endif
