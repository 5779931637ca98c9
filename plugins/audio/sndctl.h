/*
 * sndctl.h: the console's controls: bitmap buttons and the volume lever,
 * laid out by the instance's kind of controls, and the actions they fire
 * on the group's player.
 *
 * A control is a rectangle (its right and bottom edges inside it), three
 * bitmap resource numbers and a lit flag; the window procedure
 * (sndconsole.h) hit-tests, presses and paints them.  A button fires when
 * the mouse comes up over it; the lever fires while it is dragged, with
 * the mouse point.  The players show their state on every member's
 * console through ShowConsoleState.
 */
#ifndef SNDPLAY_SNDCTL_H
#define SNDPLAY_SNDCTL_H

#include <cstdint>

#include "sndinst.h"
#include "sndplayer.h"
#include "win16/window.h"

namespace snd {

class CTovControl;
// Called by Fire with the control, the window and the mouse point (null
// for a button).
using ClickAction = void (*)(CTovControl *control, HWND window, const POINT *point);

class CTovControl {
 public:
  CTovControl(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t normal, uint16_t pressed,
              uint16_t lit, AudioInstance *owner);
  virtual ~CTovControl() = default;
  CTovControl(const CTovControl &) = delete;
  CTovControl &operator=(const CTovControl &) = delete;

  virtual void Offset(int16_t dx, int16_t dy);
  virtual int16_t HitTest(int16_t x, int16_t y);
  virtual void SetState(int16_t state);
  virtual int16_t GetState();
  virtual uint16_t GetBitmap();
  virtual int16_t GetLeft();
  virtual int16_t GetTop();
  virtual int16_t GetRight();
  virtual int16_t GetBottom();
  virtual void SetLit(int16_t lit);
  virtual void Redraw(HWND window);
  virtual void SetClickAction(ClickAction action);
  virtual void Fire(HWND window, const POINT *point);
  virtual AudioInstance *GetOwner();

 private:
  int16_t left_, top_, right_, bottom_;  // in the instance's window
  int16_t state_ = 0;                    // 1 while pressed
  uint16_t normal_, pressed_, lit_;      // bitmap resource numbers
  int16_t isLit_ = 0;                    // the button's function is active
  ClickAction action_ = nullptr;
  AudioInstance *owner_;
};

class CTovLever : public CTovControl {
 public:
  CTovLever(int16_t left, int16_t top, int16_t right, int16_t bottom, AudioInstance *owner);

  void SetValue(uint32_t value) { value_ = value; }
  uint32_t GetValue() const { return value_; }
  // 0 left of the track, 65535 right of it, in proportion between.
  uint32_t PositionToValue(int16_t x);
  // Where the knob's middle is for the value.
  int16_t KnobX();

  static constexpr uint16_t kKnobBitmap = 115;

 private:
  uint32_t value_ = 0;  // the volume, 0 to 65535
  int16_t knobWidth_ = 10, knobHeight_ = 14;
};

// An instance's console: its controls by role (null for those its kind
// lacks) and what the mouse is doing with them.
struct Console {
  CTovControl *play = nullptr;
  CTovControl *stop = nullptr;
  CTovControl *pause = nullptr;
  CTovLever *lever = nullptr;
  bool playPressed = false, pausePressed = false, stopPressed = false;
  bool leverDragging = false;
};

Console *ConsoleOf(const AudioInstance *instance);
// The instance hooks: the console made for the instance's kind (its lever
// at the instance's volume), deleted, moved.
void CreateConsole(AudioInstance *instance);
void DeleteConsole(AudioInstance *instance);
void MoveConsole(AudioInstance *instance, int16_t dx, int16_t dy);
// The console hook: the state lit on every member's buttons, redrawn
// unless the member is hidden.
void ShowConsoleState(ControlGroup *group, ConsoleState state);
// The instance takes the volume: its lever moves and its window repaints.
void ApplyVolume(AudioInstance *instance, uint32_t volume);

// The member that holds the run of plays.
AudioInstance *MasterOf(AudioInstance *instance);
CTovSoundPlayer *GroupPlayer(const AudioInstance *instance);

}  // namespace snd

#endif
