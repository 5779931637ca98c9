// Layout managers in shown frames, laid out again when the window takes a
// new size; the 1.1 names of a component's bounds and visibility; the font
// a component has without one of its own; children's places in a frame
// with a menu bar, whichever order the program set it in.
#include <gtest/gtest.h>

#include <string>

#include "awtwindow_fixture.h"
#include "win16/gdiinspect.h"
#include "win16/window.h"

namespace {

using tw::JavaText;

struct Layouts : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(tk::CreationResult(), 0);
    tk::StartDispatcher();
    tk::TakeLog();
  }
  tw::ScreenOnFailure screen;
};

HObject *layoutFrame(const char *manager, const char *boxes, int width, int height) {
  HObject *frame = tk::CallStatic("tc/Layouts", "frame", "(Ljava/lang/String;Ljava/lang/String;II)Ljava/awt/Frame;",
                                  JavaText(manager), JavaText(boxes), width, height);
  tk::Settle();
  return frame;
}

std::string layoutsText(const char *method, const char *signature, HObject *argument) {
  HObject *text = tk::CallStatic("tc/Layouts", method, signature, argument);
  return text != nullptr ? tk::StringText(reinterpret_cast<JHandle *>(text)) : "(null)";
}

std::string places(HObject *container) {
  return layoutsText("places", "(Ljava/awt/Container;)Ljava/lang/String;", container);
}

// Each case: the manager, the boxes (their preferred sizes), the frame's
// preferred client size, and the places at two client sizes, worked out
// by hand.
TEST_F(Layouts, EachManagerPlacesItsComponentsWithItsGapsAtTwoWindowSizes) {
  const struct {
    const char *manager, *boxes, *preferred;
    int width1, height1;
    const char *places1;
    int width2, height2;
    const char *places2;
  } cases[] = {
      // Centred rows, hgap before, between and after, vgap above each
      // row, each box centred on its row's height.
      {"flow 1 5 5", "40x20 60x30 50x20", "170x40",  //
       200, 100, "20,10,40,20 65,5,60,30 130,10,50,20",  //
       120, 100, "7,10,40,20 52,5,60,30 35,40,50,20"},
      {"flow 0 10 4", "40x20 60x30", "130x38",  //
       200, 100, "10,9,40,20 60,4,60,30",  //
       90, 100, "10,4,40,20 10,28,60,30"},
      {"flow 2 10 4", "40x20 60x30", "130x38",  //
       200, 100, "80,9,40,20 130,4,60,30",  //
       100, 100, "50,4,40,20 30,28,60,30"},
      // North and South across, West and East between them, Center the
      // rest; hgap 4 beside Center, vgap 3 below North and above South.
      {"border 4 3", "North=100x20 South=100x10 West=30x50 East=20x50 Center=10x10", "100x86",  //
       200, 100, "0,0,200,20 0,90,200,10 0,23,30,64 180,23,20,64 34,23,142,64",  //
       150, 80, "0,0,150,20 0,70,150,10 0,23,30,44 130,23,20,44 34,23,92,44"},
      // Without North and East: no gap for them.
      {"border 4 3", "West=30x50 Center=10x10 South=100x10", "100x63",  //
       200, 100, "0,0,30,87 34,0,166,87 0,90,200,10",  //
       120, 60, "0,0,30,47 34,0,86,47 0,50,120,10"},
      // Two rows of three equal cells for five boxes, gaps 5 across and 4
      // down; what does not divide is left over at the right and bottom.
      {"grid 2 3 5 4", "10x10 10x10 10x10 10x10 10x10", "40x24",  //
       200, 100, "0,0,63,48 68,0,63,48 136,0,63,48 0,52,63,48 68,52,63,48",  //
       101, 61, "0,0,30,28 35,0,30,28 70,0,30,28 0,32,30,28 35,32,30,28"},
      // Columns given: the rows follow; cells as large as the largest box.
      {"grid 0 2 0 0", "20x10 30x15 10x5", "60x30",  //
       100, 60, "0,0,50,30 50,0,50,30 0,30,50,30",  //
       61, 41, "0,0,30,20 30,0,30,20 0,20,30,20"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.manager) + ": " + c.boxes);
    HObject *frame = layoutFrame(c.manager, c.boxes, c.width1, c.height1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(layoutsText("preferred", "(Ljava/awt/Container;)Ljava/lang/String;", frame), c.preferred);
    EXPECT_EQ(places(frame), c.places1);
    const RECT client = tw::ClientRectOnScreen(tw::WindowOf(frame));
    EXPECT_EQ(client.right - client.left, c.width1) << "the client area asked for";
    tk::CallStatic("tc/Layouts", "clientSize", "(Ljava/awt/Frame;II)V", frame, c.width2, c.height2);
    tk::Settle();
    EXPECT_EQ(places(frame), c.places2) << "after the window's new size";
    tw::Call(frame, "dispose", "()V");
  }
}

// The boxes' windows stand where the manager put them, counted from the
// frame's client area.
TEST_F(Layouts, TheLaidOutComponentsWindowsStandWhereTheirBoundsSay) {
  HObject *frame = layoutFrame("border 4 3", "North=100x20 Center=10x10", 160, 90);
  ASSERT_NE(frame, nullptr);
  const RECT client = tw::ClientRectOnScreen(tw::WindowOf(frame));
  HWND center = GetWindow(tw::WindowOf(frame), GW_CHILD);
  for (; center != 0; center = GetWindow(center, GW_HWNDNEXT)) {
    const RECT r = tw::WindowRect(center);
    if (r.top - client.top == 23) break;
  }
  ASSERT_NE(center, 0) << "no child 23 pixels down: " << places(frame);
  const RECT r = tw::WindowRect(center);
  EXPECT_EQ(r.left - client.left, 0);
  EXPECT_EQ(r.right - r.left, 160);
  EXPECT_EQ(r.bottom - r.top, 67);
  tw::Call(frame, "dispose", "()V");
}

TEST_F(Layouts, TheNewNamesOfBoundsAndVisibilityAreTheOldOnes) {
  HObject *frame = tw::Frame("names", 10, 10, 300, 200);
  tk::Settle();
  EXPECT_EQ(layoutsText("newNames", "(Ljava/awt/Frame;)Ljava/lang/String;", frame),
            "30,40,70,25 true 80x26 31,41 33,43,91,28 false true true true true");
  tw::Call(frame, "dispose", "()V");
}

// A component without a font has its container's; a window without one
// the toolkit's Dialog, plain, 12 points; a component in no window none.
TEST_F(Layouts, AComponentWithoutAFontHasItsContainersAndAWindowDialog12) {
  HObject *frame = tw::Frame("fonts", 10, 10, 300, 200);
  tk::Settle();
  const char *kFont = "(Ljava/awt/Component;)Ljava/lang/String;";
  EXPECT_EQ(layoutsText("font", kFont, frame), "Dialog 0 12");
  HObject *loose = tk::New("java/awt/Button", "(Ljava/lang/String;)", JavaText("loose"));
  EXPECT_EQ(layoutsText("font", kFont, loose), "null");
  tw::Call(frame, "add", "(Ljava/awt/Component;)Ljava/awt/Component;", loose);
  tk::Settle();
  EXPECT_EQ(layoutsText("font", kFont, loose), "Dialog 0 12");
  ASSERT_NE(tk::PeerOf(loose), nullptr);
  EXPECT_NE(tk::PeerOf(loose)->font, nullptr) << "the peer was given the font";
  HObject *panel = tk::CallStatic("tc/Layouts", "panel", "(Ljava/awt/Container;)Ljava/awt/Panel;", frame);
  tw::Call(panel, "setFont", "(Ljava/awt/Font;)V",
           tk::New("java/awt/Font", "(Ljava/lang/String;II)", JavaText("Helvetica"), 1, 14));
  HObject *inner = tk::New("java/awt/Label", "(Ljava/lang/String;)", JavaText("inner"));
  tw::Call(panel, "add", "(Ljava/awt/Component;)Ljava/awt/Component;", inner);
  EXPECT_EQ(layoutsText("font", kFont, inner), "Helvetica 1 14");
  // A paint's context has the window's font, and drawString draws in it.
  HObject *writer = tk::CallStatic("tc/Layouts", "writer", "()Ljava/awt/Frame;");
  tk::Settle();
  EXPECT_NE(tk::TakeLog().find("paint font Dialog 0 12\n"), std::string::npos);
  const RECT area = tw::ClientRectOnScreen(tw::WindowOf(writer));
  EXPECT_GT(w16_CountPixels(0, &area, 0x000000), 20u) << "the string";
  tw::Call(writer, "dispose", "()V");
  tw::Call(frame, "dispose", "()V");
}

// A panel at (40, 60) from the frame's outer corner stands there, with or
// without a menu bar, set before or after show, the panel added before or
// after show.
TEST_F(Layouts, AChildStandsAtItsPlaceWhateverOrderTheMenuBarCameIn) {
  for (const char *menu : {"none", "before", "after"})
    for (bool addFirst : {true, false}) {
      SCOPED_TRACE(std::string("menu bar ") + menu + (addFirst ? ", added before show" : ", added after show"));
      HObject *frame = tk::CallStatic("tc/Layouts", "menuFrame", "(Ljava/lang/String;Z)Ljava/awt/Frame;",
                                      JavaText(menu), addFirst ? 1 : 0);
      tk::Settle();
      ASSERT_NE(frame, nullptr);
      HWND window = tw::WindowOf(frame);
      EXPECT_EQ(GetMenu(window) != 0, std::string(menu) != "none");
      const RECT outer = tw::WindowRect(window);
      HWND panel = GetWindow(window, GW_CHILD);
      ASSERT_NE(panel, 0);
      const RECT r = tw::WindowRect(panel);
      EXPECT_EQ(r.left - outer.left, 40);
      EXPECT_EQ(r.top - outer.top, 60);
      EXPECT_EQ(w16_PixelRGB(0, static_cast<INT16>(r.left + 2), static_cast<INT16>(r.top + 2)), 0xFFFF00u);
      tw::Call(frame, "dispose", "()V");
      tk::Settle();
    }
}

}  // namespace
