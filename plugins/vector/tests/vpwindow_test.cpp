// The player's window over writer movies on the stand-in's screen: frames
// painted in a subclassed window and in a windowless drawable equal the
// stage's renders; subclassing given back; the popup menus, their states
// and commands; cursors, capture and the leave check; printing; the
// screen and foreground palettes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "movie_fixture.h"
#include "vprecord.h"
#include "vpurl.h"
#include "render_fixture.h"
#include "vpwindow.h"
#include "win16/clock.h"
#include "win16/gdidraw.h"
#include "win16/gdirgn.h"
#include "win16/harness.h"
#include "win16/menu.h"
#include "win16/module.h"
#include "win16/paint.h"
#include "win16/profile.h"
#include "zrvwriter.h"

namespace vp {
namespace {

using zrv::Record;

constexpr int kWidth = 110, kHeight = 80;  // the movie's 5500 x 4000 twips
constexpr DWORD kRedShown = 0xFF0000, kBlueShown = 0x0000FF;

zrv::Shape Square(int x, int y, int size, zrv::Rgba colour) {
  zrv::Shape s;
  s.styles.fills.push_back(zrv::Fill::Solid(colour));
  s.records = {Record::Move(x, y), Record::Style(std::nullopt, 1, std::nullopt),
               Record::LineTo(size, 0), Record::LineTo(0, size), Record::LineTo(-size, 0),
               Record::LineTo(0, -size)};
  return s;
}

// Three frames of a red square moving right by 400 twips a frame over a
// blue background, a green button at the bottom left (the stage builds no
// buttons, so the movies compared with it have none).
zrv::Movie Animation(uint16_t frames = 3, bool button = true) {
  zrv::Movie m;
  m.frame = {0, 5500, 0, 4000};
  m.tags.SetBackgroundColor({0, 0, 255, 255});
  m.tags.DefineShape(1, Square(0, 0, 1000, {255, 0, 0, 255}));
  m.tags.DefineShape(2, Square(0, 0, 600, {0, 255, 0, 255}));
  m.tags.DefineButton2(3, {{kButtonLayerUp | kButtonLayerOver | kButtonLayerDown | kButtonLayerHit, 2, 1}},
                       {{0x0008, zrv::Actions().GetURL("pressed", "")}});
  FixedMatrix at = kIdentityMatrix;
  at.tx = 200;
  at.ty = 3200;
  if (button) m.tags.PlaceObject2({.depth = 2, .characterId = 3, .matrix = at});
  for (uint16_t f = 0; f < frames; f++) {
    FixedMatrix moved = kIdentityMatrix;
    moved.tx = 400 * f;
    moved.ty = 400;
    if (f == 0)
      m.tags.PlaceObject2({.depth = 1, .characterId = 1, .matrix = moved});
    else
      m.tags.PlaceObject2({.depth = 1, .move = true, .matrix = moved});
    m.tags.ShowFrame();
  }
  m.tags.End();
  return m;
}

// The stage's pixels of a frame, 0xRRGGBB.
std::vector<uint32_t> StagePixels(const zrv::ByteVector &movie, int16_t frame) {
  vprender::MovieStage stage;
  stage.Load(movie);
  EXPECT_TRUE(stage.Show(24, kWidth, kHeight, false));
  stage.GotoFrame(frame);
  stage.Render();
  std::vector<uint32_t> out;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      WideColor c = vprender::SurfacePixel(stage.surface(), x, y);
      out.push_back(uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue);
    }
  return out;
}

// "same", or how many pixels differ and the first of them.
std::string Compare(const std::vector<uint32_t> &shown, const std::vector<uint32_t> &want) {
  int differ = 0;
  std::string first;
  for (size_t i = 0; i < want.size() && i < shown.size(); i++) {
    if (shown[i] == want[i]) continue;
    if (differ++ == 0) {
      char text[80];
      std::snprintf(text, sizeof text, " first at (%zu, %zu): %06X, not %06X", i % kWidth, i / kWidth,
                    shown[i], want[i]);
      first = text;
    }
  }
  return differ == 0 && shown.size() == want.size() ? "same" : std::to_string(differ) + " differ" + first;
}

LRESULT HostProc(HWND, UINT, WPARAM, LPARAM);

// An instance in a window of the test's own class (whose procedure writes
// down what reaches it past the player) or in a drawable, with a recording
// host.
class Window : public ::testing::Test {
 public:
  static Window *self;
  PlayerHooks hooks{};
  WindowHost host{};
  UrlHost urls{};
  PlayerInstance *p = nullptr;
  HWND page = 0, child = 0;
  HDC drawable = 0;
  HBITMAP drawableBitmap = 0, drawableOld = 0;
  QXWindow record{};
  QXP qxp{};
  HINSTANCE library = 0;
  zrv::ByteVector file;
  std::vector<std::string> log;
  std::vector<std::vector<W16MenuItem>> popups;  // each tracked popup's items

  void SetUp() override {
    self = this;
    ASSERT_TRUE(w16h_Begin(24));
    library = LoadLibrary("vecplay");
    ASSERT_GE(library, 32);
    Module().instance = library;
    Module().hostMinor = 11;
    SetWindowHooks(hooks);
    hooks.requestURL = [](PlayerInstance &, const char *url, const char *target) {
      self->log.push_back(std::string("url ") + url + " " + target);
    };
    SetPlayerHooks(&hooks);
    host.getValue = [](QXP *, QXHostVariable, void *value) {
      *static_cast<uint16_t *>(value) = self->page;
      return QXError{QXERR_NO_ERROR};
    };
    host.invalidateRect = [](QXP *, QXRect *r) {
      self->log.push_back("invalidate " + std::to_string(r->left) + "," + std::to_string(r->top) + "," +
                          std::to_string(r->right) + "," + std::to_string(r->bottom));
    };
    host.forceRedraw = [](QXP *) {
      self->log.push_back("redraw");
      self->PaintDrawable();
    };
    SetWindowHost(&host);
    urls.getURL = [](QXP *, const char *url, const char *target) {
      self->log.push_back(std::string("host url ") + url + " " + target);
      return uint16_t{0};
    };
    SetUrlHost(&urls);
    WNDCLASS wc{};
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "VecWindowTest";
    RegisterClass(&wc);
    page = CreateWindow("VecWindowTest", "page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
    p = static_cast<PlayerInstance *>(std::calloc(1, sizeof(PlayerInstance)));
    InitPlayerInstance(*p);
    p->qxp = &qxp;
    p->module = library;
  }
  void TearDown() override {
    if (p != nullptr) {
      DestroyPlayerInstance(*p);
      std::free(p);
    }
    ReleaseModuleScreenPalette();
    if (child != 0) DestroyWindow(child);
    DestroyWindow(page);
    UnregisterClass("VecWindowTest", 0);
    if (Module().placeholderClass) UnregisterClass(kPlaceholderClass, library);
    Module().placeholderClass = 0;
    if (drawable != 0) {
      SelectObject(drawable, drawableOld);
      DeleteDC(drawable);
      DeleteObject(drawableBitmap);
    }
    SetPlayerHooks(nullptr);
    SetWindowHost(nullptr);
    SetUrlHost(nullptr);
    FreeLibrary(library);
    self = nullptr;
  }

  // A child window of the page at (10, 20), the instance's window.
  void Windowed() {
    child = CreateWindow("VecWindowTest", "", WS_CHILD | WS_VISIBLE, 10, 20, kWidth, kHeight, page, 0, 0,
                         nullptr);
    record = {child, 0, 0, kWidth, kHeight, {0, 0, kWidth, kHeight}, QXWindowTypeWindow};
    ASSERT_EQ(SetPlayerWindow(*p, &record), QXERR_NO_ERROR);
  }
  // A drawable over a page-sized bitmap, the area at (10, 20).
  void Windowless() {
    drawable = CreateCompatibleDC(0);
    drawableBitmap = CreateBitmap(300, 200, 1, 24, nullptr);
    drawableOld = static_cast<HBITMAP>(SelectObject(drawable, drawableBitmap));
    PatBlt(drawable, 0, 0, 300, 200, WHITENESS);
    record = {drawable, 10, 20, kWidth, kHeight, {10, 20, 10 + kWidth, 20 + kHeight}, QXWindowTypeDrawable};
    ASSERT_EQ(SetPlayerWindow(*p, &record), QXERR_NO_ERROR);
  }
  void PaintDrawable() {
    if (drawable == 0) return;
    HRGN clip = CreateRectRgn(10, 20, 10 + kWidth, 20 + kHeight);
    SelectClipRgn(drawable, clip);
    EXPECT_EQ(HandleWindowlessEvent(*p, WM_PAINT, 0, 0), 1);
    SelectClipRgn(drawable, 0);
    DeleteObject(clip);
  }
  // A fresh instance in place of the one the test used.
  void Renew() {
    DestroyPlayerInstance(*p);
    std::memset(static_cast<void *>(p), 0, sizeof *p);
    InitPlayerInstance(*p);
    p->qxp = &qxp;
    p->module = library;
  }
  void Load(const zrv::Movie &m) {
    file = m.bytes();
    LoadData(p->movie, file.data(), static_cast<int32_t>(file.size()));
    w16h_Pump();
  }
  // The area's pixels as shown: the window's, or the drawable's.
  std::vector<uint32_t> Shown() {
    std::vector<uint32_t> out;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) {
        if (drawable != 0) {
          COLORREF c = GetPixel(drawable, static_cast<INT16>(10 + x), static_cast<INT16>(20 + y));
          out.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
        } else {
          out.push_back(w16h_WindowPixel(child, static_cast<INT16>(x), static_cast<INT16>(y)));
        }
      }
    return out;
  }
  void NextFrame() {
    w16h_Advance(static_cast<DWORD>(p->movie.framePeriod));
    w16h_Pump();
  }
  // A right click at the area's point: the owner's procedure writes the
  // popup's items down as it opens.
  void RightClick(int x, int y, UINT pick = 0) {
    w16h_PickNextPopupCommand(pick);
    HWND to = p->windowless ? 0 : child;
    PlayerWindowMessage(*p, to, WM_RBUTTONDOWN, 0, MAKELONG(x, y));
    w16h_Pump();
  }
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};
Window *Window::self = nullptr;

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window *t = Window::self;
  if (message == WM_INITMENUPOPUP && t != nullptr) {
    std::vector<W16MenuItem> items(20);
    items.resize(static_cast<size_t>(std::max<INT16>(0, w16h_MenuItems(static_cast<HMENU>(wParam), items.data(), 20))));
    t->popups.push_back(items);
  }
  if (message == WM_COMMAND && t != nullptr) t->log.push_back("host command " + std::to_string(wParam));
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Window, WindowedAndWindowlessFramesEqualTheStagesRenders) {
  const zrv::Movie m = Animation(3, false);
  const zrv::ByteVector bytes = m.bytes();
  for (bool windowless : {false, true}) {
    SCOPED_TRACE(windowless ? "windowless" : "windowed");
    windowless ? Windowless() : Windowed();
    Load(m);
    if (windowless) PaintDrawable();
    ASSERT_EQ(p->movie.currentFrame, 0);
    EXPECT_EQ(Compare(Shown(), StagePixels(bytes, 0)), "same");
    NextFrame();
    if (windowless) PaintDrawable();
    ASSERT_EQ(p->movie.currentFrame, 1);
    EXPECT_EQ(Compare(Shown(), StagePixels(bytes, 1)), "same");
    NextFrame();
    EXPECT_EQ(Compare(Shown(), StagePixels(bytes, 2)), "same");
    if (windowless) {
      // The host was asked to repaint what moved, then to paint at once.
      std::vector<std::string> asked = Take();
      EXPECT_NE(std::find(asked.begin(), asked.end(), "invalidate 10,20,120,100"), asked.end());
      EXPECT_NE(std::find(asked.begin(), asked.end(), "redraw"), asked.end());
    }
    Renew();
  }
}

TEST_F(Window, TheHostsProcedureIsGivenBackOnAWindowChangeAndOnDestroy) {
  Windowed();
  LONG own = GetWindowLong(page, GWL_WNDPROC);
  EXPECT_EQ(GetWindowLong(child, GWL_WNDPROC), reinterpret_cast<LONG>(PLAYERWNDPROC));
  QXWindow other{page, 0, 0, 300, 200, {0, 0, 300, 200}, QXWindowTypeWindow};
  SetPlayerWindow(*p, &other);
  EXPECT_EQ(GetWindowLong(child, GWL_WNDPROC), reinterpret_cast<LONG>(HostProc));
  EXPECT_EQ(GetWindowLong(page, GWL_WNDPROC), reinterpret_cast<LONG>(PLAYERWNDPROC));
  // Messages the player does not take reach the host's procedure.
  SendMessage(page, WM_COMMAND, 20045, 0);
  SendMessage(page, WM_COMMAND, 7, 0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"host command 20045", "host command 7"}));
  DestroyPlayerInstance(*p);
  std::free(p);
  p = nullptr;
  EXPECT_EQ(GetWindowLong(page, GWL_WNDPROC), own);
}

TEST_F(Window, TheFrameTimerRunsOnTheWindowOnlyOnceTheMovieStarted) {
  UINT before = w16h_LiveTimers();
  Windowed();
  EXPECT_EQ(w16h_LiveTimers(), before);  // nothing to play yet
  Load(Animation());
  EXPECT_EQ(w16h_LiveTimers(), before + 1);
  StopPlayback(*p);
  EXPECT_EQ(w16h_LiveTimers(), before);
}

TEST_F(Window, ThePopupMenuFollowsTheMoviesStateAndItsCommandsAct) {
  Windowed();
  // Before the header has arrived.
  RightClick(5, 5);
  ASSERT_EQ(popups.size(), 1u);
  ASSERT_EQ(popups[0].size(), 3u);
  EXPECT_STREQ(popups[0][0].text, "Movie not loaded...");
  EXPECT_EQ(popups[0][2].id, kCmdAbout);
  // A movie of three frames, on frame 0: Rewind and Back grayed.
  Load(Animation());
  RightClick(5, 5);
  ASSERT_EQ(popups.size(), 2u);
  auto state = [&](UINT id) {
    for (const W16MenuItem &i : popups.back())
      if (i.id == id) return static_cast<UINT>(i.flags & (MF_GRAYED | MF_CHECKED));
    return UINT{0xFFFF};
  };
  EXPECT_EQ(popups.back().size(), 14u);
  EXPECT_EQ(state(kCmdRewind), UINT{MF_GRAYED});
  EXPECT_EQ(state(kCmdBack), UINT{MF_GRAYED});
  EXPECT_EQ(state(kCmdForward), 0u);
  EXPECT_EQ(state(kCmdZoomOut), UINT{MF_GRAYED});
  EXPECT_EQ(state(kCmdShowAll), UINT{MF_CHECKED});
  EXPECT_EQ(state(kCmdPlay), UINT{MF_CHECKED});
  // Picked commands: Loop, then Play (stops), then Forward twice.
  ASSERT_TRUE(p->movie.loop);  // a movie loops unless its page says not
  RightClick(5, 5, kCmdLoop);
  EXPECT_FALSE(p->movie.loop);
  RightClick(5, 5, kCmdPlay);
  EXPECT_FALSE(p->movie.playing);
  RightClick(5, 5, kCmdForward);
  RightClick(5, 5, kCmdForward);
  EXPECT_EQ(p->movie.currentFrame, 2);
  RightClick(5, 5);
  EXPECT_EQ(state(kCmdForward), 0u);  // the End tag is not read yet
  RightClick(5, 5, kCmdForward);
  EXPECT_EQ(p->movie.currentFrame, 2);
  RightClick(5, 5);
  EXPECT_EQ(state(kCmdForward), UINT{MF_GRAYED});
  EXPECT_EQ(state(kCmdRewind), 0u);
  EXPECT_EQ(state(kCmdLoop), 0u);
  EXPECT_EQ(state(kCmdPlay), 0u);
  RightClick(5, 5, kCmdBack);
  EXPECT_EQ(p->movie.currentFrame, 1);
  RightClick(5, 5, kCmdRewind);
  EXPECT_EQ(p->movie.currentFrame, 0);
  // Zoom In about the point clicked, then Zoom Out about the centre.
  RightClick(40, 30, kCmdZoomIn);
  ASSERT_FALSE(RectIsEmpty(p->zoom));
  EXPECT_EQ((p->zoom.xmin + p->zoom.xmax) / 2, 2000);
  EXPECT_EQ((p->zoom.ymin + p->zoom.ymax) / 2, 1500);
  RightClick(5, 5);
  EXPECT_EQ(state(kCmdZoomOut), 0u);
  EXPECT_EQ(state(kCmdShowAll), 0u);
  RightClick(5, 5, kCmdZoomOut);
  EXPECT_TRUE(RectIsEmpty(p->zoom));
  // High Quality leaves automatic quality.
  bool high = p->highQuality;
  RightClick(5, 5, kCmdHighQuality);
  EXPECT_NE(p->highQuality != 0, high);
  EXPECT_EQ(p->autoQuality, 0);
  // About opens the configured page at the top.
  WriteProfileString(kAboutSection, kAboutKey, "http://127.0.0.1:8/about.html");
  RightClick(5, 5, kCmdAbout);
  WriteProfileString(kAboutSection, kAboutKey, nullptr);
  EXPECT_EQ(Take(), std::vector<std::string>{"host url http://127.0.0.1:8/about.html _top"});
}

TEST_F(Window, MenusOfOneFrameAndOfAPageThatTurnedTheMenuOff) {
  Windowed();
  Load(Animation(1));
  RightClick(5, 5);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].size(), 7u);
  EXPECT_EQ(popups[0][0].id, kCmdZoomIn);
  p->menu = 0;
  RightClick(5, 5);
  ASSERT_EQ(popups.size(), 2u);
  ASSERT_EQ(popups[1].size(), 1u);
  EXPECT_EQ(popups[1][0].id, kCmdAbout);
}

TEST_F(Window, WindowlessInstancesTakeMouseAndMenuThroughThePlaceholder) {
  Windowless();
  Load(Animation());
  ASSERT_NE(p->placeholder, 0);
  EXPECT_EQ(p->hostWindow, page);
  EXPECT_EQ(HandleWindowlessEvent(*p, WM_LBUTTONDBLCLK, 0, 0), 1);
  EXPECT_EQ(HandleWindowlessEvent(*p, WM_KEYDOWN, 0, 0), 0);
  // The popup's command comes back through the placeholder.
  w16h_PickNextPopupCommand(kCmdLoop);
  EXPECT_EQ(HandleWindowlessEvent(*p, WM_RBUTTONDOWN, 0, MAKELONG(5, 5)), 1);
  w16h_Pump();
  EXPECT_FALSE(p->movie.loop);
  // A click on the button runs its release action; the host's points are
  // the drawable's, where the area lies at (10, 20).
  EXPECT_EQ(HandleWindowlessEvent(*p, WM_MOUSEMOVE, 0, MAKELONG(25, 90)), 1);
  EXPECT_EQ(HandleWindowlessEvent(*p, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(25, 90)), 1);
  EXPECT_EQ(HandleWindowlessEvent(*p, WM_LBUTTONUP, 0, MAKELONG(25, 90)), 1);
  std::vector<std::string> asked = Take();
  EXPECT_NE(std::find(asked.begin(), asked.end(), "url pressed "), asked.end());
}

TEST_F(Window, CursorsCaptureAndTheLeaveCheck) {
  Windowed();
  Load(Animation());
  POINT origin{0, 0};
  ClientToScreen(child, &origin);
  const std::string plain = w16h_CursorAt(static_cast<INT16>(origin.x + 60), static_cast<INT16>(origin.y + 10));
  // Over the button: cursor 103; pressing it captures the mouse.
  w16h_Move(static_cast<INT16>(origin.x + 15), static_cast<INT16>(origin.y + 70));
  w16h_Pump();
  const std::string button = w16h_CursorAt(static_cast<INT16>(origin.x + 15), static_cast<INT16>(origin.y + 70));
  EXPECT_NE(button, plain);
  ASSERT_NE(p->displayList.buttons.hot, nullptr);
  w16h_Press(W16_BUTTON_LEFT);
  w16h_Pump();
  EXPECT_EQ(GetCapture(), child);
  w16h_Release(W16_BUTTON_LEFT);
  w16h_Pump();
  EXPECT_EQ(GetCapture(), 0);
  // The cursor jumps off the window without a move message: the next
  // frame tick lets the button go.
  ASSERT_NE(p->displayList.buttons.hot, nullptr);
  SetCursorPos(static_cast<INT16>(origin.x + 200), static_cast<INT16>(origin.y + 150));
  NextFrame();
  EXPECT_EQ(p->displayList.buttons.hot, nullptr);
  EXPECT_EQ(p->mouseState, -1);
  // Zoomed in: cursor 102, another one.
  ZoomBy(*p, nullptr, 0x8000);
  const std::string zoomed = w16h_CursorAt(static_cast<INT16>(origin.x + 60), static_cast<INT16>(origin.y + 10));
  EXPECT_NE(zoomed, plain);
  EXPECT_NE(zoomed, button);
}

TEST(WindowPrint, TheBitmapIsHalvedUntilItNeedsLessThan800000Bytes) {
  struct Case {
    bool monochrome;
    int32_t w, h, wantW, wantH;
  } cases[] = {
      {false, 3000, 2000, 375, 250},  // 4,500,000 and 1,125,000 bytes before
      {true, 3000, 2000, 3000, 2000},  // 750,000 bytes
      {true, 4000, 2000, 2000, 1000},  // 1,000,000 bytes: halved once
      {false, 516, 516, 516, 516},     // 798,768 bytes
      {false, 517, 517, 258, 258},     // 801,867 bytes
      {false, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    int32_t w = c.w, h = c.h;
    PrintBitmapSize(c.monochrome, w, h);
    EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
  }
}

TEST_F(Window, PrintingRendersTheMovieOntoTheAreaOrOutlinesIt) {
  Windowed();
  for (bool loaded : {false, true}) {
    if (loaded) Load(Animation(3, false));
    HDC dc = CreateDC("PSCRIPT", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, 0);
    DOCINFO info{sizeof(DOCINFO), "test", nullptr};
    StartDoc(dc, &info);
    StartPage(dc);
    QXPrintAligned4 print{};
    print.mode = QX_EMBED;
    print.print.embedPrint.window = {0, 100, 100, 220, 160, {100, 100, 320, 260}, QXWindowTypeDrawable};
    print.print.embedPrint.platformPrint = dc;
    PrintToPrinter(*p, reinterpret_cast<QXPrint *>(&print));
    // Blue background inside, the red square at the movie's (600, 600) twips.
    EXPECT_EQ(GetPixel(dc, 100, 100), loaded ? RGB(0, 0, 255) : RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 200, 200), loaded ? RGB(0, 0, 255) : RGB(255, 255, 255));
    if (loaded) {
      EXPECT_EQ(GetPixel(dc, 100 + 24, 100 + 24), RGB(255, 0, 0));
    }
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
  }
  // The window shows the movie again afterwards.
  w16h_Pump();
  EXPECT_EQ(Compare(Shown(), StagePixels(Animation(3, false).bytes(), 0)), "same");
}

TEST_F(Window, ScreenPalettesByDisplay) {
  W16DisplayConfig eight = w16_DefaultDisplay(8);
  eight.systemPaletteEntries = 256;
  ASSERT_TRUE(w16_SetDisplay(&eight));
  SharedPalette *s = GetScreenPaletteRecord();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->list.count, 256);
  EXPECT_EQ(GetScreenPaletteRecord(), s);  // made once
  // Static colours first and last; the foreground palette's 226 colours.
  HPALETTE fg = CreateForegroundPalette();
  ASSERT_NE(fg, 0);
  PALETTEENTRY e[230];
  EXPECT_EQ(GetPaletteEntries(fg, 0, 230, e), 226u);
  EXPECT_EQ(e[15].peRed, 255);
  EXPECT_EQ(e[1].peRed, 16);
  EXPECT_EQ((std::vector<int>{e[16].peRed, e[16].peGreen, e[16].peBlue}), (std::vector<int>{51, 0, 0}));
  EXPECT_EQ((std::vector<int>{e[225].peRed, e[225].peGreen, e[225].peBlue}), (std::vector<int>{204, 255, 255}));
  DeleteObject(fg);
  // The player's own window's palette change leaves the palette; realizing
  // the foreground palette changes the system's, so the screen palette is
  // made again.
  Windowed();
  EXPECT_EQ(PlayerWindowMessage(*p, child, WM_PALETTECHANGED, child, 0), 0);
  EXPECT_EQ(GetScreenPaletteRecord(), s);
  EXPECT_EQ(PlayerWindowMessage(*p, child, WM_QUERYNEWPALETTE, 0, 0), 1);
  EXPECT_EQ(PlayerWindowMessage(*p, child, WM_PALETTECHANGED, page, 0), 0);
  // Without RC_PALETTE (4 bits): the 16 colours listed, no foreground palette.
  ReleaseModuleScreenPalette();
  ASSERT_TRUE(w16h_Begin(4));
  s = GetScreenPaletteRecord();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->list.count, 16);
  EXPECT_EQ(CreateForegroundPalette(), 0);
  EXPECT_EQ(PlayerWindowMessage(*p, child, WM_QUERYNEWPALETTE, 0, 0), 0);
  ReleaseModuleScreenPalette();
  ASSERT_TRUE(w16h_Begin(24));
  EXPECT_EQ(GetScreenPaletteRecord(), nullptr);
}

TEST_F(Window, AnotherWindowsPaletteChangeMakesTheScreenPaletteAgain) {
  W16DisplayConfig eight = w16_DefaultDisplay(8);
  ASSERT_TRUE(w16_SetDisplay(&eight));
  Windowed();
  ASSERT_NE(GetScreenPaletteRecord(), nullptr);
  const ColorList before = GetScreenPaletteRecord()->list;
  // The page realizes a palette of its own in the foreground.
  LOGPALETTE *lp = static_cast<LOGPALETTE *>(std::calloc(1, sizeof(LOGPALETTE) + 4 * sizeof(PALETTEENTRY)));
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  for (int i = 0; i < 4; i++) lp->palPalEntry[i] = {static_cast<BYTE>(10 + i), 20, 30, 0};
  HPALETTE own = CreatePalette(lp);
  std::free(lp);
  HDC dc = GetDC(page);
  HPALETTE old = SelectPalette(dc, own, FALSE);
  RealizePalette(dc);
  EXPECT_EQ(PlayerWindowMessage(*p, child, WM_PALETTECHANGED, page, 0), 0);
  SelectPalette(dc, old, TRUE);
  ReleaseDC(page, dc);
  DeleteObject(own);
  // The screen palette now holds the page's colours.
  const ColorList &after = GetScreenPaletteRecord()->list;
  bool holds = false;
  for (int i = 0; i < after.count; i++)
    holds = holds || (after.colors[i][2] == 10 && after.colors[i][1] == 20 && after.colors[i][0] == 30);
  EXPECT_TRUE(holds);
  EXPECT_NE(std::memcmp(before.colors, after.colors, sizeof before.colors), 0);
}

TEST_F(Window, AWindowlessHotButtonIsLetGoWhenTheCursorLeavesItsArea) {
  Windowless();
  Load(Animation());
  POINT origin{0, 0};
  ClientToScreen(page, &origin);
  // The button lies at (4, 64) of the area, the area at (10, 20) of the page.
  SetCursorPos(static_cast<INT16>(origin.x + 20), static_cast<INT16>(origin.y + 90));
  HandleWindowlessEvent(*p, WM_MOUSEMOVE, 0, MAKELONG(20, 90));
  ASSERT_NE(p->displayList.buttons.hot, nullptr);
  // A tick with the cursor still there keeps it; outside the area lets go.
  NextFrame();
  EXPECT_NE(p->displayList.buttons.hot, nullptr);
  SetCursorPos(static_cast<INT16>(origin.x + 200), static_cast<INT16>(origin.y + 150));
  NextFrame();
  EXPECT_EQ(p->displayList.buttons.hot, nullptr);
}

TEST_F(Window, AtEightBitsTheWindowPaintsThroughTheScreenPalette) {
  for (UINT entries : {20u, 256u}) {
    SCOPED_TRACE(entries);
    W16DisplayConfig eight = w16_DefaultDisplay(8);
    eight.systemPaletteEntries = entries;
    ASSERT_TRUE(w16_SetDisplay(&eight));
    Windowed();
    Load(Animation(3, false));
    ASSERT_NE(GetScreenPaletteRecord(), nullptr);
    EXPECT_EQ(p->surface.bitsPerPixel, 8);
    EXPECT_EQ(p->surface.palette, GetScreenPaletteRecord());
    // The static colours hold the movie's pure red and blue.
    EXPECT_EQ(w16h_WindowPixel(child, 5, 15), kRedShown);
    EXPECT_EQ(w16h_WindowPixel(child, 100, 70), kBlueShown);
    Renew();
    DestroyWindow(child);
    child = 0;
    ReleaseModuleScreenPalette();
  }
}

TEST_F(Window, AWindowOfNoWidthHasNoSurfaceAndPaintsNothing) {
  child = CreateWindow("VecWindowTest", "", WS_CHILD | WS_VISIBLE, 10, 20, 0, kHeight, page, 0, 0, nullptr);
  record = {child, 0, 0, 0, kHeight, {0, 0, 0, kHeight}, QXWindowTypeWindow};
  SetPlayerWindow(*p, &record);
  Load(Animation());
  EXPECT_TRUE(EnsureSurface(*p, true));
  EXPECT_EQ(p->surface.bitsHandle, 0);
  EXPECT_EQ(p->surface.lockCount, 0);
}

}  // namespace
}  // namespace vp
