// The wave-output engine on the stand-in's recording devices: what it
// plays is what its reader converts, from the start time to the end time,
// across pauses and loops; how it picks a device; what it tells the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cvtest/needs.h"
#include "sndengine.h"
#include "sndfile.h"
#include "sndgroup.h"
#include "sndinst.h"
#include "sndplayer.h"
#include "sndplayers.h"
#include "sndtest.h"
#include "win16/dosfile.h"
#include "win16/harness.h"
#include "win16/memory.h"
#include "win16/message.h"
#include "win16/mmnotify.h"
#include "win16/waverec.h"
#include "win16/window.h"

using namespace snd;
using namespace sndtest;

namespace {

// A sound of `seconds` whose every sample differs from its neighbours.
Bytes Ramp(uint32_t bytes) {
  Bytes data(bytes);
  // Neighbours differ by 7, or by 10 where a block of 256 begins, and each block is shifted by 3
  // from the one before: byte 0 is 0, byte 1 is 7, byte 256 is 3. Sound taken from the wrong place
  // therefore does not match.
  for (uint32_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 8) * 3);
  return data;
}

// A default device with just its format flags replaced; with 0 it plays neither sample size.
W16WaveOutDevice Device(DWORD formats) {
  W16WaveOutDevice d;
  w16_DefaultWaveOutDevice(&d);
  d.caps.dwFormats = formats;
  return d;
}
// The two masks choose a sample size, not a rate: an 8000 Hz file is expected to open on a kOnly8
// device, though none of the flags names that rate.
constexpr DWORD kOnly8 = WAVE_FORMAT_1M08 | WAVE_FORMAT_1S08 | WAVE_FORMAT_2M08 | WAVE_FORMAT_2S08 |
                         WAVE_FORMAT_4M08 | WAVE_FORMAT_4S08;
constexpr DWORD kOnly16 = WAVE_FORMAT_1M16 | WAVE_FORMAT_1S16 | WAVE_FORMAT_2M16 | WAVE_FORMAT_2S16 |
                          WAVE_FORMAT_4M16 | WAVE_FORMAT_4S16;

// Runs an engine against a window and a clock the test moves by hand. The window procedure hands
// finished buffers back to the engine, which refills them, and the device's recording is then
// compared with a separate reader's conversion.
class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    self_ = this;
    WNDCLASS wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = 1;
    wc.lpszClassName = "SoundSink";
    ASSERT_NE(RegisterClass(&wc), 0);
    window_ = CreateWindow("SoundSink", "", 0, 0, 0, 10, 10, 0, 0, 1, nullptr);
    ASSERT_NE(window_, 0);
    ASSERT_TRUE(w16_SetWaveOutDevices(1, nullptr));
    w16_ClearWaveCalls();
    // Counted after the window and the devices exist, so that the check in TearDown measures the
    // engine's blocks alone.
    blocksBefore_ = w16_GlobalBlockCount();
  }
  void TearDown() override {
    // The engine goes first, while its window still exists to take the messages its deletion
    // causes.
    DropEngine();
    EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
    EXPECT_EQ(w16_GlobalBlockCount(), blocksBefore_) << "the engine's buffers were all freed";
    DestroyWindow(window_);
    w16h_Pump();
    UnregisterClass("SoundSink", 1);
    self_ = nullptr;
  }

  // Deletes the engine after it has had what the device owed it; what its
  // deletion returns names freed buffers and is dropped unread.
  void DropEngine() {
    if (engine_ == nullptr) return;
    // Buffers already finished are handed over while the engine and its headers are still alive.
    w16h_Pump();
    engine_.reset();
    MSG msg;
    // The filter removes nothing but MM_WOM_DONE, without dispatching it; other messages stay
    // queued for the next pump.
    while (PeekMessage(&msg, window_, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE | PM_NOYIELD)) {
    }
  }

  CTovAudioPlayer &NewEngine() {
    // The old engine and its messages are gone before the new one exists, so no buffer of the old
    // reaches the new. A reference returned earlier is dead from here on.
    DropEngine();
    engine_ = std::make_unique<CTovAudioPlayer>();
    engine_->SetNotifyWindow(window_);
    return *engine_;
  }

  // Moves the clock a millisecond at a time, retrieving after each, until
  // the engine's end notice comes (or the time is up); the ticks taken.
  DWORD PlayToTheEnd(DWORD most = 60000) {
    // The end is any notice beyond those counted on entry. One still queued from an earlier stop
    // would end the wait at once, so tests pump before calling this.
    DWORD notices = notices_;
    DWORD t = 0;
    for (; t < most && notices_ == notices; ++t) Tick();
    return t;
  }
  void Play(DWORD millis) {
    for (DWORD t = 0; t < millis; ++t) Tick();
  }
  // One millisecond for each pump lets a refill reach the device long before the other queued
  // buffers run out; a long step could leave a gap in the recording.
  static void Tick() {
    w16h_Advance(1);
    w16h_Pump();
  }

  // A take of device 0's recording, its pieces together; no piece but the
  // last may be a gap (the engine never starves the device while it
  // plays; after the last buffer the device waits for the engine's stop).
  static Bytes Take(DWORD take, UINT device = 0) {
    Bytes all;
    W16WaveTake info;
    // A take that does not exist gives an empty result, so comparing it with a sound that has data
    // fails.
    if (!w16_WaveTake(device, take, &info)) return all;
    for (DWORD p = 0; p < info.pieces; ++p) {
      W16WavePiece piece;
      EXPECT_TRUE(w16_WavePiece(device, take, p, &piece));
      // A piece without data is a stretch in which the device had nothing to play.
      if (piece.data == nullptr) {
        if (p + 1 == info.pieces) continue;
        ADD_FAILURE() << "a gap of " << piece.bytes << " bytes at tick " << piece.startTick;
        continue;
      }
      all.insert(all.end(), piece.data, piece.data + piece.bytes);
    }
    return all;
  }

  // The reader's conversion of the whole file, as a device of that sample
  // size plays it.
  static Bytes Converted(const char *name, uint16_t outputSize, uint32_t skip = 0) {
    // An AU reader is tried first and an AIFF reader after it. outputSize is in bytes for a
    // sample, 1 or 2, while skip counts bytes of the file, before conversion.
    std::unique_ptr<CTovSoundFile> reader = std::make_unique<CTovAUFile>(name);
    if (!reader->Load()) reader = std::make_unique<CTovAIFFile>(name);
    EXPECT_TRUE(reader->Load()) << name;
    reader->Skip(skip);
    Bytes all;
    // This size differs from the engine's buffers, so equal results also show that the conversion
    // does not depend on where the reads are cut.
    uint8_t buffer[4096];
    while (uint32_t got = reader->Read(buffer, sizeof buffer, outputSize)) all.insert(all.end(), buffer, buffer + got);
    return all;
  }

  // Refused calls are recorded too, so this counts attempts, not successes.
  static DWORD WaveCalls(UINT call) {
    DWORD n = 0;
    W16WaveCallRecord r;
    for (DWORD i = 0; w16_WaveCall(i, &r); ++i) n += r.call == call ? 1 : 0;
    return n;
  }

  DosRoot root_;
  // Take on the traces and on the boxes also empties them, so each check sees what came since the
  // last one.
  Traces traces_;
  Boxes boxes_;
  HWND window_ = 0;
  std::unique_ptr<CTovAudioPlayer> engine_;
  DWORD notices_ = 0;  // MM_MCINOTIFY posted to the window
  DWORD blocksBefore_ = 0;

 private:
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // reset() clears the pointer before it deletes the engine, so a message arriving during the
    // deletion is not passed to a half-destroyed object.
    if (message == MM_WOM_DONE && self_->engine_ != nullptr) {
      self_->engine_->OnWOMDone(reinterpret_cast<WAVEHDR *>(lParam), wParam);
      return 0;
    }
    if (message == MM_MCINOTIFY) {
      EXPECT_EQ(wParam, 0);
      EXPECT_EQ(lParam, 0);
      ++self_->notices_;
      return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  // The window procedure is a plain callback without an object; SetUp points this at the running
  // test and TearDown clears it.
  static inline Engine *self_ = nullptr;
};

// Compares whole traces, line end included; a part of a trace does not match.
bool Has(const std::vector<std::string> &traces, const std::string &text) {
  return std::find(traces.begin(), traces.end(), text) != traces.end();
}

TEST_F(Engine, PlaysTheWholeSoundAsItsReaderConvertsItThenSaysItEnded) {
  root_.Write("RAMP.AU", AuFile(24, 20000, 2, 8000, 1, Ramp(20000)));  // 2.5 s of 8-bit mono
  CTovAudioPlayer &engine = NewEngine();
  ASSERT_TRUE(engine.Open("C:\\RAMP.AU"));
  EXPECT_EQ(engine.BufferSize(), 2000);  // a quarter second
  EXPECT_EQ(engine.OutputFormat().wBitsPerSample, 8);
  EXPECT_TRUE(Has(traces_.Take(), "RAMP.AU is a supported sound file\n"));
  engine.Start();
  EXPECT_TRUE(engine.IsPlaying());
  // Start fills all three buffers at once; from then on each one that comes back is refilled.
  EXPECT_EQ(engine.Queued(), 3);
  EXPECT_EQ(traces_.Take(), (std::vector<std::string>{"STARTED playing sound file C:\\RAMP.AU\n"}));
  DWORD ticks = PlayToTheEnd();
  EXPECT_FALSE(engine.IsPlaying());
  EXPECT_EQ(engine.Device(), 0);
  EXPECT_EQ(notices_, 1u);
  EXPECT_NEAR(static_cast<double>(ticks), 2500, 2);
  EXPECT_EQ(traces_.Take(), (std::vector<std::string>{"CTovAudioPlayer::OnWOMDone(), all buffers done playing\n",
                                                      "STOPPED playing sound file C:\\RAMP.AU\n"}));
  EXPECT_EQ(Take(0), Converted("RAMP.AU", 1));
  // The sound takes ten buffers of 2000 bytes, yet three headers are prepared, because each is
  // written again after it returns.
  EXPECT_EQ(WaveCalls(W16_WAVECALL_waveOutPrepareHeader), 3u);  // three buffers, once
  EXPECT_TRUE(boxes_.Take().empty());
}

TEST_F(Engine, TheRecordingReadBackByPythonsWaveModuleIsTheConvertedSound) {
  CVTEST_NEEDS(HaveTool(SNDTEST_PYTHON), "python3");
  CVTEST_NEEDS(HaveTool(SNDTEST_SOX), "sox");
  ASSERT_TRUE(MakeWithSox(root_, "TONE.AIF", "-r 11025 -c 2 -e signed -b 16 -t aiff", "0.9 sine 200:2000 sine 3000:100"));
  bool ok = false;
  CTovAudioPlayer &engine = NewEngine();
  ASSERT_TRUE(engine.Open("TONE.AIF"));
  engine.Start();
  PlayToTheEnd();
  const std::string wav = root_.HostPath("OUT.WAV"), frames = root_.HostPath("OUT.RAW");
  ASSERT_EQ(w16_SaveWaveRecording(0, wav.c_str()), 1);
  std::string params = RunCommand(std::string(SNDTEST_PYTHON) + " '" CV_SOURCE_DIR "/platform/tests/wavread.py' '" +
                                      wav + "' '" + frames + "' 2>&1",
                                  &ok);
  ASSERT_TRUE(ok) << params;
  const Bytes expected = Converted("TONE.AIF", 2);
  // The sound, then the silence of the device waiting for the stop after
  // the last buffer (under a millisecond).
  const Bytes read = root_.Read("OUT.RAW");
  ASSERT_GE(read.size(), expected.size());
  // One millisecond at 11025 frames of 4 bytes is 44 bytes, the most silence allowed at the end.
  EXPECT_LE(read.size() - expected.size(), 11025u * 4 / 1000);
  // The script prints the channels, the bytes of a sample, the rate, the number of frames and the
  // compression.
  EXPECT_EQ(params, "2 2 11025 " + std::to_string(read.size() / 4) + " NONE\n");
  EXPECT_EQ(Bytes(read.begin(), read.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_TRUE(std::all_of(read.begin() + static_cast<long>(expected.size()), read.end(), [](uint8_t b) { return b == 0; }));
}

// Real sizes: a minute of sound at the compact disc's rate, ten megabytes.
TEST_F(Engine, AMinuteAtFortyFourKilohertzInStereoPlaysWhole) {
  CVTEST_NEEDS(HaveTool(SNDTEST_SOX), "sox");
  ASSERT_TRUE(MakeWithSox(root_, "MINUTE.AU", "-r 44100 -c 2 -e signed -b 16", "60 sine 100:8000 sine 440"));
  CTovAudioPlayer &engine = NewEngine();
  ASSERT_TRUE(engine.Open("MINUTE.AU"));
  // An eighth of the rate is rounded down to whole frames and then doubled: 44100 / 8 is 5512.5,
  // so 5512. A buffer thus never splits a frame, and is slightly under a quarter second at such
  // rates.
  EXPECT_EQ(engine.BufferSize(), 44096);  // 5512 frames of 4 bytes, twice
  engine.Start();
  // The default limit equals the length of this sound, so the wait could run out just before the
  // notice came.
  DWORD ticks = PlayToTheEnd(70000);
  EXPECT_NEAR(static_cast<double>(ticks), 60000, 2);
  const Bytes heard = Take(0);
  EXPECT_EQ(heard.size(), 60u * 44100 * 4);
  // Compared inside EXPECT_TRUE, so a failure does not print ten megabytes.
  EXPECT_TRUE(heard == Converted("MINUTE.AU", 2));
}

// The probe asks for the file's own sample size, then the other size, then goes on to the next
// device with the size it asked last. For B8.AU on two devices, where the first plays neither,
// that is 8, 16, and then 16 on the second.
TEST_F(Engine, TheProbeSwitchesSampleSizeOrDeviceOrTellsTheUser) {
  root_.Write("B8.AU", AuFile(24, 22050, 2, 22050, 1, Ramp(22050)));   // 8-bit mono
  root_.Write("W16.AU", AuFile(24, 8000, 3, 8000, 2, Ramp(8000)));      // 16-bit stereo
  const struct {
    const char *name;
    std::vector<W16WaveOutDevice> devices;
    const char *file;
    bool opens;
    UINT device;
    WORD bits;
    // Follows the output format, not the file's: 22050 / 8 gives 2756 frames, so 5512 bytes as
    // 8-bit mono and 11024 as 16-bit.
    uint16_t bufferSize;
    const char *box;
  } cases[] = {
      {"16-bit only takes 8-bit sound as 16", {Device(kOnly16)}, "B8.AU", true, 0, 16, 11024, nullptr},
      {"8-bit only takes 16-bit sound as 8", {Device(kOnly8)}, "W16.AU", true, 0, 8, 4000, nullptr},
      {"both as it is", {Device(kOnly8 | kOnly16)}, "B8.AU", true, 0, 8, 5512, nullptr},
      {"the second device when the first plays neither", {Device(0), Device(kOnly16)}, "B8.AU", true, 1, 16, 11024,
       nullptr},
      // The switched size is what the next device is asked first.
      {"the switched size first on the next device", {Device(0), Device(kOnly8 | kOnly16)}, "B8.AU", true, 1, 16,
       11024, nullptr},
      {"no device plays it", {Device(0), Device(0)}, "B8.AU", false, 0, 0, 0, "Error|Sound format not supported"},
      {"no device", {}, "B8.AU", false, 0, 0, 0, "Error|No Sound Device is Available"},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(w16_SetWaveOutDevices(static_cast<UINT>(c.devices.size()), c.devices.data())) << c.name;
    boxes_.Take();
    CTovAudioPlayer &engine = NewEngine();
    EXPECT_EQ(engine.Open(c.file), c.opens) << c.name;
    std::vector<std::string> boxes = boxes_.Take();
    if (c.box == nullptr) {
      EXPECT_TRUE(boxes.empty()) << c.name;
      EXPECT_EQ(engine.DeviceNumber(), c.device) << c.name;
      EXPECT_EQ(engine.OutputFormat().wBitsPerSample, c.bits) << c.name;
      EXPECT_EQ(engine.BufferSize(), c.bufferSize) << c.name;
    } else {
      EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.name;
    }
  }
  // A device whose capabilities cannot be read is passed over.
  W16WaveOutDevice two[2] = {Device(kOnly8), Device(kOnly16)};
  ASSERT_TRUE(w16_SetWaveOutDevices(2, two));
  // The 1 fails the next call of this kind. Device 0 could have played the sound as 8-bit, so
  // ending on device 1 shows that it was passed over.
  w16_FailWaveCall(W16_WAVECALL_waveOutGetDevCaps, 1, 0, MMSYSERR_ERROR);
  traces_.Take();
  CTovAudioPlayer &engine = NewEngine();
  ASSERT_TRUE(engine.Open("B8.AU"));
  EXPECT_EQ(engine.DeviceNumber(), 1u);
  EXPECT_TRUE(Has(traces_.Take(), "waveOutGetDevCaps(...) failed unexpectedly\n"));
}

TEST_F(Engine, SixteenBitOutputOfAnEightBitFilePlaysItWhole) {
  W16WaveOutDevice only16 = Device(kOnly16);
  ASSERT_TRUE(w16_SetWaveOutDevices(1, &only16));
  root_.Write("B8.AU", AuFile(24, 9000, 2, 22050, 1, Ramp(9000)));
  CTovAudioPlayer &engine = NewEngine();
  ASSERT_TRUE(engine.Open("B8.AU"));
  engine.Start();
  PlayToTheEnd();
  EXPECT_EQ(Take(0), Converted("B8.AU", 2));
  // Each of the 9000 file bytes becomes a two-byte sample; taking the output size for the file's
  // would stop halfway.
  EXPECT_EQ(Take(0).size(), 18000u);
}

TEST_F(Engine, FilesNoDeviceCanPlayAreRefusedBeforeAnyDeviceOpens) {
  // The chunk is written field by field, channels, frames, sample size and then the ten bytes of
  // the rate, so that the rate can be no number at all.
  Bytes nanRate = AiffFile({Chunk("COMM", [] {
                              Bytes c;
                              Put16(c, 1);
                              Put32(c, 4);
                              Put16(c, 8);
                              Bytes nan = {0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0};
                              c.insert(c.end(), nan.begin(), nan.end());
                              return c;
                            }()),
                            Chunk("SSND", SsndBody(0, 0, Ramp(100)))});
  root_.Write("NAN.AIF", nanRate);
  root_.Write("FAST.AU", AuFile(24, 100, 2, 96000, 1, Ramp(100)));
  // Cut to 16 bits this rate would read as 8000 and look playable, so it must be tested at its
  // full width.
  root_.Write("HUGE.AU", AuFile(24, 100, 2, 0x10000 + 8000, 1, Ramp(100)));
  root_.Write("THREE.AU", AuFile(24, 100, 2, 8000, 3, Ramp(100)));
  root_.Write("NONE.AU", AuFile(24, 100, 2, 8000, 0, Ramp(100)));
  root_.Write("TEXT.TXT", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
  root_.Write("AIFC.AIF", AiffFile({Chunk("COMM", CommBody(1, 4, 8, 8000)), Chunk("SSND", SsndBody(0, 0, Ramp(4)))},
                                   true, "AIFC"));
  // DOS hands out the lowest free handle. If NUL gets the same number after each case as it did
  // here, the refused file was closed.
  INT16 h = dos_open("NUL", DOS_O_RDONLY, 0);
  dos_close(h);
  const struct {
    const char *file;
    const char *box;
  } cases[] = {
      {"NAN.AIF", "Error|Sound format not supported"},   {"FAST.AU", "Error|Sound format not supported"},
      {"HUGE.AU", "Error|Sound format not supported"},   {"THREE.AU", "Error|Sound format not supported"},
      {"NONE.AU", "Error|Sound format not supported"},   {"TEXT.TXT", "Error|File Type Not Supported"},
      {"AIFC.AIF", "Error|File Type Not Supported"},     {"MISSING.AU", "Error|File Type Not Supported"},
  };
  for (const auto &c : cases) {
    CTovAudioPlayer &engine = NewEngine();
    EXPECT_FALSE(engine.Open(c.file)) << c.file;
    EXPECT_EQ(boxes_.Take(), std::vector<std::string>{c.box}) << c.file;
    engine.Start();  // without a sound there is nothing to start
    EXPECT_FALSE(engine.IsPlaying());
    INT16 now = dos_open("NUL", DOS_O_RDONLY, 0);
    dos_close(now);
    EXPECT_EQ(now, h) << c.file << " left a file open";
  }
  EXPECT_EQ(WaveCalls(W16_WAVECALL_waveOutOpen) - WaveCalls(W16_WAVECALL_waveOutClose), 0u);
  W16WaveCallRecord r;
  // An open with WAVE_FORMAT_QUERY asks about a format without opening the device, so it is the
  // one kind allowed here.
  for (DWORD i = 0; w16_WaveCall(i, &r); ++i)
    if (r.call == W16_WAVECALL_waveOutOpen) {
      EXPECT_EQ(r.value & WAVE_FORMAT_QUERY, WAVE_FORMAT_QUERY);
    }
}

TEST_F(Engine, AStartTimeSkipsWholeSecondsOfTheFilesData) {
  const struct {
    const char *name;
    Bytes file;
    // In milliseconds, but the part below a second is dropped: 2999 skips 2 seconds of 32000
    // bytes, 64000 in all, and 999 skips nothing.
    uint32_t start;
    uint32_t skipped;
  } cases[] = {
      {"8-bit mono", AuFile(24, 40000, 2, 8000, 1, Ramp(40000)), 2500, 16000},
      {"mu-law mono", AuFile(24, 40000, 1, 8000, 1, Ramp(40000)), 2500, 16000},
      {"16-bit stereo", AuFile(24, 80000, 3, 8000, 2, Ramp(80000)), 2999, 64000},
      {"under a second", AuFile(24, 40000, 2, 8000, 1, Ramp(40000)), 999, 0},
  };
  for (const auto &c : cases) {
    root_.Write("S.AU", c.file);
    ASSERT_TRUE(w16_SetWaveOutDevices(1, nullptr));  // a fresh recording
    CTovAudioPlayer &engine = NewEngine();
    ASSERT_TRUE(engine.Open("S.AU")) << c.name;
    engine.SetStart(c.start);
    // Rewind is what moves the reader to the start time. The position is checked before Start,
    // which reads on from there.
    engine.Rewind();
    EXPECT_EQ(engine.Reader()->Position(), c.skipped) << c.name;
    engine.Start();
    PlayToTheEnd();
    // The converted size may differ from the file's: mu-law has one byte for a sample and plays as
    // two, while the skip stays in file bytes.
    const uint16_t out = static_cast<uint16_t>(engine.OutputFormat().wBitsPerSample / 8);
    EXPECT_EQ(Take(0), Converted("S.AU", out, c.skipped)) << c.name;
  }
}

TEST_F(Engine, AnEndTimeStopsAfterItsQuarterSecondsOfRefills) {
  root_.Write("LONG.AU", AuFile(24, 48000, 2, 8000, 1, Ramp(48000)));  // 6 s
  CTovAudioPlayer &engine = NewEngine();
  ASSERT_TRUE(engine.Open("LONG.AU"));
  engine.SetStart(1000);
  // The end counts from the beginning of the file, so 1000 to 3000 leaves 2 seconds, or eight
  // refills of a quarter second.
  engine.SetEnd(3000);
  engine.Rewind();
  engine.Start();
  DWORD ticks = PlayToTheEnd();
  EXPECT_EQ(WaveCalls(W16_WAVECALL_waveOutWrite), 3u + 8u);  // three to start, eight refills
  EXPECT_NEAR(static_cast<double>(ticks), 2000, 2);
  const Bytes heard = Take(0);
  const Bytes from = Converted("LONG.AU", 1, 8000);
  // Eleven buffers were written, 22000 bytes, but the stop comes when about eight have played, and
  // the rest is cut off. The 20 bytes allow for 2.5 milliseconds.
  EXPECT_NEAR(static_cast<double>(heard.size()), 16000, 20);
  EXPECT_TRUE(std::equal(heard.begin(), heard.end(), from.begin()));
}

TEST_F(Engine, AShortSoundQueuesWhatThereIsAndEnds) {
  root_.Write("BLIP.AU", AuFile(24, 3000, 2, 8000, 1, Ramp(3000)));  // a buffer and a half
  CTovAudioPlayer &engine = NewEngine();
  ASSERT_TRUE(engine.Open("BLIP.AU"));
  engine.Start();
  // The data fills one buffer of 2000 bytes and half of a second; nothing is left for the third,
  // so it is not written.
  EXPECT_EQ(engine.Queued(), 2);
  EXPECT_EQ(WaveCalls(W16_WAVECALL_waveOutWrite), 2u);
  PlayToTheEnd();
  EXPECT_EQ(notices_, 1u);
  EXPECT_EQ(engine.Queued(), 0);
  EXPECT_EQ(Take(0), Converted("BLIP.AU", 1));

  // A sound with no data at all ends at once, as no buffer can come back.
  root_.Write("EMPTY.AU", AuFile(24, 0, 2, 8000, 1, {}));
  CTovAudioPlayer &empty = NewEngine();
  ASSERT_TRUE(empty.Open("EMPTY.AU"));
  notices_ = 0;
  empty.Start();
  EXPECT_FALSE(empty.IsPlaying());
  // The notice is posted, so it is counted only once the queue is pumped, even though the sound
  // ended inside Start.
  w16h_Pump();
  EXPECT_EQ(notices_, 1u);
}

TEST_F(Engine, PauseAndResumeReplayWhatWasQueuedAndNotHeard) {
  W16WaveOutDevice only16 = Device(kOnly16);
  const struct {
    const char *name;
    Bytes file;
    bool sixteenOnly;
  } cases[] = {
      {"8-bit played as 8", AuFile(24, 30000, 2, 8000, 1, Ramp(30000)), false},
      // The replay moves back by the file's bytes, not the device's.
      {"8-bit played as 16", AuFile(24, 30000, 2, 8000, 1, Ramp(30000)), true},
      {"mu-law played as 16", AuFile(24, 30000, 1, 8000, 1, Ramp(30000)), false},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(w16_SetWaveOutDevices(1, c.sixteenOnly ? &only16 : nullptr));
    root_.Write("P.AU", c.file);
    CTovAudioPlayer &engine = NewEngine();
    notices_ = 0;
    ASSERT_TRUE(engine.Open("P.AU"));
    const uint16_t out = static_cast<uint16_t>(engine.OutputFormat().wBitsPerSample / 8);
    const Bytes whole = Converted("P.AU", out);
    engine.Start();
    // Four buffers of 250 milliseconds are done by now and the fifth is being heard, so a replay
    // from the fifth begins at output byte 8000 when the sound plays as 8-bit.
    Play(1100);
    engine.Stop();  // the pause
    w16h_Pump();
    // A pause posts the same notice as an end; the window cannot tell the two apart by the
    // message.
    EXPECT_EQ(notices_, 1u) << c.name;
    EXPECT_EQ(engine.Queued(), 0) << c.name;
    // The clock runs on while nothing plays. The device must record nothing for it, as the two
    // takes below show.
    Play(500);
    engine.Start();  // the resume
    PlayToTheEnd();
    ASSERT_EQ(w16_WaveTakes(0), 2u) << c.name;
    const Bytes first = Take(0), second = Take(1);
    // The second take begins where the reader was moved back to: inside
    // what the first take played, at most three buffers before the pause.
    const size_t replayedFrom = whole.size() - second.size();
    // Both takes are pieces of one conversion and the second runs to its end, so the difference in
    // length gives the place where it began. Beginning later than the first take stopped would
    // lose sound.
    EXPECT_LE(replayedFrom, first.size()) << c.name;
    EXPECT_GE(replayedFrom + 3u * engine.BufferSize(), first.size()) << c.name;
    EXPECT_TRUE(std::equal(second.begin(), second.end(), whole.begin() + static_cast<long>(replayedFrom))) << c.name;
    EXPECT_TRUE(std::equal(first.begin(), first.end(), whole.begin())) << c.name;
    // The replay starts on a buffer's boundary of the sound.
    EXPECT_EQ(replayedFrom % engine.BufferSize(), 0u) << c.name;
  }
}

TEST_F(Engine, AResumeBeforeTheStopsNoticesArriveReplaysAsAnyOther) {
  root_.Write("Q.AU", AuFile(24, 30000, 2, 8000, 1, Ramp(30000)));
  CTovAudioPlayer &engine = NewEngine();
  ASSERT_TRUE(engine.Open("Q.AU"));
  // Kept whole because the place of the replay is found by subtracting the second take's length
  // from it.
  const Bytes whole = Converted("Q.AU", 1);
  engine.Start();
  Play(600);
  engine.Stop();
  engine.Start();  // the stopped device's notices are still in the queue
  // Drops the traces of the start and the stop, so the check below covers what the late notices
  // cause.
  traces_.Take();
  w16h_Pump();
  // The buffers of the stopped take that come back now must not count as the end of the new one,
  // which would post a second notice.
  EXPECT_EQ(notices_, 1u);  // the stop's
  PlayToTheEnd();
  EXPECT_EQ(notices_, 2u);
  EXPECT_FALSE(Has(traces_.Take(), "WOMDone(), Unexpected error returned from waveOutWrite()\n"));
  ASSERT_EQ(w16_WaveTakes(0), 2u);
  const Bytes second = Take(1);
  const size_t replayedFrom = whole.size() - second.size();
  EXPECT_LE(replayedFrom, Take(0).size());
  EXPECT_TRUE(std::equal(second.begin(), second.end(), whole.begin() + static_cast<long>(replayedFrom)));
  EXPECT_EQ(engine.Queued(), 0);
}

TEST_F(Engine, ASoundPlaysAgainFromItsStartAfterItEnded) {
  root_.Write("LOOP.AU", AuFile(24, 6000, 2, 8000, 1, Ramp(6000)));
  CTovAudioPlayer &engine = NewEngine();
  ASSERT_TRUE(engine.Open("LOOP.AU"));
  // There is no Rewind between the passes: the engine itself goes back to the start when a sound
  // ends, unlike after a pause.
  for (int pass = 0; pass < 3; ++pass) {
    engine.Start();
    PlayToTheEnd();
  }
  EXPECT_EQ(notices_, 3u);
  ASSERT_EQ(w16_WaveTakes(0), 3u);
  for (DWORD take = 0; take < 3; ++take) EXPECT_EQ(Take(take), Converted("LOOP.AU", 1)) << take;
}

TEST_F(Engine, OpeningAnotherSoundReplacesTheReaderAndTheBuffers) {
  root_.Write("ONE.AU", AuFile(24, 5000, 2, 8000, 1, Ramp(5000)));
  root_.Write("TWO.AIF", AiffFile({Chunk("COMM", CommBody(2, 2500, 16, 11025)), Chunk("SSND", SsndBody(0, 0, Ramp(10000)))}));
  CTovAudioPlayer &engine = NewEngine();
  ASSERT_TRUE(engine.Open("ONE.AU"));
  engine.Start();
  PlayToTheEnd();
  EXPECT_EQ(Take(0), Converted("ONE.AU", 1));
  const DWORD blocksWhileOpen = w16_GlobalBlockCount();
  // The buffers outlive the end of a sound so that the next Start can use them again.
  EXPECT_EQ(blocksWhileOpen, blocksBefore_ + 6);  // three headers, three data blocks
  ASSERT_TRUE(engine.Open("TWO.AIF"));
  // Opening frees the old buffers, whose size belongs to the old format; new ones are made by the
  // next Start, not here.
  EXPECT_EQ(w16_GlobalBlockCount(), blocksBefore_);
  // 11025 / 8 gives 1378 whole frames of 4 bytes, doubled.
  EXPECT_EQ(engine.BufferSize(), 11024);
  // Opening while playing ends the sound before its buffers go.
  engine.Start();
  Play(100);
  ASSERT_TRUE(engine.Open("TWO.AIF"));
  EXPECT_FALSE(engine.IsPlaying());
  EXPECT_EQ(engine.Device(), 0);
  EXPECT_EQ(w16_GlobalBlockCount(), blocksBefore_);
  // The messages of the sound that was cut off are handled before the devices are replaced.
  w16h_Pump();
  ASSERT_TRUE(w16_SetWaveOutDevices(1, nullptr));  // a fresh recording
  // A sound that cannot be opened keeps the one there is.
  EXPECT_FALSE(engine.Open("NONE.AU"));
  EXPECT_EQ(boxes_.Take(), std::vector<std::string>{"Error|File Type Not Supported"});
  // Still plays TWO.AIF, because the failed Open touched neither the reader nor the format.
  engine.Start();
  PlayToTheEnd();
  ASSERT_EQ(w16_WaveTakes(0), 1u);
  EXPECT_EQ(Take(0), Converted("TWO.AIF", 2));
}

TEST_F(Engine, RewindWhilePlayingAccountsForEveryBufferAndPlaysFromTheStart) {
  root_.Write("R.AU", AuFile(24, 24000, 2, 8000, 1, Ramp(24000)));
  CTovAudioPlayer &engine = NewEngine();
  ASSERT_TRUE(engine.Open("R.AU"));
  engine.Start();
  Play(700);
  engine.Rewind();  // the returned buffers are drained and counted before the restart
  EXPECT_TRUE(engine.IsPlaying());
  // Exactly three: the buffers of the first run were counted out before three new ones were
  // written. Counted late, they would upset the number that decides when the sound has ended.
  EXPECT_EQ(engine.Queued(), 3);
  w16h_Pump();
  EXPECT_EQ(notices_, 1u);  // the stop's
  PlayToTheEnd();
  EXPECT_EQ(notices_, 2u);
  EXPECT_EQ(engine.Queued(), 0);
  ASSERT_EQ(w16_WaveTakes(0), 2u);
  // The second take is the whole sound, so Rewind goes to the start and not to where a resume
  // would continue.
  EXPECT_EQ(Take(1), Converted("R.AU", 1));
}

TEST_F(Engine, TheVolumeGoesToDeviceZeroOnlyWhilePlaying) {
  W16WaveOutDevice two[2] = {Device(0), Device(kOnly8)};
  ASSERT_TRUE(w16_SetWaveOutDevices(2, two));
  root_.Write("V.AU", AuFile(24, 24000, 2, 8000, 1, Ramp(24000)));
  CTovAudioPlayer &engine = NewEngine();
  ASSERT_TRUE(engine.Open("V.AU"));
  EXPECT_EQ(engine.DeviceNumber(), 1u);
  // With nothing playing the call does not reach the device at all, as the count below shows.
  engine.SetVolume(0x1111, 0x2222);
  EXPECT_EQ(WaveCalls(W16_WAVECALL_waveOutSetVolume), 0u);
  engine.Start();
  // The first value goes into the high word of the device's volume and the second into the low
  // word, giving 0x80004000.
  engine.SetVolume(0x8000, 0x4000);
  DWORD volume = 0;
  ASSERT_EQ(waveOutGetVolume(0, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0x80004000u);
  ASSERT_EQ(waveOutGetVolume(1, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0xFFFFFFFFu);
}

TEST_F(Engine, FailingWaveCallsAreTracedAndTheEngineCarriesOn) {
  root_.Write("F.AU", AuFile(24, 12000, 2, 8000, 1, Ramp(12000)));
  {
    CTovAudioPlayer &engine = NewEngine();
    ASSERT_TRUE(engine.Open("F.AU"));
    // Set after Open, because the probe's format queries also go through waveOutOpen and would use
    // up the failure.
    w16_FailWaveCall(W16_WAVECALL_waveOutOpen, 1, 0, MMSYSERR_ALLOCATED);
    engine.Start();
    EXPECT_FALSE(engine.IsPlaying());
    EXPECT_EQ(engine.Device(), 0);
    EXPECT_EQ(boxes_.Take(), std::vector<std::string>{"Error|No Sound Device Available"});
    EXPECT_TRUE(Has(traces_.Take(), "Unexpected error returned from waveOutOpen()\n"));
  }
  {
    // The second buffer cannot be prepared: what it had is freed.
    CTovAudioPlayer &engine = NewEngine();
    ASSERT_TRUE(engine.Open("F.AU"));
    // The 2 lets the first buffer through and fails the second, so Start gives up with one buffer
    // ready.
    w16_FailWaveCall(W16_WAVECALL_waveOutPrepareHeader, 2, 0, MMSYSERR_NOMEM);
    engine.Start();
    EXPECT_FALSE(engine.IsPlaying());
    EXPECT_TRUE(Has(traces_.Take(), "Unexpected error returned from waveOutPrepareHeader()\n"));
    // Stop after a failed start must do no harm, and must leave the engine able to start again.
    engine.Stop();
    w16h_Pump();
    // Now it prepares the missing buffers and plays.
    engine.Start();
    EXPECT_TRUE(engine.IsPlaying());
    PlayToTheEnd();
    // The failed start made two attempts and kept the first buffer, so the next start has only two
    // left to prepare.
    EXPECT_EQ(WaveCalls(W16_WAVECALL_waveOutPrepareHeader), 2u + 2u);  // the failed one is recorded too
  }
  {
    // A refill that cannot be written is counted as done, so the sound still ends.
    ASSERT_TRUE(w16_SetWaveOutDevices(1, nullptr));
    CTovAudioPlayer &engine = NewEngine();
    ASSERT_TRUE(engine.Open("F.AU"));
    engine.Start();
    // Set after Start, so the three first writes succeed and the first refill is the one refused.
    w16_FailWaveCall(W16_WAVECALL_waveOutWrite, 1, 0, MMSYSERR_NOMEM);
    traces_.Take();
    notices_ = 0;
    // The sound lasts 1.5 seconds. If the lost buffer were still counted as queued, no notice
    // would come and this would stop at the limit.
    PlayToTheEnd(5000);
    EXPECT_EQ(notices_, 1u);
    EXPECT_TRUE(Has(traces_.Take(), "WOMDone(), Unexpected error returned from waveOutWrite()\n"));
    EXPECT_EQ(engine.Queued(), 0);
  }
  {
    // The heap refuses the buffers.
    CTovAudioPlayer &engine = NewEngine();
    ASSERT_TRUE(engine.Open("F.AU"));
    // The engine needs six blocks, a header and a data block for each buffer, so it runs out
    // partway. TearDown's count shows that the blocks it did get are freed.
    w16_SetGlobalAllocBudget(3);
    engine.Start();
    // Lifts the limit at once, so that the failure stays within this one Start.
    w16_SetGlobalAllocBudget(-1);
    EXPECT_FALSE(engine.IsPlaying());
    EXPECT_TRUE(Has(traces_.Take(), "Unexpected error returned from waveOutPrepareHeader()\n"));
  }
}

// A player as a group holds it: its engine goes with it.
TEST_F(Engine, DeletingAPlayingEngineClosesItsDeviceAndFreesItsBuffers) {
  root_.Write("D.AU", AuFile(24, 24000, 2, 8000, 1, Ramp(24000)));
  GroupRegistry registry;
  ControlGroup *group = CreateGroup(&registry, "Song");
  AudioInstance member;
  group->Join(&member);
  auto *player = new CTovAuAiffPlayer("D.AU", group, window_, 32767, 32767);
  // The group owns the player from here on; the test must not delete it.
  group->SetPlayer(player);
  ASSERT_EQ(player->Play(), 1);
  // Long enough for the first buffer of 250 milliseconds to finish, so the sound is cut off with
  // buffers still at the device.
  Play(300);
  EXPECT_EQ(w16h_LiveWaveDevices(), 1u);
  group->Leave(&member);  // the last member: the group, its player and its sound go
  EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
  EXPECT_EQ(w16_GlobalBlockCount(), blocksBefore_);
  EXPECT_EQ(FindGroup(&registry, "song"), nullptr);
  // This test never sets engine_, so the window procedure leaves such messages to the default
  // handling and never looks at the headers they name.
  w16h_Pump();  // the device's last messages find no engine
}

}  // namespace
