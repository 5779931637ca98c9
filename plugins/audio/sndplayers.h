/*
 * sndplayers.h: the four players: WAV and LA/LMA over MCI, AU and AIFF
 * over the wave-output engine, MIDI over the MCI sequencer, and the
 * SoundScript player that asks the host for the real sound.
 *
 * The MCI players share the module's MCI state per device kind (wave,
 * sequencer): the open device, and the volume word last applied, given
 * again after every successful start.  A device stays open after its
 * sound ends by itself, until Stop or the next start of its kind.
 */
#ifndef SNDPLAY_SNDPLAYERS_H
#define SNDPLAY_SNDPLAYERS_H

#include "sndplayer.h"

namespace snd {

class CTovAudioPlayer;
struct AudioInstance;

// The module's MCI state of one device kind (sndplayers.cpp).
struct MciKind;

// What the WAV/LA and MIDI players share: the one current player of their
// kind, started, stopped, paused and given its volume on the kind's MCI
// device.  It adds no virtual slot to the base's sixteen.
class CTovMciPlayer : public CTovSoundPlayer {
 public:
  CTovMciPlayer(MciKind *kind, const CTovString &fileName, ControlGroup *group, HWND window, uint32_t volume1,
                uint32_t volume2);
  ~CTovMciPlayer() override;
  int16_t Play() override;
  int16_t Replay() override;
  int16_t Stop() override;
  int16_t SetVolume(uint32_t volume1, uint32_t volume2) override;
  int16_t Pause() override;
  int16_t IsCurrent() override;
  void TogglePause() override { ToggleIfCurrent(); }

 protected:
  bool StartDevice();

  MciKind *kind_;
};

class CTovWavePlayer : public CTovMciPlayer {
 public:
  CTovWavePlayer(const CTovString &fileName, ControlGroup *group, HWND window, uint32_t volume1, uint32_t volume2);
  int16_t Resume() override;

  // "waveaudio" for a ".WAV" extension or none, else "SonivelFile".
  const char *DeviceType() const;
};

class CTovAuAiffPlayer : public CTovWavePlayer {
 public:
  using CTovWavePlayer::CTovWavePlayer;
  ~CTovAuAiffPlayer() override;
  int16_t Play() override;
  int16_t Replay() override;
  int16_t Stop() override;
  int16_t SetVolume(uint32_t volume1, uint32_t volume2) override;
  int16_t Pause() override;
  int16_t Resume() override;
  void OnWOMDone(UINT message, HWAVEOUT device, WAVEHDR *header) override;
  CTovAudioPlayer *Engine() const { return engine_; }

 private:
  CTovAudioPlayer *engine_ = nullptr;  // null when not playing
};

class CTovMidiPlayer : public CTovMciPlayer {
 public:
  CTovMidiPlayer(const CTovString &fileName, ControlGroup *group, HWND window, uint32_t volume1, uint32_t volume2);
  int16_t Resume() override;
};

// How the script player asks the host for a URL for an instance (the
// plug-in's entry code gives the host's GetURL).
using UrlRequest = void (*)(void *qxpInstance, const char *url);

class CTovScriptPlayer : public CTovSoundPlayer {
 public:
  // `master` is the group master's instance record, `qxpInstance` the
  // host's handle of it.
  CTovScriptPlayer(const CTovString &url, ControlGroup *group, HWND window, uint32_t volume1, uint32_t volume2,
                   AudioInstance *master, void *qxpInstance, UrlRequest request);
  ~CTovScriptPlayer() override;
  int16_t Play() override;
  int16_t Replay() override { return Play(); }
  int16_t Stop() override;
  int16_t SetVolume(uint32_t volume1, uint32_t volume2) override;
  int16_t Pause() override;
  int16_t Resume() override;
  int16_t IsCurrent() override { return 0; }
  void TogglePause() override {}

 private:
  CTovSoundPlayer *inner_ = nullptr;  // never set: the real sound replaces this player
  AudioInstance *master_;
  void *qxpInstance_;
  UrlRequest request_;
};

// The module's current player of each kind (null when none plays).
CTovSoundPlayer *CurrentWavePlayer();
CTovSoundPlayer *CurrentMidiPlayer();

}  // namespace snd

#endif
