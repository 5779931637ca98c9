// STATIC: text aligned and broken between words over the parent's brush,
// grayed when disabled, prefixes; icons loaded, drawn, replaced and freed;
// rectangles and frames in their shades; presses passing through; the
// harness's state line.
#include "control_fixture.h"

#include "win16/dialog.h"
#include "win16/gdiinspect.h"
#include "win16/icon.h"
#include "win16/module.h"
#include "win16/resource.h"

extern "C" const W16Resource w16dlgtest_Resources[];

namespace {

// Colours are written as 0xRRGGBB, with blue in the low byte, the other way round from a COLORREF.
constexpr DWORD kGreen = 0x00FF00, kBlack = 0x000000, kWhite = 0xFFFFFF, kNavy = 0x000080;

// The client pixels of a window that are not `background`: their bounding
// box (empty when none) and how many.
struct Ink {
  // Half-open like other rectangles: a single pixel at 3,5 gives the box 3,5,4,6, so right less
  // left is a width.
  RECT box{0, 0, 0, 0};
  int count = 0;
};

Ink inkOf(HWND hwnd, DWORD background) {
  Ink ink;
  RECT c;
  GetClientRect(hwnd, &c);
  bool first = true;
  for (INT16 y = 0; y < c.bottom; ++y)
    for (INT16 x = 0; x < c.right; ++x) {
      if (w16h_WindowPixel(hwnd, x, y) == background) continue;
      ++ink.count;
      // The first pixel sets the box outright; taking minimums against the initial zeros would
      // hold left and top at 0.
      if (first) ink.box = {x, y, static_cast<INT16>(x + 1), static_cast<INT16>(y + 1)};
      first = false;
      ink.box = {std::min(ink.box.left, x), std::min(ink.box.top, y), std::max<INT16>(ink.box.right, x + 1),
                 std::max<INT16>(ink.box.bottom, y + 1)};
    }
  return ink;
}

TEST_F(ControlTest, StaticTextLinesUpLeftCentredOrRightOverTheParentsBrush) {
  paintControlsIn(kGreen);
  record({WM_CTLCOLOR});
  INT16 w = width("Hi");
  struct Case {
    // With a text 12 wide in the 100-pixel control, the centred one would start at 44 and the
    // right-aligned one at 88.
    DWORD style;
    INT16 left;
  } cases[] = {{SS_LEFT, 0}, {SS_CENTER, static_cast<INT16>((100 - w) / 2)}, {SS_RIGHT, static_cast<INT16>(100 - w)}};
  for (const Case &c : cases) {
    HWND s = control("s", "STATIC", c.style, 10, 10, 100, 40, 7, "Hi");
    w16h_Pump();
    Ink ink = inkOf(s, kGreen);
    EXPECT_EQ(ink.box.left, c.left) << c.style;
    EXPECT_LE(ink.box.right, c.left + w) << c.style;
    EXPECT_LT(ink.box.bottom, 16) << "one line at the top";
    EXPECT_EQ(w16h_WindowPixel(s, c.style == SS_RIGHT ? 0 : 99, 30), kGreen) << "the brush fills the rest";
    DestroyWindow(s);
  }
  Lines asked = take();
  ASSERT_FALSE(asked.empty());
  // The last number of a line is the message's lParam, whose high word says what kind of control
  // asks.
  for (const std::string &line : asked)
    EXPECT_EQ(HIWORD(std::stol(line.substr(line.rfind(' ') + 1))), CTLCOLOR_STATIC) << line;
}

TEST_F(ControlTest, StaticTextBreaksBetweenWordsUnlessItsStyleSaysOtherwise) {
  paintControlsIn(kGreen);
  struct Case {
    DWORD style;
    bool secondLine;
  } cases[] = {{SS_LEFT, true}, {SS_CENTER, true}, {SS_RIGHT, true}, {SS_LEFTNOWORDWRAP, false}, {SS_SIMPLE, false}};
  for (const Case &c : cases) {
    HWND s = control("s", "STATIC", c.style, 10, 10, 60, 60, 7, "one two three four");
    w16h_Pump();
    Ink ink = inkOf(s, kGreen);
    // A first line uses rows 0 to 15, so its box ends at 16 at most; ink further down means the
    // text was broken.
    EXPECT_EQ(ink.box.bottom > 16, c.secondLine) << c.style;
    DestroyWindow(s);
  }
}

TEST_F(ControlTest, DisabledStaticTextIsGrayAndPrefixesCanBeShownPlain) {
  paintControlsIn(kGreen);
  HWND s = control("s", "STATIC", SS_LEFT, 10, 10, 100, 20, 7, "Gray");
  EnableWindow(s, FALSE);
  w16h_Pump();
  // The control's own rectangle: 10 + 100 across and 10 + 20 down. No black inside it shows that
  // the usual text colour was not used.
  RECT area{10, 10, 110, 30};
  EXPECT_GT(w16_CountPixels(0, &area, 0x808080), 0u);
  EXPECT_EQ(w16_CountPixels(0, &area, kBlack), 0u);
  DestroyWindow(s);

  HWND prefixed = control("p", "STATIC", SS_LEFT, 10, 10, 100, 20, 8, "&A");
  HWND plain = control("q", "STATIC", SS_LEFT | SS_NOPREFIX, 10, 40, 100, 20, 9, "&A");
  w16h_Pump();
  Ink a = inkOf(prefixed, kGreen), b = inkOf(plain, kGreen);
  // An underline drawn under the ampersand's place as well would make the box wider than the
  // letter.
  EXPECT_EQ(a.box.right - a.box.left, width("A")) << "the underline spans the A alone";
  EXPECT_GT(b.box.right - b.box.left, width("A")) << "the & is drawn";
}

TEST_F(ControlTest, RectanglesFillAndFramesOutlineInTheirShade) {
  registerClass("Navy", 0, static_cast<HBRUSH>(COLOR_ACTIVECAPTION + 1));
  // The parent is navy so that the inside of a frame can be told from the black, gray and white
  // that the controls draw in.
  HWND navy = make("navy", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent_, "Navy");
  struct Case {
    DWORD style;
    DWORD edge, inside;
  } cases[] = {{SS_BLACKRECT, kBlack, kBlack},    {SS_GRAYRECT, 0xC0C0C0, 0xC0C0C0}, {SS_WHITERECT, kWhite, kWhite},
               {SS_BLACKFRAME, kBlack, kNavy},    {SS_GRAYFRAME, 0xC0C0C0, kNavy},   {SS_WHITEFRAME, kWhite, kNavy}};
  for (const Case &c : cases) {
    // In a control of 30 by 20, 0,0 and 29,19 are opposite corners and 15,10 is the middle, so an
    // outline missing its far edges fails.
    HWND s = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | c.style, 20, 20, 30, 20, navy, 5, 1, nullptr);
    w16h_Pump();
    EXPECT_EQ(w16h_WindowPixel(s, 0, 0), c.edge) << c.style;
    EXPECT_EQ(w16h_WindowPixel(s, 29, 19), c.edge) << c.style;
    EXPECT_EQ(w16h_WindowPixel(s, 15, 10), c.inside) << c.style;
    DestroyWindow(s);
  }
  DestroyWindow(navy);
  UnregisterClass("Navy", 1);
}

TEST_F(ControlTest, AnIconStaticLoadsItsIconTakesItsSizeAndFreesOnlyItsOwn) {
  const W16Export exports[] = {
      {"w16_Resources", reinterpret_cast<FARPROC>(const_cast<W16Resource *>(w16dlgtest_Resources))}, {nullptr, nullptr}};
  ASSERT_TRUE(w16_RegisterModule("iconic", exports));
  HINSTANCE module = LoadLibrary("ICONIC.DLL");
  paintControlsIn(kGreen);
  // The text "#302" names the icon by number. The 5 by 5 asked for gives way to the icon's 32 by
  // 32.
  HWND s = control("icon", "STATIC", SS_ICON, 10, 10, 5, 5, 7, "#302", module);
  w16h_Pump();
  RECT r = clientRect(s);
  EXPECT_EQ(r.right, 32);
  EXPECT_EQ(r.bottom, 32);
  HICON own = static_cast<HICON>(SendMessage(s, STM_GETICON, 0, 0));
  ASSERT_NE(own, 0);
  EXPECT_EQ(w16h_LiveIcons(), 1u);
  EXPECT_GT(inkOf(s, kGreen).count, 0) << "the icon is drawn";
  char line[64] = "";
  w16h_ControlState(s, line, sizeof line);
  EXPECT_STREQ(line, (std::string("STATIC icon ") + w16_CursorName(own)).c_str());

  HICON other = LoadIcon(module, MAKEINTRESOURCE(302));
  // STM_SETICON returns the icon it replaces. The test does not destroy that one: the count after
  // DestroyWindow shows that the static freed it, while `other` remains the caller's to destroy.
  EXPECT_EQ(SendMessage(s, STM_SETICON, other, 0), own);
  EXPECT_EQ(SendMessage(s, STM_GETICON, 0, 0), other);
  DestroyWindow(s);
  EXPECT_EQ(w16h_LiveIcons(), 1u) << "the icon it loaded goes with it, the one it was given stays";
  DestroyIcon(other);

  HWND missing = control("none", "STATIC", SS_ICON, 10, 10, 5, 6, 8, "#999", module);
  // A failed load still makes the control, with no icon and its size as asked.
  EXPECT_EQ(SendMessage(missing, STM_GETICON, 0, 0), 0);
  EXPECT_EQ(clientRect(missing).right, 5) << "no icon, no new size";
  w16h_ControlState(missing, line, sizeof line);
  EXPECT_STREQ(line, "STATIC icon 0");
  DestroyWindow(missing);
  FreeLibrary(module);
  w16_UnregisterModule("iconic");
}

TEST_F(ControlTest, AStaticLetsPressesThroughAndSaysItsTextAndCode) {
  record({WM_COMMAND});
  control("b", "BUTTON", BS_PUSHBUTTON, 10, 10, 80, 24, 3, "Under");
  HWND s = control("s", "STATIC", SS_LEFT, 10, 10, 80, 24, 4, "&Label");
  ASSERT_EQ(GetTopWindow(parent_), s) << "the static lies over the button";
  w16h_Pump();
  // Both controls cover the same rectangle, so this point is in the button too, which gets the
  // press that the static lets through and reports its id 3 with BN_CLICKED, 0.
  click(s, 40, 12);
  EXPECT_EQ(take(), Lines{"parent COMMAND 3 b 0"});
  EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  char line[64] = "";
  w16h_ControlState(s, line, sizeof line);
  EXPECT_STREQ(line, "STATIC text \"&Label\"");
  SetWindowText(s, "Changed");
  w16h_ControlState(s, line, sizeof line);
  EXPECT_STREQ(line, "STATIC text \"Changed\"");
}

}  // namespace
