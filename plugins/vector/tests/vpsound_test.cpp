// The movie sound output on the recording wave device: opening and its
// fall-backs, priming, the mix of up to three channels, the start and stop
// rules, loops, envelopes, streams that starve, closing when idle, a
// device that refuses buffers, sounds whose tags claim more than they
// hold, and the conversions against a Python model sample for sample.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cvtest/folder.h"
#include "soundfuzz.h"
#include "soundheard.h"
#include "vpsound.h"
#include "vptest.h"
#include "win16/clock.h"
#include "win16/harness.h"
#include "win16/mmwave.h"
#include "win16/waverec.h"

namespace vp {
namespace {

constexpr uint8_t k22Mono16 = 10;  // 22050 Hz, 16-bit, mono
constexpr uint8_t k11Mono8 = 4;    // 11025 Hz, 8-bit, mono

std::vector<uint8_t> Constant16(int frames, int16_t value) {
  std::vector<uint8_t> b(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) std::memcpy(&b[static_cast<size_t>(i) * 2], &value, 2);
  return b;
}

// The fixture owns the bytes and definitions of its sounds, while channels only point at them.
// Tests either let the simulated clock play the device with Play or call MixSoundBuffer directly
// and read the buffer it fills.
class SoundTest : public ::testing::Test {
 protected:
  SoundOutput &o = ModuleSoundOutput();  // the one the sound timer services
  std::vector<std::vector<uint8_t>> data;  // the sounds' bytes
  std::vector<Character> sounds;

  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    ASSERT_TRUE(w16_SetWaveOutDevices(1, nullptr));
    // Sound returns references into this vector, and channels keep pointers to the definitions in
    // it. Growing past 16 would move the elements and leave those pointers dangling, so a test
    // must not make more sounds than that.
    sounds.reserve(16);
    data.reserve(16);
    InitSoundOutput(o);
  }
  void TearDown() override {
    // Closing comes before the count, which must then find no device still open. The loop
    // afterwards clears any planned wave-call failures, so that they do not reach the next test.
    CloseSoundOutput(o);
    EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
    for (int c = 0; c < W16_WAVECALL_COUNT; ++c) w16_FailWaveCall(c, 0, 0, 0);
  }

  // The sample count is only what the tag claims; data and end mark what is really there. Keeping
  // them apart lets a test claim more than it supplies.
  Character &Sound(uint8_t format, int32_t samples, std::vector<uint8_t> bytes) {
    data.push_back(std::move(bytes));
    Character c{};
    c.kind = kCharacterSound;
    c.sound.format = format;
    c.sound.samples = samples;
    c.sound.data = data.back().data();
    c.sound.end = data.back().data() + data.back().size();
    sounds.push_back(c);
    return sounds.back();
  }
  // Starts an event sound; the channel stays referenced by the test when keep.
  SoundChannel *Start(Character &c, uint16_t sync = 0, int32_t loops = 0, bool keep = false) {
    // The new channel comes with a reference that belongs to the test. Once the output has been
    // offered the channel, that reference is dropped unless keep is set; null is then returned,
    // since the channel may already be gone.
    SoundChannel *ch = NewSoundChannel();
    ch->definition = &c.sound;
    ch->sound = c.sound;
    ch->sync = sync;
    ch->loopCount = loops;
    StartSoundChannel(o, *ch);
    if (keep) return ch;
    ChannelRelease(*ch);
    return nullptr;
  }
  // Runs the clock for ms milliseconds, pumping the queue: the device
  // plays and the sound timer refills it.
  void Play(int ms) {
    // The steps are much shorter than a 46 ms buffer, so finished buffers and timer messages are
    // handled between them, as they would be in a running program. Times are rounded up to a
    // multiple of 5.
    for (int t = 0; t < ms; t += 5) {
      w16h_Advance(5);
      w16h_Pump();
    }
  }
  // The 16-bit samples the device played in a take, gaps as silence.
  int Live() const {
    // A stopped channel can stay linked in the list for a while, so those with stop set are passed
    // over.
    int n = 0;
    for (SoundChannel *c = o.channels; c != nullptr; c = c->next) n += !c->stop;
    return n;
  }
};

TEST_F(SoundTest, OpensPrimesPlaysClosesWhenIdleAndReopensWithTwoSilentBuffers) {
  Character &s = Sound(k22Mono16, 4096, Constant16(4096, 1000));
  Start(s);
  ASSERT_TRUE(o.deviceOpen);
  EXPECT_EQ(o.format, k22Mono16);
  // A buffer holds 1024 samples of two bytes, 2048 in all. At 22050 Hz that lasts 1024 / 22050 s,
  // about 46.4 ms, cut to 46.
  EXPECT_EQ(o.bufferDuration, 46);
  EXPECT_EQ(o.bufferBytes, 2048);
  EXPECT_NE(o.timer, 0u);
  Play(2000);
  EXPECT_FALSE(o.deviceOpen) << "more idle buffers than there are buffers close the device";
  std::vector<int16_t> heard = HeardSamples(0);
  size_t first = 0;
  while (first < heard.size() && heard[first] == 0) ++first;
  EXPECT_EQ(first, 4u * 1024) << "four silent buffers ahead at the first open";
  size_t ones = 0;
  // Counting over the whole recording and then checking the run below shows that each sample is
  // heard once and that no gap falls between the four buffers the sound fills.
  for (int16_t v : heard) ones += v == 1000;
  EXPECT_EQ(ones, 4096u);
  for (size_t i = first; i < first + 4096 && i < heard.size(); ++i) ASSERT_EQ(heard[i], 1000) << i;

  Start(s);
  ASSERT_TRUE(o.deviceOpen);
  Play(1000);
  // Each opening of the device is a recording of its own, so the second one is number 1.
  heard = HeardSamples(1);
  first = 0;
  while (first < heard.size() && heard[first] == 0) ++first;
  EXPECT_EQ(first, 2u * 1024) << "two silent buffers ahead at later opens";
}

struct CapsCase {
  DWORD formats;
  uint8_t expected;  // the mix's format
  DWORD rate;
  WORD bits;
};

TEST_F(SoundTest, TheMixTakesWhatTheDevicePlays) {
  const CapsCase cases[] = {
      {0x0FFF, k22Mono16, 22050, 16},
      {0x0FFF & ~WAVE_FORMAT_4M16, k22Mono16, 22050, 16},
      {WAVE_FORMAT_1M08 | WAVE_FORMAT_1M16 | WAVE_FORMAT_2M08, k11Mono8, 11025, 8},
  };
  for (const CapsCase &c : cases) {
    // The output is closed before the devices are replaced and set up again afterwards, so that
    // the choice rests on the new capabilities.
    CloseSoundOutput(o);
    W16WaveOutDevice d{};
    w16_DefaultWaveOutDevice(&d);
    d.caps.dwFormats = c.formats;
    ASSERT_TRUE(w16_SetWaveOutDevices(1, &d));
    InitSoundOutput(o);
    Start(Sound(k22Mono16, 100, Constant16(100, 5)));
    ASSERT_TRUE(o.deviceOpen) << c.formats;
    EXPECT_EQ(o.format, c.expected) << c.formats;
    W16WaveTake t{};
    ASSERT_TRUE(w16_WaveTake(0, 0, &t));
    EXPECT_EQ(t.format.wf.nSamplesPerSec, c.rate);
    EXPECT_EQ(t.format.wBitsPerSample, c.bits);
    EXPECT_EQ(t.format.wf.nChannels, 1);
  }
}

TEST_F(SoundTest, WithoutADeviceEverySoundStopsAndNothingOpens) {
  CloseSoundOutput(o);
  ASSERT_TRUE(w16_SetWaveOutDevices(0, nullptr));
  InitSoundOutput(o);
  // The reference is kept because the output lets go of the channel when it cannot open. Without
  // it the channel could not be examined below.
  SoundChannel *ch = Start(Sound(k22Mono16, 100, Constant16(100, 5)), 0, 0, true);
  EXPECT_FALSE(o.deviceOpen);
  EXPECT_EQ(o.channels, nullptr);
  EXPECT_EQ(ch->output, nullptr);
  ChannelRelease(*ch);
}

TEST_F(SoundTest, ThreeChannelsAreHeardSaturatedAndTheFourthAdvancesSilently) {
  Start(Sound(k22Mono16, 5000, Constant16(5000, 12000)));
  Start(Sound(k22Mono16, 5000, Constant16(5000, 12000)));
  Start(Sound(k22Mono16, 5000, Constant16(5000, -30000)));
  SoundChannel *fourth = Start(Sound(k22Mono16, 1500, Constant16(1500, 7)), 0, 0, true);
  MixSoundBuffer(o, 0);
  auto *mix = reinterpret_cast<const int16_t *>(o.buffers[0]);
  // The sum is 12000 + 12000 - 30000 = -6000. The fourth sound would have made it -5993, so the
  // exact value shows that it is left out.
  EXPECT_EQ(mix[0], -6000);
  EXPECT_EQ(fourth->position, 1024) << "the fourth advances as if heard";
  // The fourth sound has 1500 samples and used 1024 of them in the first buffer, so it runs out
  // during this one. Buffer 0 must keep its contents meanwhile.
  MixSoundBuffer(o, 1);
  EXPECT_EQ(fourth->stop, 1) << "and ends at its own time";
  EXPECT_EQ(mix[0], -6000);

  CloseSoundOutput(o);
  InitSoundOutput(o);
  Start(Sound(k22Mono16, 5000, Constant16(5000, 12000)));
  Start(Sound(k22Mono16, 5000, Constant16(5000, 12000)));
  Start(Sound(k22Mono16, 5000, Constant16(5000, 12000)));
  MixSoundBuffer(o, 0);
  mix = reinterpret_cast<const int16_t *>(o.buffers[0]);
  // Three times 12000 is 36000, beyond a 16-bit sample. It has to stop at 32767, not wrap round to
  // a negative value.
  EXPECT_EQ(mix[0], 32767);
  ChannelRelease(*fourth);
}

TEST_F(SoundTest, An11kHz8BitSoundIsDoubledAndWidenedOnThe22kHz16BitMix) {
  std::vector<uint8_t> ramp(600);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(100 + i % 50);
  Start(Sound(k11Mono8, 600, ramp));
  SoundChannel *ch = o.channels;
  o.scratchInUse = 0;
  MixSoundBuffer(o, 2);
  EXPECT_EQ(ch->position, 512) << "512 source samples a buffer";
  auto *mix = reinterpret_cast<const int16_t *>(o.buffers[2]);
  // Each source sample is followed by the mean of itself and the next, taken in 8 bits before
  // widening. With 100 and 101 the mean is cut to 100, so both outputs are (100 - 128) * 256 =
  // -7168. The loop stops at 511 because the last sample has no successor within the buffer's
  // share, even though the sound goes on.
  for (int i = 0; i < 511; ++i) {
    int a = ramp[i], b = ramp[i + 1];
    ASSERT_EQ(mix[2 * i], (a - 128) * 256) << i;
    ASSERT_EQ(mix[2 * i + 1], ((a + b) / 2 - 128) * 256) << i;
  }
  EXPECT_EQ(mix[1023], (ramp[511] - 128) * 256) << "the last sample is doubled";
}

TEST_F(SoundTest, TheSyncBitsStopOrHoldASound) {
  Character &s = Sound(k22Mono16, 5000, Constant16(5000, 1));
  Character &other = Sound(k22Mono16, 5000, Constant16(5000, 2));
  Start(s);
  Start(other);
  // The bit is judged by the sound's definition, not by channels in general: s is already playing,
  // so this start adds nothing, while the other sound is left alone.
  Start(s, kSoundSyncNoMultiple);
  EXPECT_EQ(Live(), 2) << "no second channel while one plays";
  Start(s);
  EXPECT_EQ(Live(), 3) << "without the bit it starts again";
  Start(s, kSoundSyncStop);
  EXPECT_EQ(Live(), 1) << "the stop bit stops every channel of that sound and starts none";
  EXPECT_TRUE(IsSoundPlaying(&other.sound, o));
  EXPECT_FALSE(IsSoundPlaying(&s.sound, o));
  // The stopped channels of s no longer count as playing, so the same bit now lets it start.
  Start(s, kSoundSyncNoMultiple);
  EXPECT_EQ(Live(), 2);
}

TEST_F(SoundTest, LoopsPlayTheRangeFromTheInPointAgain) {
  struct Case {
    int32_t loops;
    int heard;
  } cases[] = {{0, 300}, {1, 300}, {3, 900}};
  for (const Case &c : cases) {
    StopAllSounds(o);
    std::vector<uint8_t> bytes = Constant16(400, 0);
    // The first 100 samples stay 0 and the other 300 become 1, by setting the low byte only.
    // Counting ones thus counts what is heard from the in point on.
    for (int i = 100; i < 400; ++i) bytes[i * 2] = 1;
    Character &s = Sound(k22Mono16, 400, bytes);
    SoundChannel *ch = NewSoundChannel();
    ch->definition = &s.sound;
    ch->sound = s.sound;
    ch->loopCount = c.loops;
    // Positions are in 44.1 kHz units, two for each sample at 22050 Hz, so 200 means sample 100.
    // Loop counts of 0 and 1 both give one pass of 300, and 3 gives 900.
    ch->inPoint = 100 * 2;  // 44.1 kHz units
    StartSoundChannel(o, *ch);
    ChannelRelease(*ch);
    int heard = 0;
    for (int b = 0; b < 4; ++b) {
      MixSoundBuffer(o, 0);
      auto *mix = reinterpret_cast<const int16_t *>(o.buffers[0]);
      for (int i = 0; i < o.outputSamples; ++i) heard += mix[i] == 1;
    }
    EXPECT_EQ(heard, c.heard) << c.loops;
  }
}

TEST_F(SoundTest, AnEnvelopeFadesInOverOneSecondAcrossBuffers) {
  Character &s = Sound(k22Mono16, 30000, Constant16(30000, 16384));
  SoundChannel *ch = NewSoundChannel();
  ch->definition = &s.sound;
  ch->sound = s.sound;
  ch->envelopePoints = 2;
  ch->envelope[0] = {0, 0, 0};
  // The point at 44100 units is one second, or 22050 samples. Halfway, at sample 11025, the level
  // is half and 16384 becomes 8192. The 24 buffers hold 24576 samples, enough to see the level
  // hold afterwards.
  ch->envelope[1] = {44100, kFullLevel, kFullLevel};
  StartSoundChannel(o, *ch);
  ChannelRelease(*ch);
  std::vector<int16_t> all;
  for (int b = 0; b < 24; ++b) {
    MixSoundBuffer(o, 0);
    auto *mix = reinterpret_cast<const int16_t *>(o.buffers[0]);
    all.insert(all.end(), mix, mix + o.outputSamples);
  }
  EXPECT_EQ(all[0], 0);
  // Never falling, even where one buffer ends and the next begins, shows that the envelope goes on
  // from the channel's position and does not start afresh with each buffer.
  for (size_t i = 1; i < 22050; ++i) ASSERT_GE(all[i], all[i - 1]) << i;
  EXPECT_NEAR(all[11025], 8192, 2);
  EXPECT_NEAR(all[22049], 16384, 2);
  EXPECT_EQ(all[22050], 16384) << "after the last point its levels hold";
}

TEST_F(SoundTest, TagsThatClaimMoreThanTheyHoldEndWithTheirData) {
  Character &s = Sound(k11Mono8, -1, std::vector<uint8_t>(100, 200));  // 2^32 - 1 claimed
  s.sound.samples = 0x7FFFFFFF;
  Start(s);
  ASSERT_NE(o.channels, nullptr);
  // The end is limited to the 100 bytes present, one sample each. Doubled to 22 kHz they fill 200
  // output samples, so sample 300 is already silence and the channel stops within this buffer.
  EXPECT_EQ(o.channels->end, 100);
  MixSoundBuffer(o, 0);
  auto *mix = reinterpret_cast<const int16_t *>(o.buffers[0]);
  EXPECT_EQ(mix[0], (200 - 128) * 256);
  EXPECT_EQ(mix[300], 0) << "silence after the data";
  EXPECT_TRUE(o.channels->stop);
}

TEST_F(SoundTest, EnvelopePointsLessThanASampleApartTakeTheLaterLevels) {
  // 5512 Hz: a sample is 8 units; points 3 units apart and one 255 away.
  std::vector<uint8_t> d(256 * 2);
  for (int i = 0; i < 256; ++i) d[i * 2 + 1] = 0x40;  // 16384
  SoundEnvelopePoint pts[3] = {{0, 0, 0}, {3, 32768, 32768}, {255 * 8, 0, 0}};
  // The length is in 44.1 kHz units: 2048 / 8 = 256 samples. The points at 0 and 3 both fall
  // within sample 0, so the second, at full level, decides and v[0] keeps 16384. The last point,
  // at 255 * 8, brings sample 255 to zero.
  ApplyEnvelope(2, d.data(), 2048, 0, 3, pts);
  auto *v = reinterpret_cast<const int16_t *>(d.data());
  EXPECT_EQ(v[0], 16384);
  EXPECT_LT(v[200], v[1]);
  EXPECT_EQ(v[255], 0);
}

TEST_F(SoundTest, ADeviceThatRefusesEveryThirdBufferKeepsPlaying) {
  // From the third write on, every third one fails, so about a third of the sound is lost.
  w16_FailWaveCall(W16_WAVECALL_waveOutWrite, 3, 3, MMSYSERR_NOMEM);
  Start(Sound(k22Mono16, 20000, Constant16(20000, 300)));
  Play(1500);
  std::vector<int16_t> heard = HeardSamples(0);
  size_t loud = 0;
  for (int16_t v : heard) {
    ASSERT_TRUE(v == 0 || v == 300);
    loud += v == 300;
  }
  // A refused buffer is not heard; the ones after it are, and the device
  // closes when the sound has ended.
  EXPECT_GT(loud, 20000u * 2 / 3 - 1024);
  EXPECT_LT(loud, 20000u);
  EXPECT_FALSE(o.deviceOpen);
  EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
}

// A stream whose blocks come from the test: one block a refill while they
// last, none while `gap` refills are asked for.
std::vector<std::vector<uint8_t>> g_blocks;
// The refill callback is given only a timeline, so its state is kept in globals. A test must set
// all of them before it starts the stream.
size_t g_next;
int g_gap;
SoundChannel *g_stream;

bool TestRefill(Timeline &) {
  // A refill refused here uses up one step of the gap and leaves the channel as it is. A false
  // result means there is no block at present; a later call may still bring one.
  if (g_gap > 0) {
    --g_gap;
    return false;
  }
  if (g_next >= g_blocks.size()) return false;
  const std::vector<uint8_t> &b = g_blocks[g_next++];
  g_stream->sound.data = b.data();
  g_stream->sound.end = b.data() + b.size();
  // A new block needs its bytes, its count and its position set together. With the old position
  // left in place, reading would begin at the end of the new block.
  g_stream->samplesLeft = g_stream->sound.samples;
  g_stream->position = 0;
  return true;
}

TEST_F(SoundTest, AStarvedStreamPlaysABlockOfSilenceAndCountsHeardFrames) {
  g_blocks.clear();
  for (int b = 0; b < 6; ++b) g_blocks.push_back(Constant16(512, static_cast<int16_t>(1000 + b)));
  g_next = 0;
  g_gap = 0;
  Timeline t{};
  SoundChannel *ch = NewSoundChannel();
  g_stream = ch;
  ch->sound.format = k22Mono16;
  ch->sound.samples = 512;
  ch->refill = TestRefill;
  ch->refillTimeline = &t;
  ch->fresh = 0;
  StartSoundChannel(o, *ch);
  ASSERT_TRUE(o.deviceOpen);
  // A buffer of 1024 samples takes two blocks of 512, so the refill is called twice and the block
  // count for this buffer is 2.
  MixSoundBuffer(o, 0);
  auto *mix = reinterpret_cast<const int16_t *>(o.buffers[0]);
  EXPECT_EQ(mix[0], 1000);
  EXPECT_EQ(mix[512], 1001);
  EXPECT_EQ(ch->blockCounts[0], 2);
  // The first refill for buffer 1 fails and a block's length of silence takes its place. The
  // second succeeds with 1002, so no block is skipped, and only that one is counted.
  g_gap = 1;
  MixSoundBuffer(o, 1);
  EXPECT_EQ(mix[0], 1000) << "buffer 0 kept";
  mix = reinterpret_cast<const int16_t *>(o.buffers[1]);
  EXPECT_EQ(mix[0], 0) << "a block's length of silence";
  EXPECT_EQ(mix[511], 0);
  EXPECT_EQ(mix[512], 1002) << "then the next block";
  EXPECT_EQ(ch->blockCounts[1], 1);
  EXPECT_EQ(ch->frame, 0);
  Play(400);
  EXPECT_GE(ch->frame, 3) << "frames count once their buffers are heard";
  // The channel points at the local timeline, so it has to be stopped before this function ends.
  // TearDown would be too late.
  StopSoundChannel(*ch);
  ChannelRelease(*ch);
}

// ---- Conversions against the model ----

std::string Hex(const uint8_t *p, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) s += {d[p[i] >> 4], d[p[i] & 15]};
  return s;
}

TEST(SoundConversion, MatchesTheModelSampleForSample) {
  if (!vptest::PythonAvailable()) GTEST_SKIP() << "python3 is not installed";
  // The fixed seed gives the same samples on every run, so a mismatch can be repeated.
  std::mt19937 rng(59);
  std::vector<std::string> requests;
  std::vector<std::string> results;
  // Every pair of formats over the rates, widths and channels.
  for (int from = 0; from < 16; ++from)
    for (int to : {10, 4, 6, 2, 14, 1, 11}) {
      // Large enough for the biggest case: 2048 frames of 16-bit stereo at 44.1 kHz take 8192
      // bytes.
      std::vector<uint8_t> buf(8192);
      for (uint8_t &b : buf) b = static_cast<uint8_t>(rng());
      int32_t count = 2048;
      // The count is in 44.1 kHz units, so the rate shift turns it into frames. For format 4, at
      // 11 kHz, 2048 becomes 512 frames of one byte.
      size_t inBytes = static_cast<size_t>(count >> RateShift(static_cast<uint8_t>(from))) * FrameBytes(static_cast<uint8_t>(from));
      // The request is written before the conversion, which overwrites the buffer in place.
      requests.push_back("convert " + std::to_string(from) + " " + std::to_string(to) + " " +
                         std::to_string(count) + " " + Hex(buf.data(), inBytes));
      ConvertSamples(buf.data(), count, static_cast<uint8_t>(from), static_cast<uint8_t>(to));
      uint8_t out = static_cast<uint8_t>(from == to ? from : to);
      size_t outBytes = static_cast<size_t>(count >> RateShift(out)) * FrameBytes(out);
      results.push_back(Hex(buf.data(), outBytes));
    }
  // Envelopes in each format, from starts inside and between points.
  const std::string points[] = {"0:0:32768,44100:32768:0", "1000:20000:20000",
                                "0:0:0,3:32768:32768,5000:100:30000,5001:0:0,9000:32768:32768", "-"};
  for (int format = 0; format < 16; ++format)
    for (const std::string &p : points)
      for (uint32_t start : {0u, 999u, 4100u, 60000u}) {
        std::vector<uint8_t> buf(8192);
        for (uint8_t &b : buf) b = static_cast<uint8_t>(rng());
        size_t bytes = static_cast<size_t>(2048 >> RateShift(static_cast<uint8_t>(format))) * FrameBytes(static_cast<uint8_t>(format));
        requests.push_back("envelope " + std::to_string(format) + " 2048 " + std::to_string(start) + " " + p +
                           " " + Hex(buf.data(), bytes));
        std::vector<SoundEnvelopePoint> pts;
        // A lone dash stands for no envelope, which is passed on as a count of zero. Otherwise the
        // points are read as position, left and right, separated by commas.
        if (p != "-") {
          size_t at = 0;
          while (at < p.size()) {
            unsigned pos, l, r;
            std::sscanf(p.c_str() + at, "%u:%u:%u", &pos, &l, &r);
            pts.push_back({pos, static_cast<uint16_t>(l), static_cast<uint16_t>(r)});
            at = p.find(',', at);
            if (at == std::string::npos) break;
            ++at;
          }
        }
        ApplyEnvelope(static_cast<uint8_t>(format), buf.data(), 2048, start, static_cast<int>(pts.size()), pts.data());
        results.push_back(Hex(buf.data(), bytes));
      }
  std::string in = vptest::TempPath("sound_in"), out = vptest::TempPath("sound_out");
  {
    std::ofstream f(in);
    for (const std::string &r : requests) f << r << '\n';
  }
  // All requests go to the model in a single run, one to a line. The answers must come back in the
  // same order, since they are matched by line number alone.
  ASSERT_TRUE(vptest::Run("python3 " + vptest::SourcePath("tests/soundmodel.py") + " " + in + " " + out, "/dev/null"));
  std::ifstream f(out);
  std::string line;
  for (size_t i = 0; i < results.size(); ++i) {
    ASSERT_TRUE(std::getline(f, line)) << i;
    // Only the start of the request is shown on failure, because the rest is thousands of hex
    // digits.
    ASSERT_EQ(line, results[i]) << requests[i].substr(0, 40);
  }
}

TEST(SoundFuzzCorpus, EveryInputMixesCleanly) {
  std::vector<std::string> files = cvtest_FilesIn(vptest::SourcePath("fuzz/sound-corpus"));
  // A minimum number of files is required, because with an empty folder the loop would check
  // nothing and still pass. The sum serves the same end: were every input rejected early, it would
  // stay zero.
  ASSERT_GE(files.size(), 4u);
  int64_t sum = 0;
  for (const std::string &path : files) {
    std::string data = cvtest_ReadFile(path);
    SCOPED_TRACE(path);
    sum += sound_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size());
    EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
  }
  EXPECT_NE(sum, 0) << "the seeds mix to sound";
}

}  // namespace
}  // namespace vp
