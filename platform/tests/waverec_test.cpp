/*
 * Plays known bytes through the Win16 waveOut calls and checks that the recording, and the WAV
 * files saved from it, hold them again. A take runs from one open to its close and is a row of
 * pieces, each either a buffer's bytes or a gap with null data; takeBytes joins them into the
 * bytes a file should hold. Time moves on by play, so lengths and start ticks can be checked as
 * exact numbers, and a buffer needs enough of it to finish before its device is closed. The file
 * tests save into a temporary folder and let Python's wave module or ffprobe read the result.
 */
#include "wave_fixture.h"

#include "cvtest/needs.h"
#include "win16/debug.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened gives an empty string and no error, so the caller sees it as a
// failed comparison.
std::string contentsOf(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns what the command prints on standard output; callers add 2>&1 to get its errors as well.
// The exit status is dropped, and a failed popen gives an empty string, so a failure shows only in
// the text.
std::string run(const std::string &command) {
  std::string out;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

bool haveTool(const char *path) { return access(path, X_OK) == 0; }

// What Python's wave module reads of a file: its parameters line and frames.
struct PythonRead {
  std::string params;
  std::string frames;
};

// The script gets a second path, and the frames are read back from there, which keeps binary data
// out of the printed line. Because of 2>&1 a Python error lands in params and appears in the
// failing comparison. The paths stand in single quotes, so they must not contain one.
PythonRead readWithPython(const std::string &wav) {
  std::string raw = wav + ".frames";
  PythonRead r;
  r.params = run("/usr/bin/python3 '" CV_SOURCE_DIR "/platform/tests/wavread.py' '" + wav + "' '" + raw + "' 2>&1");
  r.frames = contentsOf(raw);
  std::filesystem::remove(raw);
  return r;
}

// 8-bit PCM is unsigned with its middle at 0x80, while 16-bit PCM is signed and rests at zero.
std::string silence(DWORD bytes, WORD bits) { return std::string(bytes, bits == 8 ? '\x80' : '\0'); }

class WaveRecording : public WaveTest {
 public:
  void SetUp() override {
    WaveTest::SetUp();
    // An array and not a pointer to a literal, since mkdtemp writes the final name over the X
    // characters.
    char tmpl[] = "/tmp/cvwaveXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    WaveTest::TearDown();
  }

  // Plays `bytes` of sound at once on an opened device and waits for it.
  std::string playOne(HWAVEOUT h, DWORD bytes, DWORD millis) {
    // The buffer has to be done within `millis`; time beyond its length is recorded as a gap if it
    // amounts to a whole frame. For 2205 bytes at 22050 bytes a second, 100 ms is exactly enough
    // and leaves no gap.
    WAVEHDR *hdr = written(h, bytes);
    play(millis);
    EXPECT_NE(hdr->dwFlags & WHDR_DONE, 0u);
    return std::string(hdr->lpData, bytes);
  }

  // A take's bytes as a WAV file holds them: its pieces, gaps as silence.
  static std::string takeBytes(UINT device, DWORD take) {
    W16WaveTake t;
    EXPECT_TRUE(w16_WaveTake(device, take, &t));
    std::string out;
    for (DWORD i = 0; i < t.pieces; ++i) {
      W16WavePiece p;
      EXPECT_TRUE(w16_WavePiece(device, take, i, &p));
      // A gap carries a length but no bytes, so its silence is made here to suit the take's sample
      // size.
      out += p.data != nullptr ? std::string(reinterpret_cast<const char *>(p.data), p.bytes)
                               : silence(p.bytes, t.format.wBitsPerSample);
    }
    return out;
  }

  std::string dir_;
};

// 11025 Hz 16-bit stereo: 44.1 bytes a millisecond, frames of 4 bytes.
TEST_F(WaveRecording, TheRecordingHoldsWhatWasWrittenInOrderWithGapsWhereStarved) {
  const PCMWAVEFORMAT f = pcm(11025, 2, 16);
  HWAVEOUT h = openTold(0, f, CALLBACK_NULL);
  play(10);
  WAVEHDR *a = written(h, 4410);  // 10 to 110
  play(140);
  WAVEHDR *b = written(h, 1764);  // 150 to 190
  WAVEHDR *c = written(h, 1000);  // 190 on, paused at 200 for 120 ms: to 332.7
  // The clock goes from 150 to 200, where c has played 10 of its 22.7 ms. The remaining 12.7 ms
  // follow the restart at 320, which gives the end at 332.7.
  play(50);
  ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
  play(120);
  ASSERT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
  play(100);
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);

  struct Expected {
    DWORD startTick;
    DWORD bytes;
    const WAVEHDR *buffer;  // null for a gap
  };
  // The pause adds no piece: c stays whole and the next gap starts where its sound ends. That last
  // gap lasts 87.3 ms or 3851 bytes, cut to 962 whole frames, which are 3848 bytes. The gap from
  // 110 to 150 is 40 ms, exactly 1764 bytes.
  const Expected expected[] = {
      {0, 440, nullptr},    // 441 bytes starved, whole frames only
      {10, 4410, a},
      {110, 1764, nullptr},
      {150, 1764, b},
      {190, 1000, c},
      {332, 3848, nullptr},  // from 332.7 to the close at 420
  };
  ASSERT_EQ(w16_WaveTakes(0), 1u);
  W16WaveTake t;
  ASSERT_TRUE(w16_WaveTake(0, 0, &t));
  EXPECT_EQ(std::memcmp(&t.format, &f, sizeof f), 0);
  EXPECT_EQ(t.openTick, 0u);
  EXPECT_EQ(t.closeTick, 420u);
  EXPECT_FALSE(t.open);
  ASSERT_EQ(t.pieces, std::size(expected));
  for (DWORD i = 0; i < t.pieces; ++i) {
    SCOPED_TRACE(i);
    W16WavePiece p;
    ASSERT_TRUE(w16_WavePiece(0, 0, i, &p));
    EXPECT_EQ(p.startTick, expected[i].startTick);
    EXPECT_EQ(p.bytes, expected[i].bytes);
    if (expected[i].buffer == nullptr) {
      EXPECT_EQ(p.data, nullptr);
    } else {
      ASSERT_NE(p.data, nullptr);
      EXPECT_EQ(std::memcmp(p.data, expected[i].buffer->lpData, p.bytes), 0);
      EXPECT_NE(static_cast<const void *>(p.data), expected[i].buffer->lpData);  // a copy
    }
  }
  // Indexes start at zero, so the number of pieces is the first index that must be refused, and
  // take 1 does not exist after a single open.
  W16WavePiece p;
  EXPECT_FALSE(w16_WavePiece(0, 0, t.pieces, &p));
  EXPECT_FALSE(w16_WavePiece(0, 1, 0, &p));
  EXPECT_FALSE(w16_WaveTake(0, 1, &t));
}

TEST_F(WaveRecording, EachOpenIsATakeAndEmptyingKeepsOnlyTheOpenOne) {
  HWAVEOUT h = openTold(0, pcm(22050, 1, 8), CALLBACK_NULL);
  std::string first = playOne(h, 2205, 100);
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  play(1000);  // closed: in no take
  h = openTold(0, pcm(44100, 2, 16), CALLBACK_NULL);
  std::string second = playOne(h, 1764, 10);
  ASSERT_EQ(w16_WaveTakes(0), 2u);
  EXPECT_EQ(takeBytes(0, 0), first);
  EXPECT_EQ(takeBytes(0, 1), second);
  W16WaveTake t;
  ASSERT_TRUE(w16_WaveTake(0, 1, &t));
  // 100 ms of the first take and 1000 ms closed; ticks go on counting across takes.
  EXPECT_EQ(t.openTick, 1100u);
  EXPECT_TRUE(t.open);
  EXPECT_EQ(t.format.wf.nSamplesPerSec, 44100u);

  // The closed take goes and the open one becomes take 0, losing its pieces but staying open, so
  // later sound still has a place to go.
  w16_ClearWaveRecording(0);
  ASSERT_EQ(w16_WaveTakes(0), 1u);
  ASSERT_TRUE(w16_WaveTake(0, 0, &t));
  EXPECT_TRUE(t.open);
  EXPECT_EQ(t.pieces, 0u);
  // One millisecond is 176.4 bytes at this format. The 0.4 byte left over is less than a 4-byte
  // frame, so no gap piece follows and the take equals the buffer alone.
  std::string third = playOne(h, 176, 1);
  EXPECT_EQ(takeBytes(0, 0), third);
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  w16_ClearWaveRecording(0);
  EXPECT_EQ(w16_WaveTakes(0), 0u);
  w16_ClearWaveRecording(9);  // no such device: nothing to do
  EXPECT_EQ(w16_WaveTakes(9), 0u);
  EXPECT_FALSE(w16_WaveTake(9, 0, &t));
}

struct FileCase {
  PCMWAVEFORMAT format;
  DWORD firstBytes;  // the first buffer; an odd length for 8-bit mono pads the file
  // Time played on after the first buffer, which ends up as silence before the second.
  DWORD gapMillis;
  DWORD secondBytes;
};

TEST_F(WaveRecording, WavFilesReadBackWithPythonsWaveModule) {
  CVTEST_NEEDS(haveTool("/usr/bin/python3"), "python3");
  const FileCase cases[] = {
      {pcm(11025, 1, 8), 1001, 20, 500},
      {pcm(22050, 2, 8), 2000, 10, 882},
      {pcm(44100, 2, 16), 8820, 5, 4000},
      {pcm(8000, 1, 16), 1600, 50, 320},
      {pcm(22050, 1, 16), 4410, 0, 4410},
  };
  for (const FileCase &c : cases) {
    const WORD bits = c.format.wBitsPerSample, channels = c.format.wf.nChannels;
    const DWORD rate = c.format.wf.nSamplesPerSec;
    SCOPED_TRACE(std::to_string(rate) + " Hz " + std::to_string(bits) + "-bit " + std::to_string(channels));
    ASSERT_TRUE(w16_SetWaveOutDevices(1, nullptr));  // an empty recording
    HWAVEOUT h = openTold(0, c.format, CALLBACK_NULL);
    DWORD byteRate = c.format.wf.nAvgBytesPerSec;
    // The division rounds down, so one millisecond is added to let the buffer finish: 1001 bytes
    // at 11025 a second take 90.8 ms, computed as 90 and played as 91, plus the gap of 20.
    std::string expected = playOne(h, c.firstBytes, c.firstBytes * 1000 / byteRate + 1 + c.gapMillis);
    expected += playOne(h, c.secondBytes, c.secondBytes * 1000 / byteRate + 1);
    ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    std::string recorded = takeBytes(0, 0);
    // Starved time shows as silence between the two buffers and after them.
    ASSERT_GE(recorded.size(), expected.size());
    // Only the first buffer has a known place in the take; where the second starts depends on how
    // the silence was rounded to frames. The saved file is compared with the whole take further
    // down.
    EXPECT_EQ(recorded.substr(0, c.firstBytes), expected.substr(0, c.firstBytes));

    std::string path = dir_ + "/sound.wav";
    ASSERT_EQ(w16_SaveWaveRecording(0, path.c_str()), 1);
    PythonRead r = readWithPython(path);
    const DWORD frames = static_cast<DWORD>(recorded.size() / c.format.wf.nBlockAlign);
    EXPECT_EQ(r.params, std::to_string(channels) + " " + std::to_string(bits / 8) + " " + std::to_string(rate) + " " +
                            std::to_string(frames) + " NONE\n");
    EXPECT_EQ(r.frames, recorded.substr(0, frames * c.format.wf.nBlockAlign));
    std::string file = contentsOf(path);
    // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the fmt chunk and 8 for the data
    // chunk's head. RIFF chunks are padded to an even length, so an odd number of sound bytes adds
    // one more byte that is not a frame.
    EXPECT_EQ(file.size(), 44 + recorded.size() + (recorded.size() & 1));
    EXPECT_EQ(file.substr(44, recorded.size()), recorded);
  }
}

TEST_F(WaveRecording, AFormatChangeStartsAFileWithANumberedName) {
  CVTEST_NEEDS(haveTool("/usr/bin/python3"), "python3");
  const PCMWAVEFORMAT low = pcm(11025, 1, 8), high = pcm(44100, 2, 16);
  std::vector<std::string> takes;
  for (const PCMWAVEFORMAT *f : {&low, &low, &high, &low}) {
    HWAVEOUT h = openTold(0, *f, CALLBACK_NULL);
    // For the low format this is 1102 bytes, and the half byte left of the 100 ms is too short for
    // a gap. Each take is therefore exactly its buffer, and the files can be compared with plain
    // joined strings.
    takes.push_back(playOne(h, f->wf.nAvgBytesPerSec / 10, 100));  // 100 ms each
    ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    play(50);
  }
  // The number goes before the extension, or at the end if there is none. The dot in "in.dir"
  // belongs to the folder and must not be taken for an extension.
  const struct {
    std::string given;
    std::vector<std::string> written;
  } paths[] = {
      {"out.wav", {"out.wav", "out-2.wav", "out-3.wav"}},
      {"plain", {"plain", "plain-2", "plain-3"}},
      {"in.dir/take", {"in.dir/take", "in.dir/take-2", "in.dir/take-3"}},
  };
  std::filesystem::create_directory(dir_ + "/in.dir");
  for (const auto &p : paths) {
    SCOPED_TRACE(p.given);
    // The result is the number of files: the two low takes in a row share the first, and each
    // later change of format opens another. Saving leaves the recording as it was, so the same
    // takes can be saved again under the next name.
    ASSERT_EQ(w16_SaveWaveRecording(0, (dir_ + "/" + p.given).c_str()), 3);
    const std::string contents[] = {takes[0] + takes[1], takes[2], takes[3]};
    const PCMWAVEFORMAT *formats[] = {&low, &high, &low};
    for (size_t i = 0; i < 3; ++i) {
      PythonRead r = readWithPython(dir_ + "/" + p.written[i]);
      const PCMWAVEFORMAT &f = *formats[i];
      EXPECT_EQ(r.params, std::to_string(f.wf.nChannels) + " " + std::to_string(f.wBitsPerSample / 8) + " " +
                              std::to_string(f.wf.nSamplesPerSec) + " " +
                              std::to_string(contents[i].size() / f.wf.nBlockAlign) + " NONE\n")
          << i;
      EXPECT_EQ(r.frames, contents[i]) << i;
    }
  }
}

TEST_F(WaveRecording, FfprobeReadsTheFilesAsPcmOfTheirDuration) {
  CVTEST_NEEDS(haveTool("/usr/bin/ffprobe"), "ffprobe");
  const struct {
    PCMWAVEFORMAT format;
    const char *codec;
  } cases[] = {{pcm(22050, 1, 8), "pcm_u8"}, {pcm(44100, 2, 16), "pcm_s16le"}, {pcm(8000, 2, 8), "pcm_u8"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.codec);
    ASSERT_TRUE(w16_SetWaveOutDevices(1, nullptr));
    HWAVEOUT h = openTold(0, c.format, CALLBACK_NULL);
    // 1.5 s of sound in three buffers, with no gap between them.
    DWORD half = c.format.wf.nAvgBytesPerSec / 2;
    for (int i = 0; i < 3; ++i) written(h, half);
    // Three half seconds fill this time exactly, so no starved silence lengthens the file.
    play(1500);
    ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    std::string path = dir_ + "/probe.wav";
    ASSERT_EQ(w16_SaveWaveRecording(0, path.c_str()), 1);
    std::string probe = run("/usr/bin/ffprobe -v error -show_entries "
                            "stream=codec_name,sample_rate,channels,bits_per_sample,duration_ts,duration "
                            "-of default=noprint_wrappers=1 '" + path + "' 2>&1");
    const DWORD rate = c.format.wf.nSamplesPerSec;
    // The whole output is compared, so a warning merged in by 2>&1 fails the test too. The
    // duration_ts value counts sample frames: 1.5 s at 22050 Hz is 33075.
    EXPECT_EQ(probe, std::string("codec_name=") + c.codec + "\nsample_rate=" + std::to_string(rate) +
                         "\nchannels=" + std::to_string(c.format.wf.nChannels) + "\nbits_per_sample=" +
                         std::to_string(c.format.wBitsPerSample) + "\nduration_ts=" + std::to_string(rate * 3 / 2) +
                         "\nduration=1.500000\n");
  }
}

std::string g_debug;
// Appends, so a message that arrives in parts is still whole, and the text must be cleared before
// the next message is checked.
void catchDebug(const char *text, void *) { g_debug += text; }

TEST_F(WaveRecording, AFileThatCannotBeWrittenSaysWhyAndNothingRecordedWritesNone) {
  std::string path = dir_ + "/never.wav";
  // Zero means there was nothing to save and no file was made; a failure is -1 and comes with a
  // debug message.
  EXPECT_EQ(w16_SaveWaveRecording(0, path.c_str()), 0);  // no take yet
  EXPECT_EQ(w16_SaveWaveRecording(5, path.c_str()), 0);  // no such device
  EXPECT_FALSE(std::filesystem::exists(path));

  HWAVEOUT h = openTold(0, pcm(22050, 1, 8), CALLBACK_NULL);
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);  // a take without sound: an empty file
  ASSERT_EQ(w16_SaveWaveRecording(0, path.c_str()), 1);
  EXPECT_EQ(contentsOf(path).size(), 44u);

  w16_SetDebugSink(catchDebug, nullptr);
  std::string missing = dir_ + "/no/such/folder.wav";
  EXPECT_EQ(w16_SaveWaveRecording(0, missing.c_str()), -1);
  EXPECT_EQ(g_debug, "w16_SaveWaveRecording: cannot write " + missing + ": No such file or directory\n");
  g_debug.clear();
  EXPECT_EQ(w16_SaveWaveRecording(0, nullptr), -1);
  EXPECT_EQ(g_debug, "w16_SaveWaveRecording: no file name\n");
  // Takes the sink out again, so that debug text from later tests does not pile up in g_debug.
  w16_SetDebugSink(nullptr, nullptr);
}

// The stream of bytes the long test plays: each byte follows from its place.
BYTE streamByte(uint64_t at) { return static_cast<BYTE>((at * 2654435761ULL) >> 13); }

TEST_F(WaveRecording, ThreeMinutesRefilledAtInterruptTimeRecordWholeAndReadBack) {
  CVTEST_NEEDS(haveTool("/usr/bin/python3"), "python3");
  const PCMWAVEFORMAT f = pcm(44100, 2, 16);
  const uint64_t total = 180ULL * f.wf.nAvgBytesPerSec;  // 31,752,000 bytes
  const DWORD bytes = 8820;                              // 50 ms a buffer
  // Counts bytes handed out over all buffers, and so gives each buffer its place in the stream.
  // The check at the end can then compute every byte again without keeping a copy of the sound.
  uint64_t filled = 0;
  auto fill = [&](WAVEHDR *hdr) {
    for (DWORD i = 0; i < bytes; ++i) hdr->lpData[i] = static_cast<char>(streamByte(filled + i));
    filled += bytes;
  };
  HWAVEOUT h = openTold(0, f, CALLBACK_FUNCTION);
  // The message carries the header's address in a DWORD, so the header must lie where 32 bits can
  // reach it. The same header is filled again and queued from inside the callback.
  onCall_[WOM_DONE] = [&](DWORD header) {
    WAVEHDR *hdr = reinterpret_cast<WAVEHDR *>(static_cast<uintptr_t>(header));
    // The equality works because the total is exactly 3600 buffers of 8820 bytes. With a size that
    // does not divide it, `filled` would step over the total and the refilling would never stop.
    if (filled == total) return;
    fill(hdr);
    EXPECT_EQ(waveOutWrite(h, hdr, sizeof *hdr), MMSYSERR_NOERROR);
  };
  std::vector<WAVEHDR *> ring;
  // Four buffers keep up to 200 ms queued, so when one ends the next is already waiting and no gap
  // falls between them.
  for (int i = 0; i < 4; ++i) {
    ring.push_back(prepared(h, bytes));
    fill(ring.back());
    ASSERT_EQ(waveOutWrite(h, ring.back(), sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  // The count starts after the first writes and must still be zero after playing: refilling from
  // the callback may not add to it.
  w16_ClearInterruptCalls();
  play(180 * 1000 + 20, 10);
  // A header still in the queue cannot be unprepared, so this also shows that the whole ring has
  // drained.
  for (WAVEHDR *hdr : ring) ASSERT_EQ(waveOutUnprepareHeader(h, hdr, sizeof *hdr), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  EXPECT_EQ(w16_InterruptCallCount(), 0u);

  W16WaveTake t;
  ASSERT_TRUE(w16_WaveTake(0, 0, &t));
  EXPECT_EQ(t.pieces, 3600u + 1);  // every buffer, and the starved 20 ms at the end
  W16WavePiece last;
  ASSERT_TRUE(w16_WavePiece(0, 0, t.pieces - 1, &last));
  EXPECT_EQ(last.data, nullptr);
  EXPECT_EQ(last.startTick, 180000u);

  std::string path = dir_ + "/long.wav";
  ASSERT_EQ(w16_SaveWaveRecording(0, path.c_str()), 1);
  PythonRead r = readWithPython(path);
  // The 20 ms tail counts in the file's length too; a frame here is 4 bytes.
  const uint64_t frames = (total + last.bytes) / 4;
  EXPECT_EQ(r.params, "2 2 44100 " + std::to_string(frames) + " NONE\n");
  ASSERT_EQ(r.frames.size(), total + last.bytes);
  // Mismatches are added up and checked once, since a check for each of some 31 million bytes
  // would be slow and could flood the output.
  uint64_t wrong = 0;
  for (uint64_t i = 0; i < total; ++i) wrong += static_cast<BYTE>(r.frames[i]) != streamByte(i);
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(r.frames.substr(total), std::string(last.bytes, '\0'));
}

}  // namespace
