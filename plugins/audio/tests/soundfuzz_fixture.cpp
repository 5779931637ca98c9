// soundfuzz_fixture.cpp: the readers over arbitrary bytes.
#include "soundfuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sndfile.h"
#include "win16/debug.h"
#include "win16/dosfile.h"

namespace {

void Quiet(const char *, void *) {}

// The DOS root of the fuzz files: a fresh folder of the process.
const std::string &Root() {
  static const std::string root = [] {
    char pattern[] = "/tmp/sndfuzz_XXXXXX";
    const char *made = mkdtemp(pattern);
    std::string folder = made != nullptr ? made : "/tmp";
    w16dos_SetRoot(folder.c_str());
    w16_SetDebugSink(Quiet, nullptr);
    std::atexit([] {
      std::remove((Root() + "/FUZZ.SND").c_str());
      rmdir(Root().c_str());
    });
    return folder;
  }();
  return root;
}

// Reads the loaded reader to its end in the sizes the input's bytes pick,
// checking every read against its buffer; the bytes delivered.
uint64_t ReadThrough(snd::CTovSoundFile &reader, const uint8_t *data, size_t size) {
  uint64_t total = 0;
  std::vector<uint8_t> buffer;
  for (size_t step = 0; !reader.AtEnd() && step < 4096; ++step) {
    uint8_t pick = size > 0 ? data[step % size] : 0;
    uint32_t bytes = 1u + pick * 37u % 3000u;
    uint16_t outputSize = (pick & 1) != 0 ? 2 : 1;
    buffer.assign(bytes + 16, 0xEE);
    uint32_t got = reader.Read(buffer.data(), bytes, outputSize);
    if (got > bytes || buffer[bytes] != 0xEE) std::abort();  // past the buffer
    total += got;
    if (got == 0) break;
    if ((pick & 0x30) == 0x30) reader.SeekBack(pick);
    if ((pick & 0xC0) == 0xC0) reader.Skip(pick);
  }
  return total;
}

}  // namespace

SoundFuzzResult snd_FuzzOne(const uint8_t *data, size_t size) {
  const std::string path = Root() + "/FUZZ.SND";
  if (FILE *f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  SoundFuzzResult result;
  {
    snd::CTovAUFile au("FUZZ.SND");
    result.au = au.Load();
    if (result.au) result.bytes += ReadThrough(au, data, size);
  }
  {
    snd::CTovAIFFile aiff("FUZZ.SND");
    result.aiff = aiff.Load();
    if (result.aiff) result.bytes += ReadThrough(aiff, data, size);
  }
  return result;
}
