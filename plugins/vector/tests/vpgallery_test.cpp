// The gallery movie drawn through the display list at every surface depth
// (PNGs that PIL reads back), and its plain pieces against cairo drawing
// the same scene, anti-aliased, at 24 and 32 bits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "cvtest/needs.h"
#include "gallery_fixture.h"
#include "movie_fixture.h"
#include "render_fixture.h"
#include "vpdisplay.h"
#include "vptest.h"

namespace vp {
namespace {

// The Debian interpreter, which has cairo's and PIL's modules.
constexpr char kPython[] = "/usr/bin/python3";

bool PilThere() {
  // The exit status of a bare import tells whether the module is installed; its output is
  // discarded to keep the test log short.
  return std::system((std::string(kPython) + " -c 'import PIL.Image' >/dev/null 2>&1").c_str()) == 0;
}

bool OracleThere() {
  return std::system((std::string(kPython) + " -c 'import cairo, PIL.Image' >/dev/null 2>&1").c_str()) ==
         0;
}

// What PIL makes of a PNG: its size and how many colours it has.
struct Decoded {
  // The -1 values stay in place when decoding fails, so the size checks fail as well, with no
  // separate error path.
  int width = -1, height = -1, colors = -1;
};

Decoded Decode(const std::string &png) {
  std::string out = png + ".txt";
  // The script loads the whole picture, so a damaged file makes it fail, then prints the width,
  // the height and the number of distinct RGB colours for the stream below to read.
  std::string command = std::string(kPython) +
                        " -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]);"
                        " im.load(); print(im.size[0], im.size[1], len(set(im.convert(\"RGB\").getdata())))' " +
                        png + " >" + out;
  Decoded d;
  if (std::system(command.c_str()) != 0) return d;
  std::ifstream in(out);
  in >> d.width >> d.height >> d.colors;
  return d;
}

TEST(Gallery, EverySurfaceDepthDrawsAPictureThatPILReads) {
  CVTEST_NEEDS(PilThere(), "PIL for the Debian interpreter (python3-pil)");
  vpgallery::Options o;
  // Built once and shared by all 14 renderings, seven surface formats each with and without
  // anti-aliasing.
  zrv::ByteVector movie = vpgallery::GalleryMovie(o).bytes();
  struct Depth {
    uint16_t bits;
    uint16_t code;
    // A lower bound: a blank picture has a single colour and fails at each depth. One bit can show
    // no more than the 2 asked for here.
    int minColors;
  } depths[] = {{1, 0xFFFF, 2},       {4, 0xFFFF, 4},  {8, 0xFFFF, 12}, {16, kDepth555, 24},
                {16, kDepth565, 24},  {24, 0xFFFF, 24}, {32, 0xFFFF, 24}};
  for (const Depth &d : depths) {
    for (bool antialias : {false, true}) {
      // Depth, code and anti-aliasing all go into the name, so the two 16-bit formats do not
      // overwrite each other's pictures.
      std::string name = std::to_string(d.bits) + "_" + std::to_string(d.code) +
                         (antialias ? "_aa" : "");
      std::string png = vptest::TempPath("gallery_" + name) + ".png";
      // Stops the test on a failed rendering, so that Decode is not run on a picture that was not
      // written.
      ASSERT_EQ(vprender::RenderMovieFrame(movie, 0, d.bits, static_cast<uint16_t>(o.width),
                                           static_cast<uint16_t>(o.height), antialias, png, d.code),
                0)
          << name;
      Decoded got = Decode(png);
      EXPECT_EQ(got.width, o.width) << name;
      EXPECT_EQ(got.height, o.height) << name;
      EXPECT_GE(got.colors, d.minColors) << name;
    }
  }
}

TEST(Gallery, TheFullGalleryShowsItsGradientsBitmapFallbackTextAndMask) {
  vpgallery::Options o;
  vprender::MovieStage stage;
  ASSERT_EQ(stage.Load(vpgallery::GalleryMovie(o).bytes()), 0);
  ASSERT_TRUE(stage.Show(32, static_cast<uint16_t>(o.width), static_cast<uint16_t>(o.height), false));
  // The order matters: the movie is loaded, the surface made, the frame chosen and then rendered.
  // Only after that do the pixels read below hold the picture.
  stage.GotoFrame(0);
  stage.Render();
  auto at = [&](int x, int y) { return vprender::SurfacePixel(stage.surface(), x, y); };
  WideColor bitmap = at(135, 62);
  // The order of the values is not red first: {0, 0, 255, 255} stands for red here.
  EXPECT_EQ(bitmap, (WideColor{0, 0, 255, 255})) << "a bitmap without bits is red";
  WideColor left = at(5, 66), right = at(33, 66);
  // Both samples lie on row 66, near the ends of the gradient and not on its end colours, hence
  // limits in place of exact values.
  EXPECT_GT(left.red, 200);
  EXPECT_LT(left.blue, 60);
  EXPECT_GT(right.blue, 200) << "the linear gradient runs from red to blue";
  EXPECT_LT(at(127, 107).red, 60) << "the text's first glyph";
  EXPECT_EQ(at(134, 107), (WideColor{255, 255, 255, 255})) << "its empty glyph";
  EXPECT_LT(at(140, 107).red, 60) << "the third";
  EXPECT_GT(at(140, 30).red, 200) << "the masked gradient inside the circle";
  EXPECT_EQ(at(152, 22), (WideColor{255, 255, 255, 255})) << "and nothing outside it";
}

vptest::OracleReport CompareWithCairo(uint16_t bits, const vpgallery::Options &o, const std::string &name) {
  std::string stem = vptest::TempPath(name);
  std::string png = stem + ".png", scene = stem + ".scene", report = stem + ".report";
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns a report.
  EXPECT_EQ(vprender::RenderMovieFrame(vpgallery::GalleryMovie(o).bytes(), 0, bits,
                                       static_cast<uint16_t>(o.width),
                                       static_cast<uint16_t>(o.height), true, png),
            0);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // scene file before the script reads it.
  std::ofstream(scene) << vpgallery::GalleryScene(o, false);
  // The arguments are the scene, our picture, the tolerance 40 for a pixel, the report to write
  // and the path for cairo's own picture, which is there to look at when the comparison fails.
  std::string command = std::string(kPython) + " " + vptest::SourcePath("tests/rasteroracle.py") +
                        " " + scene + " " + png + " 40 " + report + " " + stem + "_cairo.png";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return vptest::ReadOracleReport(report);
}

// Edge pixels may differ beyond the tolerance where the two sample
// differently (the rasterizer's coverage has 16 levels and its curves are
// stepped): a few per piece.
TEST(Gallery, AntialiasedItMatchesCairoDrawingTheSameScene) {
  CVTEST_NEEDS(OracleThere(), "cairo and PIL for the Debian interpreter (python3-cairo, python3-pil)");
  vpgallery::Options o;
  // Keeps the movie to the plain pieces, the ones cairo is given to draw too.
  o.full = false;
  for (uint16_t bits : {24, 32}) {
    vptest::OracleReport a = CompareWithCairo(bits, o, "gallery_cairo_" + std::to_string(bits));
    EXPECT_EQ(a.width, o.width) << bits;
    EXPECT_EQ(a.height, o.height) << bits;
    EXPECT_GE(a.worst, 0) << bits;
    EXPECT_LE(a.over, 120) << bits << " bits, largest difference " << a.worst;
    // The mean catches what the count cannot: a difference of 10 over the whole picture stays
    // under the tolerance at every pixel but fails here.
    EXPECT_LT(a.mean, 1.5) << bits;
  }
}

}  // namespace
}  // namespace vp
