// The rasterizer against cairo's image surface: frames per second of the
// same scenes at 550 x 400 (many curved shapes, overlapping translucent
// fills, thick strokes), anti-aliased and not (Google Benchmark; reported,
// never checked, never run by CTest).  Our edges are built once, as the
// display list keeps an object's geometry until its transform changes;
// cairo takes its paths each frame, as it must.  With VECPLAY_BENCH_PNG
// set to a folder, both pictures are saved there as PNG files to look at.
#include <benchmark/benchmark.h>
#include <cairo/cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <random>
#include <vector>

#include "render_fixture.h"

namespace {

using namespace vp;

// Draws the same pseudo-random scenes with our rasterizer and with cairo and reports the frame
// rate of each. MakeScene produces plain shape lists in pixels, which BuildOurs turns into edges
// before timing starts, while Cairo replays them as path calls in every timed frame. Scenes
// registers the three kinds of scene with and without anti-aliasing for both benchmarks. The
// pictures are comparable only because both sides take their shapes from MakeScene and use the
// same size, white ground, winding rule and round strokes.
constexpr int kWidth = 550, kHeight = 400;

// A segment that starts where the previous one ended. The control point cx, cy counts only when
// curve is set.
struct Step {
  bool curve;
  double cx, cy, x, y;
};

// The colour is straight, 0 to 255 a channel, not premultiplied; each renderer converts it in its
// own way.
struct Shape {
  int rgba[4];
  double width;  // > 0: a stroke with round joins and caps, else a closed winding fill
  double x0, y0;
  std::vector<Step> steps;
};

enum SceneKind { kCurves, kTranslucent, kStrokes };

std::vector<Shape> MakeScene(SceneKind kind) {
  // The seed is fixed, so each call with the same kind returns the same shapes. Adding, removing
  // or reordering a draw changes all the shapes after it.
  std::mt19937 random(42);
  auto uniform = [&](double lo, double hi) {
    // The upper bound is never reached: a draw of 50000 between 20 and 530 gives 275.
    return lo + (hi - lo) * static_cast<double>(random() % 100000) / 100000.0;
  };
  std::vector<Shape> shapes;
  int count = kind == kCurves ? 300 : kind == kTranslucent ? 60 : 120;
  for (int i = 0; i < count; ++i) {
    Shape s{};
    // Alpha runs from 60 to 179 in the translucent scene. The other scenes make no draw here.
    int alpha = kind == kTranslucent ? 60 + static_cast<int>(random() % 120) : 255;
    s.rgba[0] = static_cast<int>(random() % 256);
    s.rgba[1] = static_cast<int>(random() % 256);
    s.rgba[2] = static_cast<int>(random() % 256);
    s.rgba[3] = alpha;
    double cx = uniform(20, kWidth - 20), cy = uniform(20, kHeight - 20);
    if (kind == kStrokes) {
      s.width = uniform(4, 12);
      s.x0 = cx;
      s.y0 = cy;
      for (int k = 0; k < 4; ++k) {
        // End points are kept 5 pixels inside the canvas; control points are not clamped.
        double x = std::clamp(cx + uniform(-60, 60), 5.0, kWidth - 5.0);
        double y = std::clamp(cy + uniform(-60, 60), 5.0, kHeight - 5.0);
        bool curve = k % 2 == 1;
        // The control point is the middle of the segment moved by up to 30 pixels each way.
        // Straight steps store one too, which neither renderer reads.
        s.steps.push_back(
            {curve, (cx + x) / 2 + uniform(-30, 30), (cy + y) / 2 + uniform(-30, 30), x, y});
        cx = x;
        cy = y;
      }
    } else {
      // A blob of four curves about a centre.
      double r = kind == kCurves ? uniform(8, 40) : uniform(60, 180);
      const double pi = 3.14159265358979;
      auto at = [&](double a, double scale) {
        return std::pair<double, double>{
            std::clamp(cx + std::cos(a) * r * scale, 1.0, kWidth - 1.0),
            std::clamp(cy + std::sin(a) * r * scale, 1.0, kHeight - 1.0)};
      };
      auto [x0, y0] = at(0, 1);
      s.x0 = x0;
      s.y0 = y0;
      for (int k = 1; k <= 4; ++k) {
        // Control points lie halfway between the anchors and outside the radius, anchors at or
        // inside it. For k = 1 the control is at 45 degrees and the anchor at 90.
        auto [qx, qy] = at((k - 0.5) * pi / 2, uniform(1.1, 1.6));
        auto [x, y] = at(k * pi / 2, uniform(0.7, 1.0));
        // The last curve must end exactly on the start point, since BuildOurs adds no closing line
        // and an open outline would not bound the fill.
        if (k == 4) {
          x = x0;
          y = y0;
        }
        s.steps.push_back({true, qx, qy, x, y});
      }
    }
    shapes.push_back(s);
  }
  return shapes;
}

void BuildOurs(const std::vector<Shape> &shapes, bool aa, vprender::RenderScene &scene) {
  for (const Shape &s : shapes) {
    // SolidShape also begins a new shape, and the AddPath call below puts its edges there, so the
    // two must stay in this order.
    FillLayer *fill = scene.SolidShape(s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]);
    std::vector<vprender::PathStep> path = {{'M', {s.x0, s.y0}}};
    for (const Step &st : s.steps) {
      if (st.curve)
        path.push_back({'Q', {st.cx, st.cy, st.x, st.y}});
      else
        path.push_back({'L', {st.x, st.y}});
    }
    vprender::AddPath(scene, path, fill, kCrossWinding, s.width, aa);
  }
}

void Ours(benchmark::State &state) {
  auto kind = static_cast<SceneKind>(state.range(0));
  bool aa = state.range(1) != 0;
  vprender::RenderScene scene;
  BuildOurs(MakeScene(kind), aa, scene);
  Surface s;
  vprender::MakeSurface(32, kWidth, kHeight, {255, 255, 255, 255}, s);
  WideColor white = {255, 255, 255, 255};
  // The white background is painted in each pass; otherwise translucent fills would build up from
  // frame to frame.
  for (auto _ : state) scene.Render(s, nullptr, aa, &white);
  // Saving happens after the timed loop, from the pixels the last frame left.
  if (const char *folder = std::getenv("VECPLAY_BENCH_PNG"))
    vprender::SaveSurfacePNG(
        s, std::string(folder) + "/ours" + std::to_string(kind) + (aa ? "-aa" : "") + ".png");
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  SurfaceFree(s);
}

void Cairo(benchmark::State &state) {
  auto kind = static_cast<SceneKind>(state.range(0));
  bool aa = state.range(1) != 0;
  std::vector<Shape> shapes = MakeScene(kind);
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t *cr = cairo_create(surface);
  cairo_set_antialias(cr, aa ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const Shape &s : shapes) {
      cairo_move_to(cr, s.x0, s.y0);
      double x = s.x0, y = s.y0;
      for (const Step &st : s.steps) {
        if (st.curve) {
          // Cairo has only cubic curves. A quadratic becomes an equal cubic when each control
          // point lies two thirds of the way from its end point to the quadratic's control: from 0
          // to 60 with control 30, they are 20 and 40.
          cairo_curve_to(cr, x + 2.0 / 3 * (st.cx - x), y + 2.0 / 3 * (st.cy - y),
                         st.x + 2.0 / 3 * (st.cx - st.x), st.y + 2.0 / 3 * (st.cy - st.y), st.x,
                         st.y);
        } else {
          cairo_line_to(cr, st.x, st.y);
        }
        // The conversion above needs the start of the next segment, so the current point is
        // tracked here.
        x = st.x;
        y = st.y;
      }
      cairo_set_source_rgba(cr, s.rgba[0] / 255.0, s.rgba[1] / 255.0, s.rgba[2] / 255.0,
                            s.rgba[3] / 255.0);
      // Both branches consume the path, so the next shape starts with an empty one.
      if (s.width > 0) {
        cairo_set_line_width(cr, s.width);
        cairo_stroke(cr);
      } else {
        cairo_close_path(cr);
        cairo_fill(cr);
      }
    }
    // Cairo requires a flush before the pixel memory is read directly; it also finishes pending
    // drawing inside the timed frame.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (const char *folder = std::getenv("VECPLAY_BENCH_PNG")) {
    std::string path =
        std::string(folder) + "/cairo" + std::to_string(kind) + (aa ? "-aa" : "") + ".png";
    cairo_surface_write_to_png(surface, path.c_str());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void Scenes(benchmark::internal::Benchmark *b) {
  b->ArgNames({"scene", "aa"});
  // Three scenes, each with anti-aliasing off and on, give six runs for each renderer.
  for (int kind : {kCurves, kTranslucent, kStrokes})
    for (int aa : {0, 1}) b->Args({kind, aa});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(Ours)->Apply(Scenes);
BENCHMARK(Cairo)->Apply(Scenes);

}  // namespace
