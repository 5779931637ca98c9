// The settings file, the device profiles and the output levels: each
// product name of the profile table finds its rows, the Windows Sound
// System's old drivers their own, unknown devices the default rows; the
// limits of the settings; per-level overrides; the probe of the device;
// the buffer size and its rounding.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "mixfixture.h"

namespace {

// One row of the table: the quoted product name and its numbers for levels 0, 1 and 2 in order.
struct Row {
  std::string name;
  std::vector<std::vector<int>> levels;  // six numbers per level
};

// The profile table as written in the mixer's source.
std::vector<Row> profileTable() {
  std::ifstream in(CV_SOURCE_DIR "/mixer/mxprofile.tbl");
  std::vector<Row> rows;
  std::string line;
  // The middle group is lazy so that an optional reserved number at the end of the line falls into
  // the third group and is not read as part of the last level.
  const std::regex row("^\"([^\"]+)\"\\s+(.*?)(\\s+reserved\\s+\\d+)?\\s*$");
  while (std::getline(in, line)) {
    std::smatch m;
    // Lines that do not fit the pattern are skipped without a word, which is why the caller checks
    // the number of rows.
    if (line.empty() || line[0] == '#' || !std::regex_match(line, m, row)) continue;
    Row r{m[1], {}};
    std::stringstream levels(m[2].str());
    for (std::string part; std::getline(levels, part, '|');) {
      std::stringstream words(part);
      std::vector<int> values;
      for (std::string w; words >> w;) {
        if (w != "same") values.push_back(std::stoi(w));
      }
      // A level written as "same" yields no numbers and copies the level before it, so the first
      // level of a row must have numbers of its own.
      r.levels.push_back(values.empty() ? r.levels.back() : values);
    }
    rows.push_back(r);
  }
  return rows;
}

// Formats of a device that takes a level's format and the ones below only.
constexpr DWORD kUpToLevel[] = {WAVE_FORMAT_2M08, WAVE_FORMAT_2M08 | WAVE_FORMAT_2S08, 0x0FFF};

// The order is that of the option indexes, and the expected lists rely on it: MixBufferMs comes
// first, MixBufferCount third, MixIntPeriodMs fifth and MixIntResolutionMs last.
std::vector<int> options(MixerContext *m) {
  std::vector<int> v;
  for (UINT i = 0; i < 6; ++i) v.push_back(static_cast<int>(CHANBLND_06(m, i)));
  return v;
}

using Profiles = MixTest;

TEST_F(Profiles, EachProductNameOfTheTableFindsItsRowAtEachLevel) {
  const std::vector<Row> rows = profileTable();
  // Guards the parser as well as the table: a row it failed to read would otherwise go untested.
  // Adding a row means changing this number.
  ASSERT_EQ(rows.size(), 17u);
  for (const Row &r : rows) {
    if (r.name == "Windows Sound System Playback/1") continue;  // a name no device gives
    for (int level = 0; level < 3; ++level) {
      // The device reports only formats up to the wanted level, so the probe made when the mixer
      // opens settles on that level and its options can be read without playing a sound.
      setDevice(r.name.c_str(), 0x30A, kUpToLevel[level]);
      ASSERT_NE(open(), nullptr);
      EXPECT_EQ(options(mixer_), r.levels[level]) << r.name << " at level " << level;
      CHANBLND_02(mixer_);
      mixer_ = nullptr;
    }
  }
}

TEST_F(Profiles, NamesDifferingInCaseAreTwoDevicesAndUnknownOnesTakeTheDefaultRows) {
  const struct {
    const char *name;
    UINT version;
    std::vector<int> level2;
  } cases[] = {
      {"16-bit Audio Playback", 0x30A, {200, 0, 4, 0, 200, 50}},
      {"16-Bit Audio Playback", 0x30A, {100, 0, 4, 0, 100, 50}},
      {"16-BIT AUDIO PLAYBACK", 0x30A, {200, 0, 4, 0, 200, 50}},
      {"Windows Sound System Playback", 0x1FF, {250, 0, 4, 0, 250, 50}},
      {"Windows Sound System Playback", 0x200, {150, 0, 4, 0, 150, 50}},
      {"Stand-in Wave Out", 0x30A, {200, 0, 4, 0, 200, 50}},
      {"", 0x30A, {200, 0, 4, 0, 200, 50}},
  };
  for (const auto &c : cases) {
    // No formats are given, so the device keeps the default ones and the mixer settles on level 2,
    // whose numbers the cases list. Versions 0x1FF and 0x200 stand on either side of the change of
    // driver row.
    setDevice(c.name, c.version);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(options(mixer_), c.level2) << c.name << " " << std::hex << c.version;
    EXPECT_EQ(CHANBLND_06(mixer_, 6), 0);
    EXPECT_EQ(CHANBLND_06(mixer_, 7), 0);
    CHANBLND_02(mixer_);
    mixer_ = nullptr;
  }
}

TEST_F(Profiles, SectionsOverrideByLevelDeviceAndOverrideInThatOrder) {
  settings(
      "[High Default Sound]\nMixBufferMs=300\nMixIntPeriodMs=111\n"
      "[High Stand-in Wave Out]\nMixBufferMs=400\n"
      "[High Override]\nMixBufferCount=40\n"
      "[Low Override]\nMixIntResolutionMs=7\n");
  ASSERT_NE(open(), nullptr);
  // The default section gives 300 ms and a period of 111, the device's own section then raises the
  // 300 to 400, and the override's count of 40 is cut to 16. The resolution stays 50 because the
  // Low section belongs to level 1.
  EXPECT_EQ(options(mixer_), (std::vector<int>{400, 0, 16, 0, 111, 50}));
  CHANBLND_02(mixer_);
  setDevice("Stand-in Wave Out", 0x30A, kUpToLevel[1]);
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(options(mixer_), (std::vector<int>{200, 0, 4, 0, 200, 7})) << "only level 1 took the Low section";
  CHANBLND_02(mixer_);
  setDevice("Stand-in Wave Out", 0x30A, kUpToLevel[0]);
  ASSERT_NE(open(), nullptr);
  // Level 0 reads the Low Mono sections, so the Low override's 7 does not reach it.
  EXPECT_EQ(options(mixer_), (std::vector<int>{200, 0, 4, 0, 200, 50}));
  // A table row of the device is not followed by the default section.
  CHANBLND_02(mixer_);
  mixer_ = nullptr;
  setDevice("SB16 Wave Out");
  ASSERT_NE(open(), nullptr);
  // This device has a row of its own, so 300 and 111 from the default section are not applied; the
  // override section still is, and sets the count to 16.
  EXPECT_EQ(options(mixer_), (std::vector<int>{250, 16384, 16, 2, 250, 50}));
}

TEST_F(Profiles, TheSoundSectionsLimits) {
  const struct {
    const char *text;
    UINT channels;
  } cases[] = {
      {"", 4},
      {"[Sound]\nMixMaxChannels=12\n", 8},
      {"[Sound]\nMixMaxChannels=70000\n", 8},
      {"[Sound]\nMixMaxChannels=0\n", 1},
      {"[Sound]\nMixMaxChannels=3\n", 3},
      {"[Sound]\nMixMaxChannels=-2\n", 1},
  };
  // The count is held between 1 and 8. -2 must end at 1, not wrap to a large number and end at 8,
  // and 3 is kept as it is, not rounded to a power of two.
  for (const auto &c : cases) {
    settings(c.text);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(CHANBLND_03(mixer_), c.channels) << c.text;
    CHANBLND_02(mixer_);
    mixer_ = nullptr;
  }
}

TEST_F(Profiles, WithoutASettingsModuleOrFileEverythingKeepsItsDefault) {
  // With no module the file written next is not consulted, so its 2 channels are ignored and the
  // default 4 stands. The second half gives the module back and removes the file instead.
  CHANBLND_26(0);
  settings("[Sound]\nMixMaxChannels=2\n");
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(CHANBLND_03(mixer_), 4u);
  CHANBLND_02(mixer_);
  CHANBLND_26(module_);
  std::remove((root_ + "/CORVANE/CHANBLND.INI").c_str());
  mixer_ = open();
  ASSERT_NE(mixer_, nullptr);
  EXPECT_EQ(CHANBLND_03(mixer_), 4u);
  EXPECT_EQ(options(mixer_), (std::vector<int>{200, 0, 4, 0, 200, 50}));
}

TEST_F(Profiles, AFixedLevelIsKeptAndADeviceRefusingEveryFormatEndsAtLevelZero) {
  settings("[Sound]\nMixMaxFidelity=1\n[Low Override]\nMixBufferMs=123\n");
  ASSERT_NE(open(), nullptr);
  // 123 comes from the Low section, so the fixed level already holds when the mixer opens, before
  // any sound is queued.
  EXPECT_EQ(CHANBLND_06(mixer_, 0), 123);
  // A 16-bit stereo sound still plays at the fixed level: 22050 8-bit stereo.
  std::vector<BYTE> samples(4000, 0);
  ASSERT_EQ(CHANBLND_09(mixer_, add(describe(samples, 2, 44100, 16)), 0, 0), 0u);
  CHANBLND_11(mixer_, 0);
  run(500);
  W16WaveTake take;
  ASSERT_TRUE(w16_WaveTake(0, 0, &take));
  EXPECT_EQ(take.format.wf.nChannels, 2);
  EXPECT_EQ(take.format.wBitsPerSample, 8);
  EXPECT_EQ(take.format.wf.nSamplesPerSec, 22050u);
  CHANBLND_02(mixer_);
  mixer_ = nullptr;

  settings("");
  // The device offers only 11025 Hz 16-bit mono, which is none of the three level formats. The
  // mixer itself still opens; the refusal comes when a queued sound needs the device.
  setDevice("Picky", 0x100, WAVE_FORMAT_1M16);
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(CHANBLND_09(mixer_, add(describe(samples, 1, 22050, 8)), 0, 0), 1u) << "the device opens at no level";
}

TEST_F(Profiles, EachSoundOpensTheDeviceAtTheLowestLevelThatHoldsIt) {
  const struct {
    WORD channels;
    DWORD rate;
    WORD bits;
    WORD levelChannels, levelBits;
    DWORD levelRate;
  } cases[] = {
      {1, 11025, 8, 1, 8, 22050},  {1, 8000, 8, 1, 8, 22050},   {2, 22050, 8, 2, 8, 22050},
      {1, 44100, 8, 2, 16, 44100}, {1, 22050, 16, 2, 16, 44100}, {2, 48000, 16, 2, 16, 44100},
  };
  // Rate, channels and sample size each can raise the level: 8-bit mono at 44100 needs level 2 for
  // its rate, 16-bit mono at 22050 for its bits. A rate above 44100 does not go beyond level 2, so
  // 48000 plays at 44100.
  for (const auto &c : cases) {
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(CHANBLND_09(mixer_, add(describe(std::vector<BYTE>(800, 128), c.channels, c.rate, c.bits)), 0, 0), 0u);
    CHANBLND_11(mixer_, 0);
    run(400);
    W16WaveTake take;
    ASSERT_TRUE(w16_WaveTake(0, 0, &take));
    EXPECT_EQ(take.format.wf.nChannels, c.levelChannels) << c.rate << " " << c.bits;
    EXPECT_EQ(take.format.wBitsPerSample, c.levelBits) << c.rate << " " << c.bits;
    EXPECT_EQ(take.format.wf.nSamplesPerSec, c.levelRate) << c.rate << " " << c.bits;
    CHANBLND_02(mixer_);
    mixer_ = nullptr;
    // The next case reads take 0 again and expects its own format there, so the device is set up
    // anew first.
    w16_SetWaveOutDevices(1, nullptr);
  }
}

// The buffer size, seen as the length of the first buffer played.
TEST_F(Profiles, TheBufferSizeComesFromMillisecondsOrBytesRoundedDownToWholeKilobytes) {
  const struct {
    const char *section;
    std::vector<BYTE> (*sound)();
    DWORD firstBuffer;
  } cases[] = {
      {"[High Override]\nMixBufferMs=250\n", [] { return std::vector<BYTE>(200000, 0); }, 44032},
      {"[Low Mono Override]\nMixBufferMs=250\n", [] { return std::vector<BYTE>(20000, 128); }, 5120},
      {"[Low Mono Override]\nMixBufferMs=0\nMixBufferBytes=3000\n", [] { return std::vector<BYTE>(20000, 128); }, 2048},
      {"[Low Mono Override]\nMixBufferMs=1\n", [] { return std::vector<BYTE>(20000, 128); }, 1024},
      {"[High Override]\nMixBufferMs=-100\n", [] { return std::vector<BYTE>(200000, 0); }, 1024},
      {"[High Override]\nMixBufferMs=60000\n", [] { return std::vector<BYTE>(200000, 0); }, 64512},
      // In callback mode the bytes count, and 0 bytes fall back to the milliseconds.
      {"[Low Mono Override]\nMixServiceMode=2\nMixBufferBytes=2048\n", [] { return std::vector<BYTE>(20000, 128); }, 2048},
      {"[Low Mono Override]\nMixServiceMode=2\nMixBufferBytes=0\n", [] { return std::vector<BYTE>(20000, 128); }, 4096},
  };
  // At level 2 a second is 176400 bytes: 250 ms is 44100, rounded down to 43 x 1024 = 44032. At
  // level 0 it is 5512, giving 5120. Anything below a kilobyte, negative times included, becomes
  // 1024, and the largest buffer is 63 x 1024 = 64512.
  for (const auto &c : cases) {
    settings(c.section);
    ASSERT_NE(open(), nullptr);
    const std::vector<BYTE> samples = c.sound();
    // The first byte tells the format: 0 marks the sounds meant as 16-bit stereo at 44100, 128
    // those meant as 8-bit mono at 22050. A new case must keep to this.
    const bool high = samples[0] == 0;
    ASSERT_EQ(CHANBLND_09(mixer_, add(describe(samples, high ? 2 : 1, high ? 44100 : 22050, high ? 16 : 8)), 0, 0),
              0u);
    CHANBLND_11(mixer_, 0);
    run(700);
    std::vector<DWORD> sizes;
    played(nullptr, &sizes);
    ASSERT_FALSE(sizes.empty()) << c.section;
    // The first buffer shows the full size only because each sound is longer than one buffer:
    // 200000 bytes against at most 64512, and 20000 against at most 5120.
    EXPECT_EQ(sizes[0], c.firstBuffer) << c.section;
    CHANBLND_02(mixer_);
    mixer_ = nullptr;
    w16_SetWaveOutDevices(1, nullptr);
  }
}

}  // namespace
