// The movie windows: the frame window's pictures by its size, the movie
// window's layout, its clicks (playback, panorama hotspots, links), its
// pop-up menu and commands, the prompts for missing runtime pieces, and
// tearing the windows down.
#include "mpwintest.h"

#include "cvtest/needs.h"
#include "win16/commdlg.h"
#include "win16/harness.h"
#include "win16/menu.h"
#include "win16/module.h"
#include "win16/msgbox.h"
#include "win16/profile.h"
#include "win16/resource.h"

#include <fstream>
#include <iterator>
#include <ostream>

namespace {

// Drives the movie windows through a simulated Win16 desktop and checks what a user or the host
// would notice: pixels, window positions, menu items, message boxes and calls back to the host. A
// test usually calls attachFrame, then openMovie, then sends input and compares positions, the
// view's state or the recorded calls. The order matters, because the frame must own the host
// window before the movie is laid out inside it. Tables of cases feed the parameterized tests.
// Filters, answerers and window procedures are plain functions, so they share their results
// through globals that a test resets before use.
constexpr DWORD kBackground = 0x206020;  // RGB(0x20, 0x60, 0x20) as the screen shows it

// GetWindowRect answers in screen coordinates, so the corner is converted to the parent's client
// area, the space in which the layout centres the movie.
POINT placeIn(HWND child, HWND parent) {
  RECT r{};
  GetWindowRect(child, &r);
  POINT at{r.left, r.top};
  ScreenToClient(parent, &at);
  return at;
}

// A client rectangle starts at 0, 0, so the callers read right and bottom as width and height.
RECT clientOf(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r;
}

// ---- The frame window's pictures ----

struct PictureCase {
  // Becomes the test's name in INSTANTIATE_TEST_SUITE_P, so it must be unique and hold only
  // letters, digits or underscores.
  const char *name;
  INT16 width, height;  // the frame window's client area
  INT16 state;          // the display state it is given
  WORD picture;         // the picture painted, 0 for none
  INT16 after;          // its display state once painted
};
// GoogleTest finds this by overload and prints the case's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const PictureCase &c, std::ostream *out) { *out << c.name; }

// Both sides must fit. A large picture falls back to its small one, and that to nothing, with
// limits at 67 x 65 for waiting, 89 x 87 for error and 18 x 18 for the small ones. The cases sit
// on either side of each limit: an error at 89 x 87 stays large, at 88 x 87 turns small, and at 17
// x 18 vanishes. The fallback is also written back as the frame's display state.
const PictureCase kPictureCases[] = {
    {"LargeWaiting", 200, 150, kShowWaiting, kPictureWaiting, kShowWaiting},
    {"LargeWaitingJustFits", 67, 65, kShowWaiting, kPictureWaiting, kShowWaiting},
    {"WaitingOneTooNarrowIsSmall", 66, 65, kShowWaiting, kPictureSmallWaiting, kShowSmallWaiting},
    {"WaitingOneTooShortIsSmall", 67, 64, kShowWaiting, kPictureSmallWaiting, kShowSmallWaiting},
    {"LargeError", 200, 150, kShowError, kPictureError, kShowError},
    {"LargeErrorJustFits", 89, 87, kShowError, kPictureError, kShowError},
    {"ErrorBelow89By87IsSmall", 88, 87, kShowError, kPictureSmallError, kShowSmallError},
    {"ErrorShorterIsSmall", 120, 86, kShowError, kPictureSmallError, kShowSmallError},
    {"SmallErrorJustFits", 18, 18, kShowError, kPictureSmallError, kShowSmallError},
    {"ErrorBelow18By18IsNothing", 17, 18, kShowError, 0, kShowNothing},
    {"WaitingBelow18By18IsNothing", 40, 17, kShowWaiting, 0, kShowNothing},
    {"SmallWaitingTooBigIsNothing", 10, 10, kShowSmallWaiting, 0, kShowNothing},
    {"Nothing", 200, 150, kShowNothing, 0, kShowNothing},
};

class FramePictures : public WindowTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(FramePictures, PictureByTheFramesSize) {
  const PictureCase &c = GetParam();
  // The size and the state are set before attachFrame, which copies the state into the frame and
  // paints at once.
  MoveWindow(window, 0, 0, c.width, c.height, TRUE);
  instance->data.displayState = c.state;
  attachFrame(*instance);
  EXPECT_EQ(instance->data.frameWindow->displayState, c.after);
  // With left at the width and right at 0 no x passes the test below, so a case without a picture
  // expects background everywhere.
  int left = c.width, top = c.height, right = 0, bottom = 0;  // the picture's area, empty for none
  if (c.picture != 0) {
    const Size size = pictureSize(c.picture);
    // Integer division rounds the margin down: 67 pixels in 200 leave 133, so the picture starts
    // at 66.
    left = (c.width - size.width) / 2;
    top = (c.height - size.height) / 2;
    right = left + size.width;
    bottom = top + size.height;
  }
  for (INT16 y = 0; y < c.height; ++y)
    for (INT16 x = 0; x < c.width; ++x) {
      const bool inPicture = x >= left && x < right && y >= top && y < bottom;
      const DWORD expected = inPicture ? pictureColour(c.picture, x - left, y - top) : kBackground;
      // ASSERT stops at the first wrong pixel. EXPECT could report up to 30000 failures for a 200
      // x 150 frame.
      ASSERT_EQ(w16h_WindowPixel(window, x, y), expected) << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FramePictures, ::testing::ValuesIn(kPictureCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Ties the resources to the limits used in kPictureCases. A picture redrawn at another size fails
// here by its id, which explains the failures it would cause among the size cases.
TEST_F(WindowTest, PicturesHaveTheirSizes) {
  struct Expected {
    WORD id;
    int width, height;
  };
  for (const Expected &e : {Expected{kPictureWaiting, 67, 65}, Expected{kPictureSmallWaiting, 18, 18},
                            Expected{kPictureError, 89, 87}, Expected{kPictureSmallError, 18, 18}}) {
    const Size s = pictureSize(e.id);
    EXPECT_EQ(s.width, e.width) << e.id;
    EXPECT_EQ(s.height, e.height) << e.id;
    HBITMAP loaded = LoadBitmap(module, MAKEINTRESOURCE(e.id));
    EXPECT_NE(loaded, 0) << e.id;
    // The caller of LoadBitmap owns the bitmap, so it is deleted on each round.
    DeleteObject(loaded);
  }
}

TEST_F(WindowTest, DisplayStateChangeRepaintsTheFrame) {
  attachFrame(*instance);
  // The subtracted offsets are the centred picture's corner in the 200 x 150 window: (200 - 67) /
  // 2 = 66 and (150 - 65) / 2 = 42.
  EXPECT_EQ(w16h_WindowPixel(window, 100, 75), pictureColour(kPictureWaiting, 100 - 66, 75 - 42));
  instance->data.frameWindow->SetDisplayState(kShowError);
  // The error picture is 89 x 87, so its corner moves to 55, 31 and the same screen pixel maps to
  // another point of the picture.
  EXPECT_EQ(w16h_WindowPixel(window, 100, 75), pictureColour(kPictureError, 100 - 55, 75 - 31));
  instance->data.frameWindow->SetDisplayState(kShowNothing);
  EXPECT_EQ(w16h_WindowPixel(window, 100, 75), kBackground);
  // A nonzero answer to WM_ERASEBKGND tells Windows that the background is dealt with, so it does
  // not erase it again before the paint.
  EXPECT_EQ(SendMessage(window, WM_ERASEBKGND, 0, 0), 1) << "the frame never erases";
}

// ---- Layout ----

TEST_F(WindowTest, RelayoutShowsTheReadyMovieCentredAtItsDisplayRectangle) {
  // The first Relayout runs with a frame but no movie and must leave the movie window hidden. The
  // one inside openMovie then shows it.
  attachFrame(*instance);
  instance->data.movieWindow->Relayout();
  EXPECT_FALSE(IsWindowVisible(instance->movie())) << "no movie yet";
  openMovie(*instance, 4);
  const HWND movie = instance->movie();
  EXPECT_TRUE(IsWindowVisible(movie));
  EXPECT_EQ(GetParent(movie), window);
  // The movie's box (40 x 20) with the controller's bar (16).
  EXPECT_EQ(clientOf(movie).right, 40);
  EXPECT_EQ(clientOf(movie).bottom, 36);
  // Centred with the bar counted in: (200 - 40) / 2 = 80 across and (150 - 36) / 2 = 57 down.
  EXPECT_EQ(placeIn(movie, window).x, 80);
  EXPECT_EQ(placeIn(movie, window).y, 57);
  // Painted by the controller: the frame, then the grey bar.
  EXPECT_NE(w16h_WindowPixel(movie, 20, 10), kBackground);
  // Row 30 lies below the 20 rows of the movie's box, inside the bar's rows 20 to 35.
  EXPECT_EQ(w16h_WindowPixel(movie, 20, 30), 0xC0C0C0u);
  // The frame's picture steps aside: its display state is the instance's.
  instance->data.frameWindow->SetDisplayState(kShowNothing);
  EXPECT_EQ(w16h_WindowPixel(window, 10, 10), kBackground);
}

TEST_F(WindowTest, MovieWithoutItsBarShowsItsBox) {
  attachFrame(*instance);
  // Set before the movie opens, so the first layout already leaves the bar out. The height is then
  // 20 and the top (150 - 20) / 2 = 65.
  instance->data.view->SetControllerVisible(0);
  openMovie(*instance, 4);
  EXPECT_EQ(clientOf(instance->movie()).right, 40);
  EXPECT_EQ(clientOf(instance->movie()).bottom, 20);
  EXPECT_EQ(placeIn(instance->movie(), window).y, 65);
}

TEST_F(WindowTest, PanoramaTakesItsBoundsOrTheWidthAndHeightGiven) {
  attachFrame(*instance);
  // The "STpn" type is what makes the view choose the panorama controller; the assertion below
  // stops the test if it did not.
  openMovie(*instance, 4, "STpn");
  MovieView &view = *instance->data.view;
  ASSERT_TRUE(view.IsPanoramaController());
  EXPECT_EQ(clientOf(instance->movie()).right, 40);
  EXPECT_EQ(clientOf(instance->movie()).bottom, 20) << "a panorama has no bar";
  // A width and height set on the view replace the movie's own 40 x 20 at the next Relayout, and
  // the window is centred anew at (200 - 60) / 2 = 70.
  view.width = 60;
  view.height = 30;
  view.controllerFlags |= MP_CTL_SCALE;  // the movie fills what the controller is given
  instance->data.movieWindow->Relayout();
  EXPECT_EQ(clientOf(instance->movie()).right, 60);
  EXPECT_EQ(clientOf(instance->movie()).bottom, 30);
  EXPECT_EQ(placeIn(instance->movie(), window).x, 70);
  // The window's size alone would not show that the controller was resized too, so its own bounds
  // are read back.
  RECT bounds{};
  CtlGetBounds(view.controller, &bounds);
  EXPECT_EQ(bounds.right - bounds.left, 60) << "the controller is given the rectangle";
}

TEST_F(WindowTest, SizingTheFrameCentresTheMovieWindow) {
  attachFrame(*instance);
  openMovie(*instance, 4);
  const HWND movie = instance->movie();
  struct Step {
    INT16 width, height;
    LONG x, y;
  };
  // A frame of 300 x 100 puts the 40 x 36 window at 130, 32. One of 41 x 37 leaves a spare pixel
  // each way, which halves to 0. At 30 x 20 the margins would be negative, and the position stays
  // at 0, 0, so the movie's top left corner remains in view. The last step shows that centring
  // resumes after that.
  for (const Step &s : {Step{300, 100, 130, 32}, Step{41, 37, 0, 0}, Step{30, 20, 0, 0}, Step{100, 100, 30, 32}}) {
    MoveWindow(window, 0, 0, s.width, s.height, TRUE);
    w16h_Pump();
    EXPECT_EQ(placeIn(movie, window).x, s.x) << s.width << " x " << s.height;
    EXPECT_EQ(placeIn(movie, window).y, s.y) << s.width << " x " << s.height;
    EXPECT_EQ(clientOf(movie).right, 40) << "never resized";
  }
  // A hidden movie window of no size is left where it is.
  TestInstance other;
  // The second instance's movie window still sits in its own parking window. Lent to the first
  // record, it is the window that the frame's next size change finds.
  other.data.movieWindow->MoveWindow(5, 6, 0, 0);
  MovieWindow *own = instance->data.movieWindow;
  instance->data.movieWindow = other.data.movieWindow;
  MoveWindow(window, 0, 0, 200, 150, TRUE);
  EXPECT_EQ(placeIn(other.movie(), other.data.parkingWindow->m_hWnd).x, 5);
  // The record must have its own movie window back before the test ends. Otherwise it would keep
  // pointing at a window that the destructor of other has already torn down, and its own window
  // would be lost.
  instance->data.movieWindow = own;
}

// ---- Clicks ----

TEST_F(WindowTest, LeftClickTogglesPlaybackAndRewindsAtTheEnd) {
  // Without a link on the page a click belongs to playback. The movie has 8 frames of 150 units,
  // so its end is at 1200, and a click there must rewind first or there would be nothing left to
  // play.
  attachFrame(*instance);
  openMovie(*instance, 8);
  MovieView &view = *instance->data.view;
  click(instance->movie(), 10, 10, W16_BUTTON_LEFT);
  EXPECT_TRUE(view.IsPlaying());
  click(instance->movie(), 10, 10, W16_BUTTON_LEFT);
  EXPECT_FALSE(view.IsPlaying());
  ASSERT_TRUE(view.ForwardToEnd());
  EXPECT_EQ(now(view), 1200u);
  click(instance->movie(), 10, 10, W16_BUTTON_LEFT);
  EXPECT_TRUE(view.IsPlaying());
  EXPECT_EQ(now(view), 0u) << "rewound before playing";
  EXPECT_TRUE(calls.empty()) << "no link";
}

TEST_F(WindowTest, LeftClickOnAPanoramaGoesToTheController) {
  // A plain movie starts playing on this click; here the view must stay stopped because the
  // controller takes the press.
  attachFrame(*instance);
  openMovie(*instance, 8, "STpn");
  click(instance->movie(), 10, 10, W16_BUTTON_LEFT);
  EXPECT_FALSE(instance->data.view->IsPlaying());
  // The low word 1 is HTCLIENT and the high word the mouse message. The answer 0 leaves the cursor
  // unclaimed by the movie window.
  EXPECT_EQ(SendMessage(instance->movie(), WM_SETCURSOR, instance->movie(), MAKELONG(1, WM_MOUSEMOVE)), 0);
}

TEST_F(WindowTest, ReleaseFollowsThePagesLink) {
  attachFrame(*instance);
  openMovie(*instance, 8);
  instance->movieUrl = "http://h/dir/m.mov";
  instance->links.href = "next.html";
  instance->links.target = "side";
  click(instance->movie(), 10, 10, W16_BUTTON_LEFT);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].what, "status");
  EXPECT_EQ(calls[0].text, "Connecting to http://h/dir/next.html");
  EXPECT_EQ(calls[1].what, "geturl");
  EXPECT_EQ(calls[1].text, "http://h/dir/next.html");
  EXPECT_EQ(calls[1].target, "side");
}

// The hotspot under a point, as the test's panorama answers it.
std::vector<MpHotspotQuery> g_queries;
// Set by each hotspot test before its click; answerHotspot hands it back as the controller's
// finding.
LONG g_hotspotAnswer = 0;
// A controller filter: it returns 0 for actions it leaves alone and 1 for the hotspot question it
// has answered.
DWORD answerHotspot(DWORD, WORD action, DWORD parameter, DWORD) {
  if (action != kActHotspotAt) return 0;
  // The query's address travels in a 32-bit parameter, so it is widened through uintptr_t before
  // it becomes a pointer.
  auto *query = reinterpret_cast<MpHotspotQuery *>(uintptr_t(parameter));
  // Copied before the answer is written, so the record keeps the query as the window filled it in.
  g_queries.push_back(*query);
  query->hotspot = g_hotspotAnswer;
  return 1;
}

// One press and release on a panorama, with the controller's version and its answer, and the link
// that must win: the hotspot's own or the page's.
struct HotspotCase {
  const char *name;
  DWORD panoramaVersion;
  LONG hotspot;        // the controller's answer
  bool moved;          // released one pixel right of the press
  bool followed;       // the hotspot's URL was fetched
  INT16 first, second; // the point's words as the controller saw them (press at 12, 7)
};
void PrintTo(const HotspotCase &c, std::ostream *out) { *out << c.name; }

// The version decides the order of the point's words: for a press at 12, 7 version 0x1004 gets 7,
// 12 and version 0x2000 gets 12, 7. The moved case asks about 13, 7, the point of release, and
// goes to the page's link although hotspot 3 has a URL. Hotspots without a URL, 0, and numbers
// outside the table end at the page's link as well.
const HotspotCase kHotspotCases[] = {
    {"OldControllerReadsYFirst", 0x1004, 3, false, true, 7, 12},
    {"NewControllerReadsXFirst", 0x2000, 3, false, true, 12, 7},
    {"ReleasedElsewhereFollowsThePageLink", 0x2000, 3, true, false, 13, 7},
    {"HotspotWithoutUrl", 0x2000, 4, false, false, 12, 7},
    {"NoHotspot", 0x2000, 0, false, false, 12, 7},
    {"HotspotPast255", 0x2000, 256, false, false, 12, 7},
    {"NegativeHotspot", 0x2000, -1, false, false, 12, 7},
};

class Hotspots : public WindowTest, public ::testing::WithParamInterface<HotspotCase> {};

TEST_P(Hotspots, ReleaseOnAHotspotFollowsIt) {
  const HotspotCase &c = GetParam();
  attachFrame(*instance);
  openMovie(*instance, 8, "STpn");
  MovieView &view = *instance->data.view;
  // Overrides what opening the movie found, so that both word orders can be tested with the same
  // controller.
  view.panoramaVersion = c.panoramaVersion;
  instance->movieUrl = "http://h/dir/pano.mov";
  instance->links.href = "page.html";
  instance->links.hotspots[3] = "spots/three.html";
  instance->links.hotspotTargets[3] = "side";
  // Guards the range check: an answer of -1 cut to a byte, or 256 clamped to the last entry, would
  // land on 255 and fetch this URL instead of the page's.
  instance->links.hotspots[255] = "last.html";
  // Stands for a running download, so the test can tell whether following the link stopped it.
  instance->data.streamFile = new StreamFile("C:\\STREAM.TMP", 8);
  g_queries.clear();
  g_hotspotAnswer = c.hotspot;
  // The filter hangs on the controller, which exists only once the movie is open.
  CtlSetFilter(view.controller, answerHotspot, 0);
  POINT at{12, 7};
  ClientToScreen(instance->movie(), &at);
  w16h_Move(at.x, at.y);
  // Press and release are sent apart, unlike in click, so that a move can come between them.
  w16h_Press(W16_BUTTON_LEFT);
  if (c.moved) w16h_Move(INT16(at.x + 1), at.y);
  w16h_Release(W16_BUTTON_LEFT);
  w16h_Pump();
  // One question per click, also when the pointer has moved between press and release.
  ASSERT_EQ(g_queries.size(), 1u);
  EXPECT_EQ(g_queries[0].first, c.first);
  EXPECT_EQ(g_queries[0].second, c.second);
  EXPECT_FALSE(view.IsPlaying()) << "the controller took the press";
  std::vector<std::string> fetched;
  // Joined with spaces, so a call without a target ends in a space, as the expected status line
  // below does.
  for (const HostCall &call : calls) fetched.push_back(call.what + " " + call.text + " " + call.target);
  if (c.followed) {
    // A hotspot's link fetches without a status line, while the page's link announces itself
    // first.
    EXPECT_EQ(fetched, std::vector<std::string>{"geturl http://h/dir/spots/three.html side"});
    EXPECT_EQ(instance->data.streamFile, nullptr) << "the download stops";
  } else {
    // No target was given for the page's link, so the fetch falls back to "_current".
    EXPECT_EQ(fetched, (std::vector<std::string>{"status Connecting to http://h/dir/page.html ",
                                                 "geturl http://h/dir/page.html _current"}));
    EXPECT_NE(instance->data.streamFile, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Hotspots, ::testing::ValuesIn(kHotspotCases),
                         [](const auto &info) { return std::string(info.param.name); });

// With no hotspot URLs in the links the answer could lead nowhere, so the controller is not even
// asked.
TEST_F(WindowTest, PanoramaWithoutHotspotsAsksNoHotspot) {
  attachFrame(*instance);
  openMovie(*instance, 8, "STpn");
  g_queries.clear();
  CtlSetFilter(instance->data.view->controller, answerHotspot, 0);
  click(instance->movie(), 12, 7, W16_BUTTON_LEFT);
  EXPECT_TRUE(g_queries.empty());
}

// ---- The pop-up menu ----

std::vector<std::string> g_menu;  // the items of the last pop-up, "-" a separator, "*" after a grey item
// The movie window's own procedure, saved when readMenu takes its place.
WNDPROC g_movieProc = nullptr;
// Reads the menu on WM_INITMENUPOPUP, when it is filled and about to show. After the track it has
// been destroyed and could no longer be read. The message then goes on to the real procedure like
// every other.
LRESULT readMenu(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP) {
    W16MenuItem items[32];
    const INT16 n = w16h_MenuItems(static_cast<HMENU>(wParam), items, 32);
    g_menu.clear();
    for (INT16 i = 0; i < n; ++i)
      g_menu.push_back(items[i].flags & MF_SEPARATOR ? "-"
                                                      : std::string(items[i].text) + (items[i].flags & MF_GRAYED ? "*" : ""));
  }
  return CallWindowProc(g_movieProc, hwnd, message, wParam, lParam);
}

// The state of the instance when the menu is opened, with the items expected in the notation of
// g_menu.
struct MenuCase {
  const char *name;
  int movie;        // 0 none, 1 a plain movie, 2 a panorama
  bool playing;
  bool complete;    // the download has ended
  std::vector<std::string> items;
};
void PrintTo(const MenuCase &c, std::ostream *out) { *out << c.name; }

// Must stay above kMenuCases: objects of one source file are initialized in the order of their
// definitions, and items copies this while that table is being built.
const std::vector<std::string> kTail = {"-", "About VLW Plug-in..."};
// Appends the separator and the About item, which end the menu in every case.
std::vector<std::string> items(std::vector<std::string> head) {
  head.insert(head.end(), kTail.begin(), kTail.end());
  return head;
}

// Play and Pause are never both enabled: the one that would change nothing is grey. Save depends
// on the finished download alone, not on playback. A panorama, or no movie at all, drops the
// playback items and keeps only Save and the tail.
const MenuCase kMenuCases[] = {
    {"DownloadingStopped", 1, false, false,
     items({"Play", "Pause*", "-", "Rewind (Start of movie)", "Forward (End of movie)", "-", "Frame Back",
            "Frame Forward", "-", "Save Movie...*"})},
    {"DownloadingPlaying", 1, true, false,
     items({"Play*", "Pause", "-", "Rewind (Start of movie)", "Forward (End of movie)", "-", "Frame Back",
            "Frame Forward", "-", "Save Movie...*"})},
    {"DownloadedPlaying", 1, true, true,
     items({"Play*", "Pause", "-", "Rewind (Start of movie)", "Forward (End of movie)", "-", "Frame Back",
            "Frame Forward", "-", "Save Movie..."})},
    {"PanoramaDownloading", 2, false, false, items({"Save Movie...*"})},
    {"PanoramaDownloaded", 2, false, true, items({"Save Movie..."})},
    {"NoMovie", 0, false, false, items({"Save Movie...*"})},
};

class PopupMenu : public WindowTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(PopupMenu, ItemsAndTheirStates) {
  const MenuCase &c = GetParam();
  attachFrame(*instance);
  if (c.movie != 0) openMovie(*instance, 8, c.movie == 2 ? "STpn" : "");
  if (c.playing) {
    ASSERT_TRUE(instance->data.view->Play());
  }
  // Set by hand, because openMovie hands the view a whole file and yet the menu goes by this flag.
  instance->data.movieWindow->downloadComplete = c.complete;
  // Hooked after the movie is open. The hook stays until the window is destroyed, so g_movieProc
  // must remain valid through the teardown.
  g_movieProc = reinterpret_cast<WNDPROC>(
      SetWindowLong(instance->movie(), GWL_WNDPROC, reinterpret_cast<LONG>(readMenu)));
  g_menu.clear();
  // The record counts over the whole run, so the test compares with the count before the click.
  const DWORD tracks = w16_PopupRecord().tracks;
  // SendMessage returns only when the handler has finished, so g_menu is filled and the menu gone
  // by the next line.
  SendMessage(instance->movie(), WM_RBUTTONDOWN, 0, MAKELONG(10, 10));
  EXPECT_EQ(w16_PopupRecord().tracks, tracks + 1);
  EXPECT_EQ(g_menu, c.items);
  EXPECT_EQ(w16h_LiveMenus(), 0u) << "the menu goes with the track";
}

INSTANTIATE_TEST_SUITE_P(Cases, PopupMenu, ::testing::ValuesIn(kMenuCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(WindowTest, RightClickTracksAtThePointAndSaveWaitsForTheDownload) {
  attachFrame(*instance);
  openMovie(*instance, 8);
  // Saving is refused while the download runs: the grey item cannot be picked.
  w16h_PickNextPopupCommand(kMovieSave);
  click(instance->movie(), 15, 9, W16_BUTTON_RIGHT);
  W16PopupRecord track = w16_PopupRecord();
  POINT at{15, 9};
  // The track takes screen coordinates, so the click's client point is converted for the
  // comparison.
  ClientToScreen(instance->movie(), &at);
  EXPECT_EQ(track.lastOwner, instance->movie());
  EXPECT_EQ(track.lastPoint.x, at.x);
  EXPECT_EQ(track.lastPoint.y, at.y);
  EXPECT_EQ(track.lastFlags & TPM_RIGHTBUTTON, TPM_RIGHTBUTTON);
  // 0 means that nothing was picked, although the harness was told to pick Save.
  EXPECT_EQ(track.lastPicked, 0u);
  // Once it has ended, the pick saves a copy where the user says.
  instance->data.movieWindow->downloadComplete = TRUE;
  // The file dialog runs inside the click's handling, so its answer must be waiting beforehand.
  w16h_AnswerFileDialog("C:\\COPY.MOV");
  w16h_PickNextPopupCommand(kMovieSave);
  click(instance->movie(), 15, 9, W16_BUTTON_RIGHT);
  EXPECT_EQ(w16_PopupRecord().lastPicked, kMovieSave);
  // openMovie saved its file as M.MOV under root, and the path C:\COPY.MOV ends up in the same
  // directory.
  std::ifstream original(root + "/M.MOV", std::ios::binary), copy(root + "/COPY.MOV", std::ios::binary);
  ASSERT_TRUE(copy.good()) << "the copy is made while the runtime holds the movie open";
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}),
            std::string(std::istreambuf_iterator<char>(original), {}));
  // Picking Play from the menu plays.
  w16h_PickNextPopupCommand(kMoviePlay);
  click(instance->movie(), 15, 9, W16_BUTTON_RIGHT);
  EXPECT_TRUE(instance->data.view->IsPlaying());
}

TEST_F(WindowTest, RightButtonWhileTheLeftIsDownOpensNothing) {
  attachFrame(*instance);
  openMovie(*instance, 8);
  const DWORD tracks = w16_PopupRecord().tracks;
  // MK_LBUTTON in wParam says that the left button is held. The message is answered with 1 as
  // handled, and the count of tracks does not move.
  EXPECT_EQ(SendMessage(instance->movie(), WM_RBUTTONDOWN, MK_LBUTTON, MAKELONG(10, 10)), 1);
  EXPECT_EQ(w16_PopupRecord().tracks, tracks);
}

// ---- Commands ----

TEST_F(WindowTest, PlaybackCommands) {
  attachFrame(*instance);
  openMovie(*instance, 8);
  MovieView &view = *instance->data.view;
  struct Step {
    UINT command;
    DWORD time;  // the movie's time afterwards (600 a second, 150 a frame)
    bool playing;
  };
  // Each step starts where the one before ended: two frames forward reach 300, one back 150, and
  // the end of the 8 frames is 8 x 150 = 1200. Play and Pause keep the 0 left by Rewind, as no
  // time passes between the commands.
  const Step steps[] = {
      {kMovieFrameForward, 150, false}, {kMovieFrameForward, 300, false}, {kMovieFrameBack, 150, false},
      {kMovieForward, 1200, false},     {kMovieRewind, 0, false},         {kMoviePlay, 0, true},
      {kMoviePause, 0, false},
  };
  for (const Step &s : steps) {
    SendMessage(instance->movie(), WM_COMMAND, s.command, 0);
    EXPECT_EQ(now(view), s.time) << s.command;
    // IsPlaying returns a number, so it is reduced to a bool before the comparison.
    EXPECT_EQ(view.IsPlaying() != 0, s.playing) << s.command;
  }
}

// ---- The prompts ----

INT16 refuseToLoad(HINSTANCE, WORD, WORD, char *) { return 0; }
// The empty entry ends the export table.
const W16Export kUnloadable[] = {{"LibMain", reinterpret_cast<FARPROC>(refuseToLoad), 0}, {}};

// The button that answerBox reports as pressed; a test sets it before it installs the answerer.
INT16 g_answer = IDYES;
INT16 answerBox(HWND, const char *, const char *, UINT, void *) { return g_answer; }

// Runs the window tests with a runtime library that is found but refuses to load.
class Prompts : public WindowTest {
 protected:
  // The runtime cannot load: registered before anything loads it.
  void SetUp() override {
    // Has to precede WindowTest::SetUp, which creates a view and its windows: a module loaded by
    // then would no longer be this one.
    ASSERT_TRUE(w16_RegisterModule("VLIM", kUnloadable));
    WindowTest::SetUp();
  }
};

TEST_F(Prompts, TwoInstancesMissingTheRuntimeAreAskedOnce) {
  // Points the download page at a host of the test's choosing, which the fetch at the end must
  // contain.
  ASSERT_TRUE(WriteProfileString("corvane", "vistrelhost", "127.0.0.1:8080"));
  TestInstance second;
  const DWORD boxes = w16_MessageBoxRecord().calls;
  // Both instances fail to start before the pump runs, so two prompts are due when the messages
  // are handled and only one may appear.
  for (TestInstance *t : {instance.get(), &second}) {
    // Each gets a download of its own, since both must be stopped even though one box is shown.
    t->data.streamFile = new StreamFile(t == &second ? "C:\\TWO.TMP" : "C:\\ONE.TMP", 8);
    t->data.view->window = t->movie();
    EXPECT_FALSE(t->data.view->StartRuntime());
  }
  w16h_Pump();
  const W16MessageBoxRecord box = w16_MessageBoxRecord();
  EXPECT_EQ(box.calls, boxes + 1);
  EXPECT_STREQ(box.lastCaption, "Vistrel Plug-In Error");
  EXPECT_STREQ(box.lastText,
               "The Plug-In could not load Vistrel for Windows.\nWould you like to get Vistrel for Windows now?");
  EXPECT_EQ(box.lastStyle, UINT(MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL));
  EXPECT_EQ(box.lastOwner, 0) << "the movie window is hidden";
  EXPECT_EQ(instance->data.streamFile, nullptr);
  EXPECT_EQ(second.data.streamFile, nullptr) << "the second instance only stops its download";
  // One status line and one fetch: the second instance does not ask the host for the page again.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].what + " " + calls[0].text, "status Connecting to Pelmar.");
  EXPECT_EQ(calls[1].what + " " + calls[1].text + " " + calls[1].target,
            "geturl http://127.0.0.1:8080/plugin16 _current");
}

// The panorama piece and the runtime each have one prompt, shared by "old" and "missing". After
// the old panorama has been reported, a missing one shows nothing, and the same holds for the
// runtime, so the count runs 1, 1, 2, 2, 2.
TEST_F(WindowTest, EachPromptOncePerPieceAndOnlyYesFetches) {
  void *closure = nullptr;
  // The answerer is global, so the current one and its closure are kept and put back at the end.
  W16MessageBoxAnswerer previous = w16_MessageBoxAnswerer(&closure);
  w16_SetMessageBoxAnswerer(answerBox, nullptr);
  g_answer = IDNO;
  struct Step {
    UINT command;
    DWORD boxes;  // shown so far
    // Null where no new box is due, as lastText would still be that of an earlier box.
    const char *text;
  };
  const Step steps[] = {
      {MP_CMD_PANORAMA_OLD, 1,
       "The Plug-In has detected an old version of Vistrel VR for Windows.\nWould you like to get the new version now?"},
      {MP_CMD_PANORAMA_MISSING, 1, nullptr},
      {MP_CMD_RUNTIME_OLD, 2,
       "The Plug-In has detected an old version of Vistrel for Windows.\nWould you like to download a new version "
       "now?"},
      {MP_CMD_RUNTIME_MISSING, 2, nullptr},
      {MP_CMD_RUNTIME_OLD, 2, nullptr},
  };
  const DWORD boxes = w16_MessageBoxRecord().calls;
  for (const Step &s : steps) {
    SendMessage(instance->movie(), WM_COMMAND, s.command, 0);
    EXPECT_EQ(w16_MessageBoxRecord().calls - boxes, s.boxes) << s.command;
    if (s.text != nullptr) {
      EXPECT_STREQ(w16_MessageBoxRecord().lastText, s.text);
    }
  }
  EXPECT_TRUE(calls.empty()) << "no was answered";
  w16_SetMessageBoxAnswerer(previous, closure);
}

// The counterpart of the hidden case above, where the owner is 0: a visible movie window owns its
// box.
TEST_F(WindowTest, PromptOverAVisibleMovieIsOwnedByIt) {
  attachFrame(*instance);
  openMovie(*instance, 4);
  SendMessage(instance->movie(), WM_COMMAND, MP_CMD_PANORAMA_MISSING, 0);
  EXPECT_EQ(w16_MessageBoxRecord().lastOwner, instance->movie());
  EXPECT_STREQ(w16_MessageBoxRecord().lastText,
               "The Plug-In could not load Vistrel VR for Windows.\nWould you like to get Vistrel VR for Windows now?");
  ASSERT_EQ(calls.size(), 2u);
  // The test sets no host in the profile, so the built-in default is used.
  EXPECT_EQ(calls[1].text, std::string("http://") + kVistrelHostDefault + "/plugin16");
}

// The setting is taken whole or not at all. A host name with an optional port is used as it
// stands. A path, a space, an empty host, an empty port, six digits or a letter in the port falls
// back to the default page, and nothing is trimmed: "host:80x" does not become "host:80".
TEST_F(WindowTest, DownloadPageTakesAPlainHostWhole) {
  struct Case {
    const char *setting;
    const char *page;
  };
  const Case cases[] = {
      {"", "http://www.pelmar.example/plugin16"},
      {"127.0.0.1", "http://127.0.0.1/plugin16"},
      {"127.0.0.1:8080", "http://127.0.0.1:8080/plugin16"},
      {"downloads.example-maker.com", "http://downloads.example-maker.com/plugin16"},
      {"evil.example/x?y", "http://www.pelmar.example/plugin16"},
      {"host:", "http://www.pelmar.example/plugin16"},
      {"host:123456", "http://www.pelmar.example/plugin16"},
      {"host:80x", "http://www.pelmar.example/plugin16"},
      {":80", "http://www.pelmar.example/plugin16"},
      {"a b", "http://www.pelmar.example/plugin16"},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(WriteProfileString("corvane", "vistrelhost", c.setting));
    EXPECT_EQ(mp_DownloadPage(), c.page) << c.setting;
  }
}

// ---- The application object and tearing down ----

TEST_F(WindowTest, InstanceHandleIsTheLibrarysModule) {
  EXPECT_EQ(GETINSTANCEHANDLE(), module);
  EXPECT_EQ(AfxGetApp(), &mp_App());
}

// Looks at the windows as the constructor of TestInstance leaves them, before attachFrame moves
// the movie window into the host's.
TEST_F(WindowTest, WindowsAreMadeHiddenInTheParkingWindow) {
  const HWND movie = instance->movie();
  const HWND parking = instance->data.parkingWindow->m_hWnd;
  EXPECT_EQ(GetParent(movie), parking);
  EXPECT_EQ(GetDlgCtrlID(movie), 101);
  EXPECT_FALSE(IsWindowVisible(movie));
  EXPECT_FALSE(IsWindowVisible(parking));
  // Masked with both bits and compared with both, so the check fails if either is missing.
  EXPECT_EQ(GetWindowLong(movie, GWL_STYLE) & (WS_CHILD | WS_CLIPCHILDREN), LONG(WS_CHILD | WS_CLIPCHILDREN));
  EXPECT_EQ(instance->data.view->window, movie) << "the view takes the movie window";
  EXPECT_EQ(instance->data.movieWindow->data, &instance->data);
}

TEST_F(WindowTest, ReleasingTheFrameGivesTheHostWindowBack) {
  attachFrame(*instance);
  openMovie(*instance, 4);
  // While the frame holds the window its procedure is not the original one, which gives the
  // comparison after the release its meaning.
  EXPECT_NE(GetWindowLong(window, GWL_WNDPROC), reinterpret_cast<LONG>(DefWindowProc));
  mp_ReleaseFrameWindow(&instance->data);
  EXPECT_EQ(instance->data.frameWindow, nullptr);
  EXPECT_EQ(GetWindowLong(window, GWL_WNDPROC), reinterpret_cast<LONG>(DefWindowProc));
  EXPECT_TRUE(IsWindow(window));
  // Windows destroys children with their parent, so the movie window must leave the host's window
  // before the host is free to destroy it.
  EXPECT_EQ(GetParent(instance->movie()), instance->data.parkingWindow->m_hWnd);
  EXPECT_FALSE(IsWindowVisible(instance->movie()));
  // The handle must also leave MFC's permanent map, or a later lookup would return the frame
  // object for a window it no longer holds.
  EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
}

TEST_F(WindowTest, TearingDownLeavesTheHostWindowToTheHost) {
  // Counted after SetUp, so it already includes the host's, the movie and the parking window; the
  // last two go.
  const UINT before = w16h_LiveWindows();
  attachFrame(*instance);
  openMovie(*instance, 4);
  // Runs the destructor early so that its effects can be checked. The reset in TearDown then finds
  // nothing to do.
  instance.reset();
  EXPECT_EQ(w16h_LiveWindows(), before - 2) << "the movie and parking windows are gone";
  EXPECT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsWindowVisible(window)) << "the plug-in's area is hidden for the host to repaint";
  EXPECT_EQ(GetWindowLong(window, GWL_WNDPROC), reinterpret_cast<LONG>(DefWindowProc));
  EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
  EXPECT_EQ(mp_ImageUses(), 0) << "the view gave the runtime back";
}

TEST_F(WindowTest, TearingDownAfterTheHostDestroyedItsWindow) {
  attachFrame(*instance);
  // Counted before the host destroys its window. The movie window is its child and goes with it,
  // and the parking window follows in mp_DestroyWindows, which makes three.
  const UINT before = w16h_LiveWindows();
  DestroyWindow(window);
  // The handle is dead now, so the fixture must not keep it.
  window = 0;
  MovieInstanceData &data = instance->data;
  // Called directly instead of resetting the instance, so that the record outlives its windows and
  // its pointers can be checked. The destructor calls it once more in TearDown.
  mp_DestroyWindows(&data);
  EXPECT_EQ(data.frameWindow, nullptr);
  EXPECT_EQ(data.movieWindow, nullptr);
  EXPECT_EQ(data.parkingWindow, nullptr);
  EXPECT_EQ(data.view, nullptr);
  EXPECT_EQ(w16h_LiveWindows(), before - 3);
  mp_DestroyWindows(&data);  // nothing left to touch
}

}  // namespace
