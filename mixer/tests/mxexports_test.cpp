// The exports as a client meets them: by ordinal, their answers to wrong
// handles and indexes, the 36 sound slots, channel numbers masked by the
// channel count, the version and the tag.
#include <gtest/gtest.h>

#include "mixfixture.h"

namespace {

using Exports = MixTest;

// Names pad the number to two digits while the ordinal string does not, so export 1 is looked up
// as CHANBLND_01 and as #1. Comparing the two addresses catches an export given the wrong ordinal,
// which a null check alone would pass.
TEST_F(Exports, EveryOrdinalNamesItsExport) {
  for (int n = 1; n <= 26; ++n) {
    char byName[16], byOrdinal[8];
    std::snprintf(byName, sizeof byName, "CHANBLND_%02d", n);
    std::snprintf(byOrdinal, sizeof byOrdinal, "#%d", n);
    FARPROC named = GetProcAddress(module_, byName);
    EXPECT_NE(named, nullptr) << byName;
    EXPECT_EQ(GetProcAddress(module_, byOrdinal), named) << byOrdinal;
  }
  // Ordinal 27 must find nothing, so adding an export means raising the loop's bound and moving
  // this check.
  EXPECT_EQ(GetProcAddress(module_, "#27"), nullptr);
  auto version = reinterpret_cast<UINT (*)()>(GetProcAddress(module_, "#24"));
  auto tag = reinterpret_cast<DWORD (*)()>(GetProcAddress(module_, "#25"));
  EXPECT_EQ(version(), 11u);
  const DWORD t = tag();
  // The tag is compared in memory order: on a little-endian machine C is the low byte of the
  // DWORD.
  EXPECT_EQ(std::memcmp(&t, "CBLD", 4), 0);
}

TEST_F(Exports, OptionsOutsideTheirRangeAndLargeBufferCountsAreRefused) {
  ASSERT_NE(open(), nullptr);
  // Option indexes run from 0 to 7. The getter answers -1 outside that range; the setter answers 1
  // for a refused index or value and 0 once it has stored one.
  EXPECT_EQ(CHANBLND_06(mixer_, 8), -1);
  EXPECT_EQ(CHANBLND_06(mixer_, 0xFFFF), -1);
  EXPECT_EQ(CHANBLND_05(mixer_, 0xFFFF, 5), 1u);
  EXPECT_EQ(CHANBLND_05(mixer_, 8, 5), 1u);
  EXPECT_EQ(CHANBLND_05(mixer_, MIX_OPT_BUFFER_COUNT, 17), 1u);
  EXPECT_EQ(CHANBLND_06(mixer_, MIX_OPT_BUFFER_COUNT), 4) << "a refused count changes nothing";
  EXPECT_EQ(CHANBLND_05(mixer_, MIX_OPT_BUFFER_COUNT, 16), 0u);
  EXPECT_EQ(CHANBLND_05(mixer_, MIX_OPT_PLAY_MODE, 0x12345678), 0u);
  EXPECT_EQ(CHANBLND_06(mixer_, MIX_OPT_PLAY_MODE), 0x5678) << "the low word is kept";
  EXPECT_EQ(CHANBLND_05(mixer_, MIX_OPT_BUFFER_MS, 100), 0u);
  // 100 ms at 22050 bytes a second: 2205 bytes, 2048 a buffer.
  std::vector<BYTE> samples(6000, 99);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(samples, 1, 22050, 8)), 0, 0), 0u);
  CHANBLND_11(mixer_, 0);
  run(1000);
  std::vector<DWORD> sizes;
  played(nullptr, &sizes);
  // The 6000 bytes split into 4096 and 1904. 4096 is what the default 200 ms gives, 4410 bytes
  // rounded down to whole kilobytes, so the 100 ms stored before the sound was queued does not
  // size these buffers.
  EXPECT_EQ(sizes, (std::vector<DWORD>{4096, 1904})) << "the device's open recomputes it from the sound's level";
}

TEST_F(Exports, HandlesThatAreNoSlotAndDescriptionsTheMixerCannotPlayAreRefused) {
  ASSERT_NE(open(), nullptr);
  std::vector<BYTE> samples(100, 1);
  MixSoundDesc d = describe(samples, 1, 22050, 8);
  EXPECT_EQ(CHANBLND_07(mixer_, &d, nullptr), 1u);
  MixSound *s = nullptr;
  const struct {
    WORD channels, bits;
    bool nullData;
  } bad[] = {{3, 8, false}, {0, 8, false}, {1, 12, false}, {2, 0, false}, {1, 8, true}};
  // Each row spoils one property of a fresh copy, so a refusal has a single cause and d stays good
  // for the slot added below.
  for (const auto &b : bad) {
    MixSoundDesc e = d;
    e.channels = b.channels;
    e.bitsPerSample = b.bits;
    if (b.nullData) e.data = nullptr;
    EXPECT_EQ(CHANBLND_07(mixer_, &e, &s), 1u) << b.channels << " " << b.bits;
  }
  s = add(d);
  // One byte into a real slot: the address lies inside the slot table but is not the start of a
  // slot, so it must be refused as null is.
  MixSound *notASlot = reinterpret_cast<MixSound *>(reinterpret_cast<BYTE *>(s) + 1);
  EXPECT_EQ(CHANBLND_09(mixer_, notASlot, 0, 0), 1u);
  EXPECT_EQ(CHANBLND_09(mixer_, nullptr, 0, 0), 1u);
  EXPECT_EQ(CHANBLND_08(mixer_, notASlot), 1u);
  // The refused release above must leave the slot alone, or this one would fail too.
  EXPECT_EQ(CHANBLND_08(mixer_, s), 0u);
  EXPECT_EQ(CHANBLND_09(mixer_, s, 0, 0), 1u) << "a released slot is no sound";
}

TEST_F(Exports, AThirtySeventhSoundReleasesTheOthersAndTakesASlot) {
  ASSERT_NE(open(), nullptr);
  MixSoundDesc d = describe(std::vector<BYTE>(50000, 200), 1, 22050, 8);
  std::vector<MixSound *> sounds;
  for (int i = 0; i < 36; ++i) sounds.push_back(add(d));
  // Queued on channel 1 but not started, so the sound is still waiting there when the table
  // overflows.
  ASSERT_EQ(CHANBLND_09(mixer_, sounds[3], 1, 0), 0u);
  for (int i = 0; i < 36; ++i)
    for (int j = 0; j < i; ++j) ASSERT_NE(sounds[i], sounds[j]);
  MixSound *more = add(d);
  ASSERT_NE(more, nullptr);
  // Channel 1 reports no sound once the 37th is added: releasing a slot also takes it out of the
  // queue that held it.
  EXPECT_EQ(CHANBLND_15(mixer_, 1), 0u) << "the queued sound was released and its channel stopped";
  EXPECT_EQ(CHANBLND_09(mixer_, more, 0, 0), 0u);
  EXPECT_EQ(CHANBLND_10(mixer_, more), 1u);
}

TEST_F(Exports, ChannelNumbersAreMaskedByTheChannelCount) {
  const struct {
    const char *text;
    UINT given, meant;
  } cases[] = {
      {"", 5, 1}, {"", 4, 0}, {"[Sound]\nMixMaxChannels=3\n", 1, 0}, {"[Sound]\nMixMaxChannels=3\n", 3, 2},
      {"[Sound]\nMixMaxChannels=8\n", 15, 7}, {"[Sound]\nMixMaxChannels=1\n", 6, 0},
  };
  for (const auto &c : cases) {
    settings(c.text);
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(CHANBLND_09(mixer_, add(describe(std::vector<BYTE>(100, 9), 1, 22050, 8)), c.given, 0), 0u);
    // Every channel number reaches the channel of its masked number.
    const UINT mask = CHANBLND_03(mixer_) - 1;
    // The mask is the count less one, which wraps evenly only for powers of two. With 4 channels 5
    // & 3 is 1; with 3 the mask is 2, so 1 lands on channel 0, 3 on channel 2, and channel 1
    // cannot be reached.
    for (UINT n = 0; n < 16; ++n) EXPECT_EQ(CHANBLND_15(mixer_, n), (n & mask) == c.meant ? 1u : 0u) << c.given;
    CHANBLND_02(mixer_);
    mixer_ = nullptr;
  }
}

TEST_F(Exports, AQueueCallIsRefusedWhenTheTimerCannotStart) {
  // The section is that of level 0, where an 8-bit 22050 mono sound opens the device, so the zero
  // period is the one the queue call uses.
  settings("[Low Mono Override]\nMixIntPeriodMs=0\n");
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(CHANBLND_09(mixer_, add(describe(std::vector<BYTE>(100, 9), 1, 22050, 8)), 0, 0), 1u);
  EXPECT_EQ(w16h_LiveMmTimers(), 0u);
}

TEST_F(Exports, NoWaveDeviceNoMixer) {
  // With no device the open must answer null and also leave no window behind.
  ASSERT_TRUE(w16_SetWaveOutDevices(0, nullptr));
  EXPECT_EQ(CHANBLND_01(), nullptr);
  EXPECT_EQ(w16h_LiveWindows(), 0u);
}

}  // namespace
