/*
 * vpsound.h: the movie sound output.  Every playing sound of every player
 * instance of the module is mixed into one wave output device.
 *
 * One SoundOutput per module holds a list of SoundChannel records, one per
 * playing sound, and a ring of wave buffers (4 at the start, grown up to
 * 32 while the device starves) that ServiceSound refills: from the sound
 * timer at half a buffer's duration, from the rasterizer every 32 rows and
 * before windowless paints.  Each buffer is 2048 samples at 44.1 kHz in the
 * output's format (22050 Hz 16-bit mono unless the device lacks it).  At
 * most three channels are heard per buffer; later ones advance silently.
 *
 * Invariants: a channel on the list holds a reference of the list's and
 * points at the output; the stop flag ends it and the next purge unlinks
 * it.  No sample is read past the end of the tag that holds a sound's
 * data: a sound ends at the frames its data holds, silence after.  A
 * device that cannot be opened stops every channel; movies play on
 * silently.
 */
#ifndef VECPLAY_VPSOUND_H
#define VECPLAY_VPSOUND_H

#include <cstdint>

#include "vpadpcm.h"
#include "vpmovie.h"
#include "vprecord.h"
#include "win16/mmwave.h"

namespace vp {


constexpr int kMaxSoundBuffers = 32;
constexpr int kStartSoundBuffers = 4;
constexpr int kMixedChannels = 3;
constexpr int32_t kSamplesPerBuffer = 2048;      // at 44.1 kHz
constexpr uint8_t kStartOutputFormat = 10;       // 22050 Hz, 16-bit, mono
constexpr uint32_t kDefaultOutPoint = 0x7FFFFFFF;
constexpr uint16_t kFullLevel = 32768;

// The rate shift of a sound format: sample counts are kept in 44.1 kHz
// units and shifted right by it.
constexpr int RateShift(uint8_t format) { return 3 - ((format >> 2) & 3); }
constexpr int FrameBytes(uint8_t format) { return (SoundIs16Bit(format) ? 2 : 1) * (SoundIsStereo(format) ? 2 : 1); }

struct SoundOutput;

struct SoundChannel {
  SoundOutput *output;       // the output whose list holds it, or null
  SoundChannel *next;
  uint16_t refCount;
  uint16_t stop;             // the next purge removes it
  Timeline *owner;           // what started it (StopTimelineSounds), or null
  const void *definition;    // the character's definition or the stream head: its identity
  SoundDefinition sound;     // format, samples and data (a stream: the current block)
  uint16_t envelopePoints;   // 0: none
  SoundEnvelopePoint envelope[kEnvelopePoints];
  uint16_t sync;             // kSoundSyncNoMultiple, kSoundSyncStop
  int32_t loopCount;         // 0 and 1 both play once
  uint32_t inPoint, outPoint;  // 44.1 kHz samples
  bool (*refill)(Timeline &t);  // a streamed sound's refill routine, else null
  Timeline *refillTimeline;
  int16_t frame;             // stream frames whose sound has been heard
  uint8_t blockCounts[kMaxSoundBuffers];  // frames the refill passed while buffer i was mixed
  int32_t samplesLeft;       // in the current stream block
  uint16_t fresh;            // the first mixed buffer of a stream fades in
  uint16_t starved;          // the refill had no block
  uint32_t envelopePosition; // 44.1 kHz samples
  int32_t position, end;     // in the sound's own samples
  AdpcmDecoder adpcm;
};

// The channel of a timeline's streamed sound.
struct StreamChannel : SoundChannel {};

struct SoundOutput {
  uint8_t format;            // what the mix produces
  uint16_t deviceOpen;
  SoundChannel *channels;
  int32_t bufferDuration;    // milliseconds
  uint16_t idleCount;        // consecutive mixed buffers without a live channel
  int32_t samplesPerBuffer;  // 44.1 kHz units
  uint16_t bufferCount;
  uint16_t firstOpen;        // the first open primes four silent buffers, later ones two
  int32_t outputSamples;     // per buffer, at the output's rate
  int32_t bufferBytes;
  uint8_t *buffers[kMaxSoundBuffers];
  int32_t scratchSize;
  uint16_t scratchInUse;
  uint8_t *scratch[kMixedChannels];
  HWAVEOUT device;           // 0 when closed
  WAVEHDR headers[kMaxSoundBuffers];
  UINT timer;                // the sound timer, 0 when none
};

// The module's output.
SoundOutput &ModuleSoundOutput();

void InitSoundOutput(SoundOutput &o);
void CloseSoundOutput(SoundOutput &o);

// Channels and their references.  The last release of a channel still on
// an output stops it there first, then frees it.
SoundChannel *NewSoundChannel();
void InitSoundChannel(SoundChannel &c);
void ChannelAddRef(SoundChannel &c);
void ChannelRelease(SoundChannel &c);
// Puts the channel on the output under the sync rules (an event sound
// with the stop bit stops its definition's channels and does not start;
// with the no-multiple bit it does not start while one plays; nothing
// between its in and out points does not start) and opens the device.
void StartSoundChannel(SoundOutput &o, SoundChannel &c);
void StopSoundChannel(SoundChannel &c);
void StopAllSounds(SoundOutput &o);
void StopTimelineSounds(Timeline &t, SoundOutput &o);
void StopSoundDefinition(const void *definition, SoundOutput &o);
bool IsSoundPlaying(const void *definition, SoundOutput &o);
// The SOUNDINFO at the reader into the channel's points, loops and envelope.
void ReadChannelInfo(SoundChannel &c, TagReader &info);
// An event sound of a timeline (null: a button's) from its SOUNDINFO.
void StartEventSound(SoundOutput &o, Timeline *owner, Character &sound, TagReader &info);

// The device.
void OpenSoundDevice(SoundOutput &o);
void CloseSoundDevice(SoundOutput &o);
void AllocateSoundBuffers(SoundOutput &o);
void FreeSoundBuffers(SoundOutput &o);
void QueueSoundBuffer(SoundOutput &o, int i, bool silent);
void AddSoundBuffer(SoundOutput &o);
void MixSoundBuffer(SoundOutput &o, int i);
void ServiceSound(SoundOutput &o);
// The module output's service (the timer, the rasterizer, paints).
void ServiceSound();

// Conversions, in place.  count is in 44.1 kHz units; gains and slopes are
// levels times 32768.
void ConvertSamples(uint8_t *data, int32_t count, uint8_t from, uint8_t to);
void ApplyEnvelope(uint8_t format, uint8_t *data, int32_t count, uint32_t start,
                   int pointCount, const SoundEnvelopePoint *points);
void ScaleSamples(bool sixteenBit, uint8_t *data, int32_t count, int stride, int32_t gain, int32_t slope);

// Points the movies' sound hooks (event sounds, streams) at the module
// output.
void SetSoundMovieHooks(MovieHooks &hooks);

// Stops the channels playing a sound character about to be freed (any
// other character: nothing); the player's character release calls it.
void ReleaseSoundCharacter(Character &c);

}  // namespace vp

#endif
