// mxservice.cpp: the mixer's engine: the service that keeps the ring of
// wave buffers going, the channels' advance through their queues, and the
// wave device's opening and closing.
//
// A buffer goes empty or ready (0, 1) -> filled (2) -> written (4) -> ready
// again once the device has set its done flag.  A fill takes the running
// channels from the last to the first: the first to reach an output frame
// writes it, the others add to it, so stale samples are never mixed in.
// At interrupt time the service writes buffers and posts messages, nothing
// else: a sound's data is unlocked and the device closed from the hidden
// window's messages.
#include <algorithm>
#include <cstring>

#include "mxcontext.h"
#include "win16/memory.h"
#include "win16/message.h"
#include "win16/mmtime.h"
#include "win16/pagelock.h"
#include "win16/window.h"

namespace {

WORD serviceMode(const MixerContext *m) { return m->options.words[MIX_OPT_SERVICE_MODE]; }
bool interruptSafeMode(const MixerContext *m) {
  return serviceMode(m) == kModeTimer || serviceMode(m) == kModeCallback;
}

DWORD sourceFrameBytes(const MixSound *s) { return (s->desc.bitsPerSample / 8u) * s->desc.channels; }

// Shifts frames of one rate class into another: left for d > 0.
DWORD shifted(DWORD frames, int d) { return d >= 0 ? frames << d : frames >> -d; }

// Converts `addFrames` of the channel's sound by adding, then `writeFrames`
// by writing, from the channel's position into `dst`.
void mixSoundBlock(const MixerContext *m, const MixChannel *c, const MixSound *s, BYTE *dst, DWORD addFrames,
                   DWORD writeFrames) {
  const UINT bytes = s->desc.bitsPerSample / 8u;
  const BYTE routine = m->routines[mx::routineEntry(bytes, s->rateClass, s->desc.channels, m->fidelity)];
  const BYTE *src = c->data + c->position * sourceFrameBytes(s);
  const bool end = addFrames + writeFrames >= c->remaining;
  const DWORD gain = mx::gainOf(c->volume);
  const DWORD addSamples = addFrames * s->desc.channels;
  if (addFrames != 0) dst = mx::kAddRoutines[routine](src, dst, addSamples, gain, end && writeFrames == 0);
  if (writeFrames != 0)
    mx::kWriteRoutines[routine](src + addSamples * bytes, dst, writeFrames * s->desc.channels, gain, end);
}

void silence(BYTE *at, DWORD bytes, const PCMWAVEFORMAT &format) {
  std::memset(at, format.wBitsPerSample == 8 ? 128 : 0, bytes);
}

// Mixes the running channels into a buffer; false when nothing was mixed.
bool mixChannelsIntoBuffer(MixerContext *m, MixBuffer &b) {
  const PCMWAVEFORMAT &out = m->outputFormat;
  const DWORD frames = m->bufferSamples / out.wf.nChannels;
  const int levelRate = m->formats[m->fidelity].rateClass;
  BYTE *data = reinterpret_cast<BYTE *>(b.header.lpData);
  DWORD high = 0;
  for (int ci = m->channelCount - 1; ci >= 0; --ci) {
    MixChannel *c = &m->channels[ci];
    b.sounds[ci] = nullptr;
    b.contributed[ci] = 0;
    if (c->run == 0) continue;
    for (DWORD done = 0; done < frames && c->current != nullptr;) {
      MixSound *s = c->current;
      const int d = s->rateClass - levelRate;
      const DWORD take = std::min(shifted(frames - done, d), c->remaining);
      if (take == 0 && c->remaining != 0) break;  // less than one source frame of room
      const DWORD made = shifted(take, -d);
      b.sounds[ci] = s;
      b.contributed[ci] = 1;
      DWORD fresh = 0;
      if (done + made > high) {
        fresh = shifted(done + made - std::max(done, high), d);
        // Where the mark falls inside a source frame that is interpolated
        // into several, the added part reaches past it: silence there first,
        // so that nothing of the buffer's last use is added to.
        const DWORD addedEnd = done + shifted(take - fresh, -d);
        if (addedEnd > high) silence(data + high * out.wf.nBlockAlign, (addedEnd - high) * out.wf.nBlockAlign, out);
        high = done + made;
      }
      mixSoundBlock(m, c, s, data + done * out.wf.nBlockAlign, take - fresh, fresh);
      c->position += take;
      c->remaining -= take;
      if (c->remaining == 0) mix_AdvanceChannel(m, c);
      done += made;
    }
  }
  if (high == 0) return false;
  b.header.dwBufferLength = high * out.wf.nBlockAlign;
  return true;
}

// Fills and writes the free buffers; whether anything still plays.
bool fillMixBuffers(MixerContext *m) {
  if (m->wave == 0) return false;
  // Pausing around the writes makes the device start with every buffer of
  // a first sound queued; at interrupt time the device already runs, and
  // pausing it is not a call allowed there.
  const bool holdDevice = serviceMode(m) == kModeCallback && m->newSound != 0 && m->inCallback == 0;
  if (holdDevice) waveOutPause(m->wave);
  bool playing = false;
  for (int i = 0; i < m->bufferCount; ++i) {
    MixBuffer &b = m->buffers[i];
    if (b.state == kBufWritten) {
      if ((b.header.dwFlags & WHDR_DONE) == 0) {
        playing = true;
        continue;
      }
      b.state = kBufToFill;
    }
    if (b.state == kBufEmpty || b.state == kBufToFill) b.state = mixChannelsIntoBuffer(m, b) ? kBufFilled : kBufEmpty;
  }
  for (int i = 0; i < m->bufferCount; ++i) {
    MixBuffer &b = m->buffers[i];
    if (b.state != kBufFilled) continue;
    playing = true;
    if (waveOutWrite(m->wave, &b.header, sizeof b.header) == MMSYSERR_NOERROR) b.state = kBufWritten;
  }
  if (holdDevice) waveOutRestart(m->wave);
  m->newSound = 0;
  return playing;
}

bool buffersInPlay(const MixerContext *m) {
  for (int i = 0; i < m->bufferCount; ++i)
    if (m->buffers[i].state == kBufFilled || m->buffers[i].state == kBufWritten) return true;
  return false;
}

// Runs the service as an interrupt-time entry: only when no export holds
// the mixer, else asks the export to run it when it leaves.
UINT serviceAtInterrupt(MixerContext *m) {
  if (m->busy != 0) {
    m->serviceRequested = 1;
    return 1;
  }
  m->busy = 1;
  m->inCallback = 1;
  const UINT playing = mix_Service(m);
  m->inCallback = 0;
  m->busy = 0;
  return playing;
}

void clearQueueHead(MixChannel *c) {
  c->current = nullptr;
  c->remaining = 0;
  c->position = 0;
  c->data = nullptr;
}

}  // namespace

UINT mix_Service(MixerContext *m) {
  bool playing = m->active != 0 && fillMixBuffers(m);
  if (!playing && m->wave != 0) playing = buffersInPlay(m);
  if (playing) return 1;
  if (m->wave != 0) {
    // Closing the device is not allowed at interrupt time: the hidden
    // window closes it, unless a new sound opens it again first.
    if (m->inCallback != 0) {
      m->deviceOpened = 0;
      PostMessage(m->window, kMsgCloseDevice, 0, reinterpret_cast<LPARAM>(m));
    } else {
      mix_CloseWaveDevice(m);
    }
  }
  return 0;
}

void mix_RunRequestedService(MixerContext *m) {
  while (m->serviceRequested != 0) {
    m->serviceRequested = 0;
    const WORD was = m->busy;
    m->busy = 1;
    mix_Service(m);
    m->busy = was;
  }
}

void mix_TimerProc(UINT id, UINT, DWORD user, DWORD, DWORD) {
  MixerContext *m = reinterpret_cast<MixerContext *>(static_cast<uintptr_t>(user));
  if (m->busy != 0) {
    m->serviceRequested = 1;
    return;
  }
  if (id != m->timer) return;
  if (serviceAtInterrupt(m) == 0) mix_StopTimer(m);
}

void mix_WaveOutDoneProc(HWAVEOUT, UINT msg, DWORD instance, DWORD param1, DWORD) {
  if (msg != WOM_DONE) return;
  MixerContext *m = reinterpret_cast<MixerContext *>(static_cast<uintptr_t>(instance));
  reinterpret_cast<WAVEHDR *>(static_cast<uintptr_t>(param1))->dwFlags |= WHDR_DONE;
  serviceAtInterrupt(m);
}

void mix_StartSoundOnChannel(MixChannel *c, MixSound *s) {
  if (s->inUse == 0) return;
  c->remaining = (s->desc.length / sourceFrameBytes(s)) & ~1UL;
  c->position = 0;
  c->data = s->desc.data;
  c->current = s;
}

BOOL mix_DropFromChannel(MixChannel *c, MixSound *s) {
  const bool wasCurrent = c->current == s;
  int kept = 0;
  for (int i = 0; i < kMixSounds && c->queue[i] != nullptr; ++i)
    if (c->queue[i] != s) c->queue[kept++] = c->queue[i];
  const bool found = kept < kMixSounds && c->queue[kept] != nullptr;
  for (int i = kept; i < kMixSounds; ++i) c->queue[i] = nullptr;
  if (wasCurrent) {
    clearQueueHead(c);
    if (c->queue[0] != nullptr) mix_StartSoundOnChannel(c, c->queue[0]);
  }
  return found || wasCurrent;
}

void mix_AdvanceChannel(MixerContext *m, MixChannel *c) {
  MixSound *s = c->current;
  c->remaining = 0;
  c->position = 0;
  c->data = nullptr;
  if (s == nullptr) return;
  if ((s->desc.flags & MIX_SOUND_REPEAT) != 0 && s->desc.repeats > 0) {
    --s->desc.repeats;
    mix_StartSoundOnChannel(c, s);
    return;
  }
  // The sound's slot is about to be cleared: no channel may keep it.
  for (MixChannel &other : m->channels) mix_DropFromChannel(&other, s);
  mix_ReleaseSound(m, s);
}

void mix_ReleaseSound(MixerContext *m, MixSound *s) {
  if (s->inUse == 0) return;
  for (; s->dataLocks > 0; --s->dataLocks) {
    if (m->inCallback != 0)
      PostMessage(m->window, kMsgUnlockData, 0, reinterpret_cast<LPARAM>(s->desc.data));
    else
      GlobalPageUnlock(GlobalHandle(s->desc.data));
  }
  *s = MixSound{};
  if (m->playingCount > 0) --m->playingCount;
}

UINT mix_OpenWaveDevice(MixerContext *m, const MixSound *first) {
  if (m->fidelityFixed == 0 && first != nullptr) {
    const WORD level = mix_LevelForSound(m, first);
    if (level != m->fidelity) mix_UseLevel(m, level);
  }
  HWAVEOUT wave = 0;
  UINT r = MMSYSERR_ERROR;
  if (serviceMode(m) == kModeCallback) {
    r = waveOutOpen(&wave, m->waveDevice, &m->outputFormat.wf,
                    static_cast<DWORD>(reinterpret_cast<uintptr_t>(m->callback)),
                    static_cast<DWORD>(reinterpret_cast<uintptr_t>(m)), CALLBACK_FUNCTION | WAVE_ALLOWSYNC);
    if (r != MMSYSERR_NOERROR) {
      // Without the callback the timer services the device, one buffer more.
      WORD *o = m->options.words;
      o[MIX_OPT_SERVICE_MODE] = kModeTimer;
      if (o[MIX_OPT_BUFFER_COUNT] < kMixBuffers) ++o[MIX_OPT_BUFFER_COUNT];
    }
  }
  if (r != MMSYSERR_NOERROR) r = waveOutOpen(&wave, m->waveDevice, &m->outputFormat.wf, 0, 0, WAVE_ALLOWSYNC);
  if (r != MMSYSERR_NOERROR) return r;
  m->wave = wave;
  m->deviceOpened = 1;

  mix_ComputeBufferSize(m);
  const WORD want = m->options.words[MIX_OPT_BUFFER_COUNT];
  if (m->bufferCount != 0 && (m->buffers[0].allocated != m->bufferSize || m->bufferCount != want))
    mix_FreeBuffers(m);
  while (m->bufferCount < want) {
    MixBuffer &b = m->buffers[m->bufferCount];
    b.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, m->bufferSize);
    void *data = b.block != 0 ? GlobalLock(b.block) : nullptr;
    if (data == nullptr) {
      if (b.block != 0) GlobalFree(b.block);
      b = MixBuffer{};
      return MMSYSERR_NOMEM;
    }
    b.allocated = m->bufferSize;
    b.header.lpData = static_cast<char *>(data);
    ++m->bufferCount;
  }
  for (int i = 0; i < m->bufferCount; ++i) {
    MixBuffer &b = m->buffers[i];
    b.state = kBufToFill;
    b.header.dwBufferLength = b.allocated;
    b.header.dwFlags &= WHDR_PREPARED;
    b.header.dwLoops = 0;
    std::memset(b.sounds, 0, sizeof b.sounds);
    std::memset(b.contributed, 0, sizeof b.contributed);
    r = waveOutPrepareHeader(m->wave, &b.header, sizeof b.header);
    if (r != MMSYSERR_NOERROR) return r;
  }
  if (interruptSafeMode(m) && m->locked == 0 && !mix_LockForInterrupt(m)) return MMSYSERR_ERROR;
  return MMSYSERR_NOERROR;
}

UINT mix_CloseWaveDevice(MixerContext *m) {
  if (m->wave == 0) return MMSYSERR_NOERROR;
  UINT r = waveOutReset(m->wave);
  if (r != MMSYSERR_NOERROR) return r;
  for (int i = 0; i < m->bufferCount; ++i) {
    MixBuffer &b = m->buffers[i];
    if ((b.header.dwFlags & WHDR_PREPARED) != 0) waveOutUnprepareHeader(m->wave, &b.header, sizeof b.header);
  }
  r = waveOutClose(m->wave);
  if (r != MMSYSERR_NOERROR) return r;
  m->wave = 0;
  m->deviceOpened = 0;
  for (int i = 0; i < m->bufferCount; ++i) m->buffers[i].state = kBufEmpty;
  return MMSYSERR_NOERROR;
}

void mix_StartTimer(MixerContext *m) {
  mix_StopTimer(m);
  const WORD *o = m->options.words;
  m->timer = timeSetEvent(o[MIX_OPT_TIMER_PERIOD], o[MIX_OPT_TIMER_RESOLUTION], mix_TimerProc,
                          static_cast<DWORD>(reinterpret_cast<uintptr_t>(m)), TIME_PERIODIC);
}

void mix_StopTimer(MixerContext *m) {
  if (m->timer == 0) return;
  timeKillEvent(m->timer);
  m->timer = 0;
}

BOOL mix_LockForInterrupt(MixerContext *m) {
  if (!interruptSafeMode(m)) return TRUE;
  int i = 0;
  for (; i < m->bufferCount; ++i)
    if (GlobalPageLock(m->buffers[i].block) == 0) break;
  if (i == m->bufferCount && GlobalPageLock(m->self) != 0) {
    m->locked = 1;
    return TRUE;
  }
  while (i-- > 0) GlobalPageUnlock(m->buffers[i].block);
  return FALSE;
}

void mix_UnlockForInterrupt(MixerContext *m) {
  if (m->locked == 0) return;
  for (int i = 0; i < m->bufferCount; ++i) GlobalPageUnlock(m->buffers[i].block);
  GlobalPageUnlock(m->self);
  m->locked = 0;
}

void mix_FreeBuffers(MixerContext *m) {
  mix_UnlockForInterrupt(m);
  for (int i = 0; i < m->bufferCount; ++i) {
    GlobalUnlock(m->buffers[i].block);
    GlobalFree(m->buffers[i].block);
    m->buffers[i] = MixBuffer{};
  }
  m->bufferCount = 0;
}

void mix_DispatchMessages(MixerContext *m) {
  MSG msg;
  while (m->window != 0 && PeekMessage(&msg, m->window, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

LRESULT mix_WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgUnlockData) {
    GlobalPageUnlock(GlobalHandle(reinterpret_cast<const void *>(lParam)));
    return 0;
  }
  if (message == kMsgCloseDevice) {
    MixerContext *m = reinterpret_cast<MixerContext *>(lParam);
    if (m->deviceOpened == 0) mix_CloseWaveDevice(m);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}
