// mxexports.cpp: the mixer's 26 exports, its export list by ordinal, the
// sound slots and the channel queues.
//
// Exports that change the queues hold the context busy (Busy) and, on
// leaving, run a service that an interrupt-time entry asked for
// meanwhile.  A sound handle must point at one of the context's slots.
#include <cstring>

#include "mxcontext.h"
#include "win16/input.h"
#include "win16/memory.h"
#include "win16/message.h"
#include "win16/module.h"
#include "win16/pagelock.h"
#include "win16/window.h"

namespace {

HINSTANCE g_instance = 0;

// One class serves every mixer of this library instance; createWindow registers it only when it is
// not there yet.
constexpr char kWindowClass[] = "Bud";

// Marks the context busy for an export; on leaving runs what interrupt-time
// entries asked for meanwhile.
class Busy {
 public:
  // The earlier value is kept so that guards can nest: an inner one leaves the context busy, and
  // only the outermost runs the requested service.
  explicit Busy(MixerContext *m) : m_(m), was_(m->busy) { m->busy = 1; }
  ~Busy() {
    m_->busy = was_;
    if (was_ == 0) mix_RunRequestedService(m_);
  }
  Busy(const Busy &) = delete;
  Busy &operator=(const Busy &) = delete;

 private:
  MixerContext *m_;
  WORD was_;
};

WORD serviceMode(const MixerContext *m) { return m->options.words[MIX_OPT_SERVICE_MODE]; }
// In these two modes mixing can run at interrupt time, when sound data must already be in memory;
// queueSound page-locks it for them.
bool interruptSafeMode(const MixerContext *m) {
  return serviceMode(m) == kModeTimer || serviceMode(m) == kModeCallback;
}

// With 8 channels, channel 9 becomes 1. A count from 1 to 8 keeps the index inside the array
// whatever number the client passes.
MixChannel *channelOf(MixerContext *m, UINT channel) { return &m->channels[channel & (m->channelCount - 1u)]; }

// Compares addresses as integers and never reads through the handle, so a stray client value is
// refused without being touched. The remainder test refuses a pointer into the middle of a slot. A
// free slot still passes; queueSound tests inUse itself.
bool isSlot(const MixerContext *m, const MixSound *s) {
  const auto at = reinterpret_cast<uintptr_t>(s);
  const auto first = reinterpret_cast<uintptr_t>(&m->sounds[0]);
  return s != nullptr && at >= first && at < first + sizeof m->sounds && (at - first) % sizeof(MixSound) == 0;
}

// Takes the sound off every channel and frees its slot.
void releaseEverywhere(MixerContext *m, MixSound *s) {
  // The queues are cleared before the slot is freed, so that no channel keeps a pointer to a slot
  // the next registration may fill. All eight channels are searched, not just the first
  // channelCount.
  for (MixChannel &c : m->channels) mix_DropFromChannel(&c, s);
  mix_ReleaseSound(m, s);
}

void releaseAll(MixerContext *m) {
  for (MixSound &s : m->sounds)
    if (s.inUse != 0) releaseEverywhere(m, &s);
}

// The count lives in the sound's slot, not in the channel, so a sound queued on several channels
// stops repeating on all of them. The play under way still runs to its end.
void endRepeats(MixChannel *c) {
  if (c->current != nullptr) c->current->desc.repeats = 0;
}

// Sounds are released, not merely unqueued: one that also waits on another channel leaves that
// queue too, and its handle is no longer registered.
void flushChannel(MixerContext *m, MixChannel *c) {
  endRepeats(c);
  while (c->queue[0] != nullptr) releaseEverywhere(m, c->queue[0]);
}

// Whether a channel other than `c` has sounds, or data in a buffer in play.
bool othersPlay(const MixerContext *m, const MixChannel *c) {
  for (int i = 0; i < kMixChannels; ++i) {
    if (&m->channels[i] == c) continue;
    // A held channel counts as well, since only its queue is tested and not `run`.
    if (m->channels[i].queue[0] != nullptr) return true;
    for (int k = 0; k < m->bufferCount; ++k) {
      const MixBuffer &b = m->buffers[k];
      // A buffer is in play once filled, and after writing until the driver sets WHDR_DONE. Its
      // sounds may have left the queues by then, so the queues alone do not tell that a channel is
      // silent.
      const bool inPlay = b.state == kBufFilled || (b.state == kBufWritten && (b.header.dwFlags & WHDR_DONE) == 0);
      if (inPlay && b.contributed[i] != 0) return true;
    }
  }
  return false;
}

void closeUnlessOthersPlay(MixerContext *m, const MixChannel *c) {
  if (othersPlay(m, c)) return;
  // The device is closed before the page locks are undone, because it may play from the buffers
  // until then.
  mix_CloseWaveDevice(m);
  mix_UnlockForInterrupt(m);
}

// Starts servicing for a first sound: the timer in timer mode, and the
// pause around the next writes in callback mode.  False when the timer
// does not start (a period the system does not offer): nothing would
// ever play the sound.
bool startPlaying(MixerContext *m) {
  // Only the first sound of an idle period starts anything; later ones are just counted.
  if (m->playingCount++ != 0) return true;
  if (serviceMode(m) == kModeTimer) {
    mix_StartTimer(m);
    if (m->timer == 0) {
      // The count is taken back so that the next sound queued tries the timer again.
      --m->playingCount;
      return false;
    }
  }
  // In callback mode no buffer is out yet whose completion could call the mixer, so CHANBLND_22
  // looks at this flag and runs the first service.
  m->newSound = 1;
  return true;
}

// A channel started while the device is closed (closed when the others fell
// idle, or by the service while this one was held) opens it again as a
// first queued sound does.
void wakeChannel(MixerContext *m, MixChannel *c) {
  // Nothing to wake without a current sound, with output off, or with the device already open. The
  // sound was counted when it was queued, so playingCount stays as it is.
  if (c->current == nullptr || m->active == 0 || m->wave != 0) return;
  if (mix_OpenWaveDevice(m, c->current) != MMSYSERR_NOERROR) return;
  if (serviceMode(m) == kModeTimer) mix_StartTimer(m);
  m->newSound = 1;
}

void startChannel(MixerContext *m, UINT channel) {
  MixChannel *c = channelOf(m, channel);
  c->run = 1;
  wakeChannel(m, c);
}

void outputOff(MixerContext *m) {
  for (int i = 0; i < kMixChannels; ++i) {
    flushChannel(m, &m->channels[i]);
    m->channels[i].run = 0;
  }
  mix_CloseWaveDevice(m);
  m->active = 0;
}

bool createWindow(MixerContext *m) {
  WNDCLASS wc;
  if (!GetClassInfo(g_instance, kWindowClass, &wc)) {
    wc = WNDCLASS{};
    wc.lpfnWndProc = mix_WndProc;
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    if (RegisterClass(&wc) == 0) return false;
  }
  // The window is never shown. It gives interrupt-time code a target for PostMessage, so that
  // unlocking data and closing the device happen later, in mix_DispatchMessages.
  m->window = CreateWindow(kWindowClass, "Sound channel mixer", WS_POPUP | WS_DISABLED, -1000, -1000, 1, 1, 0, 0,
                           g_instance, nullptr);
  return m->window != 0;
}

UINT registerSound(MixerContext *m, const MixSoundDesc *desc, MixSound **out) {
  if (out == nullptr || desc == nullptr) return 1;
  // A format the routines cannot read, or samples that are not there.
  if ((desc->channels != 1 && desc->channels != 2) || (desc->bitsPerSample != 8 && desc->bitsPerSample != 16) ||
      (desc->data == nullptr && desc->length != 0))
    return 1;
  bool releasedAll = false;
  MixSound *slot = nullptr;
  // Searches from the hint to the end, then once more from slot 0. If all 36 slots are taken,
  // every sound is released, even those playing, and the search repeats; releasedAll keeps that
  // from happening twice. A client holding 36 sounds thus loses all its handles on registering
  // another.
  while (slot == nullptr) {
    for (int i = m->nextFreeHint; i < kMixSounds && slot == nullptr; ++i)
      if (m->sounds[i].inUse == 0) slot = &m->sounds[i];
    if (slot != nullptr) {
      // The hint moves by one, not to the slot found: from hint 3 with slots 3 to 5 taken, slot 6
      // is used and the hint becomes 4. At 36 the next search finds nothing and wraps.
      ++m->nextFreeHint;
    } else if (m->nextFreeHint != 0) {
      m->nextFreeHint = 0;
    } else if (releasedAll) {
      return 1;
    } else {
      releaseAll(m);
      releasedAll = true;
    }
  }
  *slot = MixSound{};
  slot->inUse = 1;
  // Only the description is copied. The samples stay in the client's memory and must remain there
  // while the sound is registered.
  slot->desc = *desc;
  const WORD bytes = static_cast<WORD>(desc->bitsPerSample / 8);
  const WORD align = static_cast<WORD>(bytes * desc->channels);
  // The byte rate is the sample rate times the frame size: 16-bit stereo at 22050 has align 4 and
  // 88200 bytes per second.
  slot->format = {{desc->formatTag, desc->channels, desc->samplesPerSec, desc->samplesPerSec * align, align},
                  desc->bitsPerSample};
  slot->rateClass = desc->samplesPerSec == 44100 ? 2 : desc->samplesPerSec == 22050 ? 1 : 0;
  *out = slot;
  return 0;
}

UINT queueSound(MixerContext *m, MixSound *s, UINT channel, UINT callerValue) {
  if (!isSlot(m, s) || s->inUse == 0) return 1;
  // A posted close must be handled now, before m->wave is tested below; the requested service can
  // change the queue, so the place is looked up after it.
  mix_DispatchMessages(m);
  mix_RunRequestedService(m);
  MixChannel *c = channelOf(m, channel);
  int place = 0;
  while (place < kMixSounds && c->queue[place] != nullptr) ++place;
  if (place == kMixSounds) return 1;
  // Sound data outside the global heap has no block to lock: this memory
  // is never paged out, so it is played as it is.
  if (interruptSafeMode(m)) {
    HGLOBAL block = GlobalHandle(s->desc.data);
    // Each queue call may take a lock of its own, and dataLocks counts them so that the release
    // can undo exactly as many.
    if (block != 0 && GlobalPageLock(block) != 0) ++s->dataLocks;
  }
  c->queue[place] = s;
  // There is one value per channel, not per sound: a later queue call replaces it, and only its
  // low 16 bits are kept.
  c->callerValue = static_cast<WORD>(callerValue);
  if (place == 0) mix_StartSoundOnChannel(c, s);
  // Opening comes before startPlaying, so a device that refuses leaves playingCount unchanged.
  if (m->wave == 0 && mix_OpenWaveDevice(m, s) != MMSYSERR_NOERROR) return 1;
  return startPlaying(m) ? 0 : 1;
}

// The handle is only compared, never read, so a released one is harmless here. The queues come
// first: a sound both queued and in a buffer answers 1.
UINT soundStatus(const MixerContext *m, const MixSound *s) {
  for (const MixChannel &c : m->channels)
    for (int i = 0; i < kMixSounds && c.queue[i] != nullptr; ++i)
      if (c.queue[i] == s) return 1;
  for (int k = 0; k < m->bufferCount; ++k) {
    const MixBuffer &b = m->buffers[k];
    const bool inPlay = b.state == kBufFilled || (b.state == kBufWritten && (b.header.dwFlags & WHDR_DONE) == 0);
    if (!inPlay) continue;
    for (int i = 0; i < kMixChannels; ++i)
      if (b.sounds[i] == s && b.contributed[i] != 0) return 2;
  }
  return 0;
}

UINT runService(MixerContext *m) {
  Busy busy(m);
  // The answer is worked out while the context is busy; the guard then leaves and may run one more
  // service, whose answer is not returned.
  return mix_Service(m);
}

}  // namespace

INT16 LibMain(HINSTANCE instance, WORD, WORD, char *) {
  g_instance = instance;
  mix_SetLibraryInstance(instance);
  return 1;
}

INT16 WEP(INT16) {
  g_instance = 0;
  mix_SetLibraryInstance(0);
  return 1;
}

MixerContext *CHANBLND_01(void) {
  if (waveOutGetNumDevs() == 0) return nullptr;
  // Zeroed memory is relied on: the device starts closed, the queues empty, the slots free and the
  // timer unset.
  HGLOBAL self = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, sizeof(MixerContext));
  auto *m = self != 0 ? static_cast<MixerContext *>(GlobalLock(self)) : nullptr;
  if (m == nullptr) {
    if (self != 0) GlobalFree(self);
    return nullptr;
  }
  m->self = self;
  std::memcpy(m->formats, kMixFormats, sizeof m->formats);
  std::memcpy(m->routines, mx::kRoutineTable, sizeof m->routines);
  mix_ReadSettings(m);
  if (!createWindow(m)) {
    GlobalUnlock(self);
    GlobalFree(self);
    return nullptr;
  }
  DWORD volume = 0;
  // The volume found here is put back by CHANBLND_02, but only if it could be read.
  m->volumeSaved = waveOutGetVolume(m->waveDevice, &volume) == MMSYSERR_NOERROR;
  m->savedVolume = m->volumeSaved ? volume : 0;
  m->deviceVolume = m->volumeSaved ? volume : 0xFFFFFFFFUL;
  // The low word 0xFFFF gives the top gain, 32767.
  for (MixChannel &c : m->channels) c.volume = 0xFFFFFFFFUL;
  m->active = 1;
  m->callback = mix_WaveOutDoneProc;
  mix_ComputeBufferSize(m);
  return m;
}

UINT CHANBLND_02(MixerContext *m) {
  if (m == nullptr) return 1;
  // Set directly and not through Busy, whose destructor would write to the context after it has
  // been freed.
  m->busy = 1;
  // The timer goes first so that no service starts while the sounds and buffers are taken down.
  mix_StopTimer(m);
  mix_DispatchMessages(m);
  m->active = 1;
  outputOff(m);
  // outputOff releases only queued sounds; this takes the registered ones that were on no channel.
  releaseAll(m);
  mix_UnlockForInterrupt(m);
  mix_FreeBuffers(m);
  if (m->volumeSaved != 0) waveOutSetVolume(m->waveDevice, m->savedVolume);
  m->callback = nullptr;
  DestroyWindow(m->window);
  // The handle is copied out because the context lies in the very block being freed.
  HGLOBAL self = m->self;
  GlobalUnlock(self);
  GlobalFree(self);
  return 0;
}

UINT CHANBLND_03(MixerContext *m) { return m == nullptr ? 0 : m->channelCount; }

UINT CHANBLND_04(MixerContext *m, UINT on) {
  if (m == nullptr) return on;
  if (on == 0) {
    if (m->active != 0) outputOff(m);
    m->active = 0;
  } else {
    // Only the flag changes; the device opens when a sound is next queued or a channel with a
    // current sound is started.
    m->active = 1;
  }
  return on;
}

UINT CHANBLND_05(MixerContext *m, UINT index, DWORD value) {
  const WORD word = static_cast<WORD>(value);
  // The mixer has 16 buffer records: a larger count is refused.
  if (m == nullptr || index >= MIX_OPTION_COUNT || (index == MIX_OPT_BUFFER_COUNT && word > kMixBuffers)) return 1;
  // Only the current options change, not the stored profiles. The value is cut to 16 bits: 0x10005
  // is stored as 5.
  m->options.words[index] = word;
  if (index == MIX_OPT_BUFFER_MS || index == MIX_OPT_BUFFER_BYTES) mix_ComputeBufferSize(m);
  return 0;
}

LONG CHANBLND_06(MixerContext *m, UINT index) {
  if (m == nullptr || index >= MIX_OPTION_COUNT) return -1;
  // The word is widened unsigned, so a stored 0xFFFF reads as 65535 and cannot be mistaken for the
  // -1 of a refusal.
  return m->options.words[index];
}

UINT CHANBLND_07(MixerContext *m, const MixSoundDesc *desc, MixSound **sound) {
  if (m == nullptr) return 1;
  Busy busy(m);
  return registerSound(m, desc, sound);
}

UINT CHANBLND_08(MixerContext *m, MixSound *sound) {
  if (m == nullptr) return 1;
  Busy busy(m);
  mix_DispatchMessages(m);
  if (!isSlot(m, sound)) return 1;
  releaseEverywhere(m, sound);
  return 0;
}

UINT CHANBLND_09(MixerContext *m, MixSound *sound, UINT channel, UINT callerValue) {
  if (m == nullptr) return 1;
  Busy busy(m);
  const UINT r = queueSound(m, sound, channel, callerValue);
  if (r != 0 && serviceMode(m) == kModeTimer) mix_StopTimer(m);
  return r;
}

UINT CHANBLND_10(MixerContext *m, MixSound *sound) {
  if (m == nullptr) return 0;
  Busy busy(m);
  return soundStatus(m, sound);
}

UINT CHANBLND_11(MixerContext *m, UINT channel) {
  if (m == nullptr) return 1;
  Busy busy(m);
  startChannel(m, channel);
  return 0;
}

UINT CHANBLND_12(MixerContext *m, UINT channel) {
  if (m == nullptr) return 1;
  MixChannel *c = channelOf(m, channel);
  c->run = 0;
  // The queue stays, yet the device may close; CHANBLND_11 or CHANBLND_17 opens it again through
  // wakeChannel.
  closeUnlessOthersPlay(m, c);
  return 0;
}

UINT CHANBLND_13(MixerContext *m, UINT channel) {
  if (m == nullptr) return 1;
  Busy busy(m);
  MixChannel *c = channelOf(m, channel);
  flushChannel(m, c);
  closeUnlessOthersPlay(m, c);
  return 0;
}

UINT CHANBLND_14(MixerContext *m, UINT channel) {
  if (m == nullptr) return 1;
  endRepeats(channelOf(m, channel));
  return 0;
}

UINT CHANBLND_15(MixerContext *m, UINT channel) {
  return m != nullptr && channelOf(m, channel)->current != nullptr ? 1 : 0;
}

UINT CHANBLND_16(MixerContext *m, UINT channel) {
  if (m == nullptr) return 1;
  // Unlike CHANBLND_12, a pause leaves the device open even when no other channel plays.
  channelOf(m, channel)->run = 0;
  return 0;
}

UINT CHANBLND_17(MixerContext *m, UINT channel) {
  if (m == nullptr) return 1;
  startChannel(m, channel);
  return 0;
}

UINT CHANBLND_18(MixerContext *m, UINT channel, DWORD volume) {
  if (m == nullptr) return 1;
  // The gain goes with the square of the low word: 0x8000 gives 8192, a quarter of the top gain
  // and not half.
  channelOf(m, channel)->volume = volume;
  return 0;
}

UINT CHANBLND_19(MixerContext *m, UINT channel, DWORD *volume) {
  if (m == nullptr || volume == nullptr) return 1;
  *volume = channelOf(m, channel)->volume;
  return 0;
}

UINT CHANBLND_20(MixerContext *m, DWORD volume) {
  if (m == nullptr) return 1;
  waveOutSetVolume(m->waveDevice, volume);
  m->deviceVolume = volume;
  return 0;
}

UINT CHANBLND_21(MixerContext *m, DWORD *volume) {
  // This export answers with wave device codes, so a null mixer gets one of those instead of 1.
  if (m == nullptr) return MMSYSERR_INVALPARAM;
  return waveOutGetVolume(m->waveDevice, volume);
}

UINT CHANBLND_22(MixerContext *m) {
  if (m == nullptr) return 0;
  const WORD mode = serviceMode(m);
  const bool polled = mode != kModeTimer && mode != kModeCallback;
  UINT answer = 0;
  // An idle call that arrives while the context is busy skips the service but still dispatches
  // messages.
  if (m->busy == 0 && (polled || (mode == kModeCallback && m->newSound != 0))) answer = runService(m);
  mix_DispatchMessages(m);
  // In callback mode the service's answer is dropped, so 0 there does not mean silence.
  return polled ? answer : 0;
}

UINT CHANBLND_23(MixerContext *m) {
  if (m == nullptr || m->busy != 0) return 0;
  return runService(m);
}

UINT CHANBLND_24(void) { return MIX_VERSION; }

DWORD CHANBLND_25(void) { return MIX_TAG; }

UINT CHANBLND_26(HINSTANCE module) {
  // The module is kept for the library, not for one mixer, and is used when settings are read at
  // open.
  mix_SetSettingsModule(module);
  return 0;
}

// The exports, written once: each one's ordinal is the number in its name.
#define MIX_EXPORTS(X)                                                                                         \
  X(01) X(02) X(03) X(04) X(05) X(06) X(07) X(08) X(09) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) \
  X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26)

namespace {
// The leading 1 keeps 08 and 09 from being read as octal numbers, which would not compile: 08
// becomes 108 - 100 = 8.
#define MIX_ORDINAL(n) (1##n - 100),
constexpr int kOrdinals[] = {MIX_EXPORTS(MIX_ORDINAL)};
#undef MIX_ORDINAL
constexpr bool ordinalsRunOneToLast() {
  for (unsigned i = 0; i < sizeof kOrdinals / sizeof *kOrdinals; ++i)
    if (kOrdinals[i] != static_cast<int>(i) + 1) return false;
  return sizeof kOrdinals / sizeof *kOrdinals == 26;
}
static_assert(ordinalsRunOneToLast(), "the exports are ordinals 1 to 26, in order");
}  // namespace

#define MIX_EXPORT(n) {"CHANBLND_" #n, reinterpret_cast<FARPROC>(CHANBLND_##n), 1##n - 100},
// The empty last entry marks the end of the list.
W16_EXPORT_TABLE = {MIX_EXPORTS(MIX_EXPORT){}};
#undef MIX_EXPORT
