// mixfuzz_fixture.cpp: the mixer driven by a fuzz input (mixfuzz.h).
#include "mixfuzz.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chanblnd/chanblnd.h"
#include "win16/harness.h"
#include "win16/intrtime.h"
#include "win16/memory.h"
#include "win16/mmwave.h"
#include "win16/module.h"
#include "win16/pagelock.h"

namespace {

// The input read a byte at a time, zeros past its end.
struct Reader {
  const uint8_t *data;
  size_t size, at = 0;
  // Running off the end is no error: a step cut short takes zeros for its missing operands.
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
  uint32_t dword() { return word() | static_cast<uint32_t>(word()) << 16; }
  bool done() const { return at >= size; }
};

// Aborting, rather than returning a failure, is what makes a fuzzer record the input as a crash.
void check(bool ok, const char *what) {
  if (ok) return;
  std::fprintf(stderr, "mixfuzz: %s\n", what);
  std::abort();
}

void run(MixerContext *m, unsigned ms) {
  for (unsigned t = 0; t < ms; ++t) {
    // The pump follows each tick because the service, at interrupt time, only posts its data
    // unlocks and the device's closing; the window must get those messages for them to happen.
    w16h_Advance(1);
    w16h_Pump();
    CHANBLND_22(m);
  }
}

// The last two rates are extremes no real sound has; the index below is taken modulo 7, the length
// of this table.
constexpr DWORD kRates[] = {11025, 22050, 44100, 8000, 48000, 0, 0xFFFFFFFF};

}  // namespace

int mix_FuzzOne(const uint8_t *data, size_t size) {
  // Loaded once per process and kept for later inputs; a handle below 32 is a Win16 load error.
  static HINSTANCE module = LoadLibrary("CHANBLND.DLL");
  check(module >= 32, "the mixer does not load");
  w16h_Begin(24);
  w16_SetWaveOutDevices(1, nullptr);
  w16_ClearInterruptCalls();
  w16_ClearWaveCalls();  // the record of wave calls keeps every call: one input's at a time
  CHANBLND_26(module);
  // Counted before the sample pool is allocated, so the pool must be freed again before the
  // comparison at the end.
  const DWORD blocksBefore = w16_GlobalBlockCount();

  // The input's bytes are the samples every sound plays.
  HGLOBAL pool = GlobalAlloc(GMEM_MOVEABLE, size + 1);
  BYTE *samples = static_cast<BYTE *>(GlobalLock(pool));
  std::memcpy(samples, data, size);
  MixerContext *m = CHANBLND_01();
  check(m != nullptr, "the mixer does not open");
  MixSound *sounds[40] = {};
  int played = 0;
  Reader r{data, size};
  // The cap of 200 steps bounds the time a long input can take.
  for (int step = 0; step < 200 && !r.done(); ++step) {
    const uint8_t op = r.byte();
    const UINT channel = r.byte();
    switch (op % 12) {
      case 0: {
        MixSoundDesc d{};
        const uint16_t offset = r.word(), length = r.word();
        const size_t from = size == 0 ? 0 : offset % size;
        d.data = samples + from;
        // Keeps the sound inside the pool: with size 10 and offset 13, from is 3 and the length is
        // at most 7, ending at byte 10. An empty input gives length 0.
        d.length = static_cast<DWORD>(length % (size - from + 1));
        d.channels = r.byte() % 3;
        d.bitsPerSample = (r.byte() & 1) != 0 ? 16 : 8;
        d.samplesPerSec = kRates[r.byte() % 7];
        d.flags = r.byte() & 4;
        d.repeats = r.byte() % 4;
        CHANBLND_07(m, &d, &sounds[channel % 40]);
        break;
      }
      case 1:
        // Slots never filled pass a null sound; only calls answering 0 are counted.
        played += CHANBLND_09(m, sounds[r.byte() % 40], channel, r.byte()) == 0;
        break;
      case 2: CHANBLND_08(m, sounds[r.byte() % 40]); break;
      case 3: CHANBLND_11(m, channel); break;
      case 4: CHANBLND_12(m, channel); break;
      case 5: CHANBLND_13(m, channel); break;
      case 6: (r.byte() & 1) != 0 ? CHANBLND_14(m, channel) : CHANBLND_16(m, channel); break;
      case 7: CHANBLND_17(m, channel); break;
      case 8: CHANBLND_18(m, channel, r.dword()); break;
      case 9: CHANBLND_05(m, channel % 10, r.word()); break;
      case 10: CHANBLND_04(m, r.byte() & 1); break;
      // Plays on for 0 to 1020 ms.
      default: run(m, r.byte() * 4u); break;
    }
    // Every slot is passed after every step, null ones included.
    for (MixSound *s : sounds) CHANBLND_10(m, s);
  }
  run(m, 1500);
  CHANBLND_02(m);
  // Freed only after the mixer is closed, since its sounds point into this block.
  GlobalFree(pool);
  check(w16_InterruptCallCount() == 0, "a forbidden call at interrupt time");
  check(w16_GlobalBlockCount() == blocksBefore, "a global block left behind");
  check(w16_PageLocksHeld() == 0, "a page lock left behind");
  check(w16h_LiveWaveDevices() == 0, "the wave device left open");
  check(w16h_LiveMmTimers() == 0, "a timer left running");
  check(w16h_LiveWindows() == 0, "a window left behind");
  return played;
}
