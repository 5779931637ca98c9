// Colour transforms on channels, colour lists, gradients and each other.
#include <gtest/gtest.h>

#include "vpcolor.h"

namespace vp {
namespace {

ColorTransform Transform(int mulR, int addR, int mulG, int addG, int mulB, int addB, int mulA,
                         int addA) {
  ColorTransform cx = {0,
                       static_cast<int16_t>(mulA), static_cast<int16_t>(addA),
                       static_cast<int16_t>(mulR), static_cast<int16_t>(addR),
                       static_cast<int16_t>(mulG), static_cast<int16_t>(addG),
                       static_cast<int16_t>(mulB), static_cast<int16_t>(addB)};
  ColorTransformUpdateFlags(cx);
  return cx;
}

TEST(ColorChannels, ProductsAreWideAndResultsClamped) {
  const struct {
    int v, mul, add, want;
  } rows[] = {
      {200, 512, 0, 255},   // the product is not cut to 16 bits
      {100, -256, 255, 155},
      {255, 256, 0, 255},   {128, 128, 0, 64},    {10, 256, -20, 0},
      {1, 257, 0, 1},       // the multiplier's low bit is dropped
      {255, 0x7FFF, 0, 255}, {255, -0x8000, 0, 0},  {0, 256, 300, 255},
  };
  for (const auto &r : rows) EXPECT_EQ(ColorChannelApply(r.v, r.mul, r.add), r.want) << r.v << " " << r.mul;
  EXPECT_EQ(ColorChannelAdd(250, 10), 255);
  EXPECT_EQ(ColorChannelAdd(5, -10), 0);
  EXPECT_EQ(ColorChannelAdd(5, 10), 15);
}

TEST(ColorTransforms, FlagsSayWhichHalfIsInUse) {
  ColorTransform cx;
  ColorTransformIdentity(cx);
  EXPECT_EQ(cx, kIdentityCxform);
  EXPECT_EQ(Transform(256, 0, 256, 0, 256, 0, 256, 0).flags, 0);
  EXPECT_EQ(Transform(256, 0, 256, 0, 256, 0, 255, 0).flags, kCxformMultiplies);
  EXPECT_EQ(Transform(256, 0, 256, 1, 256, 0, 256, 0).flags, kCxformAdds);
  EXPECT_EQ(Transform(0, -1, 256, 0, 256, 0, 256, 0).flags, kCxformMultiplies | kCxformAdds);
  EXPECT_TRUE(ColorTransformEqual(Transform(1, 2, 3, 4, 5, 6, 7, 8), Transform(1, 2, 3, 4, 5, 6, 7, 8)));
  EXPECT_FALSE(ColorTransformEqual(Transform(1, 2, 3, 4, 5, 6, 7, 8), Transform(1, 2, 3, 4, 5, 6, 7, 9)));
}

TEST(ColorTransforms, ColourListsTakeEachChannelsPair) {
  WideColor colors[2] = {{10, 20, 30, 40}, {200, 150, 100, 255}};  // blue, green, red, alpha
  ColorTransformApplyColors(kIdentityCxform, colors, 2);
  EXPECT_EQ(colors[0], (WideColor{10, 20, 30, 40}));
  // Red halved, green plus 100, blue doubled, alpha minus 50.
  ColorTransformApplyColors(Transform(128, 0, 256, 100, 512, 0, 256, -50), colors, 2);
  EXPECT_EQ(colors[0], (WideColor{20, 120, 15, 0}));
  EXPECT_EQ(colors[1], (WideColor{255, 250, 50, 205}));
  // A transform that only adds leaves the multipliers out (here 0, unused).
  WideColor c = {10, 20, 30, 40};
  ColorTransform adds = {kCxformAdds, 0, 1, 0, 2, 0, 3, 0, 4};
  ColorTransformApplyColors(adds, &c, 1);
  EXPECT_EQ(c, (WideColor{14, 23, 32, 41}));
}

TEST(ColorTransforms, GradientsTakeTheirStopCountFromTheRecord) {
  GradientRecord g = {};
  g.count = 2;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) g.colors[i][k] = static_cast<uint8_t>(100 + k);
  ColorTransform redOnly = Transform(512, 0, 256, 0, 256, 0, 256, 0);
  ColorTransformApplyGradient(redOnly, g);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(g.colors[i][0], 200);  // red is the first byte
    EXPECT_EQ(g.colors[i][1], 101);
    EXPECT_EQ(g.colors[i][3], 103);
  }
  EXPECT_EQ(g.colors[2][0], 100);  // beyond the count: untouched
  GradientRecord same = g;
  ColorTransformApplyGradient(kIdentityCxform, g);
  EXPECT_EQ(g.colors[0][0], same.colors[0][0]);
}

TEST(ColorTransforms, ConcatenationAppliesInnerThenOuter) {
  ColorTransform inner = Transform(128, 10, 300, -20, 256, 0, 200, 5);
  ColorTransform outer = kIdentityCxform;
  ColorTransformConcat(inner, outer);
  EXPECT_EQ(outer, inner);  // an identity outer becomes a copy
  ColorTransform kept = Transform(64, 1, 256, 2, 512, 3, 256, 4);
  ColorTransform outer2 = kept;
  ColorTransformConcat(kIdentityCxform, outer2);
  EXPECT_EQ(outer2, kept);  // an identity inner changes nothing

  ColorTransform a = Transform(128, 40, 256, 0, 384, -30, 256, 0);
  ColorTransform b = Transform(512, -20, 128, 64, 256, 0, 192, 10);
  ColorTransform both = b;
  ColorTransformConcat(a, both);
  EXPECT_EQ(both.mulR, 256);         // 512 * 128 >> 8
  EXPECT_EQ(both.addR, -20 + 80);    // b's adder plus b's multiplier on a's adder
  EXPECT_EQ(both.mulB, 384);
  EXPECT_EQ(both.addB, -30);
  for (int v : {0, 17, 90, 200, 255}) {
    WideColor once = {static_cast<uint16_t>(v), static_cast<uint16_t>(v), static_cast<uint16_t>(v), 255};
    WideColor twice = once;
    ColorTransformApplyColors(both, &once, 1);
    ColorTransformApplyColors(a, &twice, 1);
    ColorTransformApplyColors(b, &twice, 1);
    // Equal unless the first step clamped a channel the second brings back.
    EXPECT_NEAR(once.red, twice.red, 1) << v;
    EXPECT_NEAR(once.green, twice.green, 1) << v;
    EXPECT_NEAR(once.alpha, twice.alpha, 1) << v;
  }
  ColorTransform wraps = Transform(256, 0x7000, 256, 0, 256, 0, 256, 0);
  ColorTransform big = Transform(0x7FFF, 0, 256, 0, 256, 0, 256, 0);
  ColorTransformConcat(wraps, big);
  EXPECT_EQ(big.addR, static_cast<int16_t>((0x7FFF * 0x7000) >> 8));  // 16-bit results wrap
}

}  // namespace
}  // namespace vp
