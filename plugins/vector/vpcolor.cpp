// vpcolor.cpp: colour transforms on colours, gradients and each other.
#include "vpcolor.h"

#include <algorithm>

namespace vp {

namespace {

// Applies colour transforms to solid colours and gradient stops, and folds one transform into
// another. ColorChannelApply and ColorChannelAdd do the arithmetic and clamp; the functions that
// take a whole transform look at its flags first and skip the work when they are 0. Code that
// writes multipliers or adders directly must therefore call ColorTransformUpdateFlags before the
// transform is used.
int clampChannel(int32_t v) { return v > 255 ? 255 : (v < 0 ? 0 : v); }

// The (multiplier, adder) pairs of a transform in one order.
struct Channel {
  int16_t ColorTransform::*mul;
  int16_t ColorTransform::*add;
};
constexpr Channel kChannels[] = {{&ColorTransform::mulA, &ColorTransform::addA},
                                 {&ColorTransform::mulR, &ColorTransform::addR},
                                 {&ColorTransform::mulG, &ColorTransform::addG},
                                 {&ColorTransform::mulB, &ColorTransform::addB}};

// With no multiplier in use every mul is 256, for which ColorChannelApply returns v + add as well,
// so the plain addition gives the same result with less work.
void applyTo(const ColorTransform &cx, WideColor &c) {
  if (cx.flags & kCxformMultiplies) {
    c.alpha = static_cast<uint16_t>(ColorChannelApply(c.alpha, cx.mulA, cx.addA));
    c.red = static_cast<uint16_t>(ColorChannelApply(c.red, cx.mulR, cx.addR));
    c.green = static_cast<uint16_t>(ColorChannelApply(c.green, cx.mulG, cx.addG));
    c.blue = static_cast<uint16_t>(ColorChannelApply(c.blue, cx.mulB, cx.addB));
  } else {
    c.alpha = static_cast<uint16_t>(ColorChannelAdd(c.alpha, cx.addA));
    c.red = static_cast<uint16_t>(ColorChannelAdd(c.red, cx.addR));
    c.green = static_cast<uint16_t>(ColorChannelAdd(c.green, cx.addG));
    c.blue = static_cast<uint16_t>(ColorChannelAdd(c.blue, cx.addB));
  }
}

}  // namespace

void ColorTransformIdentity(ColorTransform &cx) { cx = kIdentityCxform; }

void ColorTransformUpdateFlags(ColorTransform &cx) {
  bool multiplies = false;
  bool adds = false;
  for (const Channel &ch : kChannels) {
    multiplies = multiplies || cx.*ch.mul != 256;
    adds = adds || cx.*ch.add != 0;
  }
  cx.flags = static_cast<uint16_t>((multiplies ? kCxformMultiplies : 0) | (adds ? kCxformAdds : 0));
}

int ColorChannelApply(int v, int mul, int add) {
  // Halving the multiplier drops its lowest bit: v 200 with mul 255 gives 200 * 127 >> 7 = 198,
  // while mul 256 gives back 200.
  return clampChannel(add + ((static_cast<int32_t>(v) * (mul >> 1)) >> 7));
}

int ColorChannelAdd(int v, int add) { return clampChannel(v + add); }

void ColorTransformApplyColors(const ColorTransform &cx, WideColor *colors, int n) {
  if (cx.flags == 0) return;
  for (int i = 0; i < n; ++i) applyTo(cx, colors[i]);
}

void ColorTransformApplyGradient(const ColorTransform &cx, GradientRecord &gradient) {
  if (cx.flags == 0) return;
  // A count above the array size would run past the colours, so it is capped here.
  int stops = std::min<int>(gradient.count, kGradientStops);
  for (int i = 0; i < stops; ++i) {
    uint8_t *c = gradient.colors[i];
    c[0] = static_cast<uint8_t>(ColorChannelApply(c[0], cx.mulR, cx.addR));
    c[1] = static_cast<uint8_t>(ColorChannelApply(c[1], cx.mulG, cx.addG));
    c[2] = static_cast<uint8_t>(ColorChannelApply(c[2], cx.mulB, cx.addB));
    c[3] = static_cast<uint8_t>(ColorChannelApply(c[3], cx.mulA, cx.addA));
  }
}

void ColorTransformConcat(const ColorTransform &inner, ColorTransform &outer) {
  if (inner.flags == 0) return;
  if (outer.flags == 0) {
    outer = inner;
    return;
  }
  for (const Channel &ch : kChannels) {
    // Read before it is overwritten, because the inner adder is scaled by the outer multiplier:
    // inner add 40 under outer mul 128 and add 10 gives 10 + 20 = 30.
    int32_t mul = outer.*ch.mul;
    outer.*ch.add = static_cast<int16_t>(outer.*ch.add + ((mul * inner.*ch.add) >> 8));
    outer.*ch.mul = static_cast<int16_t>((mul * inner.*ch.mul) >> 8);
  }
  // Two transforms can cancel out, as multipliers 512 and 128 make 256, so the old flags cannot be
  // kept.
  ColorTransformUpdateFlags(outer);
}

bool ColorTransformEqual(const ColorTransform &a, const ColorTransform &b) { return a == b; }

}  // namespace vp
