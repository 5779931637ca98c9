// Benchmarks of the movie loader in pieces and of the ADPCM decoder
// (reported only; never run by CTest).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "vpadpcm.h"
#include "vpmovie.h"
#include "zrvwriter.h"

namespace {

using namespace vp;

// Some 2 MB of frames: shapes, placements, actions and labels.
const zrv::ByteVector &LargeMovie() {
  // The lambda runs once, on the first call. LoadInPieces makes that call before its timed loop,
  // so building the movie is not measured.
  static const zrv::ByteVector bytes = [] {
    zrv::Movie m;
    zrv::Shape s;
    s.styles.fills.push_back(zrv::Fill::Solid({10, 20, 30, 255}));
    s.records = {zrv::Record::Style(std::nullopt, 1, std::nullopt), zrv::Record::LineTo(100, 0),
                 zrv::Record::LineTo(0, 100), zrv::Record::LineTo(-100, 0)};
    for (int frame = 0; frame < 12000; ++frame) {
      // Ids run from 1 to 12000, which fits 16 bits and defines each shape under an id of its own.
      uint16_t id = static_cast<uint16_t>(frame + 1);
      m.tags.DefineShape(id, s)
          .PlaceObject(id, 1, kIdentityMatrix)
          .DoAction(zrv::Actions().GotoFrame(static_cast<uint16_t>(frame)).Play())
          .FrameLabel("frame")
          .ShowFrame();
    }
    m.tags.End();
    return m.bytes();
  }();
  return bytes;
}

void LoadInPieces(benchmark::State &state) {
  const zrv::ByteVector &file = LargeMovie();
  // An argument of 0 stands for the whole file in one call; other values are the piece size in
  // bytes.
  size_t piece = state.range(0) == 0 ? file.size() : static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    // Each pass needs an empty player, so its setup and teardown are part of the measured time.
    MoviePlayer m;
    InitMovie(m, nullptr);
    for (size_t at = 0; at < file.size(); at += piece) {
      LoadData(m, file.data() + at, static_cast<int32_t>(std::min(piece, file.size() - at)));
    }
    benchmark::DoNotOptimize(m.framesLoaded);
    DestroyMovie(m);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(LoadInPieces)->Arg(0)->Arg(512);

constexpr int32_t kFrames = 44100;

std::vector<uint8_t> AdpcmData() {
  std::mt19937 random(54);
  // One byte per sample is more than enough: 44100 codes of 4 bits take about 22050 bytes, so the
  // decoder does not run dry.
  std::vector<uint8_t> data(kFrames);
  for (uint8_t &b : data) b = static_cast<uint8_t>(random());
  // The top two bits of the first byte choose the code size, and the mask keeps the other six. A
  // random 0xFF, for instance, becomes 0xBF.
  data[0] = static_cast<uint8_t>(2 << 6 | (data[0] & 0x3F));  // 4-bit codes
  return data;
}

void AdpcmDecodeMono(benchmark::State &state) {
  std::vector<uint8_t> data = AdpcmData();
  std::vector<int16_t> out(kFrames);
  for (auto _ : state) {
    // Decoding uses up the decoder's input, so each pass starts a new one at the first byte.
    AdpcmDecoder d;
    InitAdpcmDecoder(d, 0x12, data.data(), data.data() + data.size());
    DecodeAdpcm(d, kFrames, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(AdpcmDecodeMono);

// The plain copy of as many PCM bytes, the decoder's yardstick.
void PcmCopy(benchmark::State &state) {
  std::vector<int16_t> in(kFrames, 1), out(kFrames);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), kFrames * sizeof(int16_t));
    benchmark::DoNotOptimize(out.data());
    // This makes the compiler treat the copied bytes as read, so that it cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
  // Counting the same kFrames items as AdpcmDecodeMono makes the two rates directly comparable.
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(PcmCopy);

}  // namespace
