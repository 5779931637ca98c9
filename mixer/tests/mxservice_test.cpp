// The mixer playing on the recording device: each service mode, held and
// started channels, sounds following each other in one buffer, repeats,
// saturation, volumes, the fall-back from the device's callback to the
// timer, automatic release, and no forbidden call at interrupt time
// (checked after every test by the fixture).
#include <gtest/gtest.h>

#include "mixfixture.h"
#include "mxconvert.h"
#include "win16/clock.h"

namespace {

// With an odd step the bytes run through all 256 values before repeating, so output shifted by
// fewer than 256 bytes does not compare equal.
std::vector<BYTE> ramp(size_t n, int step = 7) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<BYTE>(i * step);
  return v;
}

// What the write routine for 8-bit 22050 mono at level 0 makes of a sound.
std::vector<BYTE> atLevel0(const std::vector<BYTE> &samples, DWORD volume = 0xFFFF) {
  // An odd last sample is dropped, as the mixer does at this level: 30001 samples give 30000
  // bytes. The expected bytes come from the mixer's own routine, so these tests check queuing,
  // order and buffers, while the arithmetic is checked by the conversion tests.
  std::vector<BYTE> out(samples.size() & ~size_t{1});
  mx::kWriteRoutines[4](samples.data(), out.data(), static_cast<DWORD>(out.size()), mx::gainOf(volume), true);
  return out;
}

// Takes its left side by value, so a chain of sums extends one temporary. Argument-dependent
// lookup does not search this namespace for std::vector operands; ordinary lookup finds the
// operator, so it must stay declared above its uses.
std::vector<BYTE> operator+(std::vector<BYTE> a, const std::vector<BYTE> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Walks the recorded calls by index until the recorder has no more, adding 1 for each match.
DWORD callsOf(UINT call) {
  DWORD n = 0;
  W16WaveCallRecord r;
  for (DWORD i = 0; w16_WaveCall(i, &r); ++i) n += r.call == call;
  return n;
}

class ServiceModes : public MixTest, public testing::WithParamInterface<int> {};

TEST_P(ServiceModes, ASoundPlaysThroughAndTheDeviceClosesAfterItsLastBuffer) {
  settings("[Low Mono Override]\nMixServiceMode=" + std::to_string(GetParam()) + "\n");
  ASSERT_NE(open(), nullptr);
  // The odd length also shows that a dangling last frame neither is played nor keeps the sound
  // from ending.
  const std::vector<BYTE> samples = ramp(30001);
  MixSound *s = add(describe(samples, 1, 22050, 8));
  ASSERT_EQ(CHANBLND_09(mixer_, s, 0, 7), 0u);
  EXPECT_EQ(CHANBLND_10(mixer_, s), 1u);
  EXPECT_EQ(CHANBLND_11(mixer_, 0), 0u);
  run(3000);
  DWORD takes = 0;
  EXPECT_EQ(played(&takes), atLevel0(samples));
  // One take means the device stayed open from the first buffer to the last; running dry and
  // reopening would make more.
  EXPECT_EQ(takes, 1u);
  EXPECT_EQ(w16h_LiveWaveDevices(), 0u) << "closed once every buffer came back";
  EXPECT_EQ(w16h_LiveMmTimers(), 0u);
  EXPECT_EQ(CHANBLND_10(mixer_, s), 0u) << "released when it ended";
  EXPECT_EQ(CHANBLND_15(mixer_, 0), 0u);
  // Read after playing, the mode must still be the one set: a fall-back to the timer would have
  // turned 2 into 0.
  EXPECT_EQ(CHANBLND_06(mixer_, MIX_OPT_SERVICE_MODE), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Mixer, ServiceModes, testing::Values(0, 1, 2));

using Playing = MixTest;

TEST_F(Playing, ACallbackDeviceIsPausedAroundItsFirstWritesOnly) {
  settings("[Low Mono Override]\nMixServiceMode=2\n");
  ASSERT_NE(open(), nullptr);
  MixSound *s = add(describe(ramp(40000), 1, 22050, 8));
  ASSERT_EQ(CHANBLND_09(mixer_, s, 0, 0), 0u);
  CHANBLND_11(mixer_, 0);
  run(3000);
  // One pause and one restart for the whole play: the writes made later from the callbacks must
  // not pause a device that is already sounding.
  EXPECT_EQ(callsOf(W16_WAVECALL_waveOutPause), 1u);
  EXPECT_EQ(callsOf(W16_WAVECALL_waveOutRestart), 1u);
  // Ten buffers of 4096 bytes: the first four written by the idle call,
  // the others from the buffer-done callbacks.
  EXPECT_EQ(callsOf(W16_WAVECALL_waveOutWrite), 10u);
  // Nine full buffers hold 36864 bytes, so the tenth carries the remaining 3136.
  EXPECT_EQ(played(), atLevel0(ramp(40000)));
}

TEST_F(Playing, ADeviceRefusingTheCallbackPlaysOnTheTimerWithOneBufferMore) {
  settings("[Low Mono Override]\nMixServiceMode=2\nMixBufferCount=3\n");
  ASSERT_NE(open(), nullptr);
  // Set after the mixer opens and before the sound is queued, so the refusal meets the open that
  // the queue call makes for playing. The queue call must still succeed.
  w16_FailWaveCall(W16_WAVECALL_waveOutOpen, 1, 0, MMSYSERR_NOTSUPPORTED);
  const std::vector<BYTE> samples = ramp(20000, 3);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(samples, 1, 22050, 8)), 0, 0), 0u);
  EXPECT_EQ(CHANBLND_06(mixer_, MIX_OPT_SERVICE_MODE), 0);
  // The fall-back rewrites the options themselves: mode 2 reads back as 0, and the 3 buffers asked
  // for have become 4.
  EXPECT_EQ(CHANBLND_06(mixer_, MIX_OPT_BUFFER_COUNT), 4);
  EXPECT_EQ(w16h_LiveMmTimers(), 1u);
  CHANBLND_11(mixer_, 0);
  run(2000);
  EXPECT_EQ(played(), atLevel0(samples));
}

TEST_F(Playing, ChannelsStartHeldAndPlayOnlyOnceStarted) {
  ASSERT_NE(open(), nullptr);
  const std::vector<BYTE> samples = ramp(9000, 5);
  MixSound *s = add(describe(samples, 1, 22050, 8));
  ASSERT_EQ(CHANBLND_09(mixer_, s, 2, 0), 0u);
  run(1000);
  EXPECT_TRUE(played().empty());
  // Queuing opened the device although the channel was held; finding nothing to mix, the service
  // lets it close again. Starting the channel below must therefore open it anew.
  EXPECT_EQ(w16h_LiveWaveDevices(), 0u) << "nothing to play: closed through the posted message";
  EXPECT_EQ(CHANBLND_15(mixer_, 2), 1u) << "the held channel keeps its sound";
  CHANBLND_17(mixer_, 2);
  run(1500);
  EXPECT_EQ(played(), atLevel0(samples));
}

TEST_F(Playing, ASoundEndingInABufferIsFollowedThereByTheNextAndTheLastBufferIsShort) {
  ASSERT_NE(open(), nullptr);
  const std::vector<BYTE> a = ramp(1000, 3), b = ramp(7000, 11);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(a, 1, 22050, 8)), 0, 0), 0u);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(b, 1, 22050, 8)), 0, 0), 0u);
  CHANBLND_11(mixer_, 0);
  run(2000);
  std::vector<DWORD> sizes;
  // The first buffer holds the 1000 bytes of a and 3096 of b, the second the other 3904 of b. No
  // silence may appear where the sounds meet or after the last one.
  EXPECT_EQ(played(nullptr, &sizes), atLevel0(a) + atLevel0(b));
  // 200 ms at 22050 bytes a second is 4410, rounded down to 4096 bytes.
  EXPECT_EQ(sizes, (std::vector<DWORD>{4096, 8000 - 4096}));
}

TEST_F(Playing, TwoFullScaleSoundsSaturateAndASecondChannelAdds) {
  ASSERT_NE(open(), nullptr);
  const std::vector<BYTE> high(4000, 255), low(4000, 0), quiet(6000, 140);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(high, 1, 22050, 8)), 0, 0), 0u);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(high, 1, 22050, 8)), 1, 0), 0u);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(low, 1, 22050, 8)), 2, 0), 0u);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(low, 1, 22050, 8)), 3, 0), 0u);
  // The order of mixing shows in the result because each addition saturates. From channel 0
  // upward, 126 + 126 would stop at 127 and the two -127s would bring it to -127, byte 1, instead
  // of 252.
  for (UINT c = 0; c < 4; ++c) CHANBLND_11(mixer_, c);
  run(1000);
  // Channels are mixed from the last: 3 writes -127 (byte 1), 2 adds -127
  // and saturates at -128, 1 and 0 add 126 each: 124, byte 252.
  EXPECT_EQ(played(), std::vector<BYTE>(4000, 252));
  w16_ClearWaveRecording(0);
  // The channels are still started from the first part, so queuing is enough. Two sounds of -127
  // sum to -254, which saturates at -128, byte 0.
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(low, 1, 22050, 8)), 0, 0), 0u);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(low, 1, 22050, 8)), 1, 0), 0u);
  run(1000);
  EXPECT_EQ(played(), std::vector<BYTE>(4000, 0));
  w16_ClearWaveRecording(0);
  // Channel 2 writes 12 for its byte 140, and the first 126 added makes 138, held at 127: byte 255
  // for 4000 bytes. The 2000 after that are the quiet sound alone.
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(high, 1, 22050, 8)), 0, 0), 0u);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(high, 1, 22050, 8)), 1, 0), 0u);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(quiet, 1, 22050, 8)), 2, 0), 0u);
  run(1000);
  // The longest sound is written where the others have ended.
  EXPECT_EQ(played(), std::vector<BYTE>(4000, 255) + atLevel0(std::vector<BYTE>(2000, 140)));
}

TEST_F(Playing, ARepeatedSoundPlaysOnceMoreForEachRepeatAndEndingItsRepeatsMakesThisPlayTheLast) {
  ASSERT_NE(open(), nullptr);
  const std::vector<BYTE> samples = ramp(3000, 13);
  // The last argument counts repeats beyond the first play: 2 gives three plays, and the 5 used
  // below would give six.
  MixSound *s = add(describe(samples, 1, 22050, 8, 2));
  ASSERT_EQ(CHANBLND_09(mixer_, s, 0, 0), 0u);
  CHANBLND_11(mixer_, 0);
  run(2000);
  EXPECT_EQ(played(), atLevel0(samples) + atLevel0(samples) + atLevel0(samples));
  EXPECT_EQ(CHANBLND_10(mixer_, s), 0u);

  w16_ClearWaveRecording(0);
  const std::vector<BYTE> longer = ramp(20000, 13);
  s = add(describe(longer, 1, 22050, 8, 5));
  ASSERT_EQ(CHANBLND_09(mixer_, s, 0, 0), 0u);
  // The first service mixes four buffers (16384 frames), the second two
  // more: the second play has begun when its repeats are ended.
  run(450);
  // By now 6 x 4096 = 24576 bytes are mixed, 4576 into the second play. That play must run to its
  // end and no third begin, giving 40000 bytes; a shorter run above would end the repeats within
  // the first play.
  EXPECT_EQ(CHANBLND_14(mixer_, 0), 0u);
  run(3000);
  EXPECT_EQ(played(), atLevel0(longer) + atLevel0(longer));
}

TEST_F(Playing, VolumesSetTheGainFromTheirLowWord) {
  const struct {
    DWORD volume;
  } cases[] = {{0x8000}, {0xFFFF0000}, {0x12345678}};
  for (const auto &c : cases) {
    ASSERT_NE(open(), nullptr);
    const std::vector<BYTE> samples = ramp(5000, 9);
    EXPECT_EQ(CHANBLND_18(mixer_, 1, c.volume), 0u);
    DWORD back = 0;
    EXPECT_EQ(CHANBLND_19(mixer_, 1, &back), 0u);
    // The whole DWORD is kept and read back, although only its low word reaches the gain.
    EXPECT_EQ(back, c.volume);
    ASSERT_EQ(CHANBLND_09(mixer_, add(describe(samples, 1, 22050, 8)), 1, 0), 0u);
    CHANBLND_11(mixer_, 1);
    run(1000);
    const std::vector<BYTE> heard = played();
    EXPECT_EQ(heard, atLevel0(samples, c.volume)) << std::hex << c.volume;
    // 0xFFFF0000 has a zero low word, so the gain is 0 and each sample becomes the 8-bit silence
    // value 128; the sound still takes its full length.
    if ((c.volume & 0xFFFF) == 0) {
      EXPECT_EQ(heard, std::vector<BYTE>(5000, 128));
    }
    CHANBLND_02(mixer_);
    mixer_ = nullptr;
    w16_ClearWaveRecording(0);
  }
}

TEST_F(Playing, TheDeviceVolumeIsSetAndRestoredAtClose) {
  // Set before the mixer opens, so this is the volume it has to put back when it closes.
  ASSERT_EQ(waveOutSetVolume(0, 0x11112222), MMSYSERR_NOERROR);
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(CHANBLND_20(mixer_, 0x80008000), 0u);
  DWORD v = 0;
  EXPECT_EQ(CHANBLND_21(mixer_, &v), MMSYSERR_NOERROR);
  EXPECT_EQ(v, 0x80008000u);
  CHANBLND_02(mixer_);
  mixer_ = nullptr;
  ASSERT_EQ(waveOutGetVolume(0, &v), MMSYSERR_NOERROR);
  EXPECT_EQ(v, 0x11112222u);
}

TEST_F(Playing, ASoundQueuedOnTwoChannelsLeavesBothWhenTheFirstFinishesIt) {
  ASSERT_NE(open(), nullptr);
  const std::vector<BYTE> shortOne = ramp(2000, 3), longOne = ramp(6000, 5);
  MixSound *s = add(describe(shortOne, 1, 22050, 8));
  ASSERT_EQ(CHANBLND_09(mixer_, s, 0, 0), 0u);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(longOne, 1, 22050, 8)), 1, 0), 0u);
  // The same slot waits on channel 1 behind the long sound. A finished sound is released as a
  // slot, not per channel, so channel 0 ending it must also unlink it here; otherwise the output
  // would be 8000 bytes instead of 6000.
  ASSERT_EQ(CHANBLND_09(mixer_, s, 1, 0), 0u);
  CHANBLND_11(mixer_, 0);
  CHANBLND_11(mixer_, 1);
  run(2000);
  // Channel 1 writes its long sound, channel 0 adds the short one; the
  // short one is gone from channel 1's queue once channel 0 finished it.
  std::vector<BYTE> expected(6000);
  mx::kWriteRoutines[4](longOne.data(), expected.data(), 6000, mx::gainOf(0xFFFF), true);
  mx::kAddRoutines[4](shortOne.data(), expected.data(), 2000, mx::gainOf(0xFFFF), true);
  EXPECT_EQ(played(), expected);
  EXPECT_EQ(CHANBLND_10(mixer_, s), 0u);
  EXPECT_EQ(CHANBLND_15(mixer_, 1), 0u);
}

TEST_F(Playing, ASoundOnlyInABufferStillPlayingAnswersTwo) {
  ASSERT_NE(open(), nullptr);
  MixSound *s = add(describe(ramp(1000), 1, 22050, 8));
  ASSERT_EQ(CHANBLND_09(mixer_, s, 0, 0), 0u);
  CHANBLND_11(mixer_, 0);
  EXPECT_EQ(CHANBLND_23(mixer_), 1u) << "the service now: mixed, written, playing";
  // The state of a sound goes from 1 while queued, to 2 when only a written buffer still holds it,
  // to 0 once that buffer is done. The 1000 bytes fit one 4096-byte buffer, so a single service
  // mixes them all and takes the sound off its queue.
  EXPECT_EQ(CHANBLND_10(mixer_, s), 2u);
  run(500);
  EXPECT_EQ(CHANBLND_10(mixer_, s), 0u);
}

TEST_F(Playing, FlushingAChannelReleasesItsSoundsAndClosesTheIdleDevice) {
  ASSERT_NE(open(), nullptr);
  MixSound *a = add(describe(ramp(50000), 1, 22050, 8, 3));
  MixSound *b = add(describe(ramp(500), 1, 22050, 8));
  ASSERT_EQ(CHANBLND_09(mixer_, a, 0, 0), 0u);
  ASSERT_EQ(CHANBLND_09(mixer_, b, 0, 0), 0u);
  CHANBLND_11(mixer_, 0);
  run(300);
  EXPECT_EQ(w16h_LiveWaveDevices(), 1u);
  // Flushing drops the playing sound with its repeats left and the one queued behind it. The
  // checks follow with no time run in between, so the release and the close must be complete when
  // the call returns.
  EXPECT_EQ(CHANBLND_13(mixer_, 0), 0u);
  EXPECT_EQ(CHANBLND_10(mixer_, a), 0u);
  EXPECT_EQ(CHANBLND_10(mixer_, b), 0u);
  EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
  EXPECT_EQ(w16_PageLocksHeld(), 0u) << "nothing stays locked with the device closed";
}

TEST_F(Playing, OutputOffStopsEverythingAndOnAgainPlaysNewSounds) {
  ASSERT_NE(open(), nullptr);
  MixSound *a = add(describe(ramp(50000), 1, 22050, 8));
  ASSERT_EQ(CHANBLND_09(mixer_, a, 0, 0), 0u);
  CHANBLND_11(mixer_, 0);
  run(300);
  // Turning output off must close the device and release the queued sound before it returns.
  EXPECT_EQ(CHANBLND_04(mixer_, 0), 0u);
  EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
  EXPECT_EQ(CHANBLND_10(mixer_, a), 0u);
  EXPECT_EQ(CHANBLND_04(mixer_, 1), 1u);
  // Clears what the first sound left in the recording, so the comparison below sees only the sound
  // queued after output came back.
  w16_ClearWaveRecording(0);
  const std::vector<BYTE> samples = ramp(3000, 17);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(samples, 1, 22050, 8)), 0, 0), 0u);
  CHANBLND_11(mixer_, 0);
  run(1000);
  EXPECT_EQ(played(), atLevel0(samples));
}

}  // namespace

namespace {

// Closing the device is not a call allowed at interrupt time: whatever the
// setting, the timer's service leaves it to the hidden window's message.
TEST_F(Playing, TheDeviceClosesThroughTheWindowsMessageEvenWithoutDeferredRelease) {
  settings("[Sound]\nMixDeferredRelease=0\n");
  ASSERT_NE(open(), nullptr);
  const std::vector<BYTE> samples = ramp(3000, 19);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(samples, 1, 22050, 8)), 0, 0), 0u);
  CHANBLND_11(mixer_, 0);
  // Advances a millisecond at a time and delivers messages without making the mixer's idle call,
  // so only the posted message can close the device. The 3000 bytes last about 136 ms; the limit
  // of 1500 keeps a device that stays open from hanging the test.
  for (int t = 0; t < 1500 && w16h_LiveWaveDevices() != 0; ++t) {
    w16h_Advance(1);
    w16h_Pump();
  }
  EXPECT_EQ(w16h_LiveWaveDevices(), 0u) << "closed with no idle call made";
  EXPECT_EQ(played(), atLevel0(samples));
}

}  // namespace

namespace {

TEST_F(Playing, ASoundAtAnUnknownRatePlaysAsIfAt11025) {
  ASSERT_NE(open(), nullptr);
  const std::vector<BYTE> samples = ramp(1001, 23);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(samples, 1, 8000, 8)), 0, 0), 0u);
  CHANBLND_11(mixer_, 0);
  run(500);
  // Doubled into 22050 Hz by interpolation; an odd last frame is left out.
  std::vector<BYTE> expected(2000);
  // 1000 samples make 2000 bytes, two for each; honouring 8000 Hz would have made about 2759.
  // Passing true ends the sound there, so the last interpolated byte does not look at sample 1001.
  mx::kWriteRoutines[0](samples.data(), expected.data(), 1000, mx::gainOf(0xFFFF), true);
  EXPECT_EQ(played(), expected);
}

}  // namespace

namespace {

TEST_F(Playing, PausingHoldsAChannelAndStoppingTheLastOneClosesTheDevice) {
  ASSERT_NE(open(), nullptr);
  const std::vector<BYTE> samples = ramp(80000, 29);
  MixSound *s = add(describe(samples, 1, 22050, 8));
  ASSERT_EQ(CHANBLND_09(mixer_, s, 1, 0), 0u);
  CHANBLND_11(mixer_, 1);
  run(300);
  // Holding differs from stopping: the channel keeps its sound and its place, and buffers already
  // written play out before the device closes.
  EXPECT_EQ(CHANBLND_16(mixer_, 1), 0u);
  // Held, the channel mixes nothing more: the device plays out its
  // buffers and closes.
  run(1200);
  EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
  const size_t heardBeforeResume = played().size();
  EXPECT_LT(heardBeforeResume, samples.size()) << "held: nothing more mixed";
  EXPECT_EQ(CHANBLND_17(mixer_, 1), 0u);
  run(600);
  EXPECT_GT(played().size(), heardBeforeResume);
  EXPECT_EQ(w16h_LiveWaveDevices(), 1u);
  // No other channel has sounds or buffers in play: stopping closes the device.
  EXPECT_EQ(CHANBLND_12(mixer_, 1), 0u);
  EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
  // Stopping keeps the queue, unlike flushing, so the slot stays in use and its data locked for
  // the next start.
  EXPECT_EQ(CHANBLND_10(mixer_, s), 1u) << "its queue is kept";
  EXPECT_EQ(w16_PageLocksHeld(), 1u) << "only the queued sound's data stays locked";
  // Started again, it plays on to its end.
  CHANBLND_11(mixer_, 1);
  // The whole sound lasts about 3.6 seconds, so 5 seconds reach its end wherever the channel
  // resumes.
  run(5000);
  EXPECT_EQ(CHANBLND_10(mixer_, s), 0u);
  EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
}

}  // namespace
