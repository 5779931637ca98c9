// sndctl.cpp: the console's buttons and lever, their layouts by kind of
// controls, their actions on the group's player and the lighting of every
// member's buttons.
#include "sndctl.h"

#include <initializer_list>
#include <iterator>
#include <new>

#include "sndgroup.h"
#include "win16/paint.h"

namespace snd {

namespace {

// One control of a layout: its role, rectangle and bitmaps.
enum Role : uint8_t { kPlay, kStop, kPause, kLever };
struct Placed {
  Role role;
  int16_t left, top, right, bottom;
  uint16_t normal, pressed, lit;
};
struct Layout {
  // Only the first count entries are real. The rest are zeroed, and a zeroed role reads as kPlay,
  // so a loop must stop at count.
  uint16_t count;
  Placed controls[4];
};

// The last three numbers are the normal, pressed and lit bitmaps. The one-button kinds below reuse
// them, with the rectangle moved to the window's corner.
constexpr Placed kFullPlay = {kPlay, 56, 6, 91, 30, 149, 108, 111};
constexpr Placed kFullStop = {kStop, 17, 6, 52, 30, 114, 113, 112};
constexpr Placed kFullPause = {kPause, 95, 6, 130, 30, 107, 106, 105};
constexpr uint16_t kKnob = CTovLever::kKnobBitmap;

// By ControlsKind.
constexpr Layout kLayouts[] = {
    {4, {kFullStop, kFullPlay, kFullPause, {kLever, 26, 34, 119, 42, kKnob, kKnob, kKnob}}},
    {3, {{kPlay, 3, 2, 22, 13, 142, 141, 140}, {kStop, 28, 2, 47, 13, 146, 145, 144},
         {kLever, 55, 1, 138, 12, kKnob, kKnob, kKnob}}},
    {1, {{kPlay, 0, 0, 35, 24, 149, 108, 111}}},
    {1, {{kPause, 0, 0, 35, 24, 107, 106, 105}}},
    {1, {{kStop, 0, 0, 35, 24, 114, 113, 112}}},
    {1, {{kLever, 8, 3, 68, 17, kKnob, kKnob, kKnob}}},
};

void PauseAction(CTovControl *control, HWND, const POINT *) {
  if (CTovSoundPlayer *player = GroupPlayer(control->GetOwner())) player->TogglePause();
}

// When paused, Play only resumes through the toggle, leaving the master's loop count and stop flag
// as they were.
void PlayAction(CTovControl *control, HWND window, const POINT *point) {
  AudioInstance *owner = control->GetOwner();
  CTovSoundPlayer *player = GroupPlayer(owner);
  if (player == nullptr) return;
  if (player->IsPaused()) return PauseAction(control, window, point);
  // The run is kept on the master, but its length comes from the member whose button was pressed.
  // Both fields are set before Play, so the new run doesn't start with the old run's values.
  AudioInstance *master = MasterOf(owner);
  master->stoppedByUser = false;
  master->loopsLeft = owner->loopCount;
  player->Play();
}

void StopAction(CTovControl *control, HWND, const POINT *) {
  AudioInstance *owner = control->GetOwner();
  CTovSoundPlayer *player = GroupPlayer(owner);
  if (player == nullptr) return;
  // Set before the player stops, so whatever the stop sets off already finds the flag raised.
  // PlayAction lowers it again.
  MasterOf(owner)->stoppedByUser = true;
  player->Stop();
}

void ApplyTo(AudioInstance *member, void *volume) { ApplyVolume(member, *static_cast<uint32_t *>(volume)); }

// Every member of every group: its group's player first, then the member.
void SetEverywhere(AudioInstance *member, void *volume) {
  const uint32_t v = *static_cast<uint32_t *>(volume);
  if (CTovSoundPlayer *player = GroupPlayer(member)) player->SetVolume(v, v);
  ApplyVolume(member, v);
}

// The cast to CTovLever holds because kActions gives this action to the lever role alone.
void VolumeAction(CTovControl *control, HWND, const POINT *point) {
  auto *lever = static_cast<CTovLever *>(control);
  AudioInstance *owner = control->GetOwner();
  uint32_t v = lever->PositionToValue(point != nullptr ? static_cast<int16_t>(point->x) : 0);
  // The dragged knob follows the mouse even for an instance without a group, whose volume field
  // then stays unchanged.
  lever->SetValue(v);
  if (owner->group == nullptr) return;
  // Without masterVolume the value goes to this group alone; with it, to every group in the
  // registry.
  if (!owner->masterVolume) {
    if (CTovSoundPlayer *player = GroupPlayer(owner)) player->SetVolume(v, v);
    owner->group->ForEachMember(ApplyTo, &v);
  } else {
    ForEachGroup(owner->group->Registry(), SetEverywhere, &v);
  }
}

CTovControl *Make(const Placed &p, AudioInstance *owner) {
  if (p.role == kLever) return new (std::nothrow) CTovLever(p.left, p.top, p.right, p.bottom, owner);
  return new (std::nothrow) CTovControl(p.left, p.top, p.right, p.bottom, p.normal, p.pressed, p.lit, owner);
}

// Indexed by Role, so the order must match the enum: play, stop, pause, lever.
constexpr ClickAction kActions[] = {PlayAction, StopAction, PauseAction, VolumeAction};

struct Lighting {
  int16_t play, stop, pause;
};

void Light(AudioInstance *member, void *lighting) {
  Console *console = ConsoleOf(member);
  if (console == nullptr) return;
  const auto *l = static_cast<const Lighting *>(lighting);
  CTovControl *buttons[] = {console->play, console->stop, console->pause};
  const int16_t lit[] = {l->play, l->stop, l->pause};
  for (int i = 0; i < 3; ++i) {
    if (buttons[i] == nullptr) continue;
    // The flag is set on hidden members too, so their buttons have the right bitmap if shown
    // later; only the redraw is skipped.
    buttons[i]->SetLit(lit[i]);
    if (!member->hidden && member->window != 0) buttons[i]->Redraw(member->window);
  }
}

}  // namespace

// Swapped edges are put in order, since HitTest needs left_ <= right_ and top_ <= bottom_: a left
// of 91 with a right of 56 is stored as 56 and 91.
CTovControl::CTovControl(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t normal,
                         uint16_t pressed, uint16_t lit, AudioInstance *owner)
    : left_(left < right ? left : right),
      top_(top < bottom ? top : bottom),
      right_(left < right ? right : left),
      bottom_(top < bottom ? bottom : top),
      normal_(normal),
      pressed_(pressed),
      lit_(lit),
      owner_(owner) {}

void CTovControl::Offset(int16_t dx, int16_t dy) {
  left_ = static_cast<int16_t>(left_ + dx);
  right_ = static_cast<int16_t>(right_ + dx);
  top_ = static_cast<int16_t>(top_ + dy);
  bottom_ = static_cast<int16_t>(bottom_ + dy);
}

int16_t CTovControl::HitTest(int16_t x, int16_t y) { return left_ <= x && x <= right_ && top_ <= y && y <= bottom_; }
void CTovControl::SetState(int16_t state) { state_ = state; }
int16_t CTovControl::GetState() { return state_; }
// Pressed wins over lit, so a lit button still shows that it is held down.
uint16_t CTovControl::GetBitmap() { return state_ == 1 ? pressed_ : isLit_ ? lit_ : normal_; }
int16_t CTovControl::GetLeft() { return left_; }
int16_t CTovControl::GetTop() { return top_; }
int16_t CTovControl::GetRight() { return right_; }
int16_t CTovControl::GetBottom() { return bottom_; }
void CTovControl::SetLit(int16_t lit) { isLit_ = lit; }

// FALSE leaves the background unerased, and UpdateWindow has the window painted before this
// returns instead of when the message queue runs empty.
void CTovControl::Redraw(HWND window) {
  RECT r = {left_, top_, right_, bottom_};
  InvalidateRect(window, &r, FALSE);
  UpdateWindow(window);
}

void CTovControl::SetClickAction(ClickAction action) { action_ = action; }

void CTovControl::Fire(HWND window, const POINT *point) {
  if (action_ != nullptr) action_(this, window, point);
}

AudioInstance *CTovControl::GetOwner() { return owner_; }

CTovLever::CTovLever(int16_t left, int16_t top, int16_t right, int16_t bottom, AudioInstance *owner)
    : CTovControl(left, top, right, bottom, kKnobBitmap, kKnobBitmap, kKnobBitmap, owner) {}

// On the full layout's track, 26 to 119, x 72 gives 46 / 93 of 65535, cut to 32415. The two checks
// keep the result within 0 to 65535. The track needs some width, as that is the divisor.
uint32_t CTovLever::PositionToValue(int16_t x) {
  if (x < GetLeft()) return 0;
  if (x > GetRight()) return 65535;
  return static_cast<uint32_t>(static_cast<double>(x - GetLeft()) / (GetRight() - GetLeft()) * 65535.0);
}

// The inverse of PositionToValue, cut to whole pixels again: on a track of 26 to 119, 32415 gives
// just under 46, kept as 45, so the knob's middle is at 71. SetValue accepts larger values, so the
// limit is applied here.
int16_t CTovLever::KnobX() {
  const uint32_t v = value_ > 65535 ? 65535 : value_;
  return static_cast<int16_t>(GetLeft() + static_cast<int32_t>((GetRight() - GetLeft()) * (v / 65535.0)));
}

Console *ConsoleOf(const AudioInstance *instance) { return static_cast<Console *>(instance->controls); }

AudioInstance *MasterOf(AudioInstance *instance) {
  return instance->masterInstance != nullptr ? instance->masterInstance : instance;
}

CTovSoundPlayer *GroupPlayer(const AudioInstance *instance) {
  return instance->group != nullptr ? instance->group->Player() : nullptr;
}

void CreateConsole(AudioInstance *instance) {
  if (instance->controlsKind >= std::size(kLayouts)) return;
  auto *console = new (std::nothrow) Console;
  if (console == nullptr) return;
  const Layout &layout = kLayouts[instance->controlsKind];
  for (uint16_t i = 0; i < layout.count; ++i) {
    const Placed &p = layout.controls[i];
    CTovControl *control = Make(p, instance);
    // A control that could not be allocated leaves its role null, as if the kind lacked it, and
    // the others are still made.
    if (control == nullptr) continue;
    control->SetClickAction(kActions[p.role]);
    switch (p.role) {
      case kPlay: console->play = control; break;
      case kStop: console->stop = control; break;
      case kPause: console->pause = control; break;
      case kLever:
        console->lever = static_cast<CTovLever *>(control);
        console->lever->SetValue(instance->volume);
        break;
    }
  }
  // Replaces the pointer without deleting an earlier console, so DeleteConsole has to come first
  // if there is one.
  instance->controls = console;
}

void DeleteConsole(AudioInstance *instance) {
  Console *console = ConsoleOf(instance);
  if (console == nullptr) return;
  delete console->play;
  delete console->stop;
  delete console->pause;
  delete console->lever;
  delete console;
  // Cleared so that later calls find no console and a second delete does nothing.
  instance->controls = nullptr;
}

void MoveConsole(AudioInstance *instance, int16_t dx, int16_t dy) {
  Console *console = ConsoleOf(instance);
  if (console == nullptr) return;
  for (CTovControl *c : {console->play, console->stop, console->pause, static_cast<CTovControl *>(console->lever)})
    if (c != nullptr) c->Offset(dx, dy);
}

void ShowConsoleState(ControlGroup *group, ConsoleState state) {
  if (group == nullptr) return;
  Lighting lighting{};
  switch (state) {
    case ConsoleState::kPlaying: lighting = {1, 0, 0}; break;
    case ConsoleState::kStopped: lighting = {0, 1, 0}; break;
    case ConsoleState::kPaused: lighting = {1, 0, 1}; break;
  }
  group->ForEachMember(Light, &lighting);
}

// Updates the instance and its lever but no player; the volume actions set that themselves. A
// hidden instance takes just the number, and its lever keeps the old value.
void ApplyVolume(AudioInstance *instance, uint32_t volume) {
  instance->volume = volume;
  if (instance->hidden) return;
  Console *console = ConsoleOf(instance);
  if (console == nullptr || console->lever == nullptr) return;
  console->lever->SetValue(volume);
  if (instance->window == 0) return;
  // Only three single pixels are marked for repainting: {0, 13, 1, 14} is the one at x 0, y 13.
  static constexpr RECT kSpots[] = {{0, 0, 1, 1}, {0, 13, 1, 14}, {0, 58, 1, 59}};
  for (const RECT &r : kSpots) InvalidateRect(instance->window, &r, FALSE);
  UpdateWindow(instance->window);
}

}  // namespace snd
