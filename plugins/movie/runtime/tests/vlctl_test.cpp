// The controller: frames at given ticks, pixel for pixel, and its actions.
#include "vlruntime.h"

#include "win16/harness.h"
#include "win16/message.h"

namespace {

// The bit of the CtlGetFlags answer that is set while the movie plays.
constexpr DWORD kPlaying = 0x40;

// Each test starts with its own four-frame movie at time 0, shown unscaled at the window's top
// left by a controller that is not yet playing.
class Controllers : public VlRuntime {
 protected:
  void SetUp() override {
    VlRuntime::SetUp();
    VlMovieSpec spec;  // 4 frames of 16 x 8, a quarter second each
    ASSERT_EQ(open(save("C.MOV", vlw_Write(spec).bytes), &movie), 0);
    hwnd = window(64, 48);
    RECT rect = {0, 0, 16, 8};
    controller = im(VL_SEL_ImNewController, movie, &rect, DWORD(0), hwnd);
    ASSERT_NE(controller, 0u);
  }
  DWORD ctl(WORD selector, DWORD a = 0) { return cm(selector, 1, controller, a); }
  LONG action(WORD what, DWORD parameter) { return LONG(cm(VL_SEL_CtlAction, 1, controller, what, parameter)); }
  // The virtual clock moves first, and the timer message then lets the controller catch up with
  // it. At normal speed 100 ms are 60 units of the movie's 600 per second.
  void tick(DWORD millis) {
    w16h_Advance(millis);
    cm(VL_SEL_CtlEvent, 1, controller, hwnd, WM_TIMER, 0, 0L);
  }
  DWORD now() { return im(VL_SEL_ImCurrentTime, movie, nullptr); }
  LONG goTo(int64_t value) {
    // The action receives the record's address, so the record only has to last for this call.
    VlTimeRecord t = {value, 600, 0};
    return action(12, DWORD(uintptr_t(&t)));
  }
  // The frame shown at (left, top), each movie pixel `scale` pixels wide.
  long shownFrame(INT16 left = 0, INT16 top = 0, INT16 scale = 1) {
    // Compares every pixel with each frame in turn and stops a frame at the first difference. The
    // answer is -1 when none matches, so a partly drawn frame does not pass. At scale 2, window
    // columns 4 and 5 both stand for movie column 2.
    for (DWORD f = 0; f < 4; ++f) {
      bool same = true;
      for (INT16 y = 0; y < 8 * scale && same; ++y)
        for (INT16 x = 0; x < 16 * scale && same; ++x)
          same = w16h_WindowPixel(hwnd, INT16(left + x), INT16(top + y)) == vlw_Pixel(f, DWORD(x / scale), DWORD(y / scale));
      if (same) return long(f);
    }
    return -1;
  }
  DWORD flags() {
    DWORD f = 0;
    EXPECT_EQ(cm(VL_SEL_CtlGetFlags, 1, controller, &f), 0u);
    return f;
  }

  DWORD movie = 0, controller = 0;
  HWND hwnd = 0;
};

TEST_F(Controllers, PlayingShowsEachFrameAtItsTimeThenStopsAtTheEnd) {
  EXPECT_EQ(im(VL_SEL_ImRedraw, movie), 0u);
  EXPECT_EQ(shownFrame(), 0);
  // Row 11 lies inside the bar, which takes the 16 rows from 8 to 23.
  EXPECT_EQ(w16h_WindowPixel(hwnd, 5, 8 + 3), 0xC0C0C0u) << "the bar below the movie";
  RECT bounds{};
  EXPECT_EQ(ctl(VL_SEL_CtlGetBounds, DWORD(uintptr_t(&bounds))), 0u);
  EXPECT_EQ(bounds.bottom, 8 + 16);
  EXPECT_EQ(action(1, 0), 0);
  // Action 8 sets the speed as a 16.16 fixed-point number: 0x10000 is normal speed, 0 stops and
  // negative values play backwards.
  EXPECT_EQ(action(8, 0x10000), 0);
  EXPECT_TRUE(flags() & kPlaying);
  // The advances add up: 100 ms give 60 units, 160 more give 156, then 306 and 486. The last 400
  // ms would reach 726 and are held at the end, 600, where frame 3 stays visible.
  const struct { DWORD advance; long frame; DWORD time; } steps[] = {
      {100, 0, 60}, {160, 1, 156}, {250, 2, 306}, {300, 3, 486}, {400, 3, 600}};
  for (const auto &s : steps) {
    tick(s.advance);
    EXPECT_EQ(now(), s.time);
    EXPECT_EQ(shownFrame(), s.frame) << "at movie time " << s.time;
  }
  EXPECT_FALSE(flags() & kPlaying) << "stopped at the end";
  EXPECT_EQ(cm(VL_SEL_CtlGetMovie, 1, controller), movie);
}

TEST_F(Controllers, ScaledToItsRectangleWithTheBarHidden) {
  // The rectangle is 32 x 16, twice the movie's size each way, hence the scale of 2 below.
  RECT rect = {4, 4, 36, 20};
  EXPECT_EQ(cm(VL_SEL_CtlSetBounds, 1, controller, &rect, 0, 0, DWORD(0x2 | 0x8)), 0u);
  EXPECT_EQ(goTo(300), 0);
  im(VL_SEL_ImRedraw, movie);
  EXPECT_EQ(shownFrame(4, 4, 2), 2);
  EXPECT_NE(w16h_WindowPixel(hwnd, 5, 21), 0xC0C0C0u) << "no bar";
}

TEST_F(Controllers, LoopingBackAndForthStepsAndSelection) {
  EXPECT_EQ(action(21, 1), 0);
  EXPECT_EQ(action(8, 0x10000), 0);
  tick(1100);  // 660 of 600
  EXPECT_EQ(now(), 60u);
  EXPECT_EQ(shownFrame(), 0);
  EXPECT_TRUE(flags() & kPlaying) << "looping never ends";

  EXPECT_EQ(goTo(0), 0);
  EXPECT_EQ(action(23, 1), 0);
  EXPECT_EQ(action(8, 0x10000), 0);
  tick(1100);  // 660: 60 on the way back
  // Back and forth, the 60 units past the end are taken off it: 600 - 60 = 540. The next 500 ms
  // are 300 units backwards, giving 240.
  EXPECT_EQ(now(), 540u);
  EXPECT_EQ(shownFrame(), 3);
  tick(500);  // back towards the start
  EXPECT_EQ(now(), 240u);

  EXPECT_EQ(action(8, 0), 0);
  EXPECT_EQ(action(23, 0), 0);
  // Steps go to the start of a frame: from 240, inside frame 1, one step back lands on 0 and not
  // on 90.
  EXPECT_EQ(action(18, DWORD(-1)), 0);  // from frame 1
  EXPECT_EQ(now(), 0u);
  EXPECT_EQ(shownFrame(), 0);
  EXPECT_EQ(action(18, 2), 0);
  EXPECT_EQ(now(), 300u);
  EXPECT_EQ(shownFrame(), 2);
  EXPECT_EQ(action(18, 9), 0);
  EXPECT_EQ(now(), 450u) << "no step past the last frame";

  // The selection runs from 300 to 450, and action 34 keeps playback inside it. Looping is still
  // on from the first lines of the test.
  VlTimeRecord begin = {300, 600, 0}, length = {150, 600, 0};
  EXPECT_EQ(action(29, DWORD(uintptr_t(&begin))), 0);
  EXPECT_EQ(action(30, DWORD(uintptr_t(&length))), 0);
  EXPECT_EQ(action(34, 1), 0);
  EXPECT_EQ(goTo(300), 0);
  EXPECT_EQ(action(8, 0x10000), 0);
  tick(200);
  EXPECT_EQ(now(), 420u);
  // 180 units on from 420 would be 600, which is 150 past the selection's end. That is one whole
  // length, so playback is back at its start.
  tick(300);
  EXPECT_EQ(now(), 300u) << "loops within the selection";
  EXPECT_EQ(shownFrame(), 2);
}

TEST_F(Controllers, PlayEveryFrameShowsTheNextFrameRatherThanSkipping) {
  EXPECT_EQ(action(8, 4 * 0x10000), 0);
  tick(200);  // 480 at four times the speed
  EXPECT_EQ(shownFrame(), 3);
  EXPECT_EQ(goTo(0), 0);
  EXPECT_EQ(action(40, 1), 0);
  EXPECT_EQ(action(8, 4 * 0x10000), 0);
  tick(200);
  // The same 200 ms that reached 480 above now move on by a single frame, to 150.
  EXPECT_EQ(now(), 150u);
  EXPECT_EQ(shownFrame(), 1);
}

DWORD g_seen = 0;
// A nonzero answer cancels the action. The reference is the value given when the filter was set,
// so this also checks that it is handed back.
DWORD refuseGoingTo(DWORD, WORD action, DWORD, DWORD reference) {
  ++g_seen;
  return action == 12 && reference == 77 ? 1 : 0;
}

TEST_F(Controllers, TheFilterSeesEveryActionAndCancelsWhatItRefuses) {
  EXPECT_EQ(cm(VL_SEL_CtlSetFilter, 1, controller, refuseGoingTo, DWORD(77)), 0u);
  EXPECT_EQ(goTo(450), 0);
  EXPECT_EQ(now(), 0u) << "cancelled";
  EXPECT_EQ(action(18, 1), 0);
  EXPECT_EQ(now(), 150u);
  // One call for going to a time and one for the step. The step moves the movie without sending an
  // action 12 of its own, which the filter would have refused.
  EXPECT_EQ(g_seen, 2u);
  EXPECT_EQ(cm(VL_SEL_CtlSetFilter, 1, controller, nullptr, DWORD(0)), 0u);
  EXPECT_EQ(goTo(450), 0);
  EXPECT_EQ(now(), 450u);
  // A panorama action on a plain movie and an unknown action number get different errors.
  EXPECT_EQ(action(4152, 0x10000), VLERR_NOT_PANORAMA);
  EXPECT_EQ(action(999, 0), VLERR_BAD_ARGUMENT);
}

// The controller's number stays valid after its movie is disposed of. Actions then fail, while
// events and queries still answer, until the controller itself is disposed of.
TEST_F(Controllers, AControllerWhoseMovieIsGoneKeepsAnswering) {
  im(VL_SEL_ImDisposeMovie, movie);
  EXPECT_EQ(action(8, 0x10000), VLERR_BAD_OBJECT);
  EXPECT_FALSE(flags() & kPlaying);
  EXPECT_EQ(cm(VL_SEL_CtlEvent, 1, controller, hwnd, WM_PAINT, 0, 0L), 0u);
  EXPECT_EQ(cm(VL_SEL_CtlGetMovie, 1, controller), 0u);
  EXPECT_EQ(cm(2, 1, controller), VL_UNUSED_SELECTOR);
  im(VL_SEL_ImDisposeController, controller);
  EXPECT_EQ(LONG(cm(VL_SEL_CtlAction, 1, controller, 8, DWORD(0))), VLERR_BAD_OBJECT);
}

}  // namespace
