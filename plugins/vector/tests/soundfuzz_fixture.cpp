// soundfuzz_fixture.cpp: random formats, SOUNDINFO records and data
// lengths started on the module's sound output and mixed.
#include "soundfuzz.h"

#include <cstring>
#include <vector>

#include "vpsound.h"
#include "win16/harness.h"
#include "win16/mmwave.h"

using namespace vp;

namespace {

// Turns fuzz bytes into up to five event sounds on a recording wave device, mixes 40 buffers and
// sums their bytes. The first byte sets the formats the device claims, and the output must be
// initialised after the device is installed. Sound data and SOUNDINFO stay in vectors that live
// until the output is closed.
constexpr int kSounds = 5;
constexpr int kBuffers = 40;

struct Reader {
  const uint8_t *at, *end;
  bool has(size_t n) const { return static_cast<size_t>(end - at) >= n; }
  // Reads little-endian without a bounds check, so the caller must test has first.
  uint32_t take(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t{*at++} << (8 * i);
    return v;
  }
};

}  // namespace

int64_t sound_FuzzOne(const uint8_t *data, size_t size) {
  if (size < 1 || !w16h_Begin(24)) return 0;
  W16WaveOutDevice device{};
  w16_DefaultWaveOutDevice(&device);
  // Bit 7 also switches on bits 8 to 11: 0x81 becomes 0xF81.
  device.caps.dwFormats = data[0] | (data[0] & 0x80 ? 0xF00u : 0);
  w16_SetWaveOutDevices(1, &device);
  SoundOutput &o = ModuleSoundOutput();
  InitSoundOutput(o);
  Reader r{data + 1, data + size};
  std::vector<std::vector<uint8_t>> blocks;
  std::vector<Character> sounds;
  // Reserving for every sound keeps the elements from moving while pointers and references to them
  // are in use.
  blocks.reserve(2 * kSounds);
  sounds.reserve(kSounds);
  for (int s = 0; s < kSounds && r.has(8); ++s) {
    uint8_t format = static_cast<uint8_t>(r.take(1));
    int32_t claimed = static_cast<int32_t>(r.take(4));
    size_t length = r.take(2), infoLength = r.take(1);
    // Lengths are cut to the bytes left, SOUNDINFO first; the claimed sample count stays as read
    // and may disagree with the data.
    infoLength = std::min<size_t>(infoLength, static_cast<size_t>(r.end - r.at));
    blocks.emplace_back(r.at, r.at + infoLength);
    r.at += infoLength;
    length = std::min<size_t>(length, static_cast<size_t>(r.end - r.at));
    blocks.emplace_back(r.at, r.at + length);
    r.at += length;
    Character c{};
    c.kind = kCharacterSound;
    c.sound = {format, claimed, blocks.back().data(), blocks.back().data() + blocks.back().size()};
    sounds.push_back(c);
    std::vector<uint8_t> &info = blocks[blocks.size() - 2];
    TagReader reader{};
    ReaderInit(reader, info.data(), 0, static_cast<int32_t>(info.size()));
    StartEventSound(o, nullptr, sounds.back(), reader);
  }
  int64_t sum = 0;
  for (int b = 0; b < kBuffers && o.deviceOpen; ++b) {
    int i = b % o.bufferCount;
    if (o.buffers[i] == nullptr) continue;
    MixSoundBuffer(o, i);
    for (int32_t k = 0; k < o.bufferBytes; ++k) sum += o.buffers[i][k];
  }
  CloseSoundOutput(o);
  return sum;
}
