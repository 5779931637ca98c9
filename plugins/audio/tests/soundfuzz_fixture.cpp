// soundfuzz_fixture.cpp: the readers over arbitrary bytes.
#include "soundfuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sndfile.h"
#include "win16/debug.h"
#include "win16/dosfile.h"

namespace {

void Quiet(const char *, void *) {}

// The DOS root of the fuzz files: a fresh folder of the process, removed
// at its exit (kept in static storage that outlives the exit handlers).
char gRoot[64];

void RemoveRoot() {
  std::remove((std::string(gRoot) + "/FUZZ.SND").c_str());
  rmdir(gRoot);
}

std::string Root() {
  if (gRoot[0] == '\0') {
    std::strcpy(gRoot, "/tmp/sndfuzz_XXXXXX");
    if (mkdtemp(gRoot) == nullptr) std::strcpy(gRoot, "/tmp");
    w16_SetDebugSink(Quiet, nullptr);
    if (std::strcmp(gRoot, "/tmp") != 0) std::atexit(RemoveRoot);
  }
  w16dos_SetRoot(gRoot);  // a test before may have moved it
  return gRoot;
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
