// The movie view: the commands for missing or old runtime pieces, the
// controller's layout for each scale mode, what attaching a movie sends,
// the setters, playback and printing the current frame.
#include "mptest.h"

#include "cvtest/command.h"
#include "cvtest/needs.h"
#include "win16/gdi.h"
#include "win16/gdiinspect.h"
#include "win16/gdirgn.h"
#include "win16/harness.h"
#include "win16/module.h"

#include <algorithm>
#include <ostream>

namespace {

// Drives a MovieView against the emulated Windows and checks it from outside: the commands it
// posts to its window, the actions its controller's filter records, the controller's bounds and
// the movie's time. The functions and export tables that come first register modules in place of
// the runtime's, either refusing to load or loading without a version. The panorama and layout
// tests run once for each row of a table. Where actions are compared, recording starts after the
// movie is attached, so that just the calls under test are in the list.
DWORD zero(DWORD, ...) { return 0; }
DWORD zeroComponent(DWORD, DWORD, ...) { return 0; }
DWORD initialize() { return 0; }
// A LibMain that answers 0 makes LoadLibrary fail, so a module registered with it counts as
// missing although its name is known.
INT16 refuseToLoad(HINSTANCE, WORD, WORD, char *) { return 0; }

const W16Export kOldImage[] = {{"EntryPoint", reinterpret_cast<FARPROC>(zero), 0}, {}};
const W16Export kOldManager[] = {{"EntryPoint", reinterpret_cast<FARPROC>(zeroComponent), 0},
                                 {"CMgrInitialize", reinterpret_cast<FARPROC>(initialize), 0},
                                 {}};
const W16Export kUnloadable[] = {{"LibMain", reinterpret_cast<FARPROC>(refuseToLoad), 0}, {}};

// Sets the panorama component's version while the test holds it loaded.
HINSTANCE panoramaAt(DWORD version) {
  // The reference taken here keeps the component, and the version set in it, loaded until the
  // caller's FreeLibrary; a view that loads it meanwhile meets that version.
  HINSTANCE vrw = LoadLibrary("VLVRW");
  auto setVersion = reinterpret_cast<void (*)(DWORD)>(GetProcAddress(vrw, "_vr_SetVersion"));
  if (setVersion != nullptr) setVersion(version);
  return vrw;
}

bool sentAction(WORD action, DWORD *parameter = nullptr) {
  for (const SentAction &a : ViewTest::sent)
    if (a.action == action) {
      // The first match wins: with several sends of one action the caller gets the earliest
      // parameter, and with none its variable keeps the old value.
      if (parameter != nullptr) *parameter = a.parameter;
      return true;
    }
  return false;
}

class View : public ViewTest {};

TEST_F(View, MissingRuntimePostsItsCommand) {
  ASSERT_TRUE(w16_RegisterModule("VLIM", kUnloadable));
  MovieView view(0);
  view.window = window;
  EXPECT_FALSE(view.StartRuntime());
  EXPECT_EQ(commands(), std::vector<WORD>{MP_CMD_RUNTIME_MISSING});
  EXPECT_NE(view.lastError, 0);
  // A nonzero answer is expected although all 10 of 10 bytes are reported and no such file exists:
  // without a runtime the view doesn't get as far as the movie, and ready stays 0.
  EXPECT_FALSE(view.UpdateProgress("C:\\NONE.MOV", 10, 10) == 0) << "progress waits for a runtime";
  EXPECT_EQ(view.ready, 0);
}

TEST_F(View, OldRuntimePostsItsCommandAndIsGivenBack) {
  ASSERT_TRUE(w16_RegisterModule("VLIM", kOldImage));  // no version block: version 0
  ASSERT_TRUE(w16_RegisterModule("VLIMCMGR", kOldManager));
  MovieView view(0);
  view.window = window;
  EXPECT_FALSE(view.StartRuntime());
  EXPECT_EQ(commands(), std::vector<WORD>{MP_CMD_RUNTIME_OLD});
  // The libraries did load here, unlike in the test before, so the failed start must also return
  // its use of the image library.
  EXPECT_EQ(mp_ImageUses(), 0);
  EXPECT_EQ(view.runtimeStarted, 0);
}

struct PanoramaCase {
  const char *name;
  const char *ctyp;
  DWORD version;     // 0: the component file does not load
  std::vector<WORD> commands;
  bool opens;        // OpenMovie keeps the movie
  // Separate from opens: version 4099 opens a finished movie but answers 0 here, and the refused
  // versions still answer 1.
  BOOL progresses;   // UpdateProgress's answer on a fresh view
};
// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const PanoramaCase &c, std::ostream *out) { *out << c.name; }

// The versions sit on both sides of each limit: 4098 is refused, 4099 opens but gives no
// progressive play, 4100 does both. The last row shows that a movie of another kind passes
// untouched.
const PanoramaCase kPanoramaCases[] = {
    {"Missing", "STpn", 0, {MP_CMD_PANORAMA_MISSING}, false, 1},
    {"Old", "stna", 4098, {MP_CMD_PANORAMA_OLD}, false, 1},
    {"OpensButCannotPlayProgressively", "STpn", 4099, {}, true, 0},
    {"Current", "stna", 4100, {}, true, 1},
    {"NotAPanorama", "", 4100, {}, true, 1},
};

class ViewPanorama : public ViewTest, public ::testing::WithParamInterface<PanoramaCase> {};

TEST_P(ViewPanorama, VersionDecidesWhetherThePanoramaPlays) {
  const PanoramaCase &c = GetParam();
  if (c.version == 0) {
    ASSERT_TRUE(w16_RegisterModule("VLVRW", kUnloadable));
  }
  // The version has to be in place before StartRuntime looks for the component.
  HINSTANCE vrw = c.version != 0 ? panoramaAt(c.version) : 0;
  VlWrittenMovie movie = vlw_Write(mpt_Spec(4, true, c.ctyp));
  const std::string path = save("PANO.MOV", movie.bytes);
  {
    MovieView view(0);
    view.window = window;
    ASSERT_TRUE(view.StartRuntime());
    // Available means loaded, not new enough: 4098 also expects true here and is turned down by
    // OpenMovie below.
    EXPECT_EQ(view.panoramaAvailable, c.version != 0);
    DWORD m = 0;
    EXPECT_EQ(view.OpenMovie(&m, path.c_str()), c.opens ? 0 : -2042);
    EXPECT_EQ(m != 0, c.opens);
    EXPECT_EQ(commands(), c.commands);
    // OpenMovie hands the movie to its caller, so the test disposes of it, not the view.
    if (m != 0) ImDisposeMovie(m);
  }
  {
    MovieView view(0);
    view.window = window;
    // Both counts are the file's full size, so the download is reported as finished and the answer
    // depends on the component alone.
    const BOOL answer = view.UpdateProgress(path.c_str(), DWORD(movie.bytes.size()), DWORD(movie.bytes.size()));
    EXPECT_EQ(answer, c.progresses);
    // Becoming ready takes both: a version that opens movies and one that plays them
    // progressively.
    EXPECT_EQ(view.ready, c.opens && c.progresses);
    EXPECT_EQ(view.Movie() != 0, c.opens && c.progresses);
    if (*c.ctyp != 0 && view.Movie() != 0) {
      EXPECT_EQ(view.controllerWanted, 0) << "a panorama hides the bar";
    }
    // Takes the second view's commands off the queue; they were checked on the first view.
    commands();
    view.CloseMovie();
  }
  // Both views are gone by now, their blocks having ended, so the component outlives its users.
  if (vrw != 0) FreeLibrary(vrw);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ViewPanorama, ::testing::ValuesIn(kPanoramaCases),
                         [](const auto &info) { return std::string(info.param.name); });

// One row of the layout table, in which a bar adds 16 pixels below the picture. Mode 1 takes the
// window's width: 40 x 20 becomes 200 x 100, or 116 with the bar, and a given 100 x 25 becomes 200
// x 50, or 66. Mode 2 multiplies: factor 3 gives 120 x 60, or 76. Unscaled without a bar, the
// movie is centred in height only: (150 - 20) / 2 = 65.
struct LayoutCase {
  const char *name;
  INT16 scaleMode;
  LONG factor, width, height;
  bool emptyDisplay, bar, scaleToRect;
  RECT bounds;  // the controller's bounds afterwards (the movie's box with its bar)
};
void PrintTo(const LayoutCase &c, std::ostream *out) { *out << c.name; }

// A 200 x 150 window, a 40 x 20 movie, a 16-pixel bar.
const LayoutCase kLayoutCases[] = {
    {"FitWithBar", 0, 0, 0, 0, false, true, true, {0, 0, 200, 150}},
    {"FitWithoutBar", 0, 0, 0, 0, false, false, true, {0, 0, 200, 150}},
    {"AspectWithBar", 1, 0, 0, 0, false, true, true, {0, 0, 200, 116}},
    {"AspectWithoutBar", 1, 0, 0, 0, false, false, true, {0, 0, 200, 100}},
    {"AspectOfWidthAndHeight", 1, 0, 100, 25, true, true, true, {0, 0, 200, 66}},
    {"AspectWithNothingKnownFillsTheWindow", 1, 0, 0, 0, true, true, true, {0, 0, 200, 150}},
    {"AspectWithOnlyWidth", 1, 0, 100, 0, true, true, true, {0, 0, 200, 150}},
    {"FactorThreeWithBar", 2, 3, 0, 0, false, true, true, {0, 0, 120, 76}},
    {"FactorTwoWithoutBar", 2, 2, 0, 0, false, false, true, {0, 0, 80, 40}},
    {"NaturalSizeCentredWithoutBar", 0, 0, 0, 0, false, false, false, {0, 65, 40, 85}},
    {"NaturalSizeWithBarStaysAtTheTop", 0, 0, 0, 0, false, true, false, {0, 0, 40, 36}},
};

class ViewLayout : public ViewTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ViewLayout, ControllerGetsTheRectangleOfItsScaleMode) {
  const LayoutCase &c = GetParam();
  const std::string path = save("LAYOUT.MOV", vlw_Write(mpt_Spec(4)).bytes);
  MovieView view(0);
  view.window = window;
  view.SetScaleToRect(c.scaleToRect);
  ASSERT_TRUE(view.ReloadMovie(path.c_str()));
  EXPECT_EQ(view.displayRect.right, 40);
  EXPECT_EQ(view.displayRect.bottom, 20);
  // These fields are written directly and change nothing yet; the SetControllerVisible call below
  // lays the controller out from them.
  view.scaleMode = c.scaleMode;
  view.scaleFactor = c.factor;
  view.width = c.width;
  view.height = c.height;
  // Without the movie's own size, mode 1 has to use width and height, and fills the window unless
  // both are given.
  if (c.emptyDisplay) SetRectEmpty(&view.displayRect);
  EXPECT_EQ(view.SetControllerVisible(c.bar), 1);
  EXPECT_EQ(view.controllerApplied, c.bar);
  EXPECT_EQ((view.controllerFlags & MP_CTL_NO_BAR) != 0, !c.bar);
  RECT bounds{};
  ASSERT_EQ(CtlGetBounds(view.controller, &bounds), 0u);
  EXPECT_EQ(bounds.left, c.bounds.left);
  EXPECT_EQ(bounds.top, c.bounds.top);
  EXPECT_EQ(bounds.right, c.bounds.right);
  EXPECT_EQ(bounds.bottom, c.bounds.bottom);
  // Mode 0 leaves barHeight at 0 even with a bar showing.
  EXPECT_EQ(view.barHeight, c.scaleMode != 0 && c.bar ? 16 : 0);
  view.CloseMovie();
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Re-attaching keeps the position and the playing, and both ways of
// attaching send the selection settings; the volume only when given.
TEST_F(View, AttachingSendsTheSelectionAndTheVolumeOnlyWhenGiven) {
  const std::string path = save("ATTACH.MOV", vlw_Write(mpt_Spec(8)).bytes);
  // 500 is the value that stands for no volume given; 128 is a real one and must be sent.
  for (INT16 volume : {INT16(500), INT16(128)}) {
    MovieView view(0);
    view.window = window;
    view.volume = volume;
    ASSERT_TRUE(view.ReloadMovie(path.c_str()));
    EXPECT_EQ(view.selectionLocked, 1);
    ASSERT_TRUE(view.StepForward());
    ASSERT_TRUE(view.StepForward());
    const DWORD at = now(view);
    EXPECT_EQ(at, 300u);
    ASSERT_TRUE(view.Play());
    // Recording begins after Play, so what is found below was sent by the second ReloadMovie. The
    // filter is set on the controller, which goes on reporting when the movie is replaced.
    record(view);
    const DWORD old = view.Movie();
    ASSERT_TRUE(view.ReloadMovie(path.c_str()));
    EXPECT_NE(view.Movie(), old);
    DWORD parameter = 0;
    EXPECT_TRUE(sentAction(12, &parameter));
    // The new movie is sent to the old one's time, two steps of 150 units.
    EXPECT_EQ(parameter, at);
    EXPECT_TRUE(sentAction(34, &parameter));
    EXPECT_EQ(parameter, 1u);
    EXPECT_TRUE(sentAction(29, &parameter));
    EXPECT_EQ(parameter, 0u);
    EXPECT_TRUE(sentAction(25));
    EXPECT_EQ(sentAction(14, &parameter), volume != 500);
    if (volume != 500) {
      EXPECT_EQ(parameter, 128u);
    }
    DWORD flags = 0;
    CtlGetFlags(view.controller, &flags);
    EXPECT_NE(flags & 0x40, 0u) << "still playing";
    view.CloseMovie();
    EXPECT_EQ(view.controller, 0u);
  }
}

TEST_F(View, SettersAnswerThePreviousValueAndSendOnlyWhatTheControllerTakes) {
  const std::string path = save("SET.MOV", vlw_Write(mpt_Spec(4)).bytes);
  MovieView view(0);
  view.window = window;
  EXPECT_EQ(view.SetLooping(1), 0);  // stored before a controller exists
  ASSERT_TRUE(view.ReloadMovie(path.c_str()));
  record(view);
  // The answer 1 shows that the value stored before the movie was opened has survived attaching.
  EXPECT_EQ(view.SetLooping(0), 1);
  EXPECT_EQ(view.SetPalindrome(1), 0);
  EXPECT_EQ(view.SetPlayEveryFrame(1), 0);
  EXPECT_EQ(view.SetScaleToRect(1), 0);
  EXPECT_EQ(view.SetScaleToRect(0), 1);
  EXPECT_EQ(view.SetPan(0x10000), 0);
  EXPECT_EQ(view.SetNode(3), 0);
  // Looping, palindrome and every-frame, in the order called; the scale, pan and node setters add
  // nothing.
  const std::vector<WORD> expected = {21, 23, 40};
  std::vector<WORD> actions;
  for (const SentAction &a : sent) actions.push_back(a.action);
  EXPECT_EQ(actions, expected) << "no panorama actions to an ordinary controller";
  // Pan and node were set above and their flags read 0; tilt's setter was not called and its flag
  // is still 1.
  EXPECT_EQ(view.panGiven, 0);
  EXPECT_EQ(view.nodeGiven, 0);
  EXPECT_EQ(view.tiltGiven, 1);
  view.CloseMovie();
}

TEST_F(View, PanoramaSettersUseTheirSubtypesActions) {
  HINSTANCE vrw = panoramaAt(4100);
  for (const char *subtype : {"stna", "STpn"}) {
    const std::string path = save("PANSET.MOV", vlw_Write(mpt_Spec(4, true, subtype)).bytes);
    MovieView view(0);
    view.window = window;
    ASSERT_TRUE(view.ReloadMovie(path.c_str()));
    record(view);
    view.SetPan(0x20000);
    view.SetTilt(-0x10000);
    view.SetFieldOfView(0x3C0000);
    view.SetCorrection(1);
    view.SetNode(7);
    std::vector<WORD> actions;
    for (const SentAction &a : sent) actions.push_back(a.action);
    const bool stna = subtype[0] == 's';
    // Only pan and tilt differ between the subtypes; the other three actions are shared.
    const std::vector<WORD> expected = {WORD(stna ? 10000 : 4152), WORD(stna ? 10001 : 4153), 4154, 4159, 4113};
    EXPECT_EQ(actions, expected) << subtype;
    view.CloseMovie();
  }
  FreeLibrary(vrw);
}

TEST_F(View, PlaybackCommandsMoveTheMovie) {
  const std::string path = save("PLAY.MOV", vlw_Write(mpt_Spec(8)).bytes);  // 2 seconds
  MovieView view(0);
  view.window = window;
  EXPECT_FALSE(view.Play()) << "no movie yet";
  ASSERT_TRUE(view.ReloadMovie(path.c_str()));
  // Set below the movie's 1200 units, so that the playable end and the duration can be told apart.
  view.playableEnd = 900;
  ASSERT_TRUE(view.Play());
  w16h_Advance(500);
  // Half a second at 600 units a second.
  EXPECT_EQ(now(view), 300u);
  ASSERT_TRUE(view.Stop());
  // The clock runs on after Stop, but the movie's time must not.
  w16h_Advance(500);
  EXPECT_EQ(now(view), 300u);
  ASSERT_TRUE(view.StepForward());
  EXPECT_EQ(now(view), 450u);
  ASSERT_TRUE(view.StepBack());
  ASSERT_TRUE(view.StepBack());
  EXPECT_EQ(now(view), 150u);
  ASSERT_TRUE(view.ForwardToEnd());
  EXPECT_EQ(now(view), 900u) << "to the playable end, not the duration";
  ASSERT_TRUE(view.Play());
  ASSERT_TRUE(view.Rewind());
  EXPECT_EQ(now(view), 0u);
  DWORD flags = 0;
  CtlGetFlags(view.controller, &flags);
  EXPECT_EQ(flags & 0x40, 0u) << "rewinding stops";
  view.CloseMovie();
}

// The current frame fills the print rectangle's width with the movie's
// proportions; PIL reads the printed page back.
TEST_F(View, PrintsTheCurrentFrameFittedIntoThePrintRectangle) {
  const std::string path = save("PRINT.MOV", vlw_Write(mpt_Spec(4)).bytes);
  MovieView view(0);
  view.window = window;
  EXPECT_EQ(view.PrintMovie(0, 0, 0, 10, 10), -2034) << "no movie";
  ASSERT_TRUE(view.ReloadMovie(path.c_str()));
  // Moves to frame 1, so a print of the first frame would fail the colour check.
  ASSERT_TRUE(view.StepForward());
  HDC printer = CreateDC("PSCRIPT", nullptr, nullptr, nullptr);
  ASSERT_NE(printer, 0);
  DOCINFO doc{sizeof(DOCINFO), "movie", nullptr};
  ASSERT_GT(StartDoc(printer, &doc), 0);
  ASSERT_GT(StartPage(printer), 0);
  // 40 x 20 at 96 dpi is 62 x 31 at 150 dpi: a 1000-wide rectangle keeps
  // its width and is 500 high, from 350 to 850.
  EXPECT_EQ(view.PrintMovie(printer, 100, 100, 1100, 1100), 0);
  // The page is fetched and saved while it is still open and the printer's DC exists.
  HBITMAP page = w16_PrinterPage(printer);
  const std::string png = root + "/page.png";
  ASSERT_TRUE(w16_SavePNG(page, nullptr, png.c_str()));
  EndPage(printer);
  EndDoc(printer);
  DeleteDC(printer);
  view.CloseMovie();

  std::string python;
  for (const char *candidate : {"python3", "/usr/bin/python3"})
    if (python.empty() && cvtest_RunCommand(std::string(candidate) + " -c 'import PIL'").status == 0)
      python = candidate;
  // This stands after the printing, so PrintMovie's answer is checked even on a machine without
  // PIL.
  CVTEST_NEEDS(!python.empty(), "python3 with PIL");
  // One movie pixel covers 25 page pixels. Point (125, 362) falls in movie pixel (1, 0) and (1075,
  // 837) in (39, 19), the far corner. The other three must stay white: one well above the picture,
  // one well below, and (100, 349) just one row above its top edge.
  const std::string probe =
      python + " -c \"from PIL import Image; im = Image.open('" + png +
      "').convert('RGB'); print(*[('%02x%02x%02x' % im.getpixel(p)) for p in "
      "[(125, 362), (1075, 837), (600, 200), (600, 1000), (100, 349)]])\"";
  const std::string out = cvtest_CommandOutput(probe);
  char expected[80];
  // Pixel (x, y) of the page shows movie pixel ((x-100)/25, (y-350)/25) of frame 1.
  std::snprintf(expected, sizeof expected, "%06x %06x ffffff ffffff ffffff\n", vlw_Pixel(1, 1, 0),
                vlw_Pixel(1, 39, 19));
  EXPECT_EQ(out, expected);
}

}  // namespace
