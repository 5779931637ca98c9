/*
 * Drives MCI devices through mciSendCommand and checks what a program would see: return codes,
 * status values, and MM_MCINOTIFY messages with their ticks. A test writes a media file to the
 * fixture's drive C:, opens a device on it, plays, and moves the clock with run(), which also
 * retrieves the notices into notices_. Sequencer files play for a length set by
 * w16_SetMciMediaLength, or for one second by default, whereas waveaudio reads a real WAVE file
 * and sends its samples to the wave device, whose recording is then compared. Tests must close
 * their devices before TearDown, which expects none alive.
 */
#include "dosroot_fixture.h"

#include "cvtest/needs.h"
#include "cvtest/command.h"
#include "win16/clock.h"
#include "win16/harness.h"
#include "win16/mci.h"
#include "win16/message.h"
#include "win16/mmwave.h"
#include "win16/waverec.h"
#include "win16/window.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Low byte first, as RIFF stores numbers: 8000 is 0x1F40 and becomes 40 1F 00 00.
std::string le32(DWORD v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
std::string le16(WORD v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }

// A RIFF WAVE file of PCM samples; riffExtra and dataExtra add to the
// sizes the header claims.
std::string wavFile(DWORD rate, WORD channels, WORD bits, const std::string &data, DWORD riffExtra = 0,
                    DWORD dataExtra = 0) {
  // The bytes of one frame across the channels: 2 channels of 16 bits make 4.
  WORD align = static_cast<WORD>(channels * bits / 8);
  std::string fmt = le16(1) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
  // The fmt chunk holds 16 bytes, so in the finished file the data chunk starts at offset 36 and
  // the samples at 44.
  std::string body = "WAVEfmt " + le32(16) + fmt + "data" + le32(static_cast<DWORD>(data.size()) + dataExtra) + data;
  return "RIFF" + le32(static_cast<DWORD>(body.size()) + riffExtra) + body;
}

std::string samples(DWORD bytes) {
  std::string s(bytes, '\0');
  // i * 7 alone repeats after 256 bytes; adding i >> 8 shifts each block, so byte 0 is 0 and byte
  // 256 is 1. A slice taken 256 bytes off would therefore not compare equal.
  for (DWORD i = 0; i < bytes; ++i) s[i] = static_cast<char>(i * 7 + (i >> 8));
  return s;
}

class Mci : public DosRootTest {
 public:
  void SetUp() override {
    DosRootTest::SetUp();
    ASSERT_TRUE(w16h_Begin(24));
    w16_ResetMciSettings();
    ASSERT_TRUE(w16_SetWaveOutDevices(1, nullptr));  // the one device of the start, its recording empty
    w16_ClearWaveCalls();
    // windowProc is static and reaches the running test's notice list through this pointer.
    self_ = this;
    WNDCLASS wc{};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = 1;
    wc.lpszClassName = "MciSink";
    ASSERT_NE(RegisterClass(&wc), 0);
    sink_ = CreateWindow("MciSink", "", 0, 0, 0, 10, 10, 0, 0, 1, nullptr);
    ASSERT_NE(sink_, 0);
  }
  void TearDown() override {
    // The window goes before its class, which can't be unregistered while a window uses it. The
    // device counts then fail a test that left something open.
    DestroyWindow(sink_);
    w16h_Pump();
    UnregisterClass("MciSink", 1);
    EXPECT_EQ(w16h_LiveMciDevices(), 0u);
    EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
    self_ = nullptr;
    DosRootTest::TearDown();
  }

  MCIDEVICEID open(const char *type, const char *element, MCIERROR expect = 0) {
    // The block starts as zeros, and the id that the command stores in it is returned. The result
    // is checked here against expect, so callers needn't do it.
    MCI_OPEN_PARMS p{};
    p.lpstrDeviceType = type;
    p.lpstrElementName = element;
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, address(&p)), expect) << type << " " << element;
    return p.wDeviceID;
  }
  MCIERROR play(MCIDEVICEID id, DWORD flags, DWORD from = 0, DWORD to = 0) {
    // from and to are put in the block each time but count only with MCI_FROM and MCI_TO in flags.
    // With MCI_NOTIFY the notice goes to sink_.
    MCI_PLAY_PARMS p{sink_, from, to};
    return mciSendCommand(id, MCI_PLAY, flags, address(&p));
  }
  MCIERROR simple(MCIDEVICEID id, UINT message, DWORD flags = 0) {
    MCI_GENERIC_PARMS p{sink_};
    return mciSendCommand(id, message, flags, address(&p));
  }
  DWORD status(MCIDEVICEID id, DWORD item, MCIERROR expect = 0) {
    MCI_STATUS_PARMS p{};
    p.dwItem = item;
    EXPECT_EQ(mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, address(&p)), expect);
    return p.dwReturn;
  }
  // Moves the clock a millisecond at a time, retrieving after each.
  void run(DWORD millis) {
    // Steps of one millisecond let the tests compare the tick of a notice exactly.
    for (DWORD t = 0; t < millis; ++t) {
      w16h_Advance(1);
      w16h_Pump();
    }
  }
  std::vector<std::string> notices() {
    std::vector<std::string> out;
    // The swap empties the list, so a later call returns just what came since.
    out.swap(notices_);
    return out;
  }
  static DWORD address(const void *p) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); }

  HWND sink_ = 0;

 private:
  static LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_MCINOTIFY) {
      const char *how = wParam == MCI_NOTIFY_SUCCESSFUL   ? "ok"
                        : wParam == MCI_NOTIFY_SUPERSEDED ? "superseded"
                        : wParam == MCI_NOTIFY_ABORTED    ? "aborted"
                                                          : "?";
      // Gives, say, "ok:1@2500": how the play ended, the device id from lParam, and the tick of
      // the message.
      self_->notices_.push_back(std::string(how) + ":" + std::to_string(lParam) + "@" + std::to_string(GetMessageTime()));
      return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  static Mci *self_;
  std::vector<std::string> notices_;
};
Mci *Mci::self_ = nullptr;

TEST_F(Mci, TheSequencerTakesItsPortAndTimeFormatAndPlaysForTheLengthSet) {
  hostFile("SONG.MID", "MThd");
  // The length is set under a lower-case path and found for C:\SONG.MID, so case doesn't count.
  w16_SetMciMediaLength("c:\\song.mid", 2500);
  DWORD t0 = GetTickCount();
  MCIDEVICEID id = open("sequencer", "C:\\SONG.MID");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(w16h_LiveMciDevices(), 1u);
  MCI_SEQ_SET_PARMS port{};
  port.dwPort = MCI_SEQ_MAPPER;
  EXPECT_EQ(mciSendCommand(id, MCI_SET, MCI_SEQ_SET_PORT, address(&port)), 0u);
  MCI_SET_PARMS ms{0, MCI_FORMAT_MILLISECONDS, 0};
  EXPECT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, address(&ms)), 0u);
  EXPECT_EQ(status(id, MCI_SEQ_STATUS_PORT), MCI_SEQ_MAPPER);
  EXPECT_EQ(status(id, MCI_STATUS_LENGTH), 2500u);
  EXPECT_EQ(play(id, MCI_NOTIFY), 0u);
  run(1000);
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), 1000u);
  EXPECT_EQ(status(id, MCI_STATUS_MODE), static_cast<DWORD>(MCI_MODE_PLAY));
  // Runs to 3000, past the end: the notice carries t0 + 2500, and the position stays at 2500.
  run(2000);
  EXPECT_EQ(notices(), (std::vector<std::string>{"ok:" + std::to_string(id) + "@" + std::to_string(t0 + 2500)}));
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), 2500u);
  EXPECT_EQ(status(id, MCI_STATUS_MODE), static_cast<DWORD>(MCI_MODE_STOP));
  EXPECT_EQ(simple(id, MCI_CLOSE), 0u);

  std::vector<std::string> names;
  // The log holds status queries as well as commands that act, in the order sent, so adding a
  // status call above changes the expected list.
  for (DWORD i = 0; i < w16_MciCommandCount(); ++i) {
    W16MciCommandRecord r;
    ASSERT_TRUE(w16_MciCommand(i, &r));
    names.push_back(std::string(w16_MciCommandName(r.message)) + "/" + std::to_string(r.device));
  }
  std::string d = std::to_string(id);
  EXPECT_EQ(names, (std::vector<std::string>{"MCI_OPEN/" + d, "MCI_SET/" + d, "MCI_SET/" + d, "MCI_STATUS/" + d,
                                             "MCI_STATUS/" + d, "MCI_PLAY/" + d, "MCI_STATUS/" + d, "MCI_STATUS/" + d,
                                             "MCI_STATUS/" + d, "MCI_STATUS/" + d, "MCI_CLOSE/" + d}));
}

TEST_F(Mci, NoticesEndSupersededAbortedOrOnTimeAfterAPause) {
  hostFile("A.LA", "LA");  // a SonivelFile element of the default second
  struct Case {
    const char *what;
    std::function<void(Mci &, MCIDEVICEID)> after300;
    std::vector<std::string> expect;  // the notices, ticks from the first play
  };
  // Each case acts 300 ms into a play of 1000 ms. A second play goes on from 300 and needs 700
  // more, so it too ends at 1000; a pause of 200 moves the end to 300 + 200 + 700 = 1200.
  std::vector<Case> cases = {
      {"plays out", [](Mci &, MCIDEVICEID) {}, {"ok@1000"}},
      {"a play with notice supersedes", [](Mci &m, MCIDEVICEID id) { m.play(id, MCI_NOTIFY); },
       {"superseded@300", "ok@1000"}},
      {"a play without notice aborts", [](Mci &m, MCIDEVICEID id) { m.play(id, 0); }, {"aborted@300"}},
      {"stop aborts", [](Mci &m, MCIDEVICEID id) { m.simple(id, MCI_STOP); }, {"aborted@300"}},
      {"seek aborts",
       [](Mci &, MCIDEVICEID id) {
         MCI_SEEK_PARMS p{0, 0};
         mciSendCommand(id, MCI_SEEK, MCI_SEEK_TO_START, address(&p));
       },
       {"aborted@300"}},
      {"a pause of 200 ms moves the end",
       [](Mci &m, MCIDEVICEID id) {
         m.simple(id, MCI_PAUSE);
         EXPECT_EQ(m.status(id, MCI_STATUS_MODE), static_cast<DWORD>(MCI_MODE_PAUSE));
         m.run(200);
         EXPECT_EQ(m.status(id, MCI_STATUS_POSITION), 300u);
         m.simple(id, MCI_RESUME);
       },
       {"ok@1200"}},
  };
  for (const Case &c : cases) {
    MCIDEVICEID id = open("SonivelFile", "C:\\A.LA");
    DWORD t0 = GetTickCount();
    ASSERT_EQ(play(id, MCI_NOTIFY), 0u);
    run(300);
    c.after300(*this, id);
    // Reaches past the latest end, so a stray second notice would show up.
    run(1500);
    std::vector<std::string> got;
    for (const std::string &n : notices()) {
      // Cuts out the device id and counts the tick from t0: "ok:1@1500" with t0 at 500 becomes
      // "ok@1000".
      size_t colon = n.find(':'), at = n.find('@');
      got.push_back(n.substr(0, colon) + "@" + std::to_string(std::stoul(n.substr(at + 1)) - t0));
    }
    EXPECT_EQ(got, c.expect) << c.what;
    EXPECT_EQ(simple(id, MCI_CLOSE), 0u);
  }
}

TEST_F(Mci, FromAndToBoundAPlayAndCloseAbortsItsNotice) {
  hostFile("B.MID", "");
  w16_SetMciMediaLength("C:\\B.MID", 10000);
  MCIDEVICEID id = open("sequencer", "C:\\B.MID");
  DWORD t0 = GetTickCount();
  ASSERT_EQ(play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, 5000, 8000), 0u);
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), 5000u);
  // 8000 - 5000 is 3000 ms of play, and the other 100 run past its end.
  run(3100);
  EXPECT_EQ(notices(), (std::vector<std::string>{"ok:" + std::to_string(id) + "@" + std::to_string(t0 + 3000)}));
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), 8000u);
  W16MciCommandRecord r;
  // Record 0 is the open, so 1 is the play.
  ASSERT_TRUE(w16_MciCommand(1, &r));
  EXPECT_EQ(r.message, MCI_PLAY);
  EXPECT_EQ(r.flags, MCI_NOTIFY | MCI_FROM | MCI_TO);
  EXPECT_EQ(r.from, 5000u);
  EXPECT_EQ(r.to, 8000u);
  EXPECT_EQ(r.tick, t0);

  // From the position a play left, on to the end; a close aborts it.
  ASSERT_EQ(play(id, MCI_NOTIFY), 0u);
  run(10);
  EXPECT_EQ(simple(id, MCI_CLOSE), 0u);
  // The abort notice comes through the queue and needs a pump to arrive.
  w16h_Pump();
  EXPECT_EQ(notices().size(), 1u);
  EXPECT_EQ(w16h_LiveMciDevices(), 0u);
}

TEST_F(Mci, ErrorsAnswerTheirCodesAndTextsAndAreLogged) {
  hostFile("S.MID", "x");
  hostFile("T.WAV", wavFile(8000, 1, 8, samples(800)));
  MCIDEVICEID seq = open("sequencer", "C:\\S.MID");
  MCIDEVICEID wav = open("waveaudio", "C:\\T.WAV");
  MCI_SET_PARMS frames{0, MCI_FORMAT_FRAMES, 0};
  MCI_SEQ_SET_PARMS port{};
  port.dwPort = 7;
  struct Case {
    const char *what;
    MCIERROR got;
    MCIERROR expect;
  };
  MCI_OPEN_PARMS noElement{};
  noElement.lpstrDeviceType = "sequencer";
  // The commands run while this array is filled, in the order of the rows; the loop below just
  // compares. open() and status() check their results themselves, so those rows repeat the
  // expected value. 1001 is past the end because a file with no length set lasts 1000 ms.
  Case cases[] = {
      {"unknown type", [&] { return open("cdaudio", "C:\\S.MID", MCIERR_INVALID_DEVICE_NAME), MCIERROR{MCIERR_INVALID_DEVICE_NAME}; }(),
       MCIERR_INVALID_DEVICE_NAME},
      {"no element", mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, address(&noElement)), MCIERR_MISSING_PARAMETER},
      {"no block", mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, 0), MCIERR_NULL_PARAMETER_BLOCK},
      {"unknown device", simple(99, MCI_STOP), MCIERR_INVALID_DEVICE_ID},
      {"frames", mciSendCommand(seq, MCI_SET, MCI_SET_TIME_FORMAT, address(&frames)), MCIERR_BAD_TIME_FORMAT},
      {"no such port", mciSendCommand(seq, MCI_SET, MCI_SEQ_SET_PORT, address(&port)), MCIERR_SEQ_PORT_NONEXISTENT},
      {"port of a wave device", [&] { return status(wav, MCI_SEQ_STATUS_PORT, MCIERR_UNSUPPORTED_FUNCTION), MCIERROR{MCIERR_UNSUPPORTED_FUNCTION}; }(),
       MCIERR_UNSUPPORTED_FUNCTION},
      {"past the end", play(seq, MCI_FROM, 1001), MCIERR_OUTOFRANGE},
      {"unknown command", simple(seq, 0x0899), MCIERR_UNRECOGNIZED_COMMAND},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.expect) << c.what;
  open("sequencer", "C:\\NONE.MID", MCIERR_FILE_NOT_FOUND);
  // The refused opens left no device behind: seq and wav are the two.
  EXPECT_EQ(w16h_LiveMciDevices(), 2u);

  char text[256];
  EXPECT_TRUE(mciGetErrorString(MCIERR_FILE_NOT_FOUND, text, sizeof text));
  EXPECT_STREQ(text, "Cannot find the specified file. Make sure the path and filename are correct.");
  // Room for 11 means ten characters and a terminator.
  EXPECT_TRUE(mciGetErrorString(MCIERR_INVALID_DEVICE_NAME, text, 11));
  EXPECT_STREQ(text, "The specif");
  // An unknown code answers FALSE but still fills in a text.
  EXPECT_FALSE(mciGetErrorString(12345, text, sizeof text));
  EXPECT_STREQ(text, "Unknown error");

  // Injected failures: the second open fails, and then every other one.
  w16_ClearMciCommands();
  // Counting starts here, not at the opens above, so of the next four the second and fourth fail.
  w16_FailMciCommand(MCI_OPEN, 2, 2, MCIERR_CANNOT_LOAD_DRIVER);
  std::vector<MCIERROR> results;
  std::vector<MCIDEVICEID> opened;
  for (int i = 0; i < 4; ++i) {
    MCI_OPEN_PARMS p{};
    p.lpstrDeviceType = "sequencer";
    p.lpstrElementName = "C:\\S.MID";
    results.push_back(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, address(&p)));
    if (results.back() == 0) opened.push_back(p.wDeviceID);
  }
  EXPECT_EQ(results, (std::vector<MCIERROR>{0, MCIERR_CANNOT_LOAD_DRIVER, 0, MCIERR_CANNOT_LOAD_DRIVER}));
  W16MciCommandRecord r;
  // A failed command is logged too, with its error and device 0.
  ASSERT_TRUE(w16_MciCommand(1, &r));
  EXPECT_EQ(r.result, static_cast<MCIERROR>(MCIERR_CANNOT_LOAD_DRIVER));
  EXPECT_EQ(r.device, 0u);
  EXPECT_EQ(w16_MciCommandCount(), 4u);
  for (MCIDEVICEID id : opened) simple(id, MCI_CLOSE);
  simple(seq, MCI_CLOSE);
  simple(wav, MCI_CLOSE);
}

TEST_F(Mci, WaveaudioPlaysExactlyTheSliceFromToThroughTheWaveDevice) {
  // Two seconds at 8000 Hz, 16-bit stereo: 32000 bytes a second.
  std::string data = samples(64000);
  hostFile("SLICE.WAV", wavFile(8000, 2, 16, data));
  MCIDEVICEID id = open("waveaudio", "C:\\SLICE.WAV");
  EXPECT_EQ(status(id, MCI_STATUS_LENGTH), 2000u);
  MCI_SET_PARMS ms{0, MCI_FORMAT_MILLISECONDS, 0};
  EXPECT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, address(&ms)), 0u);
  DWORD t0 = GetTickCount();
  // At 32 bytes a millisecond, 500 is byte 16000 and 1250 is byte 40000, so 24000 bytes are heard
  // in 750 ms.
  ASSERT_EQ(play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, 500, 1250), 0u);
  EXPECT_EQ(w16h_LiveWaveDevices(), 1u);
  run(800);
  EXPECT_EQ(notices(), (std::vector<std::string>{"ok:" + std::to_string(id) + "@" + std::to_string(t0 + 750)}));
  EXPECT_EQ(w16h_LiveWaveDevices(), 0u);  // the output closes at the end

  ASSERT_EQ(w16_WaveTakes(0), 1u);
  std::string heard;
  W16WavePiece piece;
  // Joins the pieces of the first take on device 0 until none is left; a piece with no data is a
  // gap.
  for (DWORD i = 0; w16_WavePiece(0, 0, i, &piece); ++i) {
    ASSERT_NE(piece.data, nullptr) << "a gap in the take";
    heard.append(reinterpret_cast<const char *>(piece.data), piece.bytes);
  }
  EXPECT_EQ(heard, data.substr(16000, 24000));

  char tmpl[] = "/tmp/cvmciXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string wav = std::string(tmpl) + "/heard.wav";
  // A Python script reads the saved file back where python3 is installed; elsewhere this part is
  // skipped. 24000 bytes at 4 a frame are the 6000 frames in its first line.
  if (access("/usr/bin/python3", X_OK) == 0) {
    ASSERT_EQ(w16_SaveWaveRecording(0, wav.c_str()), 1);
    std::string raw = wav + ".raw";
    std::string command = "/usr/bin/python3 '" CV_SOURCE_DIR "/platform/tests/wavread.py' '" + wav + "' '" + raw + "'";
    const std::string printed = cvtest_CommandOutput(command);
    EXPECT_EQ(printed.substr(0, printed.find('\n') + 1), "2 2 8000 6000 NONE\n");
    std::ifstream in(raw, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string frames((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(frames, data.substr(16000, 24000));
  }
  std::filesystem::remove_all(tmpl);
  EXPECT_EQ(simple(id, MCI_CLOSE), 0u);
}

TEST_F(Mci, WaveaudioPausesResumesAndStopsItsOutput) {
  std::string data = samples(8000);  // one second at 8000 Hz, 8-bit mono
  hostFile("P.WAV", wavFile(8000, 1, 8, data));
  MCIDEVICEID id = open("waveaudio", "C:\\P.WAV");
  DWORD t0 = GetTickCount();
  ASSERT_EQ(play(id, MCI_NOTIFY), 0u);
  run(250);
  EXPECT_EQ(simple(id, MCI_PAUSE), 0u);
  // 1000 ms of sound and 100 ms of pause put the notice at t0 + 1100.
  run(100);
  EXPECT_EQ(simple(id, MCI_RESUME), 0u);
  run(900);
  EXPECT_EQ(notices(), (std::vector<std::string>{"ok:" + std::to_string(id) + "@" + std::to_string(t0 + 1100)}));
  std::string heard;
  W16WavePiece piece;
  // Gaps are passed over here; the samples on either side of the pause must still join up with
  // none lost or repeated.
  for (DWORD i = 0; w16_WavePiece(0, 0, i, &piece); ++i)
    if (piece.data != nullptr) heard.append(reinterpret_cast<const char *>(piece.data), piece.bytes);
  EXPECT_EQ(heard, data);

  // A stop cuts the output short and closes it.
  ASSERT_EQ(play(id, MCI_NOTIFY | MCI_FROM, 0), 0u);
  run(100);
  EXPECT_EQ(simple(id, MCI_STOP), 0u);
  // Checked before the next pump: the stop itself closes the output.
  EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
  w16h_Pump();
  EXPECT_EQ(notices().size(), 1u);
  EXPECT_EQ(simple(id, MCI_CLOSE), 0u);
}

TEST_F(Mci, HostileWaveFilesAreCutToWhatIsThereOrRefused) {
  std::string data = samples(4000);
  struct Case {
    const char *what;
    std::string file;
    MCIERROR open;
    DWORD length;
  };
  // 4000 bytes at 8000 a second last 500 ms, whatever larger size the header claims. With 16-bit
  // samples, 4001 bytes are 2000 whole frames, or 250 ms, and the odd byte is dropped. Byte 20 is
  // the format tag, byte 32 the block align, and the first 36 bytes end just before the data
  // chunk.
  Case cases[] = {
      {"sizes past the end", wavFile(8000, 1, 8, data, 100000, 100000), 0, 500},
      {"odd data in 16-bit frames", wavFile(8000, 1, 16, data + "x", 0, 0), 0, 250},
      {"empty data", wavFile(8000, 1, 8, ""), 0, 0},
      {"not RIFF", "RIFX" + wavFile(8000, 1, 8, data).substr(4), MCIERR_INVALID_FILE, 0},
      {"no data chunk", wavFile(8000, 1, 8, data).substr(0, 36), MCIERR_INVALID_FILE, 0},
      {"a compressed format", [&] { std::string f = wavFile(8000, 1, 8, data); f[20] = 2; return f; }(), MCIERR_INVALID_FILE, 0},
      {"zero bytes", "", MCIERR_INVALID_FILE, 0},
      {"a block align that disagrees", [&] { std::string f = wavFile(8000, 1, 8, data); f[32] = 3; return f; }(),
       MCIERR_INVALID_FILE, 0},
  };
  for (const Case &c : cases) {
    hostFile("H.WAV", c.file);
    MCIDEVICEID id = open("waveaudio", "C:\\H.WAV", c.open);
    // A refused open gave no device, so there is nothing to play or close.
    if (c.open != 0) continue;
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH), c.length) << c.what;
    ASSERT_EQ(play(id, MCI_NOTIFY), 0u) << c.what;
    // Even the file without samples gives its one notice within these 10 ms.
    run(c.length + 10);
    EXPECT_EQ(notices().size(), 1u) << c.what;
    EXPECT_EQ(simple(id, MCI_CLOSE), 0u);
  }
  EXPECT_EQ(w16h_LiveMciDevices(), 0u);
}

TEST_F(Mci, AWaveDeviceInUseRefusesThePlayAndTheDeviceStaysUsable) {
  hostFile("U.WAV", wavFile(8000, 1, 8, samples(800)));
  MCIDEVICEID id = open("waveaudio", "C:\\U.WAV");
  // Fails the next waveOutOpen once, with no repeat, so the second play gets through. The wave
  // error comes back as the MCI's own code.
  w16_FailWaveCall(W16_WAVECALL_waveOutOpen, 1, 0, MMSYSERR_ALLOCATED);
  EXPECT_EQ(play(id, MCI_NOTIFY), static_cast<MCIERROR>(MCIERR_WAVE_OUTPUTSINUSE));
  EXPECT_EQ(status(id, MCI_STATUS_MODE), static_cast<DWORD>(MCI_MODE_STOP));
  EXPECT_EQ(play(id, MCI_NOTIFY), 0u);
  run(120);
  // The one notice belongs to the play that worked, whose 800 bytes last 100 ms; the refused play
  // sends none.
  EXPECT_EQ(notices().size(), 1u);
  EXPECT_EQ(simple(id, MCI_CLOSE), 0u);
}

}  // namespace
