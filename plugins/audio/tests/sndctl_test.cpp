// The console's controls: hit-testing with its edges, the lever's value
// mapping, the bitmap a control shows, the layout of every kind, and the
// actions on a recording player of the group.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sndctl.h"
#include "sndgroup.h"
#include "sndinst.h"
#include "sndplayer.h"

using namespace snd;

namespace {

// A player that writes down what it is asked.
class Recorder : public CTovSoundPlayer {
 public:
  // The log string is borrowed and must outlive the player. The recorders of different groups all
  // write to the fixture's one string, so the order of calls across groups is kept as well.
  Recorder(ControlGroup *group, std::string *log) : CTovSoundPlayer("x.wav", group, 0, 0, 0), log_(log) {}
  int16_t Play() override { return Note("Play"); }
  int16_t Replay() override { return Note("Replay"); }
  int16_t Stop() override { return Note("Stop"); }
  int16_t SetVolume(uint32_t v1, uint32_t v2) override {
    return Note("Volume(" + std::to_string(v1) + "," + std::to_string(v2) + ")");
  }
  int16_t Pause() override { return Note("Pause"); }
  int16_t Resume() override { return Note("Resume"); }
  int16_t IsCurrent() override { return current; }
  int16_t IsPaused() override { return paused; }
  void TogglePause() override { Note("Toggle"); }
  // Tests set these to choose what the console code is told. TogglePause leaves paused as it is,
  // so with paused at 1 both Play and Pause keep logging Toggle.
  int16_t current = 0, paused = 0;

 private:
  // Ends each entry with a space, so an expected log such as "Play " has one at its end too.
  int16_t Note(const std::string &what) {
    *log_ += what + " ";
    return 0;
  }
  std::string *log_;
};

struct Member {
  AudioInstance instance;
  // The destructor's body runs before the instance is destroyed, so the console goes while its
  // owner still exists.
  ~Member() { DeleteConsole(&instance); }
};

class Controls : public ::testing::Test {
 protected:
  // A member of the named group with a console of the kind.
  AudioInstance *Join(const char *groupName, uint16_t kind, bool master = false) {
    // Each member is allocated on its own, so the instance's address holds when the vector grows.
    // The consoles, the group and masterInstance all keep pointers to it.
    members_.emplace_back(new Member);
    AudioInstance *i = &members_.back()->instance;
    // The kind must be set first, as CreateConsole chooses the controls by it.
    i->controlsKind = kind;
    CreateConsole(i);
    ControlGroup *g = FindGroup(&registry_, groupName);
    if (g == nullptr) g = CreateGroup(&registry_, groupName);
    g->Join(i);
    if (master) {
      i->groupMaster = true;
      i->masterInstance = i;
      g->SetPlayer(new Recorder(g, &log_));
    } else {
      // This names the real master only if the master joined first, so tests join it before the
      // other members of its group.
      i->masterInstance = g->Earliest();
    }
    return i;
  }
  // The cast is right only for a group that got its player from Join with master set.
  static Recorder *PlayerOf(AudioInstance *i) { return static_cast<Recorder *>(i->group->Player()); }
  // Reading empties the log, so each expectation sees just the calls made since the one before.
  std::string Log() {
    std::string l = log_;
    log_.clear();
    return l;
  }
  void TearDown() override {
    // Every instance leaves its group before its memory goes, so no group is left pointing at a
    // freed member.
    for (auto &m : members_)
      if (m->instance.group != nullptr) m->instance.group->Leave(&m->instance);
    members_.clear();
  }

  GroupRegistry registry_;
  std::string log_;
  std::vector<std::unique_ptr<Member>> members_;
};

TEST(Control, HitTestHoldsEveryEdgeAndTheRectangleIsPutInOrder) {
  CTovControl play(56, 6, 91, 30, 149, 108, 111, nullptr);
  // The same rectangle with its left and right, and its top and bottom, exchanged. It must answer
  // every point as the first does.
  CTovControl swapped(91, 30, 56, 6, 149, 108, 111, nullptr);
  struct Case {
    int16_t x, y;
    bool hit;
  } cases[] = {{56, 6, true},  {91, 30, true},  {91, 6, true},  {56, 30, true},  {72, 18, true},
               {55, 18, false}, {92, 18, false}, {72, 5, false}, {72, 31, false}, {92, 31, false}};
  for (const Case &c : cases) {
    EXPECT_EQ(play.HitTest(c.x, c.y), c.hit ? 1 : 0) << c.x << "," << c.y;
    EXPECT_EQ(swapped.HitTest(c.x, c.y), c.hit ? 1 : 0) << c.x << "," << c.y;
  }
  EXPECT_EQ(swapped.GetLeft(), 56);
  EXPECT_EQ(swapped.GetBottom(), 30);
  // Moves the rectangle to 156..191 by 0..24, so its old corner 91,30 no longer hits and the new
  // corner 191,0 does.
  play.Offset(100, -6);
  EXPECT_EQ(play.HitTest(191, 0), 1);
  EXPECT_EQ(play.HitTest(91, 30), 0);
  EXPECT_EQ(play.GetRight(), 191);
  EXPECT_EQ(play.GetTop(), 0);
}

TEST(Control, ThePressedPictureWinsOverTheLitOne) {
  // After the rectangle come the normal, the pressed and the lit picture, in that order.
  CTovControl stop(17, 6, 52, 30, 114, 113, 112, nullptr);
  EXPECT_EQ(stop.GetBitmap(), 114);
  stop.SetLit(1);
  EXPECT_EQ(stop.GetBitmap(), 112);
  stop.SetState(1);
  EXPECT_EQ(stop.GetBitmap(), 113);
  // Lit and pressed are kept apart: putting the light out under a pressed button changes nothing
  // until it is released, and then the normal picture shows.
  stop.SetLit(0);
  EXPECT_EQ(stop.GetBitmap(), 113);
  stop.SetState(0);
  EXPECT_EQ(stop.GetBitmap(), 114);
}

TEST(Control, TheLeverMapsItsWholeWidthOntoTheVolume) {
  // The lever is 93 wide, and the value is (x - 26) * 65535 / 93 rounded down. At x 72 that is 46
  // * 65535 / 93 = 32415, and one step from the left gives 704. Positions beyond either end are
  // held to 0 or 65535.
  CTovLever lever(26, 34, 119, 42, nullptr);
  struct Case {
    int16_t x;
    uint32_t value;
  } cases[] = {{26, 0}, {119, 65535}, {72, 32415}, {200, 65535}, {25, 0}, {-300, 0}, {27, 704}};
  for (const Case &c : cases) EXPECT_EQ(lever.PositionToValue(c.x), c.value) << c.x;
  struct Knob {
    uint32_t value;
    int16_t x;
  } knobs[] = {{32767, 72}, {0, 26}, {65535, 119}, {70000, 119}, {1000000, 119}};
  for (const Knob &k : knobs) {
    // The way back also rounds down: 32767 * 93 / 65535 is 46, so the knob stands at 26 + 46 = 72.
    // Values above 65535 stay at the right end.
    lever.SetValue(k.value);
    EXPECT_EQ(lever.KnobX(), k.x) << k.value;
  }
  uint32_t before = 0;
  for (int16_t x = 26; x <= 119; ++x) {
    const uint32_t v = lever.PositionToValue(x);
    EXPECT_GE(v, before) << x;
    before = v;
    lever.SetValue(v);
    // Rounding down twice can lose one pixel but never gain one: x 27 gives 704, which puts the
    // knob back at 26.
    EXPECT_GE(lever.KnobX(), x - 1) << x;
    EXPECT_LE(lever.KnobX(), x) << x;
  }
}

TEST_F(Controls, EveryKindGetsItsControlsInTheirPlaces) {
  struct Rect {
    int16_t l, t, r, b;
    uint16_t bitmap;  // the normal picture; 0 for no such control
  };
  struct Case {
    uint16_t kind;
    Rect play, stop, pause, lever;
  } cases[] = {
      {kConsole, {56, 6, 91, 30, 149}, {17, 6, 52, 30, 114}, {95, 6, 130, 30, 107}, {26, 34, 119, 42, 115}},
      {kSmallConsole, {3, 2, 22, 13, 142}, {28, 2, 47, 13, 146}, {}, {55, 1, 138, 12, 115}},
      {kPlayButton, {0, 0, 35, 24, 149}, {}, {}, {}},
      {kPauseButton, {}, {}, {0, 0, 35, 24, 107}, {}},
      {kStopButton, {}, {0, 0, 35, 24, 114}, {}, {}},
      {kVolumeLever, {}, {}, {}, {8, 3, 68, 17, 115}},
  };
  for (const Case &c : cases) {
    AudioInstance i;
    i.controlsKind = c.kind;
    // Set before CreateConsole, because a new lever takes its value from the instance's volume.
    i.volume = 1234;
    CreateConsole(&i);
    Console *console = ConsoleOf(&i);
    ASSERT_NE(console, nullptr);
    const std::pair<CTovControl *, Rect> each[] = {
        {console->play, c.play}, {console->stop, c.stop}, {console->pause, c.pause}, {console->lever, c.lever}};
    for (const auto &[control, r] : each) {
      ASSERT_EQ(control != nullptr, r.bitmap != 0) << c.kind;
      if (control == nullptr) continue;
      EXPECT_EQ(control->GetLeft(), r.l) << c.kind;
      EXPECT_EQ(control->GetTop(), r.t) << c.kind;
      EXPECT_EQ(control->GetRight(), r.r) << c.kind;
      EXPECT_EQ(control->GetBottom(), r.b) << c.kind;
      EXPECT_EQ(control->GetBitmap(), r.bitmap) << c.kind;
      EXPECT_EQ(control->GetOwner(), &i);
    }
    if (console->lever != nullptr) {
      EXPECT_EQ(console->lever->GetValue(), 1234u);
    }
    // The offset is added to the places given at creation: the full console's lever goes from left
    // 26 to 36, its play button from top 6 to 26.
    MoveConsole(&i, 10, 20);
    if (console->lever != nullptr) {
      EXPECT_EQ(console->lever->GetLeft(), c.lever.l + 10);
    }
    if (console->play != nullptr) {
      EXPECT_EQ(console->play->GetTop(), c.play.t + 20);
    }
    DeleteConsole(&i);
    EXPECT_EQ(i.controls, nullptr);
  }
}

TEST_F(Controls, ButtonsDriveTheGroupsPlayer) {
  AudioInstance *master = Join("song", kConsole, true);
  AudioInstance *member = Join("song", kPlayButton);
  // The master's own count is left alone, so a 3 in its loopsLeft can only have come from the
  // button's instance.
  member->loopCount = 3;
  master->stoppedByUser = true;
  Recorder *player = PlayerOf(master);

  // A button needs no point; the lever is the control that reads its position from one.
  ConsoleOf(member)->play->Fire(0, nullptr);
  EXPECT_EQ(Log(), "Play ");
  EXPECT_FALSE(master->stoppedByUser);
  EXPECT_EQ(master->loopsLeft, 3) << "the loops of the button's own instance";

  // Paused: Play resumes through the pause toggle; Stop still stops.
  player->paused = 1;
  ConsoleOf(member)->play->Fire(0, nullptr);
  EXPECT_EQ(Log(), "Toggle ");
  ConsoleOf(master)->pause->Fire(0, nullptr);
  EXPECT_EQ(Log(), "Toggle ");
  ConsoleOf(master)->stop->Fire(0, nullptr);
  EXPECT_EQ(Log(), "Stop ");
  EXPECT_TRUE(master->stoppedByUser);
}

TEST_F(Controls, TheLeverSetsItsGroupsVolumeAndTheMasterLeverEveryGroups) {
  AudioInstance *a = Join("a", kConsole, true);
  AudioInstance *a2 = Join("a", kSmallConsole);
  AudioInstance *hidden = Join("a", kVolumeLever);
  hidden->hidden = true;
  AudioInstance *b = Join("b", kConsole, true);
  // This group never gets a player, so its member adds nothing to the log below.
  AudioInstance *global = Join("c", kVolumeLever);
  global->masterVolume = true;

  const POINT middle = {72, 38};
  ConsoleOf(a)->lever->Fire(0, &middle);
  EXPECT_EQ(Log(), "Volume(32415,32415) ");
  for (AudioInstance *i : {a, a2, hidden}) EXPECT_EQ(i->volume, 32415u);
  EXPECT_EQ(ConsoleOf(a2)->lever->GetValue(), 32415u);
  EXPECT_EQ(ConsoleOf(hidden)->lever->GetValue(), 32767u) << "a hidden member's lever stays";
  EXPECT_EQ(b->volume, 32767u);

  // The master-volume lever: every group's player, once per member, and
  // every other instance's lever.
  const POINT right = {68, 10};
  ConsoleOf(global)->lever->Fire(0, &right);
  // Group a has three members and group b one, which makes four calls.
  EXPECT_EQ(Log(), "Volume(65535,65535) Volume(65535,65535) Volume(65535,65535) Volume(65535,65535) ");
  for (AudioInstance *i : {a, a2, hidden, b, global}) EXPECT_EQ(i->volume, 65535u);
  // The hidden member is left out here: its volume changed above, but its lever is not moved.
  for (AudioInstance *i : {a, a2, b, global}) EXPECT_EQ(ConsoleOf(i)->lever->GetValue(), 65535u);
}

TEST_F(Controls, EveryMembersButtonsShowThePlayersState) {
  AudioInstance *master = Join("song", kConsole, true);
  AudioInstance *small = Join("song", kSmallConsole);
  AudioInstance *pause = Join("song", kPauseButton);
  struct Case {
    ConsoleState state;
    uint16_t play, stop, pause;  // the full console's pictures
    uint16_t smallPlay, smallStop, pauseButton;
  } cases[] = {
      {ConsoleState::kPlaying, 111, 114, 107, 140, 146, 107},
      {ConsoleState::kStopped, 149, 112, 107, 142, 144, 107},
      {ConsoleState::kPaused, 111, 114, 105, 140, 146, 105},
  };
  // The states follow one another on the same consoles, so each must also put out what the last
  // one lit. Paused keeps the play button lit beside the pause button.
  for (const Case &c : cases) {
    ShowConsoleState(master->group, c.state);
    EXPECT_EQ(ConsoleOf(master)->play->GetBitmap(), c.play);
    EXPECT_EQ(ConsoleOf(master)->stop->GetBitmap(), c.stop);
    EXPECT_EQ(ConsoleOf(master)->pause->GetBitmap(), c.pause);
    EXPECT_EQ(ConsoleOf(small)->play->GetBitmap(), c.smallPlay);
    EXPECT_EQ(ConsoleOf(small)->stop->GetBitmap(), c.smallStop);
    EXPECT_EQ(ConsoleOf(pause)->pause->GetBitmap(), c.pauseButton);
  }
}

}  // namespace
