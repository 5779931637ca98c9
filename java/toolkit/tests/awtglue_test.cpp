// Components that paint and images that draw, as a program sees them: a
// tk.PaintCanvas (a canvas with the toolkit's own peer) in a host window
// paints a scene through Component.paint when its window is exposed, and
// the test reads the window's pixels.  Images come from memory sources,
// GIF files and GIF bytes written here, and offscreen images.  A failing
// scene saves the window as build/*/glue-SCENE.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

#include "awt_fixture.h"
#include "awtimage_fixture.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvstring.h"
#include "win16/gdidraw.h"
#include "win16/harness.h"
#include "win16/memory.h"
#include "win16/paint.h"
#include "win16/window.h"

using namespace tk;

namespace {

// Written as 0xRRGGBB, the order window pixels are compared in. GDI's own RGB macro puts red in
// the low byte, so these values are not COLORREFs.
constexpr DWORD kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF,
                kGreen = 0x00FF00;
constexpr int32 kWidth = 64, kHeight = 48;

// A GIF of 4 colours (black, red, blue, green), index 3 transparent, its
// LZW data all literals with a clear code before every pair (so the code
// size stays 3 bits).
std::string gifOf(int width, int height, const std::vector<uint8> &indices) {
  std::string out = "GIF89a";
  // GIF stores 16-bit numbers low byte first: 300 goes out as 2C 01.
  auto word = [&out](int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
  };
  word(width);
  word(height);
  // Bit 7 says a global table follows, and the low three bits, here 1, give its size as 2^(1+1) =
  // 4 entries.
  out += static_cast<char>(0x81);  // a global table of 4 entries
  // Zero bytes are appended as single characters throughout; as a string literal a zero would
  // count as the end and add nothing. These two are the background index and the aspect ratio.
  out += '\0';
  out += '\0';
  const uint8 table[] = {0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 0};
  out.append(reinterpret_cast<const char *>(table), sizeof table);
  // The extension's block is 4 bytes long. Its flag byte 1 switches transparency on, two zero
  // bytes give no delay, 3 is the transparent index, and the last zero ends the extension.
  out += "\x21\xF9\x04\x01";  // graphic control: transparent index follows
  out += '\0';
  out += '\0';
  out += '\x03';
  out += '\0';
  out += ',';
  word(0);
  word(0);
  word(width);
  word(height);
  // No local colour table and no interlacing, so rows follow from top to bottom.
  out += '\0';
  // Size 2 makes 4 the clear code, 5 the end code and 6 the first free entry, with codes starting
  // at 3 bits.
  out += '\x02';  // minimum code size
  std::string codes;
  uint32 bits = 0;
  int count = 0;
  // Packs codes from the low bit up. Fewer than 8 bits wait between calls, so the accumulator
  // never holds more than 10.
  auto emit = [&](uint32 code) {
    bits |= code << count;
    count += 3;
    while (count >= 8) {
      codes += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  // After a clear the first pixel adds no table entry and the second adds entry 6, so the table
  // stays below 8 entries, where codes would widen to 4 bits. The six pixels 1 2 3 3 0 1 become 4
  // 1 2 4 3 3 4 0 1 5: ten codes, 30 bits, 4 bytes.
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i % 2 == 0) emit(4);
    emit(indices[i]);
  }
  emit(5);
  if (count > 0) codes += static_cast<char>(bits & 0xFF);
  // A sub-block's length is one byte, so the data is cut into pieces of at most 255 bytes, each
  // after its length.
  for (size_t at = 0; at < codes.size(); at += 255) {
    const size_t n = std::min<size_t>(255, codes.size() - at);
    out += static_cast<char>(n);
    out += codes.substr(at, n);
  }
  out += '\0';
  out += ';';
  return out;
}

// 3 x 2: red, blue, transparent / transparent, black, red.
const std::vector<uint8> kGifPixels = {1, 2, 3, 3, 0, 1};

HArray *bytesOf(const std::string &data) {
  return ByteArray(std::vector<uint8>(data.begin(), data.end()));
}

// The file in the fixture folder (the root of Java's DOS paths): its
// host path.
std::string fixtureFile(const char *name, const std::string &data) {
  // The path is returned even when the file cannot be written; the failure is recorded and the
  // caller can still use the name.
  const std::string path = std::string(CV_BINARY_DIR) + "/java/toolkitfix/" + name;
  FILE *f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr) << path;
  if (f == nullptr) return path;
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
  return path;
}

// A PaintCanvas of the scene in its own host, painted once.
struct Scene {
  // The comma expression in the name's initializer starts the dispatcher before the host and
  // canvas exist. By the end of the constructor the scene has been painted, so whatever it draws
  // must be set up earlier and the log is complete on return.
  explicit Scene(const char *name)
      : name((StartDispatcher(), name)),
        host(MakeHost(0, 0, kWidth, kHeight)),
        canvas(New("tk/PaintCanvas", "(Ljava/lang/String;IIII)", Text(name), 0, 0, kWidth, kHeight)) {
    CallStatic("tk/Host", "put", "(Ljava/awt/Container;Ljava/awt/Component;)V", host.container,
               canvas);
    // The canvas has a window to ask for only after it was put into the host. UpdateWindow then
    // delivers the pending paint message at once, and Settle runs before pixels are read.
    window = WindowOf(canvas);
    UpdateWindow(window);
    Settle();
  }
  // The canvas gives up its peer first, while the host window that contains it still exists.
  ~Scene() {
    CallVoid(canvas, "removeNotify", "()V");
    host.peer->dispose();
  }
  DWORD at(INT16 x, INT16 y) const { return w16h_WindowPixel(window, x, y); }
  // right and bottom are exclusive, as in GDI: RECT{4, 26, 30, 42} covers 26 x 16 pixels.
  DWORD count(const RECT &area, DWORD rgb) const {
    DWORD n = 0;
    for (INT16 y = area.top; y < area.bottom; ++y)
      for (INT16 x = area.left; x < area.right; ++x) n += at(x, y) == rgb ? 1 : 0;
    return n;
  }
  // Saving also records a test failure, so this belongs on a path where a check has already
  // failed.
  void save() const {
    const std::string path = std::string(CV_BINARY_DIR) + "/glue-" + name + ".png";
    w16h_SaveWindowPNG(window, path.c_str());
    ADD_FAILURE() << "saved " << path;
  }

  // Must stay the first member: members are initialized in the order of their declaration, and
  // this one's initializer starts the dispatcher that the next two rely on.
  std::string name;
  Host host;
  HObject *canvas;
  HWND window = 0;
};

// Collects the garbage and runs the finalizers it found.
void collect() {
  HObject *runtime = CallStatic("java/lang/Runtime", "getRuntime", "()Ljava/lang/Runtime;");
  CallVoid(runtime, "gc", "()V");
  CallVoid(runtime, "runFinalization", "()V");
}

struct Pixel {
  INT16 x, y;
  DWORD rgb;
  const char *why;
};

// Checks the pixels of the scene; saves it when one differs.
void expectPixels(const Scene &scene, const std::vector<Pixel> &pixels) {
  bool failed = false;
  for (const Pixel &p : pixels) {
    const DWORD got = scene.at(p.x, p.y);
    if (got == p.rgb) continue;
    failed = true;
    ADD_FAILURE() << scene.name << " (" << p.x << ", " << p.y << "): " << std::hex << got
                  << " not " << p.rgb << ": " << p.why;
  }
  if (failed) scene.save();
}

TEST(Glue, ACanvasPaintsItsShapesWhenItsWindowIsExposed) {
  // Drops what earlier tests logged, so the line found below comes from this scene's painting.
  TakeLog();
  Scene scene("shapes");
  const std::string log = TakeLog();
  EXPECT_NE(log.find("paint shapes 0 0 64 48 colour=0 font=true"), std::string::npos)
      << "paint gets a context of the component's colour and font, clipped to the exposed area\n"
      << log;
  // The points sit on both sides of each edge. A rectangle at 4 with width 10 covers columns 4 to
  // 13 and leaves 14 white, while a line from 0 to 30 includes both ends and so covers 31 pixels.
  expectPixels(scene, {{4, 4, kRed, "filled rectangle's corner"},
                       {13, 9, kRed, "its last pixel"},
                       {14, 9, kWhite, "a filled figure is width wide"},
                       {13, 10, kWhite, "and height high"},
                       {0, 20, kBlue, "line start"},
                       {30, 20, kBlue, "line end (included)"},
                       {31, 20, kWhite, "past the line"},
                       {46, 10, kGreen, "oval centre"},
                       {40, 4, kWhite, "outside the oval's curve"},
                       {60, 44, kWhite, "the background"}});
  // Which pixels a glyph sets depends on the font, so the text is checked by its amount of black
  // and not at fixed points.
  EXPECT_GT(scene.count(RECT{4, 26, 30, 42}, kBlack), 10u) << "the text";
}

TEST(Glue, GetGraphicsDrawsOutsidePaintInTheComponentsColour) {
  Scene scene("none");
  // The colour is changed after the scene was painted, so the blue line shows that a newly fetched
  // context takes the component's current foreground. The method answers that colour in hex, "ff"
  // for 0x0000FF.
  CallVoid(scene.canvas, "setForeground", "(Ljava/awt/Color;)V", New("java/awt/Color", "(I)", 0x0000FF));
  HObject *colour = reinterpret_cast<HObject *>(execute_java_dynamic_method(
      Env(), scene.canvas, "drawDirect", "(I)Ljava/lang/String;", 30));
  EXPECT_EQ(StringText(colour), "ff");
  expectPixels(scene, {{0, 30, kBlue, "line start"}, {20, 30, kBlue, "line end"},
                       {21, 30, kWhite, "past it"}, {0, 31, kWhite, "below it"}});
}

TEST(Glue, ARepaintUpdatesTheComponentClearingItFirst) {
  Scene scene("shapes");
  // Blackens the window through GDI without Java knowing. White at (60, 44) afterwards can then
  // come only from the clearing done by the repaint.
  HDC dc = GetDC(scene.window);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
  RECT all = {0, 0, kWidth, kHeight};
  FillRect(dc, &all, brush);
  // FillRect takes the brush as an argument and does not leave it selected, so it can be deleted
  // before the context is released.
  DeleteObject(brush);
  ReleaseDC(scene.window, dc);
  // Empties the log of the first painting; otherwise its "paint shapes" line would satisfy the
  // check without a repaint.
  TakeLog();
  CallVoid(scene.canvas, "repaint", "()V");
  Settle();
  EXPECT_NE(TakeLog().find("paint shapes"), std::string::npos);
  expectPixels(scene, {{60, 44, kWhite, "update cleared the background"},
                       {4, 4, kRed, "and paint drew again"}});
  // Painting again and again gives back what each painting takes (a
  // context's finalizer holds a block until the collector has run it).
  collect();
  // The baseline is taken after a collection, so contexts left from the earlier paintings do not
  // count. Three more paintings and another collection must end at the same numbers; one block
  // kept per painting would show as three too many.
  const DWORD blocks = w16_GlobalBlockCount(), objects = w16h_LiveGdiObjects();
  for (int i = 0; i < 3; ++i) {
    CallVoid(scene.canvas, "repaint", "()V");
    Settle();
  }
  collect();
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
  EXPECT_EQ(w16h_LiveGdiObjects(), objects);
}

// The memory image and the GIF hold the same kind of picture: drawn at
// (10, 10) as it is (transparent pixels show the canvas) and at (30, 10)
// on green.
TEST(Glue, ImagesFromMemoryAndGifDataDrawTheirPixelsAndTransparency) {
  const std::string gif = gifOf(3, 2, kGifPixels);
  // Named after the process: the case also runs beside its gcstress twin.
  const std::string name = "G" + std::to_string(getpid() % 10000000) + ".GIF";
  const std::string file = fixtureFile(name.c_str(), gif);
  // The file and the bytes must be handed over before the loop below, because a Scene paints
  // inside its constructor.
  CallStatic("tk/PaintCanvas", "useFile", "(Ljava/lang/String;)Ljava/lang/String;", Text(name.c_str()));
  CallStatic("tk/PaintCanvas", "useData", "([B)[B", bytesOf(gif));
  // Shared by the file and the byte scenes: the same GIF has to look alike whichever way it was
  // loaded. Index 3 is checked on white at (12, 10) and on green at (32, 10), which shows that
  // transparent pixels are left alone and not painted white.
  const std::vector<Pixel> gifPixels = {
      {10, 10, kRed, "GIF index 1"},       {11, 10, kBlue, "index 2"},
      {12, 10, kWhite, "transparent"},     {10, 11, kWhite, "transparent"},
      {11, 11, kBlack, "index 0"},         {12, 11, kRed, "index 1"},
      {13, 10, kWhite, "past the image"},  {32, 10, kGreen, "transparent on green"},
      {30, 11, kGreen, "transparent on green"}, {31, 11, kBlack, "index 0 on green"},
      {10, 12, kWhite, "below the image"}};
  struct Case {
    const char *scene;
    std::vector<Pixel> pixels;
  } cases[] = {
      {"memory",
       {{10, 10, kBlack, "index 0"},   {11, 10, kRed, "index 1"},
        {12, 10, kBlue, "index 2"},    {13, 10, kWhite, "index 3 is transparent"},
        {11, 11, kRed, "second row"},  {12, 12, kBlue, "last row"},
        {13, 12, kWhite, "transparent"}, {14, 10, kWhite, "past the image"},
        {10, 13, kWhite, "below it"},  {33, 10, kGreen, "transparent on green"},
        {30, 10, kBlack, "opaque on green"}}},
      {"argb",
       {{10, 10, kRed, "opaque red"}, {11, 10, kWhite, "alpha 0"}, {10, 11, kBlue, "blue"},
        {11, 11, kBlack, "black"}, {31, 10, kGreen, "alpha 0 on green"}}},
      {"giffile", gifPixels},
      {"gifbytes", gifPixels},
  };
  for (const Case &c : cases) {
    TakeLog();
    Scene scene(c.scene);
    const std::string log = TakeLog();
    // Pixels alone would not show whether drawing was reported as complete, so the log is checked
    // as well.
    EXPECT_NE(log.find("drawn true true"), std::string::npos)
        << c.scene << ": the whole image was there to draw\n" << log;
    expectPixels(scene, c.pixels);
  }
  // Removed after the last scene, since the file scene reads it while painting.
  unlink(file.c_str());
}

TEST(Glue, GetImageAnswersTheSameImageForTheSameName) {
  auto image = [](const char *name) {
    return reinterpret_cast<HObject *>(execute_java_dynamic_method(
        Env(), JavaToolkit(), "getImage", "(Ljava/lang/String;)Ljava/awt/Image;", Text(name)));
  };
  // The comparison is of object identity: asking twice for a name must answer one shared Image,
  // not two equal ones.
  HObject *first = image("A.GIF");
  EXPECT_EQ(image("A.GIF"), first);
  EXPECT_NE(image("B.GIF"), first);
}

TEST(Glue, ScaledImagesAreDrawnAtTheAskedSize) {
  Scene scene("scaled");
  // The 4 x 3 source doubled at (10, 30) covers columns 10 to 17 and rows 30 to 35. Shrunk to 2 x
  // 1, each target pixel stands for two source columns and samples the middle: columns 1 and 3 of
  // row 1, hence red and then transparent.
  expectPixels(scene, {{10, 30, kBlack, "index 0 doubled"},  {11, 31, kBlack, "index 0 doubled"},
                       {12, 30, kRed, "index 1 doubled"},    {13, 31, kRed, "index 1 doubled"},
                       {14, 30, kBlue, "index 2 doubled"},   {16, 30, kWhite, "transparent doubled"},
                       {17, 35, kWhite, "transparent doubled"}, {14, 35, kBlue, "last row doubled"},
                       {18, 30, kWhite, "8 pixels wide"},    {10, 36, kWhite, "6 pixels high"},
                       {40, 30, kRed, "shrunk: each pixel samples the middle of its area"},
                       {41, 30, kWhite, "the transparent column's middle"}, {42, 30, kWhite, "2 pixels wide"},
                       {40, 31, kWhite, "1 pixel high"},     {46, 36, kGreen, "transparent on green"},
                       {0, 0, kWhite, "width 0 draws nothing"}});
}

TEST(Glue, AnOffscreenImageDrawsBackAsItIsEachTime) {
  Scene scene("offscreen");
  // The 8 x 8 image at (20, 20) ends at 27, its red quarter at 23. Doubled at (40, 20) it ends at
  // 55, and its single blue bottom row, 7, becomes rows 34 and 35. The black square from 4 to 11
  // shows that drawings made before the clearing keep the earlier content.
  expectPixels(scene, {{20, 20, kRed, "red quarter"},          {23, 23, kRed, "its last pixel"},
                       {24, 23, kWhite, "white surface"},      {20, 27, kBlue, "bottom row"},
                       {27, 27, kBlue, "bottom row's end"},    {28, 27, kWhite, "8 pixels wide"},
                       {40, 20, kRed, "doubled"},              {47, 27, kRed, "doubled quarter"},
                       {48, 27, kWhite, "doubled white"},      {40, 34, kBlue, "doubled bottom row"},
                       {55, 35, kBlue, "doubled bottom row"},  {56, 35, kWhite, "16 pixels wide"},
                       {4, 4, kBlack, "drawn after clearing"}, {11, 11, kBlack, "all of it"},
                       {12, 12, kWhite, "8 pixels"}});
}

// What an observer hears while an image is made: the size, the rows and
// the end, or the error; one that answered false hears no more.
TEST(Glue, ObserversHearOfTheSizeTheRowsAndTheEnd) {
  // calls is the number of updates after which the watcher answers false, with 0 for no limit.
  // sizes begins with width x height, -1 where unknown. A null log means the lines are checked one
  // by one below.
  struct Case {
    const char *what;
    HObject *image;
    int32 calls;
    const char *sizes;
    const char *log;
  };
  // Breaks off one byte after the signature, inside the screen size, so no dimensions can be
  // learned from it.
  const std::string bad = "GIF89a\x03";
  // The first number of an update holds Java's ImageObserver bits: 3 is width and height (1 | 2),
  // 4 properties, 8 some pixels, 32 the whole image, and 192 error with abort (64 | 128).
  Case cases[] = {
      {"memory image", CallStatic("tk/PaintCanvas", "memoryImage", "()Ljava/awt/Image;"), 0, "4x3 4",
       "update 3 0 0 4 3\nupdate 4 0 0 4 3\nupdate 8 0 0 4 3\nupdate 32 0 0 4 3\n"},
      {"stopping after two", CallStatic("tk/PaintCanvas", "memoryImage", "()Ljava/awt/Image;"), 2,
       "4x3 4", "update 3 0 0 4 3\nupdate 4 0 0 4 3\n"},
      {"GIF bytes",
       reinterpret_cast<HObject *>(execute_java_dynamic_method(
           Env(), JavaToolkit(), "createImage", "([B)Ljava/awt/Image;", bytesOf(gifOf(3, 2, kGifPixels)))),
       0, "3x2 3", nullptr},
      {"missing GIF file",
       reinterpret_cast<HObject *>(execute_java_dynamic_method(
           Env(), JavaToolkit(), "getImage", "(Ljava/lang/String;)Ljava/awt/Image;", Text("NOSUCH.GIF"))),
       0, "-1x-1 -1", "update 192 -1 -1 -1 -1\n"},
      {"broken GIF",
       reinterpret_cast<HObject *>(execute_java_dynamic_method(
           Env(), JavaToolkit(), "createImage", "([B)Ljava/awt/Image;", bytesOf(bad))),
       0, "-1x-1 -1", "update 192 -1 -1 -1 -1\n"},
  };
  for (const Case &c : cases) {
    ASSERT_NE(c.image, nullptr) << c.what;
    TakeLog();
    HObject *watcher = New("tk/Watcher", "(I)", c.calls);
    HObject *sizes = CallStatic("tk/Watcher", "sizes", "(Ljava/awt/Image;Ltk/Watcher;)Ljava/lang/String;",
                                c.image, watcher);
    EXPECT_EQ(StringText(sizes), c.sizes) << c.what;
    const std::string log = TakeLog();
    if (c.log != nullptr) {
      EXPECT_EQ(log, c.log) << c.what;
    } else {
      // Position 0 means the size must come before anything else. The GIF's rows arrive singly, so
      // an update for a 3 x 1 strip at the top is looked for, where the memory image reports its 4
      // x 3 pixels at once.
      EXPECT_EQ(log.find("update 3 0 0 3 2\n"), 0u) << c.what << "\n" << log;
      EXPECT_NE(log.find("update 8 0 0 3 1\n"), std::string::npos) << "a row\n" << log;
      EXPECT_NE(log.find("update 32 0 0 3 2\n"), std::string::npos) << "the end\n" << log;
    }
    // Asks for the state without an observer. A size starting with "-" marks the cases that fail:
    // those must show the error bit 64 and not 32, the others the reverse. The watcher that
    // stopped after two updates still leaves a complete image.
    const int32 checked = static_cast<int32>(execute_java_dynamic_method(
        Env(), JavaToolkit(), "checkImage", "(Ljava/awt/Image;IILjava/awt/image/ImageObserver;)I",
        c.image, -1, -1, nullptr));
    EXPECT_EQ(checked & 32, c.sizes[0] == '-' ? 0 : 32) << c.what << ": checkImage";
    EXPECT_EQ(checked & 64, c.sizes[0] == '-' ? 64 : 0) << c.what << ": checkImage";
  }
}

}  // namespace
