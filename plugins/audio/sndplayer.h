/*
 * sndplayer.h: the sound players a group holds.
 *
 * A group has at most one player, of a class that plays one kind of file.
 * Players of one kind exclude each other across the module: starting one
 * stops the one that was playing.  The wave kind is the WAV/LA player and
 * the AU/AIFF player together; MIDI is a kind of its own, so a MIDI sound
 * and a wave-kind sound can play at once.  The module keeps one current
 * player per kind: a player becomes current when it starts and stops being
 * current when it stops.
 *
 * The end of every play is an MM_MCINOTIFY to the group master's window
 * (MCI posts it for the MCI players, the engine for the AU/AIFF player);
 * the window decides whether another pass plays (Replay) or not.
 *
 * The group's consoles are shown through ConsoleHooks, which the console
 * code installs; without hooks nothing is shown.  A group deletes its
 * player through the virtual destructor, which stops it.
 */
#ifndef SNDPLAY_SNDPLAYER_H
#define SNDPLAY_SNDPLAYER_H

#include <cstdint>

#include "sndstr.h"
#include "win16/mmwave.h"

namespace snd {

class ControlGroup;

// What a group's consoles show.
enum class ConsoleState : int16_t { kStopped, kPlaying, kPaused };

// The console code's side: shows a state on every console of the group.
struct ConsoleHooks {
  void (*showState)(ControlGroup *group, ConsoleState state) = nullptr;
};
void SetConsoleHooks(const ConsoleHooks &hooks);
void ShowConsoles(ControlGroup *group, ConsoleState state);

class CTovSoundPlayer {
 public:
  CTovSoundPlayer(const CTovString &fileName, ControlGroup *group, HWND window, uint32_t volume1, uint32_t volume2);
  virtual ~CTovSoundPlayer() = default;
  CTovSoundPlayer(const CTovSoundPlayer &) = delete;
  CTovSoundPlayer &operator=(const CTovSoundPlayer &) = delete;

  // Slots 1 to 16, in this order.
  virtual void SetStartTime(uint32_t ms);
  virtual void ClearStartTime();
  virtual void SetEndTime(uint32_t ms);
  virtual void ClearEndTime();
  virtual int16_t Play() = 0;
  virtual int16_t Replay() = 0;  // the next pass of a loop
  virtual int16_t Stop() = 0;
  virtual int16_t SetVolume(uint32_t volume1, uint32_t volume2) = 0;
  virtual int16_t Pause() = 0;
  virtual int16_t Resume() = 0;
  virtual uint32_t GetVolume1() { return volume1_; }
  virtual uint32_t GetVolume2() { return volume2_; }
  virtual int16_t IsPaused() { return paused_ ? 1 : 0; }
  virtual int16_t IsCurrent() = 0;
  virtual void TogglePause() = 0;
  virtual void OnWOMDone(UINT message, HWAVEOUT device, WAVEHDR *header);

  const CTovString &FileName() const { return fileName_; }
  ControlGroup *Group() const { return group_; }
  HWND Window() const { return window_; }
  bool HasStartTime() const { return !noStartTime_; }
  bool HasEndTime() const { return !noEndTime_; }
  uint32_t StartTime() const { return startTime_; }
  uint32_t EndTime() const { return endTime_; }

 protected:
  // Resume when paused, else Pause; only for the current player.
  void ToggleIfCurrent();
  // Marks the last stop as asked for, on the group's master instance.
  void MarkStoppedByUser() const;

  CTovString fileName_;  // the local file (for the script player: the URL)
  uint32_t volume1_;
  uint32_t volume2_;
  bool paused_ = false;
  ControlGroup *group_;  // whose consoles show this player's state
  HWND window_;          // the group master's window: the notices go there
  uint32_t startTime_ = 0;
  uint32_t endTime_ = 0;
  bool noStartTime_ = true;
  bool noEndTime_ = true;
};

}  // namespace snd

#endif
