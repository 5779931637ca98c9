// Graphics contexts drawn through Java WGraphics objects onto a window of
// the stand-in (the peer's native half a test peer over a plain window)
// and onto a memory bitmap, read back as pixels.  A failing drawing case
// saves the window as a PNG beside the build.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "awt_fixture.h"
#include "awtdc.h"
#include "awtgraphics.h"
#include "awtimage.h"
#include "awtintl.h"
#include "awtpeer.h"
#include "beanui16/awtfont.h"
#include "beanui16/awtgraphics.h"
#include "beanui16/awtlib.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvobject.h"
#include "beanvm16/jvstring.h"
#include "win16/gdi.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/gdiinspect.h"
#include "win16/gdirgn.h"
#include "win16/harness.h"
#include "win16/paint.h"
#include "win16/window.h"

using namespace tk;

namespace {

// Draws through Java graphics objects and compares the pixels that come out with those expected.
// The table of figures goes through runCases, which paints a shared canvas, draws with a new
// context and hands the canvas to mismatches for a pixel-by-pixel verdict. The other tests work on
// a Canvas themselves, through Java methods with call, or through the natives directly where a
// pending exception or a returned width is what they look at. The toolkit must be up before a
// Canvas is made, and contexts are disposed by the test that made them.
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kRed = 0xFF0000;
constexpr DWORD kGrey = 0xC0C0C0;  // a canvas's background without a colour of its own
// The size of the canvas and of the area mismatches scans. Coordinates in the cases are chosen to
// fall inside 64 by 48, since a pixel beyond that is not looked at.
constexpr INT16 kWidth = 64, kHeight = 48;

// A bare popup has no caption or border, so its client area is the whole rectangle given, in
// screen coordinates. The caller destroys it.
HWND plainWindow(INT16 x, INT16 y, INT16 width, INT16 height) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "GraphicsTestWindow";
  RegisterClass(&wc);  // refused once it is there, which serves as well
  HWND hwnd = CreateWindow("GraphicsTestWindow", "", WS_POPUP | WS_VISIBLE, x, y, width, height, 0,
                           0, 0, nullptr);
  // Takes away the new window's pending paint, so that no later WM_PAINT is owed to it.
  ValidateRect(hwnd, nullptr);
  return hwnd;
}

// Takes the colour as 0xRRGGBB, the order of the constants above, while a COLORREF keeps red in
// its low byte. The three parts are therefore taken out singly: 0xFF0000 gives 255, 0, 0. FillRect
// leaves out the right and bottom edges of the area.
void fillWindow(HWND hwnd, const RECT &area, DWORD rgb) {
  HDC dc = GetDC(hwnd);
  HBRUSH brush = CreateSolidBrush(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
  FillRect(dc, &area, brush);
  DeleteObject(brush);
  ReleaseDC(hwnd, dc);
}

HObject *colour(int r, int g, int b) { return New("java/awt/Color", "(III)", r, g, b); }

// The 0 is the plain style; face and size are what the tests vary.
HObject *font(const char *face, int32 size) {
  return New("java/awt/Font", "(Ljava/lang/String;II)",
             makeJavaString(face, static_cast<uint16>(strlen(face))), 0, size);
}

// The length goes along as a 16-bit count, so text must stay at or below 65,535 characters. The
// longest used here has 60,000.
Hjava_lang_String *javaString(const std::string &text) {
  return makeJavaString(text.data(), static_cast<uint16>(text.size()));
}

// Calls a void method of the Java object; false (with the reason in the
// test's output) when it threw.
bool call(HObject *object, const char *method, const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  do_execute_java_method_vararg(Env(), object, method, signature, nullptr, PR_FALSE, args, nullptr,
                                PR_FALSE);
  va_end(args);
  if (!exceptionOccurred(Env())) return true;
  ADD_FAILURE() << method << " threw " << PendingClass(Env());
  // Cleared once its class is reported, so that a later check sees an exception of its own making.
  // A test that expects an exception calls the native directly instead, because this helper would
  // count it as a failure.
  exceptionClear(Env());
  return false;
}

// A Java canvas in a host container at a screen point, its peer made as
// adding it makes one.
struct Canvas {
  explicit Canvas(INT16 x = 0, INT16 y = 0)
      : host(MakeHost(x, y, kWidth, kHeight)),
        component(AddCanvas(host, "graphics", 0, 0, kWidth, kHeight)),
        javaPeer(static_cast<JavaComponentFields *>(component->body)->peer),
        window(WindowOf(component)) {
    // Has a pending WM_PAINT handled now. Left until later, the canvas's own painting could cover
    // what a test has drawn.
    UpdateWindow(window);  // the canvas's own first painting
    paint(kWhite);
  }
  // A test may have called removeNotify already, as the one about a context outliving its peer
  // does, so this call has to bear being the second. The component goes before the host that
  // contains it.
  ~Canvas() {
    call(component, "removeNotify", "()V");
    host.peer->dispose();
  }
  void paint(DWORD rgb) const { fillWindow(window, RECT{0, 0, kWidth, kHeight}, rgb); }
  DWORD at(INT16 x, INT16 y) const { return w16h_WindowPixel(window, x, y); }
  // Makes a new Java context at each call, with its own colour, clip and translation. The caller
  // disposes of it.
  HObject *graphics() const {
    return New("basis/awt/windows/WGraphics", "(Lbasis/awt/windows/WComponentPeer;)", javaPeer);
  }
  // Records a failure of its own just to get the path into the output, so call it only for a case
  // that has already failed.
  void save(const std::string &name) const {
    const std::string path = std::string(CV_BINARY_DIR) + "/graphics-" + name + ".png";
    w16h_SaveWindowPNG(window, path.c_str());
    ADD_FAILURE() << "saved " << path;
  }

  // The order of these four fields matters, since members are initialised in the order of
  // declaration: the component is added to the host, and the Java peer and the window are then
  // read from the component.
  Host host;
  HObject *component;
  // Kept here because a test still needs the Java peer after removeNotify, to see that its native
  // half is gone.
  HObject *javaPeer;
  HWND window;
};

// Graphics.create(): a context sharing the original's wrapper.
HObject *copyOf(HObject *g) {
  return reinterpret_cast<HObject *>(
      execute_java_dynamic_method(Env(), g, "create", "()Ljava/awt/Graphics;"));
}

// The class of the pending exception ("" for none), cleared.
std::string takePending() {
  const std::string pending = exceptionOccurred(Env()) ? PendingClass(Env()) : "";
  exceptionClear(Env());
  return pending;
}

// Tells three outcomes apart: an empty string when nothing was pending, "(none)" for an exception
// without a message, and otherwise the message itself.
std::string takePendingMessage() {
  if (!exceptionOccurred(Env())) return "";
  // The exception object is saved before clearing, because getMessage is itself a Java call and
  // should run with nothing pending.
  HObject *thrown = Env()->exception;
  exceptionClear(Env());
  auto *message = reinterpret_cast<HObject *>(
      execute_java_dynamic_method(Env(), thrown, "getMessage", "()Ljava/lang/String;"));
  return message != nullptr ? StringText(message) : "(none)";
}

// Right and bottom edges are outside, as in GDI, so {10, 10, 11, 11} is the single pixel (10, 10).
// An empty list contains no point.
bool inside(const std::vector<RECT> &areas, INT16 x, INT16 y) {
  for (const RECT &r : areas)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

// What a drawing must leave: `ink` inside the areas of `exact` (every
// pixel) and of `within` (the points of `inked`), `ground` everywhere else,
// and `ground` at the points of `clear`.
struct Expectation {
  // Where an area of this list overlaps one of the next, this one decides. With all four lists
  // empty the whole canvas has to be ground, which is how a case says that nothing may be drawn.
  std::vector<RECT> exact;
  // Areas where ink is allowed but not required, for curves and slanted edges whose exact pixels
  // are not laid down. Pixels here are judged only at the points of the two lists that follow.
  std::vector<RECT> within;
  std::vector<POINT> inked;
  std::vector<POINT> clear;
  DWORD ink = kRed;
  // Also the colour runCases paints the canvas with before the drawing.
  DWORD ground = kWhite;
};

// The pixels of the canvas that break the expectation, as text.
std::string mismatches(const Canvas &canvas, const Expectation &e) {
  std::string out;
  int shown = 0;
  auto report = [&](INT16 x, INT16 y, const char *why) {
    // The counter goes on past the six mismatches that are written out, so the total added at the
    // end covers them all.
    if (++shown <= 6) out += "(" + std::to_string(x) + "," + std::to_string(y) + ") " + why + "; ";
  };
  for (INT16 y = 0; y < kHeight; ++y)
    for (INT16 x = 0; x < kWidth; ++x) {
      const DWORD p = canvas.at(x, y);
      // Three kinds of pixel: one in an exact area must be ink, one outside both lists must be
      // ground, and one in a within area alone passes unjudged until the point lists below.
      if (inside(e.exact, x, y)) {
        if (p != e.ink) report(x, y, "not inked");
      } else if (!inside(e.within, x, y) && p != e.ground) {
        report(x, y, "inked outside");
      }
    }
  for (const POINT &p : e.inked)
    if (canvas.at(p.x, p.y) != e.ink) report(p.x, p.y, "not inked");
  for (const POINT &p : e.clear)
    if (canvas.at(p.x, p.y) != e.ground) report(p.x, p.y, "inked");
  if (shown > 6) out += std::to_string(shown) + " in all";
  return out;
}

struct DrawingCase {
  // Becomes part of the PNG's file name when the case fails, so it must hold characters a file
  // name may have.
  const char *name;
  std::function<void(HObject *g)> draw;
  Expectation expect;
};

// Outline rectangles of one pixel: the frame of [l, r) x [t, b).
std::vector<RECT> frame(INT16 l, INT16 t, INT16 r, INT16 b) {
  // Top, bottom, left and right strips. They overlap at the corners, which does no harm as a point
  // need only be in one of them. For drawRect at 10, 10 with 4 by 3 the frame is called with 15
  // and 14, one more than x + w and y + h.
  return {{l, t, r, static_cast<INT16>(t + 1)},
          {l, static_cast<INT16>(b - 1), r, b},
          {l, t, static_cast<INT16>(l + 1), b},
          {static_cast<INT16>(r - 1), t, r, b}};
}

HArray *intArray(const std::vector<int32> &values) {
  HArray *a = ArrayAlloc(T_INT, static_cast<int32>(values.size()));
  for (size_t i = 0; i < values.size(); ++i)
    *static_cast<int32 *>(ArrayElementAddress(a, static_cast<int32>(i))) = values[i];
  return a;
}

HArray *charArray(const std::string &text) {
  HArray *a = ArrayAlloc(T_CHAR, static_cast<int32>(text.size()));
  // Goes through unsigned char so that a byte above 0x7F is not sign-extended: 0xE9 becomes the
  // character 0x00E9 and not 0xFFE9.
  for (size_t i = 0; i < text.size(); ++i)
    *static_cast<unicode *>(ArrayElementAddress(a, static_cast<int32>(i))) =
        static_cast<unsigned char>(text[i]);
  return a;
}

HArray *byteArray(const std::string &text) {
  HArray *a = ArrayAlloc(T_BYTE, static_cast<int32>(text.size()));
  for (size_t i = 0; i < text.size(); ++i)
    *static_cast<char *>(ArrayElementAddress(a, static_cast<int32>(i))) = text[i];
  return a;
}

// The canvas is shared by the cases but each gets a new context, so a translation or clip set by
// one case does not reach the next. The canvas is repainted first for the same reason.
void runCases(const std::vector<DrawingCase> &cases) {
  JavaToolkit();
  Canvas canvas;
  for (const DrawingCase &c : cases) {
    canvas.paint(c.expect.ground);
    HObject *g = canvas.graphics();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(call(g, "setColor", "(Ljava/awt/Color;)V", colour(255, 0, 0)));
    c.draw(g);
    EXPECT_EQ(takePending(), "") << c.name;
    const std::string wrong = mismatches(canvas, c.expect);
    EXPECT_EQ(wrong, "") << c.name;
    // Saved at once, because the next case paints over the picture.
    if (!wrong.empty()) canvas.save(c.name);
    call(g, "dispose", "()V");
  }
}

}  // namespace

TEST(Graphics, FiguresCoverTheirPixelsWithTheCorrections) {
  // The braces of an expectation fill exact, within, inked, clear, ink and ground in that order.
  // An outline covers one pixel more than its width and height: drawRect of 0 by 0 marks one
  // pixel, and 4 by 3 at 10, 10 reaches column 14 and row 13. A filled rectangle of the same
  // numbers stops at column 13 and row 12.
  runCases({
      {"drawRect-0x0",
       [](HObject *g) { call(g, "drawRect", "(IIII)V", 10, 10, 0, 0); },
       {{{10, 10, 11, 11}}}},
      {"drawRect-outline",
       [](HObject *g) { call(g, "drawRect", "(IIII)V", 10, 10, 4, 3); },
       {frame(10, 10, 15, 14)}},
      {"drawRect-negative", [](HObject *g) { call(g, "drawRect", "(IIII)V", 10, 10, -1, 3); }, {}},
      {"fillRect-w-by-h",
       [](HObject *g) { call(g, "fillRect", "(IIII)V", 10, 10, 4, 3); },
       {{{10, 10, 14, 13}}}},
      {"fillRect-zero",
       [](HObject *g) {
         // Zero width and zero height are tried apart, since either alone must be enough to draw
         // nothing.
         call(g, "fillRect", "(IIII)V", 10, 10, 0, 5);
         call(g, "fillRect", "(IIII)V", 10, 10, 5, 0);
       },
       {}},
      {"clearRect-w+1-by-h+1",
       [](HObject *g) {
         // Red is the ground here and the canvas's grey is the ink. Clearing 4 by 3 at 10, 10 has
         // to reach columns 10 to 14 and rows 10 to 13, while the width of 0 at 30, 30 must leave
         // the red alone, without the extra pixel.
         call(g, "fillRect", "(IIII)V", 0, 0, kWidth, kHeight);
         call(g, "clearRect", "(IIII)V", 10, 10, 4, 3);
         call(g, "clearRect", "(IIII)V", 30, 30, 0, 3);
       },
       {{{10, 10, 15, 14}}, {}, {}, {}, kGrey, kRed}},
      {"line-to-itself",
       [](HObject *g) { call(g, "drawLine", "(IIII)V", 20, 20, 20, 20); },
       {{{20, 20, 21, 21}}}},
      {"line-with-its-end",
       [](HObject *g) {
         // The same length drawn rightwards and leftwards: both ends are inked either way, giving
         // columns 10 to 14 and 20 to 24. GDI's LineTo leaves its end point out, so the end needs
         // care in both directions.
         call(g, "drawLine", "(IIII)V", 10, 12, 14, 12);
         call(g, "drawLine", "(IIII)V", 24, 12, 20, 12);
       },
       {{{10, 12, 15, 13}, {20, 12, 25, 13}}}},
      {"translated-fillRect",
       [](HObject *g) {
         call(g, "translate", "(II)V", 10, 20);
         call(g, "fillRect", "(IIII)V", 0, 0, 5, 5);
       },
       {{{10, 20, 15, 25}}}},
      {"clipped-fillRect",
       [](HObject *g) {
         // The clip ends before column 12, so of the columns 10 to 19 just 10 and 11 are left.
         call(g, "clipRect", "(IIII)V", 0, 0, 12, 30);
         call(g, "fillRect", "(IIII)V", 10, 10, 10, 5);
       },
       {{{10, 10, 12, 15}}}},
      {"zero-width-clip",
       [](HObject *g) {
         // An empty clip must count as a clip that lets nothing through, not as no clip. The
         // larger clip that follows is intersected with it and so cannot open it again.
         call(g, "clipRect", "(IIII)V", 5, 5, 0, 10);
         call(g, "fillRect", "(IIII)V", 0, 0, 30, 30);
         call(g, "clipRect", "(IIII)V", 0, 0, 40, 40);
         call(g, "drawLine", "(IIII)V", 5, 5, 5, 5);
       },
       {}},
      {"fillOval-inside-its-box",
       [](HObject *g) { call(g, "fillOval", "(IIII)V", 10, 10, 8, 6); },
       {{},
        {{10, 10, 18, 16}},
        {{14, 13}, {10, 13}, {17, 13}, {14, 10}, {14, 15}},
        {{10, 10}, {17, 15}}}},
      {"drawOval-outline",
       [](HObject *g) { call(g, "drawOval", "(IIII)V", 10, 10, 8, 6); },
       {{}, {{10, 10, 19, 17}}, {{10, 13}, {18, 13}, {14, 10}, {14, 16}}, {{14, 13}, {10, 10}}}},
      {"roundRect-corners",
       [](HObject *g) {
         // The filled shape spans columns 10 to 29 and the outline columns 40 to 60, one more than
         // its width. That is why the far corners expected to be bare are (29, 19) for the first
         // and (60, 20) for the second.
         call(g, "fillRoundRect", "(IIIIII)V", 10, 10, 20, 10, 8, 8);
         call(g, "drawRoundRect", "(IIIIII)V", 40, 10, 20, 10, 8, 8);
       },
       {{},
        {{10, 10, 30, 20}, {40, 10, 61, 21}},
        {{20, 15}, {10, 15}, {20, 10}, {40, 15}, {50, 10}, {60, 15}},
        {{10, 10}, {29, 19}, {40, 10}, {60, 20}, {50, 15}}}},
      {"fillArc-negative-extent",
       [](HObject *g) { call(g, "fillArc", "(IIIIII)V", 10, 10, 20, 20, 0, -90); },
       {{}, {{10, 10, 30, 30}}, {{25, 25}, {21, 28}, {28, 21}}, {{15, 15}, {25, 15}, {15, 25}}}},
      {"polygon-outline-open",
       [](HObject *g) {
         // Two segments, (10, 10) to (20, 10) and on to (10, 20). No third one leads back to the
         // start, so (10, 15) stays white, and so does the last point (10, 20) itself.
         call(g, "drawPolygon", "([I[II)V", intArray({10, 20, 10}), intArray({10, 10, 20}), 3);
       },
       {{{10, 10, 21, 11}},
        {{10, 10, 21, 21}},
        {{15, 15}, {11, 19}},
        {{10, 20}, {10, 15}, {12, 12}}}},
      {"polygon-filled",
       [](HObject *g) {
         // The slanted edge runs along x + y = 30. Points with a smaller sum, such as (12, 14),
         // are filled, and (16, 16) with a sum of 32 is not.
         call(g, "fillPolygon", "([I[II)V", intArray({10, 20, 10}), intArray({10, 10, 20}), 3);
       },
       {{}, {{10, 10, 20, 20}}, {{11, 11}, {12, 14}, {15, 11}}, {{19, 19}, {16, 16}}}},
      {"polygon-of-no-points",
       [](HObject *g) {
         // The arrays are good and the count alone is 0 or negative: nothing is drawn and nothing
         // thrown.
         call(g, "fillPolygon", "([I[II)V", intArray({10, 20, 10}), intArray({10, 10, 20}), 0);
         call(g, "drawPolygon", "([I[II)V", intArray({10, 20, 10}), intArray({10, 10, 20}), -1);
       },
       {}},
  });
}

TEST(Graphics, ArcsWithANegativeExtentDrawTheSameQuarterAsThePositiveForm) {
  JavaToolkit();
  Canvas a, b(0, 100);  // apart, since pixels are read from the screen
  // An arc from s over a negative extent e is the arc from s + e over -e. For 45 and -30 that
  // gives 15 and 30, the last pair.
  const struct {
    int32 start, extent;
    int32 otherStart, otherExtent;
  } cases[] = {{0, -90, -90, 90}, {90, -180, -90, 180}, {45, -30, 15, 30}};
  for (const auto &c : cases) {
    a.paint(kWhite);
    b.paint(kWhite);
    HObject *ga = a.graphics(), *gb = b.graphics();
    call(ga, "drawArc", "(IIIIII)V", 10, 10, 30, 20, c.start, c.extent);
    call(gb, "drawArc", "(IIIIII)V", 10, 10, 30, 20, c.otherStart, c.otherExtent);
    int inked = 0, differing = 0;
    for (INT16 y = 0; y < kHeight; ++y)
      for (INT16 x = 0; x < kWidth; ++x) {
        // Counts ink as well as differences, since two canvases left blank would also agree.
        if (a.at(x, y) != kWhite) ++inked;
        if (a.at(x, y) != b.at(x, y)) ++differing;
      }
    EXPECT_GE(inked, 4) << c.start << " " << c.extent;
    EXPECT_EQ(differing, 0) << c.start << " " << c.extent;
    if (differing != 0) a.save("arc");
    call(ga, "dispose", "()V");
    call(gb, "dispose", "()V");
  }
  // The quarter from 3 o'clock clockwise lies below the centre, right of it.
  a.paint(kWhite);
  HObject *g = a.graphics();
  call(g, "drawArc", "(IIIIII)V", 10, 10, 30, 20, 0, -90);
  // The box of 30 by 20 at 10, 10 has its centre at (25, 20), so 3 o'clock is (40, 20) and 6
  // o'clock (25, 30).
  EXPECT_NE(a.at(40, 20), kWhite) << "3 o'clock";
  EXPECT_NE(a.at(25, 30), kWhite) << "6 o'clock";
  EXPECT_EQ(a.at(25, 10), kWhite) << "12 o'clock";
  EXPECT_EQ(a.at(10, 20), kWhite) << "9 o'clock";
  // An extent of 0 needs handling of its own: GDI's Arc takes equal start and end points to mean
  // the whole ellipse, which would ink the top point checked next.
  call(g, "drawArc", "(IIIIII)V", 10, 10, 30, 20, 0, 0);
  EXPECT_EQ(a.at(25, 10), kWhite) << "an extent of 0 draws nothing";
}

TEST(Graphics, TheClipIsKeptInDeviceCoordinatesAndReadInTranslatedOnes) {
  JavaToolkit();
  Canvas canvas;
  HObject *g = canvas.graphics();
  // Reads x, y, width and height straight from the body of the returned Rectangle, as four
  // consecutive 32-bit integers.
  auto clipOf = [&](HObject *of) {
    HObject *r = reinterpret_cast<HObject *>(
        execute_java_dynamic_method(Env(), of, "getClipRect", "()Ljava/awt/Rectangle;"));
    const auto *f = static_cast<const int32 *>(r->body);
    return std::to_string(f[0]) + "," + std::to_string(f[1]) + " " + std::to_string(f[2]) + "x" +
           std::to_string(f[3]);
  };
  EXPECT_EQ(clipOf(g), "0,0 64x48") << "a window's context starts with its client area";
  call(g, "translate", "(II)V", 10, 20);
  // The clip itself has not moved. Its device corner (0, 0) reads as (-10, -20) once the origin is
  // at (10, 20).
  EXPECT_EQ(clipOf(g), "-10,-20 64x48");
  call(g, "clipRect", "(IIII)V", 0, 0, 5, 5);
  EXPECT_EQ(clipOf(g), "0,0 5x5");
  // In device coordinates the clip is 10 to 15 by 20 to 25, and the new one starts at (12, 22).
  // The intersection of 3 by 3 reads back as 2, 2 in translated coordinates.
  call(g, "clipRect", "(IIII)V", 2, 2, 100, 100);
  EXPECT_EQ(clipOf(g), "2,2 3x3") << "the clip only shrinks";
  // A copy keeps the clip; its own clip does not reach back.
  HObject *copy = copyOf(g);
  EXPECT_EQ(clipOf(copy), "2,2 3x3");
  call(copy, "clipRect", "(IIII)V", 2, 2, 1, 1);
  EXPECT_EQ(clipOf(copy), "2,2 1x1");
  EXPECT_EQ(clipOf(g), "2,2 3x3");
  call(copy, "setColor", "(Ljava/awt/Color;)V", colour(255, 0, 0));
  call(g, "setColor", "(Ljava/awt/Color;)V", colour(255, 0, 0));
  // The copy's clip is the single device pixel (12, 22). Its neighbour has to be checked before
  // the first context draws, because that fill covers it.
  call(copy, "fillRect", "(IIII)V", 0, 0, 10, 10);
  EXPECT_EQ(canvas.at(12, 22), kRed);
  EXPECT_EQ(canvas.at(13, 22), kWhite) << "the copy drew through its own clip";
  call(g, "fillRect", "(IIII)V", 0, 0, 10, 10);
  EXPECT_EQ(canvas.at(14, 24), kRed) << "the original drew through its own clip after the copy";
  EXPECT_EQ(canvas.at(15, 25), kWhite);

  // A null rectangle is refused with a message and nothing stored.
  basis_awt_windows_WGraphics_getClipRect(g, nullptr);
  EXPECT_EQ(PendingClass(Env()), "java/lang/NullPointerException");
  EXPECT_EQ(takePendingMessage(), "null clip");
  call(copy, "dispose", "()V");
  call(g, "dispose", "()V");
}

TEST(Graphics, XorDrawingTwiceRestoresTheBackgroundAtEveryDepth) {
  const DWORD grounds[] = {0x336699, 0xFFFFFF, 0x000000};
  for (BYTE depth : {24, 8, 4}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    // The library is shut down before the display changes and initialised again after it, so that
    // nothing made for one depth is used at another.
    shutdownDLL();
    W16DisplayConfig display = w16_DefaultDisplay(depth);
    ASSERT_TRUE(w16_SetDisplay(&display));
    basis_awt_windows_WToolkit_init(JavaToolkit(), nullptr);
    ASSERT_NE(AwtToolkit(), nullptr);
    Canvas canvas;
    for (DWORD ground : grounds) {
      canvas.paint(ground);
      // The ground as the display shows it. With 8 or 4 bits this may differ from the colour asked
      // for, so restoring is judged against the pixel read back.
      const DWORD shown = canvas.at(5, 5);
      HObject *g = canvas.graphics();
      call(g, "setColor", "(Ljava/awt/Color;)V", colour(0, 0, 0));
      call(g, "setXORMode", "(Ljava/awt/Color;)V", colour(255, 255, 255));
      const COLORREF pen = GraphicsContextOf(g)->colour;
      // At 24 bits black XOR white is 0xFFFFFF, and the top byte 2 marks a palette-relative RGB.
      // At lower depths the top byte 1 marks a palette index. The index is taken from the pen
      // itself, so there only the form of the value is checked.
      const COLORREF expected = depth == 24 ? 0x02FFFFFFu : (0x01000000u | (pen & 0xFFFF));
      EXPECT_EQ(pen, expected)
          << "black XOR white: an RGB above 8 bits, a palette index at 8 bits or less";
      // Each figure covers (5, 5) and (3, 5); the copy lands on (25, 5)
      // and (23, 5), which it blackens on a ground of one colour.
      const struct {
        std::function<void()> draw;
        INT16 x;
        // False for copying on a black ground: the copy XORs source pixels onto equal ones, and 0
        // with 0 stays 0.
        bool changes;
      } figures[] = {
          {[&] { call(g, "drawLine", "(IIII)V", 2, 5, 30, 5); }, 0, true},
          {[&] { call(g, "fillRect", "(IIII)V", 2, 2, 10, 10); }, 0, true},
          {[&] { call(g, "fillOval", "(IIII)V", 2, 2, 10, 10); }, 0, true},
          {[&] { call(g, "copyArea", "(IIIIII)V", 0, 0, 10, 10, 20, 0); }, 20, ground != 0x000000},
      };
      for (const auto &figure : figures) {
        // Drawn twice, a figure leaves the plain ground to the next one. The copy comes last and
        // depends on that, as its source is the area the figures before it have touched.
        figure.draw();
        if (figure.changes) {
          EXPECT_NE(canvas.at(figure.x + 5, 5), shown) << "ground " << ground;
        }
        figure.draw();
        EXPECT_EQ(canvas.at(figure.x + 5, 5), shown) << "ground " << ground;
        EXPECT_EQ(canvas.at(figure.x + 3, 5), shown) << "ground " << ground;
      }
      // Back in paint mode the foreground draws as itself.
      call(g, "setPaintMode", "()V");
      call(g, "fillRect", "(IIII)V", 40, 40, 4, 4);
      EXPECT_EQ(canvas.at(41, 41), 0x000000u) << "ground " << ground;
      call(g, "dispose", "()V");
    }
  }
}

TEST(Graphics, ContextsSharingAWindowKeepTheirOwnModeAndColour) {
  JavaToolkit();
  Canvas canvas;
  HObject *g = canvas.graphics();
  call(g, "setColor", "(Ljava/awt/Color;)V", colour(255, 0, 0));
  HObject *copy = copyOf(g);
  call(copy, "setColor", "(Ljava/awt/Color;)V", colour(0, 0, 0));
  call(copy, "setXORMode", "(Ljava/awt/Color;)V", colour(255, 255, 255));
  EXPECT_EQ(GraphicsContextOf(copy)->dcState, GraphicsContextOf(g)->dcState)
      << "one wrapper for the window";
  // The two contexts take turns on one device context, so colour and mode have to be put back at
  // each change of context. The third fill would come out wrong if the copy's XOR mode stayed
  // selected.
  call(g, "fillRect", "(IIII)V", 0, 0, 10, 10);
  call(copy, "fillRect", "(IIII)V", 0, 0, 5, 5);
  call(g, "fillRect", "(IIII)V", 20, 0, 5, 5);
  EXPECT_EQ(canvas.at(7, 7), kRed);
  EXPECT_EQ(canvas.at(22, 2), kRed) << "the first context's paint mode came back";
  EXPECT_NE(canvas.at(2, 2), kRed) << "the copy drew in XOR mode";
  call(copy, "fillRect", "(IIII)V", 0, 0, 5, 5);
  EXPECT_EQ(canvas.at(2, 2), kRed) << "XOR drawn twice";
  call(copy, "dispose", "()V");
  // Disposing the copy must release its share of the wrapper without taking the device context
  // from the context that remains.
  call(g, "fillRect", "(IIII)V", 30, 0, 5, 5);
  EXPECT_EQ(canvas.at(32, 2), kRed) << "the original outlives its copy";
  call(g, "dispose", "()V");
}

TEST(Graphics, TextIsDrawnTopAlignedAtTheAscentAboveTheBaseline) {
  JavaToolkit();
  Canvas canvas;
  HObject *g = canvas.graphics();
  call(g, "setColor", "(Ljava/awt/Color;)V", colour(255, 0, 0));
  EXPECT_EQ(basis_awt_windows_WGraphics_drawStringWidth(g, javaString("Hi"), 10, 30), 0)
      << "no font yet";
  HObject *f = font("Helvetica", 12);
  call(g, "setFont", "(Ljava/awt/Font;)V", f);
  const FontEntry *entry = GetFontEntry(f);
  ASSERT_NE(entry, nullptr);
  ASSERT_GT(entry->ascent, 0);
  const int32 width = basis_awt_windows_WGraphics_drawStringWidth(g, javaString("Hi"), 10, 30);
  HObject *metrics = New("basis/awt/windows/WFontMetrics", "(Ljava/awt/Font;)", f);
  EXPECT_EQ(width, basis_awt_windows_WFontMetrics_stringWidth(metrics, javaString("Hi")));
  ASSERT_GT(width, 0);
  int inked = 0;
  // Any ink must be pure red and lie in columns 10 to 10 + width and in rows from the ascent above
  // the baseline at 30 to the descent below it. The returned width thus has to cover what was
  // drawn.
  for (INT16 y = 0; y < kHeight; ++y)
    for (INT16 x = 0; x < kWidth; ++x) {
      if (canvas.at(x, y) == kWhite) continue;
      ++inked;
      EXPECT_EQ(canvas.at(x, y), kRed) << x << "," << y;
      EXPECT_GE(y, 30 - entry->ascent) << x;
      EXPECT_LT(y, 30 + entry->descent) << x;
      EXPECT_GE(x, 10);
      EXPECT_LT(x, 10 + width);
    }
  EXPECT_GT(inked, 0);
  // Empty text draws nothing and measures 0; a zero character ends it.
  canvas.paint(kWhite);
  EXPECT_EQ(basis_awt_windows_WGraphics_drawStringWidth(g, javaString(""), 10, 30), 0);
  // The length of 3 is given because a plain literal would end at its leading zero, and the array
  // would be empty.
  EXPECT_EQ(basis_awt_windows_WGraphics_drawCharsWidth(g, charArray(std::string("\0Hi", 3)), 0, 3,
                                                       10, 30),
            0);
  EXPECT_EQ(basis_awt_windows_WGraphics_drawBytesWidth(g, byteArray("Hi"), 0, 2, 10, 30), width);
  // Offset 1 and length 2 pick "Hi" out of "xHiy", so the width has to equal that of the string.
  EXPECT_EQ(basis_awt_windows_WGraphics_drawCharsWidth(g, charArray("xHiy"), 1, 2, 10, 30), width);
  // Null text answers -1, which keeps it apart from empty text with its width of 0.
  EXPECT_EQ(basis_awt_windows_WGraphics_drawStringWidth(g, nullptr, 10, 30), -1);
  call(g, "dispose", "()V");
}

TEST(Graphics, CharacterRangesPastTheArrayAreRefusedWithoutOverflow) {
  JavaToolkit();
  Canvas canvas;
  HObject *g = canvas.graphics();
  call(g, "setColor", "(Ljava/awt/Color;)V", colour(255, 0, 0));
  call(g, "setFont", "(Ljava/awt/Font;)V", font("Courier", 12));
  HArray *chars = charArray("abc");
  HArray *bytes = byteArray("abc");
  const struct {
    // The empty range at the end, 3 + 0, is allowed. The large values would slip past a check that
    // adds in 32 bits: INT_MAX + 2 wraps to a negative number, and INT_MAX + INT_MAX to -2, both
    // below the array's length of 3.
    int32 offset, length;
    bool fits;
  } ranges[] = {{0, 3, true},        {3, 0, true},
                {0, 4, false},       {1, 3, false},
                {-1, 1, false},      {0, -1, false},
                {INT_MAX, 2, false}, {2, INT_MAX, false},
                {INT_MIN, 1, false}, {INT_MAX, INT_MAX, false}};
  using WidthNative = int32 (*)(HObject *, HArray *, int32, int32, int32, int32);
  using DrawNative = void (*)(HObject *, HArray *, int32, int32, int32, int32);
  const struct {
    const char *name;
    HArray *array;
    WidthNative width;
    DrawNative draw;
  } natives[] = {{"chars", chars, basis_awt_windows_WGraphics_drawCharsWidth,
                  basis_awt_windows_WGraphics_drawChars},
                 {"bytes", bytes, basis_awt_windows_WGraphics_drawBytesWidth,
                  basis_awt_windows_WGraphics_drawBytes}};
  for (const auto &n : natives)
    for (const auto &r : ranges) {
      SCOPED_TRACE(std::string(n.name) + " " + std::to_string(r.offset) + "+" +
                   std::to_string(r.length));
      canvas.paint(kWhite);
      const int32 width = n.width(g, n.array, r.offset, r.length, 5, 20);
      // Taken between the two calls, so that the drawing native has to raise its own exception and
      // is not credited with the one from the measuring native.
      EXPECT_EQ(takePending(), r.fits ? "" : "java/lang/ArrayIndexOutOfBoundsException");
      n.draw(g, n.array, r.offset, r.length, 5, 20);
      EXPECT_EQ(takePending(), r.fits ? "" : "java/lang/ArrayIndexOutOfBoundsException");
      if (r.fits) {
        EXPECT_GE(width, 0);
      } else {
        EXPECT_EQ(width, -1);
        RECT all = {0, 0, kWidth, kHeight};
        // Counts on the screen, which serves because this canvas sits at the screen's corner.
        EXPECT_EQ(w16_CountPixels(0, &all, kRed), 0u) << "drawn despite the refusal";
      }
    }
  call(g, "dispose", "()V");
}

TEST(Graphics, PolygonArraysAreCheckedBeforeAnythingIsDrawn) {
  JavaToolkit();
  Canvas canvas;
  HObject *g = canvas.graphics();
  HArray *three = intArray({1, 2, 3}), *two = intArray({1, 2});
  const struct {
    // The count is held against both arrays: 3 points with one array of 2 are refused whichever is
    // short, while 2 points from arrays of 3 and 2 are accepted. A hugely negative count passes as
    // no points.
    HArray *xs, *ys;
    int32 count;
    const char *pending;
  } cases[] = {{nullptr, three, 1, "java/lang/NullPointerException"},
               {three, nullptr, 1, "java/lang/NullPointerException"},
               {three, two, 3, "java/lang/IllegalArgumentException"},
               {two, three, 3, "java/lang/IllegalArgumentException"},
               {three, two, 2, ""},
               {three, three, INT_MIN, ""}};
  for (const auto &c : cases)
    for (auto native :
         {basis_awt_windows_WGraphics_drawPolygon, basis_awt_windows_WGraphics_fillPolygon}) {
      native(g, c.xs, c.ys, c.count);
      EXPECT_EQ(takePending(), c.pending) << c.count;
    }
  call(g, "dispose", "()V");
}

TEST(Graphics, CopyAreaMovesVisiblePixelsAndInvalidatesWhatWasCovered) {
  JavaToolkit();
  Canvas canvas;
  HObject *g = canvas.graphics();
  call(g, "setColor", "(Ljava/awt/Color;)V", colour(255, 0, 0));
  call(g, "fillRect", "(IIII)V", 0, 0, 10, 10);
  // Fully visible: copied, nothing to repaint.
  call(g, "copyArea", "(IIIIII)V", 0, 0, 10, 10, 20, 0);
  EXPECT_EQ(canvas.at(20, 0), kRed);
  EXPECT_EQ(canvas.at(29, 9), kRed);
  EXPECT_EQ(canvas.at(30, 5), kWhite);
  EXPECT_EQ(canvas.at(5, 5), kRed) << "the source stays";
  RECT update = {};
  EXPECT_FALSE(GetUpdateRect(canvas.window, &update, FALSE)) << "nothing invalidated";
  // Overlapping and translated: the same, as one piece.
  call(g, "translate", "(II)V", 0, 20);
  call(g, "fillRect", "(IIII)V", 0, 0, 10, 10);
  // The source is rows 20 to 29 of the window and lands 4 further right and down, on columns 4 to
  // 13 and rows 24 to 33. The corner (13, 33) comes out right only if the overlap is handled.
  call(g, "copyArea", "(IIIIII)V", 0, 0, 10, 10, 4, 4);
  EXPECT_EQ(canvas.at(13, 33), kRed);
  EXPECT_EQ(canvas.at(14, 34), kWhite);
  EXPECT_FALSE(GetUpdateRect(canvas.window, &update, FALSE));

  // Partly covered: the columns under the cover are repainted later.
  canvas.paint(kWhite);
  // Translations add up, so this one brings the origin back to (0, 0).
  call(g, "translate", "(II)V", 0, -20);
  call(g, "fillRect", "(IIII)V", 0, 0, 10, 10);
  // The cover hides client columns 5 to 14. Of the source columns 0 to 9 the last five cannot be
  // read, so after the move by 20 columns 20 to 24 hold copied pixels and 25 to 29 have to be
  // repainted.
  POINT corner = {5, 0};
  ClientToScreen(canvas.window, &corner);
  HWND cover = plainWindow(corner.x, corner.y, 10, 10);
  call(g, "copyArea", "(IIIIII)V", 0, 0, 10, 10, 20, 0);
  EXPECT_EQ(canvas.at(22, 5), kRed) << "the visible part moved";
  // GetUpdateRgn fills a region that exists already, so an empty one is made for it and deleted
  // afterwards.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(canvas.window, region, FALSE);
  EXPECT_TRUE(PtInRegion(region, 27, 5)) << "what came from under the cover";
  EXPECT_FALSE(PtInRegion(region, 22, 5)) << "what was copied";
  EXPECT_FALSE(PtInRegion(region, 40, 5));
  DeleteObject(region);
  DestroyWindow(cover);
  call(g, "dispose", "()V");
}

TEST(Graphics, AnOffscreenImagesContextStartsWithARedPenAndTheImageDrawsBackThroughAContext) {
  JavaToolkit();
  ReleasePaletteReference(GetScreenPaletteState());  // made once, kept until shut-down
  // Pens and brushes cached by earlier tests are dropped first, so that the count taken next is a
  // baseline the end of the test can return to.
  EmptyPenAndBrushCaches();
  const DWORD objects = w16h_LiveGdiObjects();
  {
    // Lives in an inner block so that its window and peer are gone before the GDI objects are
    // counted again.
    Canvas canvas;
    HObject *representation =
        New("basis/awt/image/ImageRepresentation", "(Ljava/awt/Image;II)", nullptr, 16, 12);
    ASSERT_TRUE(call(representation, "makeOffscreen", "()V"));
    ImageBits *image = ImageBitsOf(representation);
    ASSERT_NE(image, nullptr);
    HObject *g = New("basis/awt/windows/WGraphics", "(Lbasis/awt/image/ImageRepresentation;)",
                     representation);
    GraphicsContext *context = GraphicsContextOf(g);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->targetImage, image);
    EXPECT_EQ(context->dcState, image->getDcState()) << "the image's own wrapper";
    // The recorded colour is 0 although the first line comes out red: until a colour is set, the
    // pen and this field disagree.
    EXPECT_EQ(context->colour, 0u);
    EXPECT_EQ(context->clip.right, 16);
    EXPECT_EQ(context->clip.bottom, 12);
    // The line runs to column 20 of an image 16 wide. The part beyond is cut off and column 15
    // still gets its ink.
    call(g, "drawLine", "(IIII)V", 0, 3, 20, 3);
    EXPECT_EQ(w16_PixelRGB(image->bitmap, 0, 3), kRed) << "the first pen is red";
    EXPECT_EQ(w16_PixelRGB(image->bitmap, 15, 3), kRed);
    call(g, "setColor", "(Ljava/awt/Color;)V", colour(0, 0, 0));
    call(g, "drawLine", "(IIII)V", 0, 5, 3, 5);
    EXPECT_EQ(w16_PixelRGB(image->bitmap, 2, 5), 0x000000u)
        << "the first colour replaces the red pen";
    EXPECT_EQ(w16_PixelRGB(image->bitmap, 2, 6), kWhite);

    // The image drawn through a translated window context, then twice in
    // XOR mode, which leaves the canvas as it was.
    HObject *onCanvas = canvas.graphics();
    call(onCanvas, "translate", "(II)V", 10, 5);
    call(representation, "drawImage", "(Ljava/awt/Graphics;IILjava/awt/Color;)V", onCanvas, 0, 0,
         nullptr);
    // With the origin at (10, 5), the image's red pixel (0, 3) appears at (10, 8) and its black
    // one (2, 5) at (12, 10). Column 26 is the first to the right of the image.
    EXPECT_EQ(canvas.at(10, 8), kRed);
    EXPECT_EQ(canvas.at(12, 10), 0x000000u);
    EXPECT_EQ(canvas.at(12, 11), kWhite);
    EXPECT_EQ(canvas.at(26, 8), kWhite) << "the image is 16 pixels wide";
    canvas.paint(kWhite);
    call(onCanvas, "setColor", "(Ljava/awt/Color;)V", colour(0, 0, 0));
    call(onCanvas, "setXORMode", "(Ljava/awt/Color;)V", colour(255, 255, 255));
    call(representation, "drawImage", "(Ljava/awt/Graphics;IILjava/awt/Color;)V", onCanvas, 0, 0,
         nullptr);
    EXPECT_NE(canvas.at(10, 8), kWhite);
    call(representation, "drawImage", "(Ljava/awt/Graphics;IILjava/awt/Color;)V", onCanvas, 0, 0,
         nullptr);
    RECT all = {0, 0, kWidth, kHeight};
    EXPECT_EQ(w16_CountPixels(0, &all, kWhite), static_cast<DWORD>(kWidth * kHeight))
        << "XOR twice";

    // Clearing an image's area uses white.
    call(g, "clearRect", "(IIII)V", 0, 0, 15, 15);
    EXPECT_EQ(w16_PixelRGB(image->bitmap, 2, 5), kWhite);
    call(g, "dispose", "()V");
    call(onCanvas, "dispose", "()V");
    EXPECT_EQ(GraphicsContextOf(g), nullptr) << "disposing cleared the native field";
    call(representation, "dispose", "()V");
  }
  // Idle pens and brushes left in the caches would be counted as leaks.
  EmptyPenAndBrushCaches();
  EXPECT_EQ(w16h_LiveGdiObjects(), objects) << "no GDI object left";
}

TEST(Graphics, NoGdiObjectOrFontIsLeftAfterDispose) {
  JavaToolkit();
  ReleasePaletteReference(GetScreenPaletteState());
  EmptyPenAndBrushCaches();
  const DWORD objects = w16h_LiveGdiObjects();
  const int32 fonts = FontCacheCount();
  {
    Canvas canvas;
    HObject *f = font("TimesRoman", 14);
    for (int round = 0; round < 3; ++round) {
      HObject *g = canvas.graphics();
      call(g, "setFont", "(Ljava/awt/Font;)V", f);
      // Forty different reds are more than the cache keeps idle, so it has to delete pens as it
      // goes.
      for (int i = 0; i < 40; ++i) call(g, "setColor", "(Ljava/awt/Color;)V", colour(i * 5, 0, 0));
      call(g, "setXORMode", "(Ljava/awt/Color;)V", colour(0, 255, 0));
      call(g, "drawString", "(Ljava/lang/String;II)V", javaString("text"), 5, 20);
      // Done once in XOR mode and once more in paint mode below, so that both ways of copying come
      // under the leak count.
      call(g, "copyArea", "(IIIIII)V", 0, 0, 10, 10, 5, 5);
      call(g, "setPaintMode", "()V");
      call(g, "copyArea", "(IIIIII)V", 0, 0, 10, 10, 5, 5);
      HObject *copy = copyOf(g);
      call(g, "dispose", "()V");
      // The first context is gone by now, so the copy has to keep the shared wrapper and its own
      // font and colour alive.
      call(copy, "fillOval", "(IIII)V", 0, 0, 10, 10);
      call(copy, "dispose", "()V");
      basis_awt_windows_WGraphics_dispose(copy);  // a second dispose does nothing
      basis_awt_windows_WGraphics_fillRect(copy, 0, 0, 5, 5);
    }
    // The font goes after the last context that used it. The cache can return to its first count
    // only if those contexts gave up their hold.
    java_awt_Font_dispose(f);
    EXPECT_EQ(FontCacheCount(), fonts) << "the contexts let the font go";
    EXPECT_LE(PenCacheCounts().active, 17) << "at most 16 idle pens and the one in use";
  }
  EmptyPenAndBrushCaches();
  EXPECT_EQ(w16h_LiveGdiObjects(), objects);
}

TEST(Graphics, NativesToleratePeersWithoutANativeHalfAndNullArguments) {
  JavaToolkit();
  HObject *component = New("java/awt/Canvas", "()");
  HObject *javaPeer = New("basis/awt/windows/WCanvasPeer", "(Ljava/awt/Canvas;)", component);
  ASSERT_EQ(NativePeerOf(javaPeer), nullptr)
      << "made without a parent, the peer has no native half";
  HObject *g = New("basis/awt/windows/WGraphics", "(Lbasis/awt/windows/WComponentPeer;)", javaPeer);
  GraphicsContext *context = GraphicsContextOf(g);
  ASSERT_NE(context, nullptr);
  EXPECT_NE(context->dcState, nullptr) << "a private wrapper";
  EXPECT_EQ(context->pen, nullptr);
  call(g, "setColor", "(Ljava/awt/Color;)V", colour(255, 0, 0));
  call(g, "fillRect", "(IIII)V", 0, 0, 10, 10);
  call(g, "drawString", "(Ljava/lang/String;II)V", javaString("x"), 5, 20);
  call(g, "copyArea", "(IIIIII)V", 0, 0, 10, 10, 5, 5);
  EXPECT_EQ(w16_CountPixels(0, nullptr, kRed), 0u);
  // Null receivers and arguments.
  basis_awt_windows_WGraphics_fillRect(nullptr, 0, 0, 5, 5);
  basis_awt_windows_WGraphics_setXORMode(g, nullptr);
  basis_awt_windows_WGraphics_pSetFont(g, nullptr);
  EXPECT_EQ(basis_awt_windows_WGraphics_drawCharsWidth(g, nullptr, 0, 0, 0, 0), -1);
  EXPECT_EQ(basis_awt_windows_WGraphics_drawStringWidth(nullptr, javaString("x"), 0, 0), -1);
  EXPECT_EQ(takePending(), "");
  call(g, "dispose", "()V");
  // After dispose the Java object has no native context, so drawing with it, or making another
  // context from it, must come to nothing.
  basis_awt_windows_WGraphics_fillRect(g, 0, 0, 5, 5);
  basis_awt_windows_WGraphics_createFromGraphics(
      New("basis/awt/windows/WGraphics", "(Lbasis/awt/windows/WComponentPeer;)", nullptr), g);
  EXPECT_EQ(takePending(), "");
}

TEST(Graphics, AContextThatOutlivesItsPeerDrawsNothing) {
  JavaToolkit();
  Canvas canvas;
  HObject *g = canvas.graphics();
  call(g, "setColor", "(Ljava/awt/Color;)V", colour(255, 0, 0));
  // The window goes while the Java context still exists. The calls below must find this out and
  // draw nothing, and dispose must still work afterwards.
  call(canvas.component, "removeNotify", "()V");
  ASSERT_EQ(NativePeerOf(canvas.javaPeer), nullptr) << "the peer's native half is gone";
  call(g, "fillRect", "(IIII)V", 0, 0, 10, 10);
  call(g, "copyArea", "(IIIIII)V", 0, 0, 10, 10, 5, 5);
  EXPECT_EQ(w16_CountPixels(0, nullptr, kRed), 0u);
  call(g, "dispose", "()V");
}

TEST(Graphics, ALongPolylineAndALongStringAreDrawnAndMeasuredWhole) {
  JavaToolkit();
  Canvas canvas;
  HObject *g = canvas.graphics();
  call(g, "setColor", "(Ljava/awt/Color;)V", colour(255, 0, 0));
  // 40,000 points back and forth along a row, then down a column: more
  // than one GDI call takes.
  std::vector<int32> xs, ys;
  // Even points lie at column 0 and odd ones at 40, so the last, number 39,999, is at 40 and the
  // column down starts there. The row would look right even with points missing, which leaves the
  // column to prove that the tail was drawn.
  for (int i = 0; i < 40000; ++i) {
    xs.push_back(i % 2 == 0 ? 0 : 40);
    ys.push_back(10);
  }
  xs.push_back(xs.back());
  ys.push_back(30);
  call(g, "drawPolygon", "([I[II)V", intArray(xs), intArray(ys), static_cast<int32>(xs.size()));
  EXPECT_EQ(canvas.at(20, 10), kRed);
  EXPECT_EQ(canvas.at(40, 20), kRed) << "the last segment, after 40,000 points";
  EXPECT_EQ(canvas.at(40, 30), kWhite) << "a polyline leaves its last point out";

  HObject *f = font("Courier", 12);
  call(g, "setFont", "(Ljava/awt/Font;)V", f);
  HObject *metrics = New("basis/awt/windows/WFontMetrics", "(Ljava/awt/Font;)", f);
  const std::string text(60000, 'x');
  const int32 width = basis_awt_windows_WGraphics_drawStringWidth(g, javaString(text), 0, 40);
  EXPECT_EQ(width, basis_awt_windows_WFontMetrics_stringWidth(metrics, javaString(text)));
  // Even at one pixel a character, 60,000 is beyond a signed 16-bit extent, so the width has to be
  // added up in 32 bits from shorter pieces.
  EXPECT_EQ(width, 60000 * basis_awt_windows_WFontMetrics_stringWidth(metrics, javaString("x")));
  EXPECT_EQ(basis_awt_windows_WGraphics_drawBytesWidth(g, byteArray(text), 0, 60000, 0, 40), width);
  call(g, "dispose", "()V");
}

TEST(Graphics, WithTheShellsTextFunctionsTextGoesByRunsBottomAlignedAtTheDescent) {
  JavaToolkit();
  Canvas canvas;
  HObject *g = canvas.graphics();
  call(g, "setColor", "(Ljava/awt/Color;)V", colour(255, 0, 0));
  call(g, "setFont", "(Ljava/awt/Font;)V", font("Helvetica", 12));
  static const unicode kHiE[] = {'H', 'i', 0xE9};
  Hjava_lang_String *cafe = makeJavaStringOfChars(kHiE, 3);
  // Copies the whole canvas, so that two ways of drawing can be compared pixel by pixel, position
  // included.
  auto snapshot = [&] {
    std::vector<DWORD> pixels;
    for (INT16 y = 0; y < kHeight; ++y)
      for (INT16 x = 0; x < kWidth; ++x) pixels.push_back(canvas.at(x, y));
    return pixels;
  };
  const struct {
    const char *name;
    std::function<int32()> draw;
  } sources[] = {
      {"string", [&] { return basis_awt_windows_WGraphics_drawStringWidth(g, cafe, 10, 30); }},
      {"chars",
       [&] {
         // The three sources give the same three characters by different routes. The array
         // versions carry an extra letter outside the range, which would show in the width or the
         // picture if offset or length were ignored.
         return basis_awt_windows_WGraphics_drawCharsWidth(g, charArray("xHi\xE9"), 1, 3, 10, 30);
       }},
      {"bytes",
       [&] {
         return basis_awt_windows_WGraphics_drawBytesWidth(g, byteArray("Hi\xE9y"), 0, 3, 10, 30);
       }},
  };
  for (const auto &source : sources) {
    // The plain functions come first and set the reference; the same text is then drawn with the
    // shell's functions on a repainted canvas.
    SetIntlFunctions(false);
    canvas.paint(kWhite);
    const int32 plainWidth = source.draw();
    const std::vector<DWORD> plain = snapshot();
    SetIntlFunctions(true);
    ASSERT_TRUE(IntlFunctionsAvailable());
    canvas.paint(kWhite);
    EXPECT_EQ(source.draw(), plainWidth) << source.name;
    EXPECT_GT(plainWidth, 0) << source.name;
    EXPECT_TRUE(snapshot() == plain)
        << source.name << ": one Western run, drawn where the plain text is";
  }
  // Text beyond the Western set is the shell's: its runs, not low bytes.
  static const unicode kCyrillic[] = {0x041F, 0x0440, 0x0438, 0x0432, 0x0435, 0x0442};
  Hjava_lang_String *cyrillic = makeJavaStringOfChars(kCyrillic, 6);
  // The low byte of 0x041F is 0x1F and that of 0x0440 is 0x40, other characters altogether, so
  // measuring by low bytes gives another width.
  const int32 byRuns = basis_awt_windows_WGraphics_drawStringWidth(g, cyrillic, 10, 30);
  SetIntlFunctions(false);
  const int32 byLowBytes = basis_awt_windows_WGraphics_drawStringWidth(g, cyrillic, 10, 30);
  SetIntlFunctions(true);
  EXPECT_NE(byRuns, byLowBytes);
  EXPECT_GT(byRuns, 0);
  EXPECT_EQ(basis_awt_windows_WGraphics_drawCharsWidth(g, charArray(std::string("H\0i", 3)), 0, 3,
                                                       10, 30),
            basis_awt_windows_WGraphics_drawStringWidth(g, javaString("H"), 10, 30))
      << "a zero character ends the runs";
  EXPECT_EQ(basis_awt_windows_WGraphics_drawStringWidth(g, javaString(""), 10, 30), 0);
  // Switched off again because the setting is global and would carry over into later tests.
  SetIntlFunctions(false);
  call(g, "dispose", "()V");
}
