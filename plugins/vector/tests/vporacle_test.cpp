// The rasterizer and the stroke builder against an independent rasteriser:
// cairo draws the same polygons, curves and round-jointed strokes, and the
// pictures must agree within a small per-pixel tolerance (they sample
// differently), edge pixels included.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cvtest/needs.h"
#include "render_fixture.h"
#include "vptest.h"

namespace vp {
namespace {

// The Debian interpreter, which has cairo's and PIL's modules.
constexpr char kPython[] = "/usr/bin/python3";

bool OracleThere() {
  std::string check = std::string(kPython) + " -c 'import cairo, PIL.Image' >/dev/null 2>&1";
  return std::system(check.c_str()) == 0;
}

using Step = vprender::PathStep;

struct Shape {
  bool stroke;
  int rgba[4];
  bool evenOdd;  // fills
  double width;  // strokes, pixels
  std::vector<Step> path;
};

struct Scene {
  int width, height;
  std::vector<Shape> shapes;
};

struct Agreement {
  int worst = -1;
  int over = -1;
  double mean = -1;
};

// Our picture of the scene over white.
void Draw(const Scene &scene, bool aa, Surface &s) {
  vprender::RenderScene rs;
  for (const Shape &shape : scene.shapes) {
    FillLayer *fill = rs.SolidShape(shape.rgba[0], shape.rgba[1], shape.rgba[2], shape.rgba[3]);
    vprender::AddPath(rs, shape.path, fill, shape.evenOdd ? kCrossOneSided : kCrossWinding,
                      shape.stroke ? shape.width : 0, aa);
  }
  WideColor white = {255, 255, 255, 255};
  rs.Render(s, nullptr, aa, &white);
}

Agreement Compare(const Scene &scene, bool aa, int tolerance, const std::string &name) {
  Surface s;
  EXPECT_TRUE(vprender::MakeSurface(32, static_cast<uint16_t>(scene.width),
                                    static_cast<uint16_t>(scene.height), {0, 0, 0, 255}, s));
  Draw(scene, aa, s);
  std::string file = name;
  for (char &ch : file)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  std::string stem = vptest::TempPath(file);
  std::string png = stem + ".png", text = stem + ".scene", report = stem + ".report";
  EXPECT_TRUE(vprender::SaveSurfacePNG(s, png));
  SurfaceFree(s);
  {
    std::ofstream out(text);
    out << "size " << scene.width << " " << scene.height << "\nbackground 255 255 255\n";
    if (!aa) out << "aliased\n";
    for (const Shape &shape : scene.shapes) {
      out << (shape.stroke ? "stroke " : "fill ") << shape.rgba[0] << " " << shape.rgba[1] << " "
          << shape.rgba[2] << " " << shape.rgba[3] << " ";
      if (shape.stroke)
        out << shape.width << "\n";
      else
        out << (shape.evenOdd ? "evenodd" : "winding") << "\n";
      for (const Step &st : shape.path) {
        out << st.op;
        int n = st.op == 'Q' ? 4 : st.op == 'Z' ? 0 : 2;
        for (int i = 0; i < n; ++i) out << " " << st.a[i];
        out << "\n";
      }
      out << "end\n";
    }
  }
  std::string command = std::string(kPython) + " " + vptest::SourcePath("tests/rasteroracle.py") +
                        " " + text + " " + png + " " + std::to_string(tolerance) + " " + report +
                        " " + stem + "_cairo.png";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  vptest::OracleReport r = vptest::ReadOracleReport(report);
  EXPECT_EQ(r.width, scene.width) << name << ": our PNG decodes at its size";
  EXPECT_EQ(r.height, scene.height) << name;
  return {r.worst, r.over, r.mean};
}

Shape Fill(std::vector<Step> path, bool evenOdd, std::vector<int> rgba = {20, 30, 160, 255}) {
  return {false, {rgba[0], rgba[1], rgba[2], rgba[3]}, evenOdd, 0, std::move(path)};
}

Shape Stroke(std::vector<Step> path, double width, std::vector<int> rgba = {150, 20, 20, 255}) {
  return {true, {rgba[0], rgba[1], rgba[2], rgba[3]}, false, width, std::move(path)};
}

std::vector<Step> Polygon(std::vector<std::pair<double, double>> points) {
  std::vector<Step> path;
  for (size_t i = 0; i < points.size(); ++i)
    path.push_back({i == 0 ? 'M' : 'L', {points[i].first, points[i].second}});
  path.push_back({'Z', {}});
  return path;
}

struct Case {
  const char *name;
  Scene scene;
  int maxOver;         // pixels allowed beyond the tolerance
  double maxMean;      // mean difference allowed
  int maxWorst = 100;  // the largest difference allowed
};

// A few edge pixels in a hundred may differ by more than the tolerance
// (the rasterizer's coverage has 16 levels and its curves are stepped),
// none by a whole pixel's colour unless said.
constexpr int kTolerance = 40;

void Check(const Case &c, bool aa) {
  Agreement a = Compare(c.scene, aa, kTolerance, c.name);
  EXPECT_GE(a.worst, 0) << c.name;
  EXPECT_LE(a.over, c.maxOver) << c.name << " (largest difference " << a.worst << ")";
  EXPECT_LT(a.mean, c.maxMean) << c.name;
  EXPECT_LE(a.worst, c.maxWorst) << c.name;
}

// A five-pointed star in one stroke, and a blob of four curves.
std::vector<std::pair<double, double>> Star() {
  return {{40, 4}, {63, 70}, {5, 28}, {75, 28}, {17, 70}};
}
std::vector<Step> Blob() {
  return {{'M', {10, 40}},         {'Q', {10, 5, 45, 8}},  {'Q', {80, 12, 70, 45}},
          {'Q', {60, 78, 30, 70}}, {'Q', {2, 62, 10, 40}}, {'Z', {}}};
}

TEST(RasterOracle, AntialiasedPolygonsAndCurvesMatchCairo) {
  CVTEST_NEEDS(OracleThere(),
               "cairo and PIL for the Debian interpreter (python3-cairo, python3-pil)");
  std::vector<std::pair<double, double>> star = Star();
  std::vector<Step> blob = Blob();
  std::vector<Step> bulge = {{'M', {5, 10}}, {'Q', {120, 40, 5, 70}}, {'Z', {}}};
  Case cases[] = {
      {"triangle",
       {80, 80, {Fill(Polygon({{10.3, 5.6}, {72.8, 30.1}, {25.5, 74.2}}), true)}},
       30,
       2.0},
      {"thin sliver",
       {80, 80, {Fill(Polygon({{5, 5}, {75, 9}, {75, 11}, {5, 6}}), true)}},
       30,
       2.0},
      {"star even-odd", {80, 80, {Fill(Polygon(star), true)}}, 40, 2.0},
      {"star winding", {80, 80, {Fill(Polygon(star), false)}}, 40, 2.0},
      {"curved blob", {80, 80, {Fill(blob, false)}}, 40, 2.0},
      {"overshooting control", {80, 80, {Fill(bulge, true)}}, 60, 3.0},
      {"translucent overlap",
       {80,
        80,
        {Fill(Polygon({{5, 5}, {55, 8}, {50, 60}}), true, {200, 0, 0, 128}),
         Fill(Polygon({{25, 20}, {75, 30}, {30, 75}}), false, {0, 0, 200, 100})}},
       40,
       2.0},
  };
  for (const Case &c : cases) Check(c, true);
}

// Aliased, a pixel is in or out: the two may disagree only where an edge
// passes within rounding of a sample, a pixel or so per edge crossing.
TEST(RasterOracle, AliasedPolygonsAndCurvesMatchCairo) {
  CVTEST_NEEDS(OracleThere(),
               "cairo and PIL for the Debian interpreter (python3-cairo, python3-pil)");
  std::vector<std::pair<double, double>> star = Star();
  std::vector<Step> blob = Blob();
  Case cases[] = {
      {"aliased triangle",
       {80, 80, {Fill(Polygon({{10, 5}, {72, 30}, {25, 74}}), true)}},
       12,
       1.0,
       255},
      {"aliased star even-odd", {80, 80, {Fill(Polygon(star), true)}}, 20, 1.5, 255},
      {"aliased star winding", {80, 80, {Fill(Polygon(star), false)}}, 20, 1.5, 255},
      {"aliased blob", {80, 80, {Fill(blob, false)}}, 30, 2.0, 255},
  };
  for (const Case &c : cases) Check(c, false);
}

TEST(RasterOracle, StrokesMatchCairosRoundJoinsAndCaps) {
  CVTEST_NEEDS(OracleThere(),
               "cairo and PIL for the Debian interpreter (python3-cairo, python3-pil)");
  std::vector<Step> square = {
      {'M', {20, 20}}, {'L', {60, 20}}, {'L', {60, 60}}, {'L', {20, 60}}, {'L', {20, 20}}};
  std::vector<Step> open = {{'M', {15, 65}}, {'L', {35, 15}}, {'L', {50, 55}}, {'L', {70, 20}}};
  std::vector<Step> curve = {{'M', {10, 60}}, {'Q', {40, -10, 70, 60}}};
  Case cases[] = {
      {"closed square, wide", {80, 80, {Stroke(square, 9)}}, 40, 2.5},
      {"open zigzag, wide", {80, 80, {Stroke(open, 7)}}, 60, 2.5},
      {"curve, wide", {80, 80, {Stroke(curve, 6)}}, 60, 2.5},
      // The sharp turns of a narrow stroke: one pixel of the apex differs.
      {"open zigzag, 2 pixels", {80, 80, {Stroke(open, 2)}}, 60, 2.5, 160},
  };
  for (const Case &c : cases) Check(c, true);
}

}  // namespace
}  // namespace vp
