// Labels, buttons and checkboxes in a frame, driven by the mouse and read
// through the BUTTON control's check, the window text, the pixels the
// peers paint and what the Java components log; every case runs with and
// without the shell's multilingual functions (owner-drawn controls).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <string>

#include "awtbutton.h"
#include "awtwindow_fixture.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "win16/controls.h"
#include "win16/gdi.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/paint.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFF;

using tw::Call;

POINT centre(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  POINT p = {static_cast<INT16>(r.right / 2), static_cast<INT16>(r.bottom / 2)};
  ClientToScreen(window, &p);
  return p;
}

std::string windowText(HWND window) {
  char text[64] = "";
  GetWindowText(window, text, sizeof text);
  return text;
}

// The columns of a window's client area that hold a pixel other than the
// background: first and last (-1, -1 when none).
std::pair<int, int> inkColumns(HWND window, DWORD background) {
  RECT r;
  GetClientRect(window, &r);
  int first = -1, last = -1;
  for (INT16 x = 0; x < r.right; ++x)
    for (INT16 y = 0; y < r.bottom; ++y)
      if (w16h_WindowPixel(window, x, y) != background) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

class ButtonTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_EQ(tk::CreationResult(), 0);
    tk::SetIntlFunctions(GetParam());
    tk::StartDispatcher();
    frame = tw::Frame("buttons", 10, 10, 460, 340);
    ASSERT_NE(frame, nullptr);
    // Owner-drawn text is drawn only in a font of the component's own.
    Call(frame, "setFont", "(Ljava/awt/Font;)V",
         tk::New("java/awt/Font", "(Ljava/lang/String;II)", tw::JavaText("Helvetica"), 0, 14));
    tk::Settle();
    tk::TakeLog();
  }
  void TearDown() override {
    Call(frame, "dispose", "()V");
    tk::SetIntlFunctions(false);
  }

  HObject *button(int x, int y, const char *label) {
    HObject *made = tk::CallStatic("tc/Texts", "button", "(Ljava/awt/Container;IIIILjava/lang/String;)Ljava/awt/Button;",
                                   frame, x, y, 100, 30, tw::JavaText(label));
    tk::Settle();
    return made;
  }
  HObject *checkbox(int x, int y, const char *label, HObject *group, bool state) {
    HObject *made = tk::CallStatic(
        "tc/Texts", "checkbox",
        "(Ljava/awt/Container;IIIILjava/lang/String;Ljava/awt/CheckboxGroup;Z)Ljava/awt/Checkbox;", frame, x, y, 120,
        24, tw::JavaText(label), group, state ? 1 : 0);
    tk::Settle();
    return made;
  }
  HObject *label(int y, const char *text, int alignment) {
    HObject *made = tk::CallStatic("tc/Texts", "label", "(Ljava/awt/Container;IIIILjava/lang/String;I)Ljava/awt/Label;",
                                   frame, 10, y, 200, 24, tw::JavaText(text), alignment);
    tk::Settle();
    return made;
  }
  // The check the control shows: the owner-drawn peer's, else the
  // control's own.
  int check(HObject *box) {
    if (GetParam()) return static_cast<NativeButtonPeer *>(tk::PeerOf(box))->checkState;
    return static_cast<int>(SendMessage(tw::WindowOf(box), BM_GETCHECK, 0, 0));
  }
  // A click whose events Java has not seen yet.
  void clickUnseen(HWND window) {
    const POINT p = centre(window);
    w16h_Move(p.x, p.y);
    w16h_Press(W16_BUTTON_LEFT);
    w16h_Release(W16_BUTTON_LEFT);
    tk::DeliverInput();
  }

  HObject *frame = nullptr;
  tw::ScreenOnFailure screen;
};

TEST_P(ButtonTest, APushButtonActsOnceForEachClickOnItsRelease) {
  HObject *b = button(10, 10, "Go");
  HWND hwnd = tw::WindowOf(b);
  ASSERT_NE(hwnd, 0);
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F;
  EXPECT_EQ(style, GetParam() ? static_cast<DWORD>(BS_OWNERDRAW) : static_cast<DWORD>(BS_PUSHBUTTON));
  EXPECT_EQ(windowText(hwnd), GetParam() ? "" : "Go");
  const POINT p = centre(hwnd);
  w16h_Move(p.x, p.y);
  w16h_Press(W16_BUTTON_LEFT);
  tk::Settle();
  EXPECT_EQ(tk::TakeLog(), "") << "nothing on the press";
  w16h_Release(W16_BUTTON_LEFT);
  tk::Settle();
  EXPECT_EQ(tk::TakeLog(), "button 1001 Go\n");
  tk::Advance(2000);
  w16h_Click(p.x, p.y, W16_BUTTON_LEFT);
  tk::Settle();
  tk::Advance(2000);
  w16h_Click(p.x, p.y, W16_BUTTON_LEFT);
  tk::Settle();
  EXPECT_EQ(tk::TakeLog(), "button 1001 Go\nbutton 1001 Go\n");
  // A press released outside is no click.
  w16h_Move(p.x, p.y);
  w16h_Press(W16_BUTTON_LEFT);
  w16h_Move(static_cast<INT16>(p.x + 200), p.y);
  w16h_Release(W16_BUTTON_LEFT);
  tk::Settle();
  EXPECT_EQ(tk::TakeLog(), "");
  // A double-click notification is no action.
  SendMessage(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(GetWindowWord(hwnd, GWW_ID)),
              MAKELONG(hwnd, BN_DOUBLECLICKED));
  tk::Settle();
  EXPECT_EQ(tk::TakeLog(), "");
  Call(b, "setLabel", "(Ljava/lang/String;)V", tw::JavaText("Stop"));
  EXPECT_EQ(windowText(hwnd), GetParam() ? "" : "Stop");
  w16h_Click(p.x, p.y, W16_BUTTON_LEFT);
  tk::Settle();
  EXPECT_EQ(tk::TakeLog(), "button 1001 Stop\n");
}

TEST_P(ButtonTest, ACheckboxClickAsksForTheOtherStateAndOnlyJavaSetsIt) {
  const struct {
    bool grouped, on;
    DWORD style;
    const char *logged;
  } cases[] = {
      {false, true, BS_CHECKBOX, " 1001 false state false\n"},
      {false, false, BS_CHECKBOX, " 1001 true state true\n"},
      {true, false, BS_RADIOBUTTON, " 1001 true state true\n"},
  };
  int y = 10;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.grouped) + " " + std::to_string(c.on));
    HObject *group = c.grouped ? tk::CallStatic("tc/Texts", "group", "()Ljava/awt/CheckboxGroup;") : nullptr;
    const std::string name = "box" + std::to_string(y);
    HObject *box = checkbox(10, y, name.c_str(), group, c.on);
    y += 30;
    HWND hwnd = tw::WindowOf(box);
    ASSERT_NE(hwnd, 0);
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F;
    EXPECT_EQ(style, GetParam() ? static_cast<DWORD>(BS_OWNERDRAW) : c.style);
    EXPECT_EQ(static_cast<NativeButtonPeer *>(tk::PeerOf(box))->buttonStyle, c.style);
    EXPECT_EQ(check(box), c.on ? 1 : 0);
    clickUnseen(hwnd);
    tk::Settle();
    EXPECT_EQ(tk::TakeLog(), name + c.logged);
    EXPECT_EQ(check(box), c.on ? 0 : 1) << "Java's setState";
    if (c.grouped) continue;
    Call(box, "setState", "(Z)V", c.on ? PR_TRUE : PR_FALSE);
    EXPECT_EQ(check(box), c.on ? 1 : 0);
  }
  // The radio button that is on: the click asks for off, Java keeps it on,
  // and so does the control.
  HObject *group = tk::CallStatic("tc/Texts", "group", "()Ljava/awt/CheckboxGroup;");
  HObject *on = checkbox(200, 10, "on", group, true);
  clickUnseen(tw::WindowOf(on));
  tk::Settle();
  EXPECT_EQ(tk::TakeLog(), "on 1001 false state true\n");
  EXPECT_EQ(check(on), 1);
}

TEST_P(ButtonTest, CheckboxesOfAGroupHaveOneOn) {
  HObject *group = tk::CallStatic("tc/Texts", "group", "()Ljava/awt/CheckboxGroup;");
  HObject *first = checkbox(10, 10, "first", group, true);
  HObject *second = checkbox(10, 40, "second", group, false);
  clickUnseen(tw::WindowOf(second));
  tk::Settle();
  EXPECT_EQ(tk::TakeLog(), "second 1001 true state true\n");
  EXPECT_EQ(check(first), 0);
  EXPECT_EQ(check(second), 1);
  // The one that is on stays on until another is.
  Call(second, "setState", "(Z)V", PR_FALSE);
  EXPECT_EQ(check(second), 1);
  Call(first, "setState", "(Z)V", PR_TRUE);
  EXPECT_EQ(check(first), 1);
  EXPECT_EQ(check(second), 0);
  // Leaving the group keeps the radio style the control was made with.
  Call(second, "setCheckboxGroup", "(Ljava/awt/CheckboxGroup;)V", nullptr);
  EXPECT_EQ(static_cast<NativeButtonPeer *>(tk::PeerOf(second))->buttonStyle, static_cast<DWORD>(BS_RADIOBUTTON));
}

TEST_P(ButtonTest, ALabelDrawsItsTextByItsAlignment) {
  const struct {
    int alignment;
    const char *where;
  } cases[] = {{0, "left"}, {1, "centre"}, {2, "right"}, {7, "left"}};
  int y = 10;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.alignment);
    HObject *l = label(y, "Label", c.alignment == 7 ? 0 : c.alignment);
    y += 30;
    HWND hwnd = tw::WindowOf(l);
    ASSERT_NE(hwnd, 0);
    char className[32] = "";
    GetClassName(hwnd, className, sizeof className);
    EXPECT_STREQ(className, AWT_LABEL_CLASS);
    // An alignment Java would refuse reaches the peer only from native code.
    if (c.alignment == 7) basis_awt_windows_WLabelPeer_setAlignment(tw::PeerOf(l), 7);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    const DWORD background = w16h_WindowPixel(hwnd, 0, 0);
    const auto [first, last] = inkColumns(hwnd, background);
    ASSERT_GE(first, 0) << "the text is drawn";
    const int before = first, after = 199 - last;
    const std::string where = c.where;
    if (where == "left") {
      EXPECT_LE(before, 2);
      EXPECT_GT(after, 20);
    } else if (where == "right") {
      EXPECT_LE(after, 2);
      EXPECT_GT(before, 20);
    } else {
      EXPECT_GT(before, 20);
      EXPECT_LE(std::abs(before - after), 2);
    }
    EXPECT_EQ(windowText(hwnd), GetParam() ? "" : "Label");
  }
}

TEST_P(ButtonTest, ALabelsNewTextIsDrawnAtOnce) {
  HObject *l = label(10, "", 0);
  HWND hwnd = tw::WindowOf(l);
  UpdateWindow(hwnd);
  const DWORD background = w16h_WindowPixel(hwnd, 0, 0);
  EXPECT_EQ(inkColumns(hwnd, background).first, -1);
  Call(l, "setText", "(Ljava/lang/String;)V", tw::JavaText("now"));
  UpdateWindow(hwnd);
  EXPECT_GE(inkColumns(hwnd, background).first, 0);
  EXPECT_EQ(windowText(hwnd), GetParam() ? "" : "now");
}

INSTANTIATE_TEST_SUITE_P(Shell, ButtonTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "Multilingual" : "Plain";
                         });

// The disabled label colours of owner-drawn buttons.
TEST(DisabledButtonColours, HighlightAboveTheRangeIsWhiteAndTheTextTheAverage) {
  const struct {
    COLORREF fg, bg, highlight, text;
  } cases[] = {
      {0x02000000, 0x02FFFFFF, 0x02FFFFFF, 0x027F7F7F},  // black on white: 382 is out, 255
      {0x02FFFFFF, 0x02000000, 0x02FFFFFF, 0x027F7F7F},  // white on black: -127 is out, 255
      {0x02646464, 0x02646464, 0x02646464, 0x02646464},  // 100 on 100
      {0x02000080, 0x02C0C0C0, 0x02FFFFE0, 0x026060A0},  // dark red on grey, each component apart
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fg);
    EXPECT_EQ(DisabledHighlight(c.fg, c.bg), c.highlight);
    EXPECT_EQ(DisabledText(c.fg, c.bg), c.text);
  }
}

// A disabled owner-drawn button: the highlight one pixel down and right,
// then the average colour over it.
class OwnerDrawnButtonTest : public ButtonTest {};

TEST_P(OwnerDrawnButtonTest, ADisabledLabelIsDrawnInTheAverageColourOverItsHighlight) {
  HObject *b = button(10, 10, "Off");
  Call(b, "setForeground", "(Ljava/awt/Color;)V", tk::New("java/awt/Color", "(III)", 0, 0, 0));
  Call(b, "setBackground", "(Ljava/awt/Color;)V", tk::New("java/awt/Color", "(III)", 255, 255, 255));
  Call(b, "disable", "()V");
  tk::Settle();
  HWND hwnd = tw::WindowOf(b);
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
  // Inside the button's frame and edge (two pixels each side).
  int grey = 0, black = 0, other = 0;
  for (INT16 y = 2; y < 28; ++y)
    for (INT16 x = 2; x < 98; ++x) {
      const DWORD pixel = w16h_WindowPixel(hwnd, x, y);
      if (pixel == kWhite) continue;
      if (pixel == 0) ++black;
      else if (GetRValue(pixel) == GetGValue(pixel) && GetGValue(pixel) == GetBValue(pixel) &&
               GetRValue(pixel) >= 0x70 && GetRValue(pixel) <= 0x90)
        ++grey;
      else
        ++other;
    }
  EXPECT_GT(grey, 10) << "the label in grey";
  EXPECT_EQ(black, 0) << "no black text";
  EXPECT_EQ(other, 0);
}

// The glyphs as Windows drew them, on the frame's light grey: a push
// button's black frame with its corners left to the background, white
// highlight at the top and left and grey shadow at the bottom and right
// (pressed: the shadow at the top and left, no other edge); a check box's
// black square, white inside, crossed when on; a radio button's circle
// with a black dot when on.
TEST_P(OwnerDrawnButtonTest, ButtonsAndCheckboxesShowTheirFrameEdgesAndMarks) {
  constexpr DWORD kGrey = 0xC0C0C0, kShadow = 0x808080;
  struct Pixel {
    INT16 x, y;
    DWORD rgb;
    const char *what;
  };
  auto expectPixels = [](HWND hwnd, const char *state, std::initializer_list<Pixel> pixels) {
    for (const Pixel &p : pixels)
      EXPECT_EQ(w16h_WindowPixel(hwnd, p.x, p.y), p.rgb) << state << ": " << p.what << " at " << p.x << "," << p.y;
  };
  HWND push = tw::WindowOf(button(10, 10, "Push"));
  expectPixels(push, "up", {{0, 15, 0, "the frame, left"},        {99, 15, 0, "the frame, right"},
                            {50, 0, 0, "the frame, top"},         {50, 29, 0, "the frame, bottom"},
                            {0, 0, kGrey, "a corner"},           {99, 29, kGrey, "another corner"},
                            {1, 15, kWhite, "the highlight, left"}, {50, 1, kWhite, "the highlight, top"},
                            {98, 15, kShadow, "the shadow, right"}, {50, 28, kShadow, "the shadow, bottom"},
                            {4, 15, kGrey, "the face"}});
  const POINT p = centre(push);
  w16h_Move(p.x, p.y);
  w16h_Press(W16_BUTTON_LEFT);
  tk::Settle();
  expectPixels(push, "pressed", {{0, 15, 0, "the frame"},        {1, 15, kShadow, "the shadow, left"},
                                 {50, 1, kShadow, "the shadow, top"}, {98, 15, kGrey, "no edge right"},
                                 {50, 28, kGrey, "no edge bottom"}});
  w16h_Release(W16_BUTTON_LEFT);
  tk::Settle();
  // The 13-pixel square 1 pixel in, centred on the item's height (24).
  const std::initializer_list<Pixel> square = {{1, 11, 0, "the square, left"}, {13, 11, 0, "its right"},
                                               {7, 5, 0, "its top"},            {7, 17, 0, "its bottom"},
                                               {0, 11, kGrey, "left of it"},    {16, 11, kGrey, "the gap to the label"}};
  HWND off = tw::WindowOf(checkbox(10, 50, "Off", nullptr, false));
  HWND on = tw::WindowOf(checkbox(10, 80, "On", nullptr, true));
  expectPixels(off, "off", square);
  expectPixels(off, "off", {{7, 11, kWhite, "the middle"}, {4, 8, kWhite, "a diagonal"}, {10, 8, kWhite, "the other"}});
  expectPixels(on, "on", square);
  expectPixels(on, "on", {{7, 11, 0, "the middle"}, {4, 8, 0, "a diagonal"}, {10, 8, 0, "the other"},
                          {7, 8, kWhite, "between them"}});
  HObject *group = tk::CallStatic("tc/Texts", "group", "()Ljava/awt/CheckboxGroup;");
  HWND radioOn = tw::WindowOf(checkbox(10, 110, "A", group, true));
  HWND radioOff = tw::WindowOf(checkbox(10, 140, "B", group, false));
  expectPixels(radioOn, "radio on", {{1, 11, 0, "the circle, left"}, {7, 5, 0, "its top"}, {7, 11, 0, "the dot"},
                                     {1, 5, kGrey, "outside the circle"}});
  expectPixels(radioOff, "radio off", {{1, 11, 0, "the circle, left"}, {7, 11, kWhite, "no dot"}});
}

INSTANTIATE_TEST_SUITE_P(Shell, OwnerDrawnButtonTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool> &) { return "Multilingual"; });

}  // namespace
