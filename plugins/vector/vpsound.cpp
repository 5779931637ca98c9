// vpsound.cpp: the module's sound output: channels and their start and
// stop rules, the wave device and its ring of buffers, the mix, and the
// sample conversions.
#include "vpsound.h"

#include <algorithm>
#include <cstring>

#include "vpfixed.h"
#include "vpmem.h"
#include "win16/debug.h"
#include "win16/kernel.h"
#include "win16/timer.h"

namespace vp {

namespace {

// The unit is samples per millisecond, so a buffer's sample count divided by it gives the buffer's
// length in milliseconds, the unit SetTimer takes.
constexpr Fixed kRate44InFixed = 2890137;  // 44.1 in 16.16
constexpr int kUnprepareTries = 50;
constexpr UINT kSoundTimerId = 1;
constexpr int kFirstOpenPrime = 4;
constexpr int kLaterOpenPrime = 2;
constexpr DWORD kRates[] = {5512, 11025, 22050, 44100};

// The hooks and the timer share this one output. A start links a channel into its list and opens
// the device if needed; ServiceSound then polls the ring, and each finished buffer is remixed from
// the list and written again.
SoundOutput g_output;

void Log(const char *text) { OutputDebugString(text); }

int RateIndex(uint8_t format) { return (format >> 2) & 3; }
uint8_t WithRateIndex(uint8_t format, int index) {
  return static_cast<uint8_t>((format & ~0x0C) | (index << 2));
}
bool IsAdpcm(uint8_t format) { return SoundCompression(format) != kSoundUncompressed; }
// The format of what a sound's samples become before conversion: decoded
// ADPCM is 16-bit PCM.
uint8_t PcmFormat(uint8_t format) {
  // Dropping the high four bits removes the compression code but keeps rate, width and channels:
  // ADPCM 0x1C becomes 0x0E, 16-bit mono at the same rate.
  uint8_t pcm = format & 0x0F;
  return IsAdpcm(format) ? static_cast<uint8_t>(pcm | 0x02) : pcm;
}
uint8_t SilentByte(uint8_t format) { return SoundIs16Bit(format) ? 0 : 128; }

// An in or out point in the sound's own samples, held to 31 bits.
int32_t SamplePoint(uint32_t point, int shift) {
  // Points come in 44.1 kHz samples, so the shift brings them to the sound's own rate. Without the
  // limit, a point of 0xFFFFFFFF at shift 0 would turn into -1 and end the sound before it began.
  return static_cast<int32_t>(std::min<uint32_t>(point >> shift, 0x7FFFFFFF));
}

void FillSilence(uint8_t *data, int32_t frames, uint8_t format) {
  std::memset(data, SilentByte(format), static_cast<size_t>(frames) * FrameBytes(format));
}

// ---- Conversions ----

template <typename T>
int32_t Avg(T a, T b) { return (static_cast<int32_t>(a) + b) / 2; }

// Works in place, which holds because the write index never passes the read index. Stereo averages
// neighbouring frames, mono keeps every second sample, and an odd last frame is dropped.
template <typename T>
void Halve(T *s, int32_t n, int channels) {
  if (channels == 2) {
    for (int32_t k = 0; k < n / 2; ++k)
      for (int c = 0; c < 2; ++c) s[2 * k + c] = static_cast<T>(Avg(s[4 * k + c], s[4 * k + 2 + c]));
  } else {
    for (int32_t k = 0; k < n / 2; ++k) s[k] = s[2 * k];
  }
}

// Doubles in place from the last frame down, so no frame is overwritten before it is read; the
// buffer must have room for 2n frames. New frames are midpoints and the last one is repeated: mono
// 10, 20 becomes 10, 15, 20, 20.
template <typename T>
void Double(T *s, int32_t n, int channels) {
  for (int32_t i = n - 1; i >= 0; --i)
    for (int c = channels - 1; c >= 0; --c) {
      T here = s[i * channels + c];
      T after = i + 1 < n ? static_cast<T>(Avg(here, s[(i + 1) * channels + c])) : here;
      s[(2 * i + 1) * channels + c] = after;
      s[2 * i * channels + c] = here;
    }
}

// One rate index is a factor of two, so the distance between indexes is the number of passes. The
// frame count goes back through n, since the caller's later steps need the new one.
template <typename T>
void ChangeRate(uint8_t *data, int32_t &n, int channels, int from, int to) {
  T *s = reinterpret_cast<T *>(data);
  for (; from > to; --from, n /= 2) Halve(s, n, channels);
  for (; from < to; ++from, n *= 2) Double(s, n, channels);
}

// Runs backwards because each 16-bit result covers two input bytes; going forwards would destroy
// samples not yet read. 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
void Widen(uint8_t *data, int32_t values) {
  auto *out = reinterpret_cast<int16_t *>(data);
  for (int32_t i = values - 1; i >= 0; --i) out[i] = static_cast<int16_t>((data[i] - 128) * 256);
}

// Runs forwards, the opposite of Widen, because the output shrinks. The high byte is kept and
// moved to the unsigned centre: -32768 gives 0 and 32767 gives 255.
void Narrow(uint8_t *data, int32_t values) {
  auto *in = reinterpret_cast<int16_t *>(data);
  for (int32_t i = 0; i < values; ++i) data[i] = static_cast<uint8_t>(((in[i] >> 8) + 128) & 0xFF);
}

template <typename T>
void ToMono(uint8_t *data, int32_t n) {
  T *s = reinterpret_cast<T *>(data);
  for (int32_t i = 0; i < n; ++i) {
    int32_t sum = static_cast<int32_t>(s[2 * i]) + s[2 * i + 1];
    s[i] = static_cast<T>(sizeof(T) == 1 ? sum >> 1 : sum / 2);
  }
}

template <typename T>
void ToStereo(uint8_t *data, int32_t n) {
  T *s = reinterpret_cast<T *>(data);
  for (int32_t i = n - 1; i >= 0; --i) s[2 * i + 1] = s[2 * i] = s[i];
}

// ---- Channels ----

void Purge(SoundOutput &o) {
  SoundChannel **link = &o.channels;
  while (*link != nullptr) {
    SoundChannel *c = *link;
    if (!c->stop) {
      link = &c->next;
      continue;
    }
    *link = c->next;
    // With the flag, link and output cleared, the channel can be started again by whoever still
    // holds it. Output must be null before the release below, or ChannelRelease would try to stop
    // the channel a second time.
    c->stop = 0;
    c->next = nullptr;
    c->output = nullptr;
    // Gives back the reference StartSoundChannel took for the list; this may free the channel, so
    // nothing may touch it afterwards.
    ChannelRelease(*c);
  }
}

// Flags every match first and unlinks in a second pass, so the walk never follows the next pointer
// of a freed channel.
template <typename Match>
void StopWhere(SoundOutput &o, Match match) {
  for (SoundChannel *c = o.channels; c != nullptr; c = c->next)
    if (match(*c)) c->stop = 1;
  Purge(o);
}

void FreeChannel(SoundChannel &c) { MemFree(&c); }

// ---- The mix ----

// The frames of a PCM sound's data that exist from the position.
int32_t FramesHeld(const SoundChannel &c, uint8_t format) {
  // Missing or reversed data counts as no frames, and the division leaves out a partial last
  // frame. A position beyond the data gives 0, not a negative count.
  if (c.sound.data == nullptr || c.sound.end <= c.sound.data) return 0;
  int32_t frames = static_cast<int32_t>((c.sound.end - c.sound.data) / FrameBytes(format));
  return std::max<int32_t>(0, frames - c.position);
}

// Decodes or copies chunk frames to out (null: only advances).
void ReadFrames(SoundChannel &c, uint8_t *out, int32_t chunk) {
  uint8_t format = static_cast<uint8_t>(c.sound.format);
  if (IsAdpcm(format)) {
    if (out != nullptr)
      DecodeAdpcm(c.adpcm, chunk, reinterpret_cast<int16_t *>(out));
    else
      SkipAdpcm(c.adpcm, chunk);
    // The position and the decoder move on even when out is null, so a channel that found no
    // scratch buffer keeps its place in time and comes back in step.
    c.position += chunk;
    return;
  }
  if (out != nullptr) {
    int32_t held = std::min(FramesHeld(c, format), chunk);
    int fb = FrameBytes(format);
    if (held > 0) std::memcpy(out, c.sound.data + static_cast<size_t>(c.position) * fb, static_cast<size_t>(held) * fb);
    // A block may promise more frames than its bytes hold; the rest becomes silence, so out is
    // filled for the whole chunk.
    if (held < chunk) FillSilence(out + static_cast<size_t>(held) * fb, chunk - held, format);
  }
  c.position += chunk;
}

// Returns a looping sound to its in point. An ADPCM sample depends on those before it, so the
// decoder restarts at the first byte and skips forward instead of jumping.
void RewindEventSound(SoundChannel &c) {
  uint8_t format = static_cast<uint8_t>(c.sound.format);
  c.position = SamplePoint(c.inPoint, RateShift(format));
  if (IsAdpcm(format)) {
    InitAdpcmDecoder(c.adpcm, format, c.sound.data, c.sound.end);
    SkipAdpcm(c.adpcm, c.position);
  }
}

// Fills need frames from consecutive blocks, asking the timeline for another whenever samplesLeft
// runs out. With 300 samples left and 1000 needed, the first pass takes 300 and the next one
// starts a new block.
void MixStream(SoundChannel &c, int i, uint8_t *out, int32_t need) {
  uint8_t pcm = PcmFormat(static_cast<uint8_t>(c.sound.format));
  int fb = FrameBytes(pcm);
  while (need > 0) {
    int32_t chunk = std::min(c.samplesLeft, need);
    if (chunk <= 0) {
      // The block is counted against buffer i, not added to the frame number yet: it has been
      // mixed but not heard. HearBuffer adds it once the device has finished that buffer.
      if (c.refill != nullptr && c.refillTimeline != nullptr && c.refill(*c.refillTimeline))
        c.blockCounts[i] = static_cast<uint8_t>(c.blockCounts[i] + 1);
      if (c.samplesLeft <= 0) {
        // No block: one block's length of silence (the rest of the buffer
        // when the head gives no block length) before the next try.
        c.samplesLeft = c.sound.samples > 0 ? c.sound.samples : need;
        c.starved = 1;
      } else {
        c.starved = 0;
      }
      continue;
    }
    if (c.starved) {
      if (out != nullptr) FillSilence(out, chunk, pcm);
    } else {
      ReadFrames(c, out, chunk);
    }
    if (out != nullptr) out += static_cast<size_t>(chunk) * fb;
    need -= chunk;
    c.samplesLeft -= chunk;
  }
}

void MixEvent(SoundChannel &c, uint8_t *out, int32_t need) {
  uint8_t pcm = PcmFormat(static_cast<uint8_t>(c.sound.format));
  int fb = FrameBytes(pcm);
  while (need > 0) {
    int32_t chunk = std::min(c.end - c.position, need);
    if (chunk <= 0) {
      // The count includes the first play, so 3 rewinds twice and ends on the third pass. Repeats
      // continue within the same buffer, without a gap.
      if (--c.loopCount <= 0) {
        if (out != nullptr) FillSilence(out, need, pcm);
        // The channel is flagged, not unlinked, because MixSoundBuffer is still walking the list.
        // It is skipped from then on and leaves at the next Purge.
        c.stop = 1;
        break;
      }
      RewindEventSound(c);
      continue;
    }
    ReadFrames(c, out, chunk);
    if (out != nullptr) out += static_cast<size_t>(chunk) * fb;
    need -= chunk;
  }
}

// Scratch buffers are allocated on first use and kept until FreeSoundBuffers. The in-use count is
// also the number of inputs Combine adds, so it rises only on success; on null the channel
// advances unheard.
uint8_t *TakeScratch(SoundOutput &o) {
  if (o.scratchInUse >= kMixedChannels) return nullptr;
  uint8_t *&s = o.scratch[o.scratchInUse];
  if (s == nullptr) s = static_cast<uint8_t *>(MemAlloc(static_cast<uint32_t>(o.scratchSize)));
  if (s == nullptr) return nullptr;
  o.scratchInUse++;
  return s;
}

// Brings one channel from its own format to the output's. The count passed on is in 44.1 kHz
// samples, which the callees scale to the format they are given.
void MixChannel(SoundOutput &o, SoundChannel &c, int i) {
  uint8_t *scratch = TakeScratch(o);
  uint8_t format = static_cast<uint8_t>(c.sound.format);
  int32_t need = kSamplesPerBuffer >> RateShift(format);
  if (c.refill != nullptr) {
    MixStream(c, i, scratch, need);
    if (c.fresh) {
      // The ramp is applied to a stream's first buffer alone, in the source format before
      // conversion. Starting from level zero keeps the sound from beginning with a jump.
      c.fresh = 0;
      static const SoundEnvelopePoint kFadeIn[2] = {{0, 0, 0},
                                                   {std::min(2048u, 11025u), kFullLevel, kFullLevel}};
      if (scratch != nullptr) ApplyEnvelope(PcmFormat(format), scratch, kSamplesPerBuffer, 0, 2, kFadeIn);
    }
  } else {
    MixEvent(c, scratch, need);
  }
  if (scratch != nullptr) ConvertSamples(scratch, kSamplesPerBuffer, PcmFormat(format), o.format);
  if (c.envelopePoints > 0) {
    if (scratch != nullptr)
      ApplyEnvelope(o.format, scratch, kSamplesPerBuffer, c.envelopePosition, c.envelopePoints, c.envelope);
    // The envelope's clock follows buffers, not the sound's position, and RewindEventSound leaves
    // it alone: one envelope spans all the loops instead of restarting with each.
    c.envelopePosition += kSamplesPerBuffer;
  }
}

void Combine(SoundOutput &o, uint8_t *out) {
  int32_t values = o.outputSamples * (SoundIsStereo(o.format) ? 2 : 1);
  int k = o.scratchInUse;
  if (k == 0) {
    FillSilence(out, o.outputSamples, o.format);
  } else if (k == 1) {
    std::memcpy(out, o.scratch[0], static_cast<size_t>(o.bufferBytes));
  } else if (SoundIs16Bit(o.format)) {
    auto *dst = reinterpret_cast<int16_t *>(out);
    for (int32_t v = 0; v < values; ++v) {
      int32_t sum = 0;
      for (int s = 0; s < k; ++s) sum += reinterpret_cast<const int16_t *>(o.scratch[s])[v];
      dst[v] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
    }
  } else {
    for (int32_t v = 0; v < values; ++v) {
      // Each 8-bit input carries a bias of 128 and the result must keep just one. For two inputs
      // 138 and 148 the sum starts at -128 and ends at 158, which is 128 + 10 + 20.
      int32_t sum = (1 - k) * 128;
      for (int s = 0; s < k; ++s) sum += o.scratch[s][v];
      out[v] = static_cast<uint8_t>(std::clamp(sum, 0, 255));
    }
  }
}

// ---- The device ----

void SoundTimerProc(HWND, UINT, UINT, DWORD) { ServiceSound(); }

bool Supports(const WAVEOUTCAPS &caps, DWORD bit) { return (caps.dwFormats & bit) != 0; }

// The mix's format on the device the mapper offers.
uint8_t DeviceFormat(uint8_t format) {
  if (RateIndex(format) == 3) format = WithRateIndex(format, 2);
  format &= static_cast<uint8_t>(~0x01);
  WAVEOUTCAPS caps{};
  if (waveOutGetDevCaps(WAVE_MAPPER, &caps, sizeof caps) != MMSYSERR_NOERROR) caps.dwFormats = 0;
  if (!Supports(caps, WAVE_FORMAT_4M16)) format = WithRateIndex(format, std::min(RateIndex(format), 2));
  if (!Supports(caps, WAVE_FORMAT_2M16)) {
    format = WithRateIndex(format, std::min(RateIndex(format), 1));
    format &= static_cast<uint8_t>(~0x02);
  }
  if (!Supports(caps, WAVE_FORMAT_2S16)) format &= static_cast<uint8_t>(~0x01);
  return format;
}

PCMWAVEFORMAT WaveFormatOf(uint8_t format) {
  PCMWAVEFORMAT f{};
  f.wf.wFormatTag = WAVE_FORMAT_PCM;
  f.wf.nChannels = SoundIsStereo(format) ? 2 : 1;
  f.wf.nSamplesPerSec = kRates[RateIndex(format)];
  f.wBitsPerSample = SoundIs16Bit(format) ? 16 : 8;
  f.wf.nBlockAlign = static_cast<WORD>(f.wf.nChannels * f.wBitsPerSample / 8);
  f.wf.nAvgBytesPerSec = f.wf.nSamplesPerSec * f.wf.nBlockAlign;
  return f;
}

// Clearing the header also clears its flags, so this must not be done to a header the device still
// holds. With no flags set, ServiceSound takes the buffer as ready to fill.
void PointHeader(SoundOutput &o, int i) {
  o.headers[i] = WAVEHDR{};
  o.headers[i].lpData = reinterpret_cast<char *>(o.buffers[i]);
  o.headers[i].dwBufferLength = static_cast<DWORD>(o.bufferBytes);
  o.headers[i].dwUser = static_cast<DWORD>(i);
}

void Unprepare(SoundOutput &o, int i) {
  if (o.headers[i].dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(o.device, &o.headers[i], sizeof(WAVEHDR));
}

// Moves the streams' frame numbers on by the blocks in a buffer that has finished playing, so the
// timeline follows what was heard and not what was mixed ahead.
void HearBuffer(SoundOutput &o, int i) {
  for (SoundChannel *c = o.channels; c != nullptr; c = c->next) {
    c->frame = static_cast<int16_t>(c->frame + c->blockCounts[i]);
    c->blockCounts[i] = 0;
  }
}

}  // namespace

SoundOutput &ModuleSoundOutput() { return g_output; }

// Overwrites every field without releasing anything, so it is for a new output or one that
// CloseSoundOutput has emptied.
void InitSoundOutput(SoundOutput &o) {
  o = SoundOutput{};
  o.format = kStartOutputFormat;
  o.samplesPerBuffer = kSamplesPerBuffer;
  o.bufferDuration = FixedDiv(o.samplesPerBuffer, kRate44InFixed, 16);
  o.bufferCount = kStartSoundBuffers;
  o.firstOpen = 1;
  o.outputSamples = kSamplesPerBuffer >> RateShift(o.format);
  o.bufferBytes = o.outputSamples * FrameBytes(o.format);
  // Four bytes a sample is 16-bit stereo at the full rate, the largest form a channel takes during
  // conversion whatever the output format is.
  o.scratchSize = o.samplesPerBuffer * 4;
}

void CloseSoundOutput(SoundOutput &o) {
  StopAllSounds(o);
  // The device must let go of the buffers before they are freed, so this step cannot move below
  // the next.
  CloseSoundDevice(o);
  FreeSoundBuffers(o);
}

SoundChannel *NewSoundChannel() {
  // Every channel gets the size of a StreamChannel, which lets OpenStreamHook cast the result. The
  // whole block is cleared here because InitSoundChannel clears just the SoundChannel part.
  auto *c = static_cast<SoundChannel *>(MemAlloc(sizeof(StreamChannel)));
  if (c == nullptr) return nullptr;
  std::memset(static_cast<void *>(c), 0, sizeof(StreamChannel));
  InitSoundChannel(*c);
  c->refCount = 1;
  return c;
}

void InitSoundChannel(SoundChannel &c) {
  std::memset(static_cast<void *>(&c), 0, sizeof c);
  c.outPoint = kDefaultOutPoint;
  c.fresh = 1;
}

void ChannelAddRef(SoundChannel &c) { c.refCount++; }

void ChannelRelease(SoundChannel &c) {
  if (c.refCount > 1) {
    c.refCount--;
    return;
  }
  if (c.output != nullptr) {
    // The extra reference takes the count from 1 to 2, so the release inside Purge brings it back
    // to 1 instead of freeing the channel. The decrement then undoes the extra one, and the
    // channel is freed once, below.
    ChannelAddRef(c);
    StopSoundChannel(c);
    c.refCount--;
  }
  FreeChannel(c);
}

// Puts a channel on the output's list with a reference of the list's own; the caller keeps its
// reference. An event sound may return early without being listed, and then the caller's release
// frees it. A channel that is still playing must not be started again, since linking it twice
// would make the list circular.
void StartSoundChannel(SoundOutput &o, SoundChannel &c) {
  if (c.refill != nullptr) {
    std::memset(c.blockCounts, 0, sizeof c.blockCounts);
  } else {
    if (c.sync & kSoundSyncStop) {
      StopSoundDefinition(c.definition, o);
      return;
    }
    if ((c.sync & kSoundSyncNoMultiple) && IsSoundPlaying(c.definition, o)) return;
    uint8_t format = static_cast<uint8_t>(c.sound.format);
    int shift = RateShift(format);
    c.position = SamplePoint(c.inPoint, shift);
    int32_t end = std::min<int32_t>(SamplePoint(c.outPoint, shift), c.sound.samples);
    // Uncompressed sounds end where their data ends, even if the header claims more samples. An in
    // point past the data makes end equal to position, which the check below turns into no start.
    if (!IsAdpcm(format)) end = std::min(end, FramesHeld(c, format) + c.position);
    c.end = end;
    c.envelopePosition = 0;
    if (c.position >= c.end) return;
    if (IsAdpcm(format)) {
      InitAdpcmDecoder(c.adpcm, format, c.sound.data, c.sound.end);
      SkipAdpcm(c.adpcm, c.position);
    }
  }
  // Finished channels go first. This may include the channel being started, which must be off the
  // list before its next pointer is reset.
  Purge(o);
  ChannelAddRef(c);
  c.output = &o;
  c.next = nullptr;
  SoundChannel **link = &o.channels;
  while (*link != nullptr) link = &(*link)->next;
  *link = &c;
  // The channel is linked before the device opens because opening may already mix buffers from the
  // list. If opening fails, the whole list is emptied so that silent channels do not pile up.
  if (!o.deviceOpen) OpenSoundDevice(o);
  if (!o.deviceOpen) StopAllSounds(o);
}

void StopSoundChannel(SoundChannel &c) {
  if (c.output == nullptr) return;
  c.stop = 1;
  // The list's reference goes here, so a caller without one of its own must not use the channel
  // afterwards.
  Purge(*c.output);
}

void StopAllSounds(SoundOutput &o) {
  StopWhere(o, [](const SoundChannel &) { return true; });
}

void StopTimelineSounds(Timeline &t, SoundOutput &o) {
  StopWhere(o, [&t](const SoundChannel &c) { return c.owner == &t; });
}

void StopSoundDefinition(const void *definition, SoundOutput &o) {
  StopWhere(o, [definition](const SoundChannel &c) { return c.definition == definition; });
}

bool IsSoundPlaying(const void *definition, SoundOutput &o) {
  // The stop test matters: a sound that has run out stays listed until the next Purge and would
  // otherwise block a new start under the no-multiple rule.
  for (SoundChannel *c = o.channels; c != nullptr; c = c->next)
    if (c->definition == definition && !c->stop) return true;
  return false;
}

void ReadChannelInfo(SoundChannel &c, TagReader &info) {
  SoundInfo si{};
  ReadSoundInfo(info, &si);
  // Fields absent from the record keep what InitSoundChannel set, such as the default out point,
  // which StartSoundChannel cuts to the sound's length.
  c.sync = si.sync;
  if (si.flags & kSoundHasInPoint) c.inPoint = si.inPoint;
  if (si.flags & kSoundHasOutPoint) c.outPoint = si.outPoint;
  if (si.flags & kSoundHasLoops) c.loopCount = si.loopCount;
  if (si.flags & kSoundHasEnvelope) {
    c.envelopePoints = si.pointCount;
    for (int p = 0; p < si.pointCount; ++p) {
      c.envelope[p] = si.points[p];
      // Levels above full would overflow the gains.
      c.envelope[p].left = std::min(c.envelope[p].left, kFullLevel);
      c.envelope[p].right = std::min(c.envelope[p].right, kFullLevel);
    }
  }
}

void StartEventSound(SoundOutput &o, Timeline *owner, Character &sound, TagReader &info) {
  SoundChannel *c = NewSoundChannel();
  if (c == nullptr) {
    // Without a channel the record is still read, so the reader stays in step with the tag.
    ReadSoundInfo(info, nullptr);
    return;
  }
  c->owner = owner;
  c->definition = &sound.sound;
  c->sound = sound.sound;
  ReadChannelInfo(*c, info);
  StartSoundChannel(o, *c);
  ChannelRelease(*c);
}

void OpenSoundDevice(SoundOutput &o) {
  if (o.deviceOpen) return;
  o.format = DeviceFormat(o.format);
  PCMWAVEFORMAT f = WaveFormatOf(o.format);
  HWAVEOUT h = 0;
  // No callback is asked for; finished buffers are found by ServiceSound looking at their done
  // flags.
  UINT result = waveOutOpen(&h, WAVE_MAPPER, reinterpret_cast<const WAVEFORMAT *>(&f), 0, 0, CALLBACK_NULL);
  if (result != MMSYSERR_NOERROR) {
    Log("VECPLAY: the wave output device does not open; sound is silent\n");
    return;
  }
  o.device = h;
  o.deviceOpen = 1;
  o.idleCount = 0;
  AllocateSoundBuffers(o);
  // A ring needs at least two buffers, one to play while the other is filled. Later ones may be
  // missing, since QueueSoundBuffer passes over null buffers.
  if (o.buffers[0] == nullptr || o.buffers[1] == nullptr) {
    Log("VECPLAY: no memory for sound buffers; sound is silent\n");
    CloseSoundDevice(o);
    return;
  }
  int prime = o.firstOpen ? kFirstOpenPrime : kLaterOpenPrime;
  o.firstOpen = 0;
  for (int i = 0; i < o.bufferCount; ++i) QueueSoundBuffer(o, i, i < prime);
  // Polling at half a buffer's length gives about two looks at the ring for each buffer played.
  o.timer = SetTimer(0, kSoundTimerId, static_cast<UINT>(o.bufferDuration / 2), SoundTimerProc);
}

void CloseSoundDevice(SoundOutput &o) {
  if (!o.deviceOpen) return;
  if (o.timer != 0) KillTimer(0, o.timer);
  o.timer = 0;
  HWAVEOUT h = o.device;
  // Zeroed before the waiting starts: should ServiceSound run during the Yield calls below, it
  // sees no device and returns.
  o.device = 0;
  // Returns all queued buffers as done, without which their headers could not be unprepared. The
  // retries below are bounded, so a driver that never lets go cannot hang the close.
  waveOutReset(h);
  for (int i = 0; i < kMaxSoundBuffers; ++i) {
    if (!(o.headers[i].dwFlags & WHDR_PREPARED)) continue;
    for (int tries = 0; tries < kUnprepareTries; ++tries) {
      if (waveOutUnprepareHeader(h, &o.headers[i], sizeof(WAVEHDR)) != WAVERR_STILLPLAYING) break;
      Yield();
    }
  }
  waveOutClose(h);
  o.deviceOpen = 0;
}

void AllocateSoundBuffers(SoundOutput &o) {
  int32_t samples = kSamplesPerBuffer >> RateShift(o.format);
  // Buffers outlive the device, so reopening with the same frame count reuses them.
  if (o.buffers[0] != nullptr && samples == o.outputSamples) return;
  FreeSoundBuffers(o);
  o.bufferDuration = FixedDiv(o.samplesPerBuffer, kRate44InFixed, 16);
  o.outputSamples = samples;
  o.bufferBytes = samples * FrameBytes(o.format);
  for (int i = 0; i < o.bufferCount; ++i) o.buffers[i] = static_cast<uint8_t *>(MemAlloc(static_cast<uint32_t>(o.bufferBytes)));
  o.scratchSize = o.samplesPerBuffer * 4;
  for (int i = 0; i < kMaxSoundBuffers; ++i) PointHeader(o, i);
}

void FreeSoundBuffers(SoundOutput &o) {
  for (uint8_t *&b : o.buffers) {
    MemFree(b);
    b = nullptr;
  }
  for (uint8_t *&s : o.scratch) {
    MemFree(s);
    s = nullptr;
  }
}

void QueueSoundBuffer(SoundOutput &o, int i, bool silent) {
  if (o.buffers[i] == nullptr) return;
  // The old preparation is undone before the buffer is refilled. If preparing or writing fails
  // below, the header is left unprepared, which is how ServiceSound knows to try it again.
  Unprepare(o, i);
  if (silent)
    FillSilence(o.buffers[i], o.outputSamples, o.format);
  else
    MixSoundBuffer(o, i);
  if (waveOutPrepareHeader(o.device, &o.headers[i], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return;
  if (waveOutWrite(o.device, &o.headers[i], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
    // Unprepared, the buffer is mixed again at the next service.
    Log("VECPLAY: the wave output device refused a buffer\n");
    Unprepare(o, i);
  }
}

void AddSoundBuffer(SoundOutput &o) {
  int i = o.bufferCount;
  if (i >= kMaxSoundBuffers) return;
  if (o.buffers[i] == nullptr) o.buffers[i] = static_cast<uint8_t *>(MemAlloc(static_cast<uint32_t>(o.bufferBytes)));
  if (o.buffers[i] == nullptr) return;
  PointHeader(o, i);
  // The new buffer is not queued here; its cleared header makes the next service fill it.
  o.bufferCount++;
}

void MixSoundBuffer(SoundOutput &o, int i) {
  bool idle = true;
  o.scratchInUse = 0;
  for (SoundChannel *c = o.channels; c != nullptr; c = c->next) {
    if (c->stop) continue;
    idle = false;
    MixChannel(o, *c, i);
  }
  o.idleCount = idle ? static_cast<uint16_t>(o.idleCount + 1) : 0;
  Combine(o, o.buffers[i]);
  o.scratchInUse = 0;
}

void ServiceSound(SoundOutput &o) {
  if (!o.deviceOpen || o.device == 0) return;
  int refilled = 0;
  for (int i = 0; i < o.bufferCount; ++i) {
    DWORD flags = o.headers[i].dwFlags;
    if (!(flags & WHDR_DONE) && (flags & WHDR_PREPARED)) continue;
    // Must come before the buffer is mixed again, because mixing adds new blocks to the same
    // counters.
    if (flags & WHDR_DONE) HearBuffer(o, i);
    QueueSoundBuffer(o, i, false);
    refilled++;
  }
  // With four buffers, three refilled means that at most one was still playing, so the ring is
  // close to running dry and gets another buffer.
  if (refilled >= o.bufferCount - 1) AddSoundBuffer(o);
  // More idle mixes in a row than there are buffers means the ring holds nothing but silence, so
  // closing cuts off no sound.
  if (o.idleCount > o.bufferCount) CloseSoundDevice(o);
}

void ServiceSound() { ServiceSound(g_output); }

// Converts in place: rate, then width, then channels. The count is in 44.1 kHz samples, and data
// must have room for the largest intermediate form, not just for the result.
void ConvertSamples(uint8_t *data, int32_t count, uint8_t from, uint8_t to) {
  if (from == to) return;
  int32_t n = count >> RateShift(from);
  int channels = SoundIsStereo(from) ? 2 : 1;
  if (SoundIs16Bit(from))
    ChangeRate<int16_t>(data, n, channels, RateIndex(from), RateIndex(to));
  else
    ChangeRate<uint8_t>(data, n, channels, RateIndex(from), RateIndex(to));
  bool wide = SoundIs16Bit(from);
  if (!wide && SoundIs16Bit(to)) Widen(data, n * channels), wide = true;
  if (wide && !SoundIs16Bit(to)) Narrow(data, n * channels), wide = false;
  if (channels == 2 && !SoundIsStereo(to)) {
    if (wide) ToMono<int16_t>(data, n); else ToMono<uint8_t>(data, n);
  } else if (channels == 1 && SoundIsStereo(to)) {
    if (wide) ToStereo<int16_t>(data, n); else ToStereo<uint8_t>(data, n);
  }
}

// Gain and slope are levels times 32768, and a level of 32768 leaves a sample as it is. At 16384,
// 1000 becomes 500 and an 8-bit 228 becomes 178, scaled around 128. A stride of 2 touches one
// channel of a stereo pair.
void ScaleSamples(bool sixteenBit, uint8_t *data, int32_t count, int stride, int32_t gain, int32_t slope) {
  auto *wide = reinterpret_cast<int16_t *>(data);
  int64_t g = gain;  // a full level plus a steep slope passes 2^31 after the last sample
  for (int32_t k = 0; k < count; ++k) {
    int32_t i = k * stride;
    if (slope == 0 && gain == 0) {
      if (sixteenBit) wide[i] = 0; else data[i] = 128;
      continue;
    }
    auto level = static_cast<int32_t>(g >> 15);
    if (sixteenBit)
      wide[i] = static_cast<int16_t>((wide[i] * level) >> 15);
    else
      data[i] = static_cast<uint8_t>((((data[i] - 128) * level) >> 15) + 128);
    g += slope;
  }
}

void ApplyEnvelope(uint8_t format, uint8_t *data, int32_t count, uint32_t start,
                   int pointCount, const SoundEnvelopePoint *points) {
  if (pointCount <= 0) return;
  int shift = RateShift(format);
  int32_t n = count >> shift;
  int p = 0;
  bool stereo = SoundIsStereo(format), wide = SoundIs16Bit(format);
  int fb = FrameBytes(format);
  while (n > 0) {
    while (p < pointCount && points[p].position <= start) ++p;
    int64_t gain[2], slope[2] = {0, 0};
    int32_t chunk = n;
    // Before the first point and after the last, the nearest point's levels hold for the rest of
    // the run.
    if (p == 0 || p == pointCount) {
      const SoundEnvelopePoint &q = points[p == 0 ? 0 : pointCount - 1];
      gain[0] = int64_t{q.left} * 32768;
      gain[1] = int64_t{q.right} * 32768;
    } else {
      const SoundEnvelopePoint &a = points[p - 1], &b = points[p];
      int32_t length = static_cast<int32_t>((b.position - a.position) >> shift);
      chunk = std::min<int64_t>(n, (b.position - start) >> shift);
      if (length == 0) {
        // Points less than a sample apart: the later point's levels at once.
        gain[0] = int64_t{b.left} * 32768;
        gain[1] = int64_t{b.right} * 32768;
      } else {
        // Resumes part way between two points. For levels 0 at 0 and 32768 at 2048, with shift 1,
        // the length is 1024 samples; a start of 1024 is 512 samples in, and the gain works out to
        // level 16384, half way.
        int64_t into = int64_t{start >> shift} - (a.position >> shift);
        const uint16_t from[2] = {a.left, a.right}, to[2] = {b.left, b.right};
        for (int s = 0; s < 2; ++s) {
          slope[s] = (int64_t{to[s]} - from[s]) * 32768 / length;
          gain[s] = slope[s] * into + int64_t{from[s]} * 32768;
        }
      }
      // A point less than a sample ahead still takes a sample's step.
      chunk = std::max<int32_t>(chunk, 1);
    }
    if (stereo) {
      ScaleSamples(wide, data, chunk, 2, static_cast<int32_t>(gain[0]), static_cast<int32_t>(slope[0]));
      ScaleSamples(wide, data + (wide ? 2 : 1), chunk, 2, static_cast<int32_t>(gain[1]), static_cast<int32_t>(slope[1]));
    } else {
      ScaleSamples(wide, data, chunk, 1, static_cast<int32_t>((gain[0] + gain[1]) / 2),
                   static_cast<int32_t>((slope[0] + slope[1]) / 2));
    }
    n -= chunk;
    data += static_cast<size_t>(chunk) * fb;
    start += static_cast<uint32_t>(chunk) << shift;
  }
}

// ---- Hooks ----

namespace {

void StartSoundHook(void *, Timeline &t, Character &sound, TagReader &info) {
  StartEventSound(g_output, &t, sound, info);
}

// The channel starts with no data and no samples left, so its first mix asks for a block. The
// caller owns the returned reference and gives it back through CloseStreamHook, even when the
// device did not open.
StreamChannel *OpenStreamHook(void *, Timeline &t) {
  auto *c = static_cast<StreamChannel *>(NewSoundChannel());
  if (c == nullptr) return nullptr;
  c->owner = &t;
  c->definition = &t.stream.sound;
  c->sound = t.stream.sound;
  c->sound.data = c->sound.end = nullptr;
  c->refill = StreamRefill;
  c->refillTimeline = &t;
  c->frame = t.currentFrame;
  StartSoundChannel(g_output, *c);
  return c;
}

// A stream started before its timeline's first frame counts from -1,
// which the loader would take for a channel that has ended.
int32_t StreamFrameHook(void *, StreamChannel *c) {
  if (c == nullptr || c->output == nullptr || c->stop) return -1;
  return std::max<int32_t>(c->frame, 0);
}

void CloseStreamHook(void *, StreamChannel *c) {
  if (c == nullptr) return;
  StopSoundChannel(*c);
  ChannelRelease(*c);
}

void StreamBlockHook(void *, StreamChannel *c, const uint8_t *data, const uint8_t *end,
                     int32_t samplesPerBlock, bool resetDecoder) {
  if (c == nullptr) return;
  // The block is not copied: its bytes must stay in place while the channel plays them. Position
  // restarts because it counts from the start of the current block.
  c->sound.data = data;
  c->sound.end = end;
  c->sound.samples = samplesPerBlock;
  c->samplesLeft = samplesPerBlock;
  c->position = 0;
  if (resetDecoder) InitAdpcmDecoder(c->adpcm, static_cast<uint8_t>(c->sound.format), data, end);
}

}  // namespace

void ReleaseSoundCharacter(Character &c) {
  // Channels keep plain pointers to the definition and its data, so they must stop before the
  // character goes away.
  if (c.kind == kCharacterSound) StopSoundDefinition(&c.sound, g_output);
}

void SetSoundMovieHooks(MovieHooks &hooks) {
  hooks.startSound = StartSoundHook;
  hooks.openStream = OpenStreamHook;
  hooks.streamFrame = StreamFrameHook;
  hooks.closeStream = CloseStreamHook;
  hooks.streamBlock = StreamBlockHook;
}

}  // namespace vp
