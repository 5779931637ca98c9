// Movie sound through the player: a writer movie's streamed sound paces
// its frames by what the device has heard, and its event sound is heard
// beside it; a level unloaded stops the sounds its timelines started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "vpplayer.h"
#include "soundheard.h"
#include "vpsound.h"
#include "win16/harness.h"
#include "win16/mmwave.h"
#include "win16/waverec.h"
#include "zrvwriter.h"

namespace vp {
namespace {

zrv::ByteVector Block(int frames, int16_t value) {
  zrv::ByteVector b(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) std::memcpy(&b[static_cast<size_t>(i) * 2], &value, 2);
  return b;
}

class SoundPlay : public ::testing::Test {
 protected:
  PlayerInstance *p = nullptr;
  zrv::ByteVector file;

  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    ASSERT_TRUE(w16_SetWaveOutDevices(1, nullptr));
    InitSoundOutput(ModuleSoundOutput());
    p = static_cast<PlayerInstance *>(std::calloc(1, sizeof(PlayerInstance)));
    InitPlayerInstance(*p);
  }
  void TearDown() override {
    DestroyPlayerInstance(*p);
    std::free(p);
    CloseSoundOutput(ModuleSoundOutput());
    EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
  }
  void Load(const zrv::Movie &m) {
    file = m.bytes();
    LoadData(p->movie, file.data(), static_cast<int32_t>(file.size()));
  }
  // Runs the clock, a frame tick every period.
  void Run(int ms) {
    for (int t = 0; t < ms; t += 5) {
      w16h_Advance(5);
      w16h_Pump();
      FrameTick(*p, true);
    }
  }
};

TEST_F(SoundPlay, AStreamPacesTheFramesAndEveryBlockIsHeardInOrder) {
  zrv::Movie m;
  m.rate = 0x1000;  // 16 frames a second: faster than the blocks play
  uint8_t format = zrv::SoundFormat(0, 22050, true, false);
  m.tags.SoundStreamHead(format, format, 2205);
  constexpr int kFrames = 20;
  for (int f = 0; f < kFrames; ++f) {
    if (f == kFrames - 1) m.tags.DoAction(zrv::Actions().Stop());
    m.tags.SoundStreamBlock(Block(2205, static_cast<int16_t>(100 + f))).ShowFrame();
  }
  m.tags.End();
  Load(m);
  ASSERT_TRUE(p->started);
  Run(1000);
  EXPECT_LT(p->movie.currentFrame, 16) << "the movie waits for the sound: 10 blocks a second";
  EXPECT_GE(p->movie.currentFrame, 5);
  Run(3000);
  std::vector<int16_t> heard = HeardSamples();
  std::vector<int16_t> values;
  for (int16_t v : heard)
    if (v != 0 && (values.empty() || values.back() != v)) values.push_back(v);
  ASSERT_GE(values.size(), 2u);
  // Frame 0 shows before playback starts; its block is kept and starts the
  // stream when playback does.  The first buffer fades frame 0's block in,
  // then every block follows whole and in order.
  size_t k = 0;
  while (k < values.size() && values[k] != 101) ++k;
  ASSERT_LT(k, values.size());
  size_t fadedIn = 0;
  for (size_t i = 0; i < heard.size() && heard[i] != 101; ++i)
    fadedIn += heard[i] > 0 && heard[i] <= 100;
  EXPECT_GT(fadedIn, 2205u / 2) << "frame 0's block is heard, faded in";
  for (int f = 1; f < kFrames && k < values.size(); ++f, ++k) EXPECT_EQ(values[k], 100 + f) << f;
  EXPECT_EQ(k, values.size()) << "nothing after the last block";
  // The last frame's Stop closes the stream once that block has begun to
  // be heard, so what was not yet mixed of it is cut.
  for (int f = 1; f < kFrames; ++f) {
    size_t n = 0;
    for (int16_t v : heard) n += v == 100 + f;
    if (f < kFrames - 1)
      EXPECT_EQ(n, 2205u) << "block " << f;
    else
      EXPECT_TRUE(n > 0 && n <= 2205u) << "block " << f << ": " << n;
  }
}

TEST_F(SoundPlay, AnEventSoundPlaysAndStopSoundsEndsIt) {
  zrv::Movie m;
  uint8_t format = zrv::SoundFormat(0, 22050, true, false);
  m.tags.DefineSound(1, format, 22050, Block(22050, 700)).StartSound(1, zrv::SoundInfo{}).ShowFrame();
  m.tags.DoAction(zrv::Actions().Stop()).ShowFrame().End();
  Load(m);
  Run(200);
  ASSERT_NE(ModuleSoundOutput().channels, nullptr);
  StopAllSounds(ModuleSoundOutput());
  EXPECT_EQ(ModuleSoundOutput().channels, nullptr);
  Run(1000);
  size_t loud = 0;
  for (int16_t v : HeardSamples()) loud += v == 700;
  EXPECT_GT(loud, 0u);
  EXPECT_LT(loud, 22050u / 2) << "stopped well before its end";
}

TEST_F(SoundPlay, AFreedSoundCharacterStopsItsChannels) {
  zrv::Movie m;
  uint8_t format = zrv::SoundFormat(0, 22050, true, false);
  m.tags.DefineSound(1, format, 22050, Block(22050, 700)).StartSound(1, zrv::SoundInfo{}).ShowFrame();
  m.tags.FreeCharacter(1).ShowFrame();
  m.tags.DoAction(zrv::Actions().Stop()).ShowFrame().End();
  Load(m);
  Run(1000);
  EXPECT_EQ(ModuleSoundOutput().channels, nullptr) << "no channel plays a freed sound";
  size_t loud = 0;
  for (int16_t v : HeardSamples()) loud += v == 700;
  EXPECT_LT(loud, 22050u / 2) << "stopped when its character went";
}

}  // namespace
}  // namespace vp
