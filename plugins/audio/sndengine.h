/*
 * sndengine.h: the wave-output engine that plays AU and AIFF sounds.
 *
 * The engine reads its sound through a reader (sndfile.h), converted to a
 * format a wave output device takes, and streams it to the chosen device
 * through three buffers of a quarter second each.  The device hands each
 * finished buffer back to the owner window as MM_WOM_DONE; that window's
 * procedure passes it to OnWOMDone, which refills the buffer and queues it
 * again.  When the sound ends or is stopped the engine posts MM_MCINOTIFY
 * (both parameters 0) to the notification window, as an MCI device would.
 *
 * Invariants: `queued` counts the buffers handed to the device and not yet
 * back (a notice about a buffer that is no longer the engine's, or that is
 * queued again, counts for nothing); a buffer's dwUser is 1 while it holds
 * data to play and 0 when empty, its dwBufferLength the bytes filled.  The
 * device is open only between Start and Stop; the buffers stay prepared
 * and allocated across a stop, until the next Open or the engine's
 * deletion.  Every step traces to the debugger output; the message boxes
 * of Open and Start are the only failures a user sees.
 */
#ifndef SNDPLAY_SNDENGINE_H
#define SNDPLAY_SNDENGINE_H

#include <cstdint>

#include "snddiag.h"
#include "sndstr.h"
#include "win16/mmwave.h"

namespace snd {

class CTovSoundFile;

class CTovAudioPlayer {
 public:
  CTovAudioPlayer() = default;
  virtual ~CTovAudioPlayer();
  CTovAudioPlayer(const CTovAudioPlayer &) = delete;
  CTovAudioPlayer &operator=(const CTovAudioPlayer &) = delete;

  void SetNotifyWindow(HWND window) { notifyWindow_ = window; }
  // Chooses a reader and a device for the file; true when it can play.
  bool Open(const CTovString &fileName);
  void SetStart(uint32_t millis) {
    start_ = millis;
    noStart_ = false;
  }
  void SetEnd(uint32_t millis) {
    end_ = millis;
    noEnd_ = false;
  }
  // Back to the start time, playing on when it was playing.
  void Rewind();
  // Begins output, or continues it after a Stop replaying what was queued.
  void Start();
  // Ends output, keeping the position; posts the end notice.
  void Stop();
  bool IsPlaying() const { return playing_; }
  // While playing: device 0's volume, `left` in the high word.
  void SetVolume(uint16_t left, uint16_t right);
  // A buffer the device gave back.
  void OnWOMDone(WAVEHDR *header, HWAVEOUT device);

  // What tests read.
  const PCMWAVEFORMAT &OutputFormat() const { return format_; }
  UINT DeviceNumber() const { return deviceNumber_; }
  HWAVEOUT Device() const { return device_; }
  uint16_t BufferSize() const { return bufferSize_; }
  int16_t Queued() const { return queued_; }
  const CTovSoundFile *Reader() const { return reader_; }

  static constexpr int kBuffers = 3;

 private:
  CTovSoundFile *LoadReader(const CTovString &fileName);
  // Finds a device that plays the format, or one of the other sample
  // size; false after telling the user.
  bool Probe(PCMWAVEFORMAT *format);
  bool AllocateBuffer(int i);
  void FreeBuffers();
  void MarkAllEmpty();
  // Whether the header is one of the engine's buffers now.
  bool Owns(const WAVEHDR *header) const;
  // Fills a buffer from the reader; false when no data came.
  bool Fill(WAVEHDR *header);
  void Error(const char *text) const;
  // Tells that no device plays the sound's format.
  void RefuseFormat() const;

  HWND ownerWindow_ = 0;   // owns the boxes, gets MM_WOM_DONE from the device
  HWND notifyWindow_ = 0;  // the player's window: the end notice and the drained MM_WOM_DONE
  HWAVEOUT device_ = 0;    // 0 when closed
  UINT deviceNumber_ = 0;
  WAVEOUTCAPS caps_ = {};
  PCMWAVEFORMAT format_ = {};
  CTovSoundFile *reader_ = nullptr;
  TraceText trace_;
  CTovString soundName_;
  bool playing_ = false;
  WAVEHDR *buffers_[kBuffers] = {};
  uint16_t bufferSize_ = 0;
  int16_t queued_ = 0;
  int16_t savedQueued_ = 0;  // queued at the last Stop: what is played again
  uint16_t outputSampleSize_ = 0;
  bool noStart_ = true;
  bool noEnd_ = true;
  uint32_t start_ = 0;
  uint32_t end_ = 0;
  uint16_t buffersSinceStart_ = 0;  // refills since the last rewind
};

}  // namespace snd

#endif
