// The sound mix: buffers of three channels (an 11 kHz 8-bit, a 22 kHz
// 16-bit stereo and a 44 kHz 16-bit sound with an envelope) against a
// plain copy of the output buffer (reported only; never run by CTest).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "vpsound.h"
#include "win16/harness.h"

namespace {

using namespace vp;

void MixThreeChannels(benchmark::State &state) {
  w16h_Begin(24);
  w16_SetWaveOutDevices(1, nullptr);
  SoundOutput &o = ModuleSoundOutput();
  InitSoundOutput(o);
  std::vector<uint8_t> data(1 << 22);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  const uint8_t formats[] = {4, 11, 14};
  std::vector<Character> sounds(3);
  for (int s = 0; s < 3; ++s) {
    sounds[s].kind = kCharacterSound;
    sounds[s].sound = {formats[s], 0x7FFFFFFF, data.data(), data.data() + data.size()};
    SoundChannel *c = NewSoundChannel();
    c->definition = &sounds[s].sound;
    c->sound = sounds[s].sound;
    c->loopCount = 30000;
    if (s == 2) {
      c->envelopePoints = 2;
      c->envelope[0] = {0, 0, 32768};
      c->envelope[1] = {1u << 30, 32768, 0};
    }
    StartSoundChannel(o, *c);
    ChannelRelease(*c);
  }
  for (auto _ : state) {
    MixSoundBuffer(o, 0);
    benchmark::DoNotOptimize(o.buffers[0]);
  }
  state.SetItemsProcessed(state.iterations() * o.outputSamples);
  CloseSoundOutput(o);
}
BENCHMARK(MixThreeChannels);

void CopyOutputBuffer(benchmark::State &state) {
  std::vector<uint8_t> from(2048, 1), to(2048);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(CopyOutputBuffer);

}  // namespace
