// The console window in the loaded plug-in: its pictures by kind and
// state against a composition of the bitmaps, the loading text's font,
// presses and drags through the mouse, the right button's menu, the
// commands, loops at the end of each play, and Save As.
#include "sndplay_fixture.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sndconsole.h"
#include "sndctl.h"
#include "win16/commdlg.h"
#include "win16/gdi.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/gdiinspect.h"
#include "win16/menu.h"
#include "win16/paint.h"
#include "win16/profile.h"
#include "win16/resource.h"
#include "win16/waverec.h"

using namespace sndplaytest;

namespace {

// A bitmap of the plug-in at a point of the composition.
struct Placed {
  // The resource id that Differences loads from library_; x and y place the picture's top left
  // corner in the window.
  uint16_t bitmap;
  int16_t x, y;
};

class ConsoleWindow : public SndPlay {
 protected:
  // Dialog answers and recorded calls live outside the fixture object, so they are dropped here
  // before they can reach the next test.
  void TearDown() override {
    w16h_ForgetCommonDialogAnswers();
    w16h_ForgetCommonDialogCalls();
    SndPlay::TearDown();
  }

  // A ready instance of a 1-second MIDI sound with a window, stopped.
  QXP *Ready(Attributes attributes, int16_t width = 200, int16_t height = 100, uint16_t mode = QX_EMBED) {
    // The file must exist before Arrive names it. AUTOSTART is added to this function's own copy
    // of the attributes, so the sound becomes ready without playing.
    root_.Write("SONG.MID", Text(""));
    attributes.push_back({"AUTOSTART", "FALSE"});
    QXP *qxp = New(attributes, mode);
    window_ = Window(qxp, width, height);
    Arrive(qxp, "/C|/SONG.MID");
    EXPECT_TRUE(Of(qxp).ready);
    // Handles what the arrival left queued, painting included, so that a test can compare pixels
    // or count commands at once.
    Settle();
    return qxp;
  }
  static void Settle() {
    w16h_Pump();
  }
  // Advances one millisecond at a time and pumps after each, so that messages due at one moment
  // are handled before the clock moves on. A single large step would not let a loop start its next
  // pass on time.
  static void Run(DWORD millis) {
    for (DWORD t = 0; t < millis; ++t) {
      w16h_Advance(1);
      w16h_Pump();
    }
  }
  static CTovSoundPlayer *GroupPlayerOf(QXP *qxp) { return Of(qxp).group->Player(); }
  void Command(UINT id) {
    SendMessage(window_, WM_COMMAND, id, 0);
    Settle();
  }
  static int Count(const std::vector<std::string> &commands, const char *name) {
    int n = 0;
    // Matches the whole name; the comparison yields 0 or 1, which is added to the count.
    for (const std::string &c : commands) n += c == name;
    return n;
  }

  // The window's pixels against grey with the bitmaps blitted in order,
  // plus what `more` draws; the number of pixels that differ.
  template <typename More>
  int Differences(const std::vector<Placed> &pictures, int16_t width, int16_t height, More more) {
    // Builds the expected picture off screen in a bitmap compatible with the screen, then reads
    // both pictures pixel by pixel. Later entries of `pictures` cover earlier ones, so the face
    // must come before the buttons and the knob.
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP surface = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, surface);
    RECT all = {0, 0, width, height};
    HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    for (const Placed &p : pictures) {
      HBITMAP b = LoadBitmap(library_, MAKEINTRESOURCE(p.bitmap));
      EXPECT_NE(b, 0) << p.bitmap;
      BITMAP info{};
      GetObject(b, sizeof info, &info);
      HDC source = CreateCompatibleDC(screen);
      HGDIOBJ was = SelectObject(source, b);
      BitBlt(dc, p.x, p.y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
      // A bitmap cannot be deleted while it is selected into a device context, so the earlier
      // object goes back first.
      SelectObject(source, was);
      DeleteDC(source);
      DeleteObject(b);
    }
    // Runs last, so text it draws lies over the bitmaps.
    more(dc);
    // The surface is taken out of the context but kept, since the loop below still reads its
    // pixels.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    int differ = 0;
    firstDifference_.clear();
    for (int16_t y = 0; y < height; ++y)
      for (int16_t x = 0; x < width; ++x) {
        const DWORD want = w16_PixelRGB(surface, x, y), got = w16h_WindowPixel(window_, x, y);
        // The count goes up for each differing pixel, but only the first one, scanning row by row
        // from the top, is described.
        if (want != got && differ++ == 0) {
          char at[96];
          std::snprintf(at, sizeof at, "first at %d,%d: the window shows %06X, the bitmaps %06X", x, y,
                        static_cast<unsigned>(got), static_cast<unsigned>(want));
          firstDifference_ = at;
        }
      }
    DeleteObject(surface);
    return differ;
  }
  int Differences(const std::vector<Placed> &pictures, int16_t width = 200, int16_t height = 100) {
    return Differences(pictures, width, height, [](HDC) {});
  }

  HWND window_ = 0;
  std::string firstDifference_;  // of the latest comparison, for messages
};

// Each list holds a bitmap id with its x and y. In the full console Play is drawn at 56,6, Stop at
// 17,6 and Pause at 95,6.
TEST_F(ConsoleWindow, EveryKindPaintsItsBitmapsByState) {
  // The full console: the face by state, the volume display of 32767 and
  // the buttons lit by state, the knob at 72 - 5.
  QXP *full = Ready({});
  EXPECT_EQ(Differences({{170, 0, 0}, {183, 0, 48}, {149, 56, 6}, {112, 17, 6}, {107, 95, 6}, {115, 67, 34}}), 0) << firstDifference_;
  Command(kCommandPlay);
  // Playing changes the face, Play and Stop; Pause keeps its stopped picture.
  EXPECT_EQ(Differences({{171, 0, 0}, {183, 0, 48}, {111, 56, 6}, {114, 17, 6}, {107, 95, 6}, {115, 67, 34}}), 0) << firstDifference_;
  Command(kCommandPause);
  // Pausing changes the face again and lights Pause, while Play and Stop stay as they were during
  // play.
  EXPECT_EQ(Differences({{172, 0, 0}, {183, 0, 48}, {111, 56, 6}, {114, 17, 6}, {105, 95, 6}, {115, 67, 34}}), 0) << firstDifference_;
  Command(kCommandStop);
  Destroy(full);

  struct Case {
    const char *controls;
    // The lists are compared in this order on one instance. A control whose picture does not
    // depend on a state repeats its list: the volume lever looks the same in all three, and the
    // Pause button changes only when paused.
    std::vector<Placed> stopped, playing, paused;
  } cases[] = {
      {"SmallConsole",
       {{139, 0, 0}, {142, 3, 2}, {144, 28, 2}, {115, 91, 1}},
       {{139, 0, 0}, {140, 3, 2}, {146, 28, 2}, {115, 91, 1}},
       {{139, 0, 0}, {140, 3, 2}, {146, 28, 2}, {115, 91, 1}}},
      {"PlayButton", {{149, 0, 0}}, {{111, 0, 0}}, {{111, 0, 0}}},
      {"PauseButton", {{107, 0, 0}}, {{107, 0, 0}}, {{105, 0, 0}}},
      {"StopButton", {{112, 0, 0}}, {{114, 0, 0}}, {{114, 0, 0}}},
      {"VolumeLever", {{103, 0, 0}, {115, 32, 3}}, {{103, 0, 0}, {115, 32, 3}}, {{103, 0, 0}, {115, 32, 3}}},
  };
  for (const Case &c : cases) {
    QXP *qxp = Ready({{"CONTROLS", c.controls}});
    EXPECT_EQ(Differences(c.stopped), 0) << firstDifference_ << c.controls;
    // The player is called directly because an instance ignores commands for buttons it does not
    // have, and a lone Stop button still has to be seen playing and paused.
    GroupPlayerOf(qxp)->Play();
    Settle();
    EXPECT_EQ(Differences(c.playing), 0) << firstDifference_ << c.controls << " playing";
    GroupPlayerOf(qxp)->Pause();
    Settle();
    EXPECT_EQ(Differences(c.paused), 0) << firstDifference_ << c.controls << " paused";
    GroupPlayerOf(qxp)->Stop();
    Destroy(qxp);
  }
}

TEST_F(ConsoleWindow, AFullPageConsoleIsCentredInItsWindow) {
  QXP *qxp = Ready({}, 301, 201, QX_FULL);
  // Halves of the odd sizes round down: 301 gives 150 and 201 gives 100, so the console's corner
  // is at 78,70.
  const int16_t x0 = 150 - 72, y0 = 100 - 30;
  EXPECT_EQ(Differences({{170, x0, y0},
                         {183, x0, static_cast<int16_t>(y0 + 48)},
                         {149, static_cast<int16_t>(x0 + 56), static_cast<int16_t>(y0 + 6)},
                         {112, static_cast<int16_t>(x0 + 17), static_cast<int16_t>(y0 + 6)},
                         {107, static_cast<int16_t>(x0 + 95), static_cast<int16_t>(y0 + 6)},
                         {115, static_cast<int16_t>(x0 + 67), static_cast<int16_t>(y0 + 34)}},
                        301, 201),
            0);
  // The buttons are where they are drawn.
  w16_ClearMciCommands();
  // This is 138,80, four pixels in from the corner of Play at 134,76. It would miss if the hit
  // areas were not moved along with the pictures.
  w16h_Click(static_cast<INT16>(x0 + 60), static_cast<INT16>(y0 + 10), W16_BUTTON_LEFT);
  Settle();
  EXPECT_EQ(Count(Mci(), "MCI_PLAY"), 1);
  Destroy(qxp);
}

// Percentages scale to 65535 with the fraction dropped: 50 gives 32767 and 5 gives 3276. The rows
// for 5 and 6 percent lie on either side of a step between two bitmaps.
TEST_F(ConsoleWindow, TheVolumeDisplayStepsThroughItsBitmaps) {
  struct Case {
    const char *volume;  // percent
    uint32_t value;
    uint16_t bitmap;
  } cases[] = {{"100", 65535, 192}, {"0", 0, 150}, {"50", 32767, 183}, {"6", 3932, 175}, {"5", 3276, 174},
               {"90", 58981, 191}};
  for (const Case &c : cases) {
    QXP *qxp = Ready({{"VOLUME", c.volume}});
    // The bitmap and the knob both follow from the volume, so a wrong value stops the test before
    // the pictures are compared.
    ASSERT_EQ(Of(qxp).volume, c.value);
    // The knob's middle runs over 93 pixels from x 26, and its picture starts 5 to the left.
    // Volume 0 puts the picture at 21, 65535 at 114, and 58981 at 104, because 83.7 is cut to 83.
    const int16_t knob = static_cast<int16_t>(26 + static_cast<int>(93 * (c.value / 65535.0)) - 5);
    EXPECT_EQ(Differences({{170, 0, 0}, {c.bitmap, 0, 48}, {149, 56, 6}, {112, 17, 6}, {107, 95, 6}, {115, knob, 34}}), 0)
        << c.volume;
    Destroy(qxp);
  }
}

TEST_F(ConsoleWindow, UntilTheSoundArrivesTheLoadingPictureShowsAndInputDoesNothing) {
  // Written before the instance is made, so that the loading text is drawn with these settings
  // rather than the defaults.
  WriteProfileString("desktop", "StatusBarFaceName", "Arial");
  WriteProfileString("desktop", "StatusBarFaceHeight", "14");
  QXP *qxp = New({});
  window_ = Window(qxp);
  Settle();
  // Returns a drawing function for Differences that draws the loading text in the given face and
  // size, centred on 72,30.
  auto text = [](const char *face, int16_t points) {
    return [face, points](HDC dc) {
      LOGFONT f{};
      // A negative height asks for the character height without the internal leading. At 96 pixels
      // to the inch, 14 points become -18.
      f.lfHeight = static_cast<INT16>(-(points * GetDeviceCaps(dc, LOGPIXELSY) / 72));
      f.lfWeight = 300;
      f.lfPitchAndFamily = VARIABLE_PITCH | 0x20;
      std::strcpy(f.lfFaceName, face);
      HFONT font = CreateFontIndirect(&f);
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SIZE size{};
      GetTextExtentPoint(dc, "Loading audio file...", 21, &size);
      // The measured extent is halved to each side of the centre, so the rectangle fits the text
      // exactly.
      RECT r = {static_cast<INT16>(72 - size.cx / 2), static_cast<INT16>(30 - size.cy / 2), 0, 0};
      r.right = static_cast<INT16>(r.left + size.cx);
      r.bottom = static_cast<INT16>(r.top + size.cy);
      DrawText(dc, "Loading audio file...", 21, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      SelectObject(dc, old);
      DeleteObject(font);
    };
  };
  EXPECT_EQ(Differences({{138, 0, 0}}, 200, 100, text("Arial", 14)), 0) << firstDifference_;
  // The match above would prove little if the font made no difference, so the same text in another
  // face has to differ.
  EXPECT_GT(Differences({{138, 0, 0}}, 200, 100, text("MS Sans Serif", 8)), 0) << "the configured font is used";
  EXPECT_GT(Differences({{138, 0, 0}}), 0) << "some text is drawn";

  // Clicks, the menu and commands: nothing plays, nothing is shown.
  w16_ClearMciCommands();
  // The counter keeps growing, so it is compared with its value before the clicks rather than with
  // 0.
  const DWORD tracks = w16_PopupRecord().tracks;
  w16h_Click(60, 10, W16_BUTTON_LEFT);
  w16h_Click(60, 10, W16_BUTTON_RIGHT);
  Settle();
  EXPECT_EQ(w16_PopupRecord().tracks, tracks) << "no menu opens";
  Command(kCommandPlay);
  Command(kCommandSaveAs);
  EXPECT_EQ(Mci(), std::vector<std::string>{});
  EXPECT_EQ(boxes_.Take(), std::vector<std::string>{});
  EXPECT_EQ(w16h_CommonDialogCalls(), 0u);
  Destroy(qxp);

  // The single button has a loading picture of its own, compared here without text.
  QXP *button = New({{"CONTROLS", "PlayButton"}});
  window_ = Window(button);
  Settle();
  EXPECT_EQ(Differences({{137, 0, 0}}), 0) << firstDifference_;
}

TEST_F(ConsoleWindow, AButtonFiresOnlyWhenTheMouseComesUpOverIt) {
  Ready({});
  w16_ClearMciCommands();
  // Down on Play, out, back in, up: one play, and the picture pressed while over it.
  w16h_Move(91, 30);
  // The press is at 91,30, inside Play towards its lower right; the release further down is at
  // 56,6, its top left pixel. The two together check both corners of the hit area.
  w16h_Press(W16_BUTTON_LEFT);
  Settle();
  // While held under the mouse Play shows 108 in place of 149.
  EXPECT_EQ(Differences({{170, 0, 0}, {183, 0, 48}, {108, 56, 6}, {112, 17, 6}, {107, 95, 6}, {115, 67, 34}}), 0) << firstDifference_;
  w16h_Move(150, 30);
  Settle();
  // Off the button the released picture returns although the mouse button is still down.
  EXPECT_EQ(Differences({{170, 0, 0}, {183, 0, 48}, {149, 56, 6}, {112, 17, 6}, {107, 95, 6}, {115, 67, 34}}), 0) << firstDifference_;
  w16h_Move(56, 6);
  Settle();
  w16h_Release(W16_BUTTON_LEFT);
  Settle();
  // The play starts only at the release. Reading the list also empties it: the check after the
  // Stop press expects nothing without clearing first.
  EXPECT_EQ(Count(Mci(), "MCI_PLAY"), 1);

  // Down on Stop, up outside it: nothing.
  w16h_Move(20, 10);
  w16h_Press(W16_BUTTON_LEFT);
  Settle();
  // Straight down from the press, below the Stop button, so the release lands outside it.
  w16h_Move(20, 31);
  Settle();
  w16h_Release(W16_BUTTON_LEFT);
  Settle();
  EXPECT_EQ(Mci(), std::vector<std::string>{});
  // A press that fires nothing must still give up the mouse capture.
  EXPECT_EQ(GetCapture(), 0);
  // Outside every button (the gap between Stop and Play): nothing.
  w16h_Click(54, 10, W16_BUTTON_LEFT);
  Settle();
  EXPECT_EQ(Mci(), std::vector<std::string>{});
}

TEST_F(ConsoleWindow, DraggingTheLeverSetsTheVolumeAsTheMouseGoes) {
  QXP *qxp = Ready({});
  Command(kCommandPlay);
  // 26 is the left end of the track, so the press alone already sets the volume to 0.
  w16h_Move(26, 38);
  w16h_Press(W16_BUTTON_LEFT);
  Settle();
  EXPECT_EQ(Of(qxp).volume, 0u);
  EXPECT_EQ(GetCapture(), window_);
  // Positions beyond the track are held to its ends, here the right end at 119.
  w16h_Move(250, 80);  // far outside: the capture keeps the drag going
  Settle();
  EXPECT_EQ(Of(qxp).volume, 65535u);
  // Only x counts, so y 0 above the lever changes nothing. 72 is 46 of 93 pixels along, and 65535
  // * 46 / 93 gives 32415 with the fraction dropped.
  w16h_Move(72, 0);
  Settle();
  EXPECT_EQ(Of(qxp).volume, 32415u);
  w16h_Release(W16_BUTTON_LEFT);
  Settle();
  // 119 would mean full volume if the drag were still going.
  w16h_Move(119, 38);
  Settle();
  EXPECT_EQ(Of(qxp).volume, 32415u) << "the drag ended with the release";
  // 32415 puts the knob's middle at 71 (a whole pixel short of 46/93 of the track).
  EXPECT_EQ(Differences({{171, 0, 0}, {183, 0, 48}, {111, 56, 6}, {114, 17, 6}, {107, 95, 6}, {115, 66, 34}}), 0) << firstDifference_;
}

// The steps share one instance and their order matters: each starts in the state the step before
// it left. The last Stop is picked while paused, which shows that it is enabled there too.
TEST_F(ConsoleWindow, TheMenuGreysWhatCannotBeDoneAndItsCommandsPressTheButtons) {
  Ready({});
  w16_ClearMciCommands();
  struct Step {
    UINT pick;
    const char *expect;  // the MCI command it leads to, "" for none
  } steps[] = {
      {kCommandStop, ""},        // greyed while stopped
      {kCommandPause, ""},       // greyed while stopped
      {kCommandPlay, "MCI_PLAY"},
      {kCommandPlay, ""},        // greyed while playing
      {kCommandPause, "MCI_PAUSE"},
      {kCommandStop, "MCI_STOP"},
  };
  for (const Step &s : steps) {
    // The pick is queued before the click, because the menu opens and takes its answer while the
    // click is being handled.
    w16h_PickNextPopupCommand(s.pick);
    w16h_Click(150, 60, W16_BUTTON_RIGHT);
    Settle();
    const std::vector<std::string> commands = Mci();
    // For a greyed item only the three transport commands are counted, so other MCI traffic does
    // not fail the step.
    if (s.expect[0] == 0) {
      EXPECT_EQ(Count(commands, "MCI_PLAY") + Count(commands, "MCI_PAUSE") + Count(commands, "MCI_STOP"), 0) << s.pick;
    } else {
      std::string all;
      for (const std::string &c : commands) all += c + " ";
      EXPECT_EQ(Count(commands, s.expect), 1) << s.pick << ": " << all;
    }
  }
  // The menu made for each right click must be destroyed again after its use.
  EXPECT_EQ(w16h_LiveMenus(), 0u);
  EXPECT_EQ(w16_PopupRecord().lastPoint.x, 150);
  EXPECT_EQ(w16_PopupRecord().lastPoint.y, 60);
  EXPECT_EQ(w16_PopupRecord().lastOwner, window_);
  w16h_PickNextPopupCommand(kCommandAbout);
  w16h_Click(150, 60, W16_BUTTON_RIGHT);
  Settle();
  const std::vector<std::string> shown = boxes_.Take();
  ASSERT_EQ(shown.size(), 1u);
  // rfind with a start of 0 can match only at the beginning, so this checks a prefix and leaves
  // the rest of the text open.
  EXPECT_EQ(shown[0].rfind("About Sonivel 1.1|Sonivel 1.1\n", 0), 0u) << shown[0];
}

// The sound is playing first, so Stop and Pause would have an effect if they were obeyed. One
// comes through the menu, the other straight as a WM_COMMAND.
TEST_F(ConsoleWindow, AnInstanceWithoutAButtonIgnoresItsCommand) {
  Ready({{"CONTROLS", "PlayButton"}});
  Command(kCommandPlay);
  w16_ClearMciCommands();
  w16h_PickNextPopupCommand(kCommandStop);
  w16h_Click(10, 10, W16_BUTTON_RIGHT);
  Settle();
  Command(kCommandPause);
  EXPECT_EQ(Mci(), std::vector<std::string>{});
}

TEST_F(ConsoleWindow, LoopsPlayTheirPassesAndAStopEndsThem) {
  QXP *three = Ready({{"LOOP", "3"}});
  w16_ClearMciCommands();
  Command(kCommandPlay);
  // Three passes of the one-second sound end well within 5 seconds, so a fourth would show up in
  // the count.
  Run(5000);
  std::vector<std::string> commands = Mci();
  EXPECT_EQ(Count(commands, "MCI_PLAY"), 3);
  // The device is closed after the last pass rather than left open.
  EXPECT_EQ(commands.back(), "MCI_CLOSE");
  // Played again, the loop starts from the instance's count again.
  Command(kCommandPlay);
  Run(5000);
  EXPECT_EQ(Count(Mci(), "MCI_PLAY"), 3);
  Destroy(three);

  QXP *forever = Ready({{"LOOP", "TRUE"}});
  w16_ClearMciCommands();
  Command(kCommandPlay);
  // Passes start at 0, 1 and so on up to 10 seconds, which makes 11 plays within 10.5 seconds.
  Run(10500);
  EXPECT_EQ(Count(Mci(), "MCI_PLAY"), 11);
  Command(kCommandStop);  // the notice the stop brings is ignored
  // Time enough for three more passes, should the stop have failed to end the loop.
  Run(3000);
  commands = Mci();
  EXPECT_EQ(Count(commands, "MCI_PLAY"), 0);
  EXPECT_EQ(Count(commands, "MCI_STOP"), 1);
  // A pause holds the loop; the resumed pass ends it as usual.
  Command(kCommandPlay);
  Run(500);
  Command(kCommandPause);
  Run(3000);
  // The only play is the one before the pause; three seconds of pause start no further pass.
  EXPECT_EQ(Count(Mci(), "MCI_PLAY"), 1);
  // Pause given again while paused resumes the sound.
  Command(kCommandPause);
  // Half of the pass was left, so it ends after about 500 ms and the next begins before this
  // second is over.
  Run(1000);
  EXPECT_EQ(Count(Mci(), "MCI_PLAY"), 2) << "the resume, then the next pass after the resumed one";
  EXPECT_FALSE(Of(forever).stoppedByUser);
}

TEST_F(ConsoleWindow, AnAuLoopIsHeardExactlyAsManyTimesAsItLoops) {
  Bytes data;
  // 6000 bytes of 8-bit sound at 8000 a second last 0.75 seconds, so even three passes fit into
  // the 5 seconds run below. The uneven ramp makes a lost or repeated piece visible in the
  // comparison.
  for (int i = 0; i < 6000; ++i) data.push_back(static_cast<uint8_t>(i * 7));
  root_.Write("RAMP.AU", AuFile(24, static_cast<uint32_t>(data.size()), 2, 8000, 1, data));
  // Joins the pieces of all takes in the order they were played and then clears the recording, so
  // each call returns only what was heard since the one before.
  auto heard = [] {
    Bytes all;
    for (DWORD take = 0; take < w16_WaveTakes(0); ++take) {
      W16WaveTake info;
      w16_WaveTake(0, take, &info);
      for (DWORD p = 0; p < info.pieces; ++p) {
        W16WavePiece piece;
        w16_WavePiece(0, take, p, &piece);
        if (piece.data != nullptr) all.insert(all.end(), piece.data, piece.data + piece.bytes);
      }
    }
    w16_ClearWaveRecording(0);
    return all;
  };
  std::vector<Bytes> passes;
  for (const char *loop : {"1", "3"}) {
    QXP *qxp = New({{"LOOP", loop}, {"AUTOSTART", "FALSE"}});
    window_ = Window(qxp);
    Arrive(qxp, "/C|/RAMP.AU");
    ASSERT_TRUE(Of(qxp).ready);
    // The result is dropped on purpose: it empties the recording so that only the play below is
    // compared.
    heard();
    Command(kCommandPlay);
    Run(5000);
    passes.push_back(heard());
    Destroy(qxp);
  }
  // With an empty first pass, an empty second one would count as a match.
  ASSERT_FALSE(passes[0].empty());
  Bytes thrice;
  for (int i = 0; i < 3; ++i) thrice.insert(thrice.end(), passes[0].begin(), passes[0].end());
  EXPECT_EQ(passes[1].size(), thrice.size());
  // Compared as one truth value so that a failure does not print thousands of bytes; the size
  // check above gives the first hint.
  EXPECT_TRUE(passes[1] == thrice);
}

TEST_F(ConsoleWindow, SaveAsProposesANameByTheSoundsKindAndCopiesItWhole) {
  struct Case {
    // `file` is the name on disk and `arrives` the path the sound comes under. They differ for
    // AIFF, where the path has a four-letter extension and the file a three-letter one.
    const char *file, *arrives;
    const char *proposed, *filter, *defExt;
  } cases[] = {
      {"SONG.MID", "/C|/SONG.MID", "untitled.mid", "MIDI Files\0*.mid\0", "mid"},
      {"SONG.WAV", "/C|/SONG.WAV", "untitled.wav", "WAV Files\0*.wav\0", "wav"},
      {"SONG.AU", "/C|/SONG.AU", "untitled.au", "AU Files\0*.au\0", "au"},
      {"SONG.AIF", "/C|/SONG.AIFF", "untitled.aiff", "AIFF Files\0*.aif\0", "aif"},
      {"SONG.LA", "/C|/SONG.LA", "untitled.la", "LA Files\0*.la\0", "la"},
      {"SONG.LMA", "/C|/SONG.LMA", "untitled.lma", "LMA Files\0*.lma\0", "lma"},
  };
  Bytes sound;
  // 5000 bytes are one block of 4096 and a rest of 904, so the copy has to handle a partly filled
  // last block.
  for (int i = 0; i < 5000; ++i) sound.push_back(static_cast<uint8_t>(i * 13 + 1));
  for (const Case &c : cases) {
    root_.Write(c.file, sound);
    QXP *qxp = New({{"AUTOSTART", "FALSE"}});
    window_ = Window(qxp);
    Arrive(qxp, c.arrives);
    ASSERT_TRUE(Of(qxp).ready) << c.file;
    // Forgets the calls of earlier rows, so that the call at index 0 is this row's.
    w16h_ForgetCommonDialogCalls();
    // The answer has no extension, so the dialog has to add the default one, as the chosen path
    // below shows.
    w16h_AnswerFileDialog("COPY");
    Command(kCommandSaveAs);
    ASSERT_EQ(w16h_CommonDialogCalls(), 1u);
    W16CommonDialogCall call;
    w16h_CommonDialogCall(0, &call);
    EXPECT_EQ(call.kind, UINT{W16CD_SAVE});
    EXPECT_EQ(call.owner, window_);
    EXPECT_STREQ(call.file, c.proposed);
    // The filter is a list of NUL-terminated strings closed by an extra NUL, and comparing C
    // strings would stop after the first. The expected bytes are rebuilt from both parts:
    // description and pattern, each with its terminator, then the final NUL.
    EXPECT_EQ(std::string(call.filter, call.filterBytes), std::string(c.filter, std::strlen(c.filter) + 1) +
                                                            std::string(std::strchr(c.filter, 0) + 1) + '\0' + '\0');
    EXPECT_EQ(call.filterIndex, 1u);
    EXPECT_EQ(call.maxFile, 256u);
    EXPECT_STREQ(call.initialDir, ".");
    EXPECT_EQ(call.title, nullptr);
    EXPECT_EQ(call.flags, DWORD{OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST});
    EXPECT_STREQ(call.defExt, c.defExt);
    const std::string copy = std::string("COPY.") + c.defExt;
    EXPECT_STREQ(call.chosen, ("C:\\" + copy).c_str());
    EXPECT_TRUE(root_.Read(copy) == sound) << copy;
    // The source must come through the copy unchanged.
    EXPECT_TRUE(root_.Read(c.file) == sound);
    EXPECT_EQ(boxes_.Take(), std::vector<std::string>{});
    Destroy(qxp);
  }
  // Whole blocks: 4096 bytes copy without a box.
  sound.resize(4096);
  root_.Write("SONG.WAV", sound);
  QXP *qxp = New({{"AUTOSTART", "FALSE"}});
  window_ = Window(qxp);
  Arrive(qxp, "/C|/SONG.WAV");
  w16h_AnswerFileDialog("BLOCKS.WAV");
  Command(kCommandSaveAs);
  EXPECT_TRUE(root_.Read("BLOCKS.WAV") == sound);
  EXPECT_EQ(boxes_.Take(), std::vector<std::string>{});
  // Cancelled: nothing written, no box.
  w16h_AnswerFileDialog(nullptr);
  Command(kCommandSaveAs);
  EXPECT_EQ(boxes_.Take(), std::vector<std::string>{});
}

TEST_F(ConsoleWindow, SaveAsTellsOfWhatKeepsItFromCopying) {
  Bytes sound(7000, 0x5A);
  root_.Write("SONG.WAV", sound);
  QXP *qxp = New({{"AUTOSTART", "FALSE"}});
  window_ = Window(qxp);
  Arrive(qxp, "/C|/SONG.WAV");
  ASSERT_TRUE(Of(qxp).ready);

  // A read-only target: replacing it is confirmed, then it cannot be opened.
  root_.Write("LOCKED.WAV", Bytes{1, 2, 3});
  // The dialog only asks about replacing the file; the missing write permission shows up later,
  // when the copy opens it.
  ASSERT_EQ(chmod(root_.HostPath("LOCKED.WAV").c_str(), 0444), 0);
  w16h_AnswerFileDialog("LOCKED.WAV");
  Command(kCommandSaveAs);
  EXPECT_EQ(boxes_.Take(), (std::vector<std::string>{
                               "Save As|C:\\LOCKED.WAV already exists.\nDo you want to replace it?",
                               "Debug|Unable to open C:\\LOCKED.WAV for writing!"}));
  EXPECT_TRUE(root_.Read("LOCKED.WAV") == (Bytes{1, 2, 3}));

  // A full disk: the box says the copy is short.
  struct rlimit was;
  getrlimit(RLIMIT_FSIZE, &was);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error, as on a full disk.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit cap = was;
  // Only the soft limit is lowered, so the process may raise it again. At 3000 bytes it cuts the
  // 7000-byte copy short.
  cap.rlim_cur = 3000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cap), 0);
  w16h_AnswerFileDialog("FULL.WAV");
  Command(kCommandSaveAs);
  // Restored before the checks and before the later root_.Write, which writes 7000 bytes itself.
  setrlimit(RLIMIT_FSIZE, &was);
  EXPECT_EQ(boxes_.Take(), std::vector<std::string>{"Debug|Error in write:\nProbably out of disk space"});
  EXPECT_LT(root_.Read("FULL.WAV").size(), sound.size());

  // The source gone: nothing is made.
  ASSERT_EQ(unlink(root_.HostPath("SONG.WAV").c_str()), 0);
  w16h_AnswerFileDialog("GONE.WAV");
  Command(kCommandSaveAs);
  // The box names the source in its DOS form, made from the path it arrived under, "/C|/SONG.WAV".
  EXPECT_EQ(boxes_.Take(), std::vector<std::string>{"Debug|Unable to open c:/song.wav for reading!"});
  // An empty read means no target was left behind, and the next line shows the source was not
  // created anew either.
  EXPECT_TRUE(root_.Read("GONE.WAV").empty());
  EXPECT_TRUE(root_.Read("SONG.WAV").empty());
  // Put back so that the dialog cases below do not fail for want of a source.
  root_.Write("SONG.WAV", sound);

  // The dialog's failures: a name too long for its buffer, then a bad one.
  std::string deep, host = root_.Folder();
  // 27 folders of 9 characters make 243; with "C:\" and the 12 of the file name that is 258, more
  // than the dialog's 256-byte buffer. The folders are really made because the dialog demands an
  // existing path.
  for (int i = 0; i < 27; ++i) {
    deep += "SUBFOLDR\\";
    host += "/SUBFOLDR";
    ASSERT_EQ(mkdir(host.c_str(), 0755), 0);
  }
  w16h_AnswerFileDialog((deep + "ABCDEFGH.WAV").c_str());  // 258 characters in all
  Command(kCommandSaveAs);
  // 12291 is 0x3003, the common dialogs' FNERR_BUFFERTOOSMALL, shown in decimal.
  EXPECT_EQ(boxes_.Take(), std::vector<std::string>{"Debug|Bad: 12291l"});
  w16h_AnswerFileDialog("A|B.WAV");
  Command(kCommandSaveAs);
  const std::vector<std::string> shown = boxes_.Take();
  // A cancelled dialog reports no error, so the warning about the name is the only box.
  ASSERT_EQ(shown.size(), 1u) << "the invalid name is warned of and the dialog, asked again, cancelled";
  EXPECT_EQ(shown[0], "Save As|A|B.WAV\nThe above file name is invalid.");
  EXPECT_TRUE(root_.Read("SONG.WAV") == sound);
}

}  // namespace
