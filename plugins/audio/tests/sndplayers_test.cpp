/*
 * Tests the sound players and the choosing of them directly, without loading the plug-in. The
 * fixture gives them a control group with one master instance and a window that receives their
 * multimedia messages. A test writes a sound file, makes a player for it, moves the simulated
 * clock and then compares the MCI log, the console states, the boxes and the devices still open.
 * Reading the log or the boxes empties them, so the order of the checks is part of a test. The
 * SoundArrival tests at the end need no fixture and cover the steps from a host's file name to a
 * player: local name, script URL, kind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sndarrive.h"
#include "sndengine.h"
#include "sndgroup.h"
#include "sndinst.h"
#include "sndplayers.h"
#include "sndtest.h"
#include "win16/harness.h"
#include "win16/mci.h"
#include "win16/message.h"
#include "win16/mmwave.h"
#include "win16/window.h"

using namespace snd;
using namespace sndtest;

namespace {

Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// A PCM WAV file of 8-bit mono samples at 8000 Hz.
Bytes WavFile(uint32_t bytes) {
  Bytes f;
  PutText(f, "RIFF");
  // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
  // the data chunk's header make 36, plus the samples.
  Put32(f, 36 + bytes, false);
  PutText(f, "WAVE");
  PutText(f, "fmt ");
  Put32(f, 16, false);
  Put16(f, 1, false);
  Put16(f, 1, false);
  Put32(f, 8000, false);
  // Bytes per second equal samples per second, as a sample is one byte on one channel.
  Put32(f, 8000, false);
  Put16(f, 1, false);
  Put16(f, 8, false);
  PutText(f, "data");
  Put32(f, bytes, false);
  for (uint32_t i = 0; i < bytes; ++i) f.push_back(static_cast<uint8_t>(i * 3));
  return f;
}

// Players made here are owned by players_ and share one group and one window. The console hook and
// the window procedure have no context argument, so both find the test through self_.
class Players : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    WNDCLASS wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = 1;
    wc.lpszClassName = "PlayerSink";
    ASSERT_NE(RegisterClass(&wc), 0);
    // Made before self_ is set, which works because Procedure touches self_ for the two multimedia
    // messages alone and no sound has been started yet.
    window_ = CreateWindow("PlayerSink", "", 0, 0, 0, 10, 10, 0, 0, 1, nullptr);
    group_ = CreateGroup(&registry_, "Song");
    group_->Join(&master_);
    // The master instance points at itself, so a stop that goes through masterInstance sets the
    // flag in master_, where the tests read it.
    master_.masterInstance = &master_;
    self_ = this;
    // Writes the console's states down as letters: P for playing, p for paused, S for any other
    // state.
    SetConsoleHooks(ConsoleHooks{[](ControlGroup *, ConsoleState s) {
      self_->states_ += s == ConsoleState::kPlaying ? 'P' : s == ConsoleState::kPaused ? 'p' : 'S';
    }});
  }
  // Players go first, while their group, window and hooks still exist. The window must be gone
  // before its class can be unregistered, and self_ is cleared last because Procedure reads it
  // while messages are pumped.
  void TearDown() override {
    for (CTovSoundPlayer *p : players_) delete p;
    players_.clear();
    group_->Leave(&master_);
    SetConsoleHooks(ConsoleHooks{});
    EXPECT_EQ(w16h_LiveMciDevices(), 0u);
    EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
    DestroyWindow(window_);
    w16h_Pump();
    UnregisterClass("PlayerSink", 1);
    self_ = nullptr;
  }
  // Both volume channels start at 32767. The player is deleted by TearDown, so a test must not
  // delete it without emptying players_ as well.
  template <typename P>
  P *Make(const char *name) {
    P *p = new P(name, group_, window_, 32767, 32767);
    players_.push_back(p);
    return p;
  }
  // The MCI log since the last look, as "MCI_PLAY:flags" lines.
  static std::vector<std::string> Log() {
    std::vector<std::string> out;
    for (DWORD i = 0; i < w16_MciCommandCount(); ++i) {
      W16MciCommandRecord r;
      w16_MciCommand(i, &r);
      std::string line = w16_MciCommandName(r.message) + (":" + std::to_string(r.flags));
      // The times are added when either flag is set, so a play with MCI_TO alone shows its unset
      // start as 0, as in "0-3000".
      if (r.message == MCI_PLAY && (r.flags & (MCI_FROM | MCI_TO)) != 0)
        line += " " + std::to_string(r.from) + "-" + std::to_string(r.to);
      if (r.result != 0) line += " !" + std::to_string(r.result);
      out.push_back(line);
    }
    w16_ClearMciCommands();
    return out;
  }
  // Steps one millisecond at a time, so that messages due at one moment are handled before the
  // clock moves on.
  static void Run(DWORD ms) {
    for (DWORD t = 0; t < ms; ++t) {
      w16h_Advance(1);
      w16h_Pump();
    }
  }
  static DWORD LastVolume(UINT call) {
    // Stays as the result if no such call was made, so a missing volume call cannot pass for one
    // of the volumes the tests expect.
    DWORD found = 0xDEADBEEF;
    for (DWORD i = 0; i < w16_WaveCallCount(); ++i) {
      W16WaveCallRecord r;
      w16_WaveCall(i, &r);
      if (r.call == call) found = r.value;
    }
    return found;
  }
  // MCI notices are counted and not passed on, so the end of a sound does not close its device
  // here. A finished wave block is offered to each of the players, since they share this window.
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_MCINOTIFY) {
      ++self_->notices_;
      return 0;
    }
    if (message == MM_WOM_DONE) {
      for (CTovSoundPlayer *p : self_->players_)
        p->OnWOMDone(message, wParam, reinterpret_cast<WAVEHDR *>(static_cast<uintptr_t>(lParam)));
      return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  }

  DosRoot root_;
  Boxes boxes_;
  GroupRegistry registry_;
  ControlGroup *group_ = nullptr;
  AudioInstance master_;
  HWND window_ = 0;
  std::vector<CTovSoundPlayer *> players_;
  std::string states_;
  int notices_ = 0;
  static Players *self_;
};
Players *Players::self_ = nullptr;

// The flags as decimal text, in the form that Log writes them.
const std::string kNotify = std::to_string(MCI_NOTIFY);
const std::string kOpen = std::to_string(MCI_OPEN_TYPE | MCI_OPEN_ELEMENT);
const std::string kTimeFormat = std::to_string(MCI_SET_TIME_FORMAT);

TEST_F(Players, AWavPlaysOverWaveaudioWithItsTimesAndVolumeAndStopsByUser) {
  root_.Write("SONG.WAV", WavFile(80000));  // ten seconds
  auto *wav = Make<CTovWavePlayer>("c:/song.wav");
  EXPECT_STREQ(wav->DeviceType(), "waveaudio");
  // The times are in milliseconds and set before Play, which passes them on as the from and to of
  // MCI_PLAY.
  wav->SetStartTime(5000);
  wav->SetEndTime(8000);
  ASSERT_EQ(wav->Play(), 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"MCI_OPEN:" + kOpen, "MCI_SET:" + kTimeFormat,
                                             "MCI_PLAY:" + std::to_string(MCI_NOTIFY | MCI_FROM | MCI_TO) + " 5000-8000"}));
  // One 16-bit volume for each channel, packed into the high and the low word.
  EXPECT_EQ(LastVolume(W16_WAVECALL_waveOutSetVolume), (32767UL << 16) + 32767);
  EXPECT_EQ(wav->IsCurrent(), 1);
  EXPECT_EQ(CurrentWavePlayer(), wav);
  EXPECT_EQ(wav->Play(), 0);  // already playing
  EXPECT_EQ(wav->Pause(), 1);
  // A second Pause is refused without sending a command: the log below holds one MCI_PAUSE.
  EXPECT_EQ(wav->Pause(), 0);
  wav->TogglePause();  // resumes
  EXPECT_EQ(wav->IsPaused(), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"MCI_PAUSE:0", "MCI_RESUME:0"}));
  // The play from 5000 to 8000 lasts 3000 ms, and 100 more leave room for the notice. The pause
  // took no clock time, as Run was not called during it.
  Run(3100);
  EXPECT_EQ(notices_, 1);
  // Reaching the end by itself does not count as a stop by the user. The flag is set further down,
  // by Stop.
  EXPECT_FALSE(master_.stoppedByUser);
  // The device stays open after the end until the stop closes it.
  EXPECT_EQ(w16h_LiveMciDevices(), 1u);
  EXPECT_EQ(wav->Stop(), 1);
  EXPECT_TRUE(master_.stoppedByUser);
  EXPECT_EQ(Log(), (std::vector<std::string>{"MCI_STOP:0", "MCI_CLOSE:0"}));
  EXPECT_EQ(w16h_LiveMciDevices(), 0u);
  // Play, pause, resume and stop. The natural end added no letter, nor did the refused Play and
  // Pause.
  EXPECT_EQ(states_, "PpPS");
  EXPECT_EQ(wav->Stop(), 0);
  EXPECT_EQ(boxes_.Take(), std::vector<std::string>{});
}

TEST_F(Players, MidiTakesTheMapperPortAndItsVolumeGoesWhereTheSequencerPlays) {
  root_.Write("TUNE.MID", Text("MThd"));
  w16_SetMciMediaLength("c:/tune.mid", 4000);
  auto *midi = Make<CTovMidiPlayer>("c:/tune.mid");
  midi->SetVolume(1000, 2000);
  ASSERT_EQ(midi->Play(), 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"MCI_OPEN:" + kOpen, "MCI_SET:" + std::to_string(MCI_SEQ_SET_PORT),
                                             "MCI_SET:" + kTimeFormat, "MCI_STATUS:" + std::to_string(MCI_STATUS_ITEM),
                                             "MCI_PLAY:" + kNotify}));
  DWORD volume = 0;
  ASSERT_EQ(midiOutGetVolume(MIDI_MAPPER, &volume), MMSYSERR_NOERROR);
  // The first argument of SetVolume lands in the high word and the second in the low word. The
  // values differ so that a swap would show.
  EXPECT_EQ(volume, (1000UL << 16) + 2000);
  // Set while the sound is already playing, so it first takes effect with the MCI_PLAY that
  // resumes it.
  midi->SetEndTime(3000);
  EXPECT_EQ(midi->Pause(), 1);
  EXPECT_EQ(midi->Resume(), 1);  // the sequencer resumes by playing on to the end time
  EXPECT_EQ(Log(), (std::vector<std::string>{"MCI_PAUSE:0", "MCI_PLAY:" + std::to_string(MCI_NOTIFY | MCI_TO) + " 0-3000"}));
  EXPECT_EQ(midi->Stop(), 1);
}

TEST_F(Players, OneWaveKindPlaysAtATimeWhileMidiPlaysBeside) {
  root_.Write("A.WAV", WavFile(16000));
  // 16000 frames of one 8-bit channel at 8000 Hz, so two seconds of sound. The 200 ms run below
  // ends well inside it.
  root_.Write("B.AIF", AiffFile({Chunk("COMM", CommBody(1, 16000, 8, 8000)), Chunk("SSND", SsndBody(0, 0, Bytes(16000, 7)))}));
  root_.Write("C.MID", Text(""));  // a MIDI file of zero bytes plays as the sequencer says
  auto *aiff = Make<CTovAuAiffPlayer>("c:/b.aif");
  auto *wav = Make<CTovWavePlayer>("c:/a.wav");
  auto *midi = Make<CTovMidiPlayer>("c:/c.mid");
  ASSERT_EQ(aiff->Play(), 1);
  ASSERT_NE(aiff->Engine(), nullptr);
  ASSERT_EQ(midi->Play(), 1);
  Run(200);
  EXPECT_TRUE(aiff->Engine()->IsPlaying());
  // WAV and AIFF players share one current place and MIDI has another. Playing the WAV therefore
  // ends the AIFF sound, whose engine is gone afterwards, and leaves the sequencer alone.
  ASSERT_EQ(wav->Play(), 1);  // stops the AIFF sound, not the MIDI one
  EXPECT_EQ(aiff->Engine(), nullptr);
  EXPECT_EQ(CurrentWavePlayer(), wav);
  EXPECT_EQ(CurrentMidiPlayer(), midi);
  EXPECT_EQ(aiff->Pause(), 0);  // not current
  EXPECT_EQ(aiff->Play(), 1);   // and back
  EXPECT_EQ(wav->IsCurrent(), 0);
  EXPECT_EQ(midi->IsCurrent(), 1);
  EXPECT_EQ(aiff->Pause(), 1);
  EXPECT_FALSE(aiff->Engine()->IsPlaying());
  EXPECT_EQ(aiff->Resume(), 1);
  EXPECT_TRUE(aiff->Engine()->IsPlaying());
  // Cleared here so that the check below sees what this Stop sets and not what an earlier one
  // left.
  master_.stoppedByUser = false;
  EXPECT_EQ(aiff->Stop(), 1);
  EXPECT_TRUE(master_.stoppedByUser);
  EXPECT_EQ(midi->Stop(), 1);
}

TEST_F(Players, FailuresShowTheirBoxesAndLeaveThePlayerUsable) {
  root_.Write("SONG", WavFile(8000));
  root_.Write("X.LA", Text("LA"));
  root_.Write("M.MID", Text("MThd"));
  struct Case {
    const char *what;
    CTovSoundPlayer *player;
    // The MCI command made to fail, or 0 where the missing file is the failure.
    UINT failing;
    std::vector<std::string> boxes;
  };
  // The players are all made before the first case runs. Making one shows no box even when its
  // file is missing, or the first comparison would find several.
  Case cases[] = {
      {"missing wave", Make<CTovWavePlayer>("c:/none.wav"), 0, {"Wave Error|Unable to find c:/none.wav"}},
      {"missing midi", Make<CTovMidiPlayer>("c:/none.mid"), 0, {"MIDI Error|Unable to find c:/none.mid"}},
      {"missing au", Make<CTovAuAiffPlayer>("c:/none.au"), 0, {"Wave Error|Unable to find c:/none.au"}},
      {"no extension, open fails", Make<CTovWavePlayer>("c:/song"), MCI_OPEN, {"Wave Error|Unable to start playing WAV sound"}},
      {"LA, time format fails", Make<CTovWavePlayer>("c:/x.la"), MCI_SET, {"Wave Error|Unable to start playing LA sound"}},
      {"MIDI, play fails", Make<CTovMidiPlayer>("c:/m.mid"), MCI_PLAY,
       {"Debug|Unable to start MIDI!", "MIDI Error|Unable to start playing MIDI"}},
      {"MIDI, port query fails", Make<CTovMidiPlayer>("c:/m.mid"), MCI_STATUS, {"MIDI Error|Unable to start playing MIDI"}},
  };
  for (const Case &c : cases) {
    if (c.failing != 0) w16_FailMciCommand(c.failing, 1, 0, MCIERR_HARDWARE);
    EXPECT_EQ(c.player->Play(), 0) << c.what;
    EXPECT_EQ(boxes_.Take(), c.boxes) << c.what;
    // Holds also where the open succeeded and a later command failed, so a failed Play has to
    // close what it opened.
    EXPECT_EQ(w16h_LiveMciDevices(), 0u) << c.what;
    // Frees the current place, which a failed player keeps, before the next case plays. The line
    // after it takes the planned failure away.
    c.player->Stop();
    w16_FailMciCommand(c.failing, 0, 0, 0);
  }
  // The failed command is in the log; a failed player stays current, so a
  // second Play does nothing until a Stop, after which it plays.
  auto *song = Make<CTovWavePlayer>("c:/song");
  w16_ClearMciCommands();
  w16_FailMciCommand(MCI_OPEN, 1, 0, MCIERR_HARDWARE);
  EXPECT_EQ(song->Play(), 0);
  EXPECT_EQ(Log(), std::vector<std::string>{"MCI_OPEN:" + kOpen + " !" + std::to_string(MCIERR_HARDWARE)});
  boxes_.Take();
  EXPECT_EQ(song->Play(), 0);
  // An empty log shows that the second Play returned before reaching MCI, so its 0 is not a new
  // failure of the device.
  EXPECT_EQ(Log(), std::vector<std::string>{});
  EXPECT_EQ(song->Stop(), 1);
  EXPECT_EQ(song->Play(), 1);
  EXPECT_EQ(song->Stop(), 1);
}

TEST_F(Players, StopsMarkTheEarliestRemainingMemberWhenMemberZeroHasLeft) {
  AudioInstance second, third;
  group_->Join(&second);
  group_->Join(&third);
  // Makes third the master of both members, so that the flag set through second, the earliest one
  // left, ends up in third.
  second.masterInstance = third.masterInstance = &third;
  group_->Leave(&master_);
  root_.Write("T.MID", Text("MThd"));
  auto *midi = Make<CTovMidiPlayer>("c:/t.mid");
  ASSERT_EQ(midi->Play(), 1);
  EXPECT_EQ(midi->Stop(), 1);
  EXPECT_TRUE(third.stoppedByUser);  // the master of member 1, the earliest left
  // Deletes the players here and empties the list, so that TearDown does not delete them again.
  // TearDown also takes master_ out of group_, which is why master_ joins once more below.
  for (CTovSoundPlayer *p : players_) delete p;
  players_.clear();
  group_->Leave(&second);
  group_ = CreateGroup(&registry_, "Song");
  group_->Join(&master_);
  group_->Leave(&third);
}

TEST_F(Players, TheScriptPlayerAsksTheHostForItsSoundWithAutostartAndVolume) {
  // Static because the callback is a lambda without captures and can reach no local variable of
  // the test.
  static std::vector<std::string> asked;
  // Just its address matters: it is the instance handle given to the callback, which logs 1 when
  // it is not null.
  int handle = 0;
  auto *script = new CTovScriptPlayer("http://x/real.au", group_, window_, 32767, 32767, &master_, &handle,
                                      [](void *instance, const char *url) {
                                        asked.push_back(std::to_string(instance != nullptr) + url);
                                      });
  players_.push_back(script);
  script->SetVolume(1234, 99);
  EXPECT_EQ(script->Play(), 1);
  EXPECT_EQ(asked, std::vector<std::string>{"1http://x/real.au"});
  EXPECT_TRUE(master_.autostart);
  // The first of the two volumes is what the instance keeps, so 1234 and not 99. With autostart it
  // is ready for the real sound when that arrives.
  EXPECT_EQ(master_.volume, 1234u);
  // Asking for a sound does not take the current place, so Stop and Pause find nothing to act on
  // and return 0.
  EXPECT_EQ(script->IsCurrent(), 0);
  EXPECT_EQ(script->Stop(), 0);
  EXPECT_EQ(script->Pause(), 0);
  // Replay sends the request again, even though the earlier one has not been answered.
  EXPECT_EQ(script->Replay(), 1);
  EXPECT_EQ(asked.size(), 2u);
}

// "/C|" turns into "c:" when at least one more character follows the bar, so "/C|x" gives "c:x"
// but "/C|" alone is merely put in lower case. Backslashes are kept, and "/CX/" has no bar and
// stays a path.
TEST(SoundArrival, HostNamesTakeThePluginsForm) {
  struct Case {
    const char *host, *local;
  } cases[] = {
      {"/D|/cache/SONG.MID", "d:/cache/song.mid"}, {"/C|/x.au", "c:/x.au"}, {"/C|x", "c:x"},
      {"/C|", "/c|"},                               {"C:\\A\\B.WAV", "c:\\a\\b.wav"}, {"/CX/y.au", "/cx/y.au"},
  };
  for (const Case &c : cases) EXPECT_STREQ(LocalFileName(c.host).Text(), c.local) << c.host;
}

TEST(SoundArrival, TheSoundScriptRecogniserFindsTheUrlOnlyAfterTheExactMarker) {
  struct Case {
    const char *what;
    std::string bytes;
    // An empty result stands both for data that is no script and for a script with empty
    // parentheses, so a caller cannot tell the two apart.
    const char *url;
  } cases[] = {
      {"on a later line", "<SCRIPT LANGUAGE=SoundScript>\r\nplay\n  (http://h/a.au) rest", "http://h/a.au"},
      {"right after", "<SCRIPT LANGUAGE=SoundScript>(u)", "u"},
      {"empty parentheses", "<SCRIPT LANGUAGE=SoundScript>()", ""},
      {"no closing", "<SCRIPT LANGUAGE=SoundScript>(http://h/a.au", ""},
      {"no opening", "<SCRIPT LANGUAGE=SoundScript>http://h/a.au)", ""},
      {"other case", "<script language=SoundScript>(u)", ""},
      {"short", "<SCRIPT LANGUAGE=Sound", ""},
      {"nothing", "", ""},
      {"the second pair is not read", "<SCRIPT LANGUAGE=SoundScript>(a)(b)", "a"},
  };
  for (const Case &c : cases)
    EXPECT_STREQ(SoundScriptURLOf(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())).Text(), c.url) << c.what;

  DosRoot root;
  std::string big = "<SCRIPT LANGUAGE=SoundScript>(" + std::string(1 << 20, 'x');
  root.Write("BIG.TXT", Bytes(big.begin(), big.end()));
  // A megabyte without a closing parenthesis gives an empty URL and not a cut one.
  EXPECT_STREQ(SoundScriptURL("c:/big.txt").Text(), "");
  big += ")";
  root.Write("BIG.TXT", Bytes(big.begin(), big.end()));
  // The URL has 1048576 characters and the string holds 65535, so it is cut there without an
  // error.
  EXPECT_EQ(SoundScriptURL("c:/big.txt").Length(), 0xFFFF);  // the string's longest
  root.Write("S.TXT", Text("<SCRIPT LANGUAGE=SoundScript>\n(http://h/b.wav)\n"));
  EXPECT_STREQ(SoundScriptURL("c:/s.txt").Text(), "http://h/b.wav");
  // A file that cannot be found gives the same empty result as one that holds no script.
  EXPECT_STREQ(SoundScriptURL("c:/none.txt").Text(), "");
}

TEST(SoundArrival, ThePlayerFollowsWhatTheNameContains) {
  GroupRegistry registry;
  ControlGroup *group = CreateGroup(&registry, "g");
  // No window, instance or callback is needed, as the players are made and deleted here but not
  // played.
  PlayerSite site{group, 0, nullptr, nullptr, nullptr};
  struct Case {
    // A URL outranks the extension, so "x.mid" with one gets a script player. Otherwise the name
    // is searched as a whole, MIDI first: "x.au.mid" is MIDI, and "a.laser/x.au" is wave because
    // ".la" in the folder's name is found before ".au" is tried.
    const char *name, *url, *kind;
  } cases[] = {
      {"d:/cache/song.mid", "", "midi"}, {"x.midi", "", "midi"},     {"x.wav", "", "wave"},
      {"x.la", "", "wave"},             {"x.lma", "", "wave"},      {"x.aiff", "", "auaiff"},
      {"x.au", "", "auaiff"},           {"x.au.mid", "", "midi"},   {"a.laser/x.au", "", "wave"},
      {"x.snd", "", "none"},            {"x.snd", "http://u", "script"}, {"x.mid", "http://u", "script"},
  };
  for (const Case &c : cases) {
    bool known = false;
    CTovSoundPlayer *p = ChoosePlayer(c.name, c.url, site, &known);
    std::string kind = p == nullptr                               ? "none"
                       : dynamic_cast<CTovScriptPlayer *>(p)      ? "script"
                       : dynamic_cast<CTovMidiPlayer *>(p)        ? "midi"
                       : dynamic_cast<CTovAuAiffPlayer *>(p)      ? "auaiff"
                       : dynamic_cast<CTovWavePlayer *>(p)        ? "wave"
                                                                  : "?";
    EXPECT_EQ(kind, c.kind) << c.name;
    // The flag and the pointer must agree, as "x.snd" without a URL shows: no player, and known is
    // false.
    EXPECT_EQ(known, p != nullptr) << c.name;
    if (p != nullptr) {
      // A script player carries the URL as its file name, while the others carry the name they
      // were chosen by.
      EXPECT_STREQ(p->FileName().Text(), *c.url != '\0' ? c.url : c.name);
    }
    delete p;
  }
}

}  // namespace
