// scriptfuzz_fixture.cpp: the SoundScript recogniser and the MCI RIFF
// reader over arbitrary bytes.
#include "scriptfuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sndarrive.h"
#include "win16/clock.h"
#include "win16/debug.h"
#include "win16/dosfile.h"
#include "win16/harness.h"
#include "win16/mci.h"

namespace {

void Quiet(const char *, void *) {}

char gRoot[64];

void RemoveRoot() {
  std::remove((std::string(gRoot) + "/FUZZ.WAV").c_str());
  rmdir(gRoot);
}

// The folder, the debug sink and the harness are set up on the first call only, with the empty
// gRoot as the mark; the DOS root is set again on each call.
void Root() {
  if (gRoot[0] == '\0') {
    std::strcpy(gRoot, "/tmp/sndscript_XXXXXX");
    if (mkdtemp(gRoot) == nullptr) std::strcpy(gRoot, "/tmp");
    w16_SetDebugSink(Quiet, nullptr);
    w16h_Begin(24);
    // When mkdtemp fails the shared /tmp is used, and RemoveRoot is not registered for it.
    if (std::strcmp(gRoot, "/tmp") != 0) std::atexit(RemoveRoot);
  }
  w16dos_SetRoot(gRoot);
}

DWORD Param(const void *p) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

ScriptFuzzResult snd_FuzzScript(const uint8_t *data, size_t size) {
  Root();
  ScriptFuzzResult r;
  const char *bytes = reinterpret_cast<const char *>(data);
  snd::CTovString fromMemory = snd::SoundScriptURLOf(bytes, static_cast<uint32_t>(size));
  {
    FILE *f = std::fopen((std::string(gRoot) + "/FUZZ.WAV").c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  snd::CTovString fromFile = snd::SoundScriptURL("c:/fuzz.wav");
  // The same bytes must give the same URL from memory and from disk, and a URL cannot be longer
  // than the input it was found in.
  if (!(fromFile == fromMemory.Text()) || fromMemory.Length() > size) std::abort();
  r.url = fromMemory.Length() > 0;

  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "waveaudio";
  open.lpstrElementName = "c:/fuzz.wav";
  // A refusal is a valid outcome for arbitrary bytes, so it returns with `wave` still false.
  if (mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, Param(&open)) != 0) return r;
  r.wave = true;
  MCI_STATUS_PARMS status{};
  status.dwItem = MCI_STATUS_LENGTH;
  if (mciSendCommand(open.wDeviceID, MCI_STATUS, MCI_STATUS_ITEM, Param(&status)) != 0) std::abort();
  r.length = status.dwReturn;
  // Play up to a second of it from a place the input picks, to its end.
  MCI_PLAY_PARMS play{};
  // The last byte scales to a place in the sound: 128 with a length of 2000 ms gives 1003, and
  // since only 997 ms remain, the play runs to 2000.
  play.dwFrom = size > 0 ? data[size - 1] * r.length / 255 : 0;
  play.dwTo = play.dwFrom + (r.length - play.dwFrom < 1000 ? r.length - play.dwFrom : 1000);
  if (mciSendCommand(open.wDeviceID, MCI_PLAY, MCI_FROM | MCI_TO, Param(&play)) == 0) {
    // At most 1000 ms are played, so 1002 steps of one millisecond reach the end and leave time
    // for the device to stop.
    for (int t = 0; t < 1002; ++t) {
      w16h_Advance(1);
      w16h_Pump();
    }
    status.dwItem = MCI_STATUS_MODE;
    mciSendCommand(open.wDeviceID, MCI_STATUS, MCI_STATUS_ITEM, Param(&status));
    if (status.dwReturn != MCI_MODE_STOP) std::abort();
  }
  MCI_GENERIC_PARMS none{};
  mciSendCommand(open.wDeviceID, MCI_CLOSE, 0, Param(&none));
  // A device still alive after the close would carry over into the next input, so it ends the run.
  if (w16h_LiveMciDevices() != 0 || w16h_LiveWaveDevices() != 0) std::abort();
  return r;
}
