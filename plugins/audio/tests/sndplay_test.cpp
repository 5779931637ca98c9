// SNDPLAY's entry points, called in the loaded plug-in over a host table
// of the test's: instances made from page attributes, groups across
// instances, saved data, hidden windows, windows given and taken, and the
// sounds that arrive as local files choosing their players.
#include "sndplay_fixture.h"

#include <cstring>

using namespace sndplaytest;

namespace {

// Each case gets a new instance that is destroyed before the next, so no setting carries over.
TEST_F(SndPlay, PageAttributesSetTheInstance) {
  struct Case {
    Attributes attributes;
    uint16_t mode;
    // A percentage of 65535, rounded down: 75 gives 49151.25, kept as 49151, and 10 gives 6553.
    // Values outside 0 to 100 are clamped, and text that is no number leaves the default of 32767.
    // When the attribute is repeated the first one counts, so 10 then 90 gives 6553.
    uint32_t volume;
    // Without the attribute the mode decides: true for QX_FULL, false for QX_EMBED. A word that is
    // not recognised, such as "maybe", gives false even in QX_FULL.
    bool autostart;
    // Both TRUE and "0" are stored as 0, while FALSE is stored as 1, the same as no attribute.
    uint16_t loops;
    // Names match whatever their case, the first CONTROLS wins, and an unknown name leaves
    // kConsole.
    uint16_t controls;
    // In milliseconds: "01:30" is 60 + 30 seconds, so 90000. The seconds are not held below 60, so
    // "00:75" gives 75000, but a one-digit minute or another separator leaves no start time.
    int32_t start;  // -1: none
  } cases[] = {
      {{}, QX_EMBED, 32767, false, 1, kConsole, -1},
      {{{"VOLUME", "75%"}}, QX_EMBED, 49151, false, 1, kConsole, -1},
      {{{"volume", "150"}}, QX_EMBED, 65535, false, 1, kConsole, -1},
      {{{"VOLUME", "-5"}}, QX_EMBED, 0, false, 1, kConsole, -1},
      {{{"VOLUME", "abc"}}, QX_EMBED, 32767, false, 1, kConsole, -1},
      {{{"VOLUME", ""}}, QX_EMBED, 32767, false, 1, kConsole, -1},
      {{{"VOLUME", "10"}, {"VOLUME", "90"}}, QX_EMBED, 6553, false, 1, kConsole, -1},
      {{{"STARTTIME", "01:30"}}, QX_EMBED, 32767, false, 1, kConsole, 90000},
      {{{"STARTTIME", "00:45"}}, QX_EMBED, 32767, false, 1, kConsole, 45000},
      {{{"STARTTIME", "1:30"}}, QX_EMBED, 32767, false, 1, kConsole, -1},
      {{{"STARTTIME", "01-30"}}, QX_EMBED, 32767, false, 1, kConsole, -1},
      {{{"STARTTIME", "00:75"}}, QX_EMBED, 32767, false, 1, kConsole, 75000},
      {{{"LOOP", "TRUE"}}, QX_EMBED, 32767, false, 0, kConsole, -1},
      {{{"LOOP", "0"}}, QX_EMBED, 32767, false, 0, kConsole, -1},
      {{{"LOOP", "FALSE"}}, QX_EMBED, 32767, false, 1, kConsole, -1},
      {{{"LOOP", "3"}}, QX_EMBED, 32767, false, 3, kConsole, -1},
      {{}, QX_FULL, 32767, true, 1, kConsole, -1},
      {{{"AUTOSTART", "false"}}, QX_FULL, 32767, false, 1, kConsole, -1},
      {{{"AUTOSTART", "TRUE"}}, QX_EMBED, 32767, true, 1, kConsole, -1},
      {{{"AUTOSTART", "maybe"}}, QX_FULL, 32767, false, 1, kConsole, -1},
      {{{"CONTROLS", "smallconsole"}}, QX_EMBED, 32767, false, 1, kSmallConsole, -1},
      {{{"CONTROLS", "VolumeLever"}, {"CONTROLS", "PlayButton"}}, QX_EMBED, 32767, false, 1, kVolumeLever, -1},
      {{{"CONTROLS", "Knob"}}, QX_EMBED, 32767, false, 1, kConsole, -1},
      {{{"WIDTH", "10"}, {"HEIGHT", "20"}}, QX_EMBED, 32767, false, 1, kConsole, -1},
  };
  for (const Case &c : cases) {
    QXP *qxp = New(c.attributes, c.mode);
    const AudioInstance &i = Of(qxp);
    // Names the first attribute alone, so a failure in a case with two shows just the first.
    std::string what = c.attributes.empty() ? "none" : std::string(c.attributes[0].first) + "=" + c.attributes[0].second;
    EXPECT_EQ(i.volume, c.volume) << what;
    EXPECT_EQ(i.autostart, c.autostart) << what;
    EXPECT_EQ(i.loopCount, c.loops) << what;
    EXPECT_EQ(i.controlsKind, c.controls) << what;
    EXPECT_EQ(i.hasStartTime, c.start >= 0) << what;
    if (c.start >= 0) {
      EXPECT_EQ(i.startTime, static_cast<uint32_t>(c.start)) << what;
    }
    EXPECT_EQ(i.mode, c.mode);
    Destroy(qxp);
  }
  // The host's blocks balance after the whole table, saved data included, since Destroy frees what
  // the plug-in hands back.
  EXPECT_EQ(liveBlocks_, 0);
}

TEST_F(SndPlay, GroupsJoinByNameAndAnonymousInstancesGetGroupsOfTheirOwn) {
  QXP *a = New({});
  QXP *b = New({});
  // Two instances without a name must not control each other's sound, so they get different
  // groups, and an anonymous instance is master of its own.
  EXPECT_NE(Of(a).group, Of(b).group);
  EXPECT_TRUE(Of(a).groupMaster);
  // The number in front goes up with each anonymous group and starts from 0 here, so no other
  // unnamed instance may be made before these two.
  EXPECT_STREQ(GroupName(Of(a).group).Text(), "0!fdsa!&&^!!! __\\+//--()*^%____\x7F");
  EXPECT_STREQ(GroupName(Of(b).group).Text(), "1!fdsa!&&^!!! __\\+//--()*^%____\x7F");
  // NAME and CONSOLE both name the group, and case does not count, so "Jingle" and "JINGLE" meet
  // in one. Indexes follow the order of joining, and a named member is not master unless it asks
  // to be.
  QXP *j1 = New({{"NAME", "Jingle"}});
  QXP *j2 = New({{"CONSOLE", "JINGLE"}});
  EXPECT_EQ(Of(j1).group, Of(j2).group);
  EXPECT_EQ(Of(j1).indexInGroup, 0);
  EXPECT_EQ(Of(j2).indexInGroup, 1);
  EXPECT_FALSE(Of(j1).groupMaster);
  // This reserved name sets both flags without a MASTERSOUND attribute.
  QXP *master = New({{"NAME", "_mastervolume"}});
  EXPECT_TRUE(Of(master).masterVolume);
  EXPECT_TRUE(Of(master).groupMaster);
  // MASTERSOUND works by being present: its value is not read as yes or no, so even "no" makes a
  // master.
  QXP *named = New({{"NAME", "x"}, {"MASTERSOUND", "no"}});
  EXPECT_TRUE(Of(named).groupMaster);
}

TEST_F(SndPlay, SavedDataComesBackAndHiddenInstancesHaveAWindowOfTheirOwn) {
  QXP *plain = New({});
  QXSavedData *saved = nullptr;
  // Calls the entry point directly because the fixture's Destroy would free the saved data before
  // it could be looked at. live_ is then cleared so that TearDown does not destroy the instance a
  // second time.
  ASSERT_EQ(funcs_.destroy(plain, &saved), QXERR_NO_ERROR);
  live_.clear();
  delete plain;
  ASSERT_NE(saved, nullptr);
  // The text has 23 characters, and the length counts its closing NUL as well.
  EXPECT_EQ(saved->len, 24);
  EXPECT_STREQ(static_cast<const char *>(saved->buf), "aSavedInstanceDataBlock");
  QXP *again = New({}, QX_EMBED, saved);
  QXSavedData *back = nullptr;
  ASSERT_EQ(funcs_.destroy(again, &back), QXERR_NO_ERROR);
  live_.clear();
  delete again;
  // The same pointer comes back, so the plug-in holds on to the record it was given and makes no
  // second one. The test, as the host, frees it once at the end.
  EXPECT_EQ(back, saved);
  table_.memfree(saved->buf);
  table_.memfree(saved);

  // Only the buffer refused: a record of length 0.
  QXP *short_ = New({});
  refuseAlloc_ = true;
  EXPECT_EQ(Destroy(short_), nullptr);
  refuseAlloc_ = false;

  // HIDDEN also turns autostart on: the mode is QX_EMBED, where it would otherwise be false. The
  // plug-in makes a window of its own, which serves as the instance's window and goes when the
  // instance is destroyed.
  QXP *hidden = New({{"HIDDEN", "true"}});
  HWND h = Of(hidden).hiddenWindow;
  ASSERT_NE(h, 0);
  EXPECT_EQ(Of(hidden).window, h);
  EXPECT_TRUE(Of(hidden).autostart);
  char text[16];
  GetClassName(h, text, sizeof text);
  EXPECT_STREQ(text, "STATIC");
  GetWindowText(h, text, sizeof text);
  EXPECT_STREQ(text, "Gnu");
  Destroy(hidden);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(liveBlocks_, 0);
}

TEST_F(SndPlay, NewWithoutMemoryAndNullInstancesAnswerTheirErrors) {
  refuseAlloc_ = true;
  // Kept on the stack and out of live_, since the refused newp leaves pdata null and there is no
  // instance for TearDown to destroy.
  QXP qxp{};
  EXPECT_EQ(funcs_.newp("audio/basic", &qxp, QX_EMBED, 0, nullptr, nullptr, nullptr), QXERR_OUT_OF_MEMORY_ERROR);
  EXPECT_EQ(qxp.pdata, nullptr);
  refuseAlloc_ = false;
  EXPECT_EQ(funcs_.newp("audio/basic", nullptr, QX_EMBED, 0, nullptr, nullptr, nullptr), QXERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs_.destroy(nullptr, nullptr), QXERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs_.setwindow(nullptr, nullptr), QXERR_INVALID_INSTANCE_ERROR);
  // A QXP with null pdata is accepted and there is nothing to release, whereas a null QXP is an
  // error.
  EXPECT_EQ(funcs_.destroy(&qxp, nullptr), QXERR_NO_ERROR);
  uint16_t type = 0;
  QXStream stream{};
  EXPECT_EQ(funcs_.newstream(nullptr, "audio/basic", &stream, 0, &type), QXERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs_.newstream(&qxp, "audio/basic", &stream, 0, &type), QXERR_NO_ERROR);
  // The plug-in asks for the sound as a local file, which is why asfile is where players are
  // chosen.
  EXPECT_EQ(type, QX_ASFILE);
  EXPECT_EQ(funcs_.writeready(&qxp, &stream), 0x0FFFFFFF);
  // The whole length is reported as taken although the buffer is null, so the bytes are not looked
  // at. Returning less would tell the host that some are still to be sent.
  EXPECT_EQ(funcs_.write(&qxp, &stream, 0, 1234, nullptr), 1234);
  EXPECT_EQ(funcs_.destroystream(nullptr, &stream, QXRES_DONE), QXERR_INVALID_INSTANCE_ERROR);
  // No result is compared for these two: the test passes if the calls come back with a null
  // instance.
  funcs_.asfile(nullptr, &stream, "x.au");
  funcs_.print(nullptr, nullptr);
}

TEST_F(SndPlay, WindowsAreSubclassedOnceAndGivenBack) {
  QXP *qxp = New({});
  HWND first = Window(qxp);
  // A second instance's window serves for comparison. Both windows must show the same procedure,
  // the plug-in's, and not DefWindowProc from the class.
  LONG original = GetWindowLong(Window(New({})), GWL_WNDPROC);  // a fresh one, to compare
  EXPECT_EQ(Of(qxp).window, first);
  LONG subclassed = GetWindowLong(first, GWL_WNDPROC);
  EXPECT_NE(subclassed, reinterpret_cast<LONG>(&DefWindowProc));
  EXPECT_EQ(original, subclassed);  // both by the plug-in's procedure
  // Passing the same window again must not subclass it twice. If it did, the plug-in would save
  // its own procedure as the one to restore, and the check for DefWindowProc below would fail.
  EXPECT_EQ(funcs_.setwindow(qxp, records_[0]), QXERR_NO_ERROR);  // the same: no change
  // Taking a new window gives the first its old procedure back at once. Destroying the instance
  // does the same for the second.
  HWND second = Window(qxp);
  EXPECT_EQ(Of(qxp).window, second);
  EXPECT_EQ(GetWindowLong(first, GWL_WNDPROC), reinterpret_cast<LONG>(&DefWindowProc));
  Destroy(qxp);
  EXPECT_EQ(GetWindowLong(second, GWL_WNDPROC), reinterpret_cast<LONG>(&DefWindowProc));
}

TEST_F(SndPlay, ArrivingFilesChooseTheirPlayerAndMarkTheGroupReady) {
  root_.Write("SONG.MID", Text(""));  // a MIDI file of zero bytes
  QXP *member = New({{"NAME", "Tune"}});
  Window(member);
  // This member has neither MASTERSOUND nor a group of its own, so the file is passed over and
  // even the ready flag stays false.
  Arrive(member, "/C|/OTHER.MID");  // not the master: nothing to show yet
  EXPECT_FALSE(Of(member).ready);
  // "TUNE" joins the group "Tune", and an empty MASTERSOUND is enough to make this instance the
  // master. AUTOSTART makes the arrival itself start the sound.
  QXP *master = New({{"NAME", "TUNE"}, {"MASTERSOUND", ""}, {"AUTOSTART", "TRUE"}, {"VOLUME", "50"}});
  Window(master);
  w16_ClearMciCommands();
  Arrive(master, "/C|/SONG.MID");
  // The host's "/C|/" form becomes "c:/" and the name is put in lower case.
  EXPECT_STREQ(Of(master).sourceFile.Text(), "c:/song.mid");
  EXPECT_TRUE(Of(master).ready);
  // The master's arrival marks the whole group, so the member that was passed over is ready too
  // and points at the master's instance.
  EXPECT_TRUE(Of(member).ready);
  EXPECT_EQ(Of(member).masterInstance, &Of(master));
  EXPECT_EQ(Of(master).masterInstance, &Of(master));
  // The two MCI_SETs are the sequencer's port and then its time format. A wave sound sends one
  // MCI_SET and no MCI_STATUS.
  EXPECT_EQ(Mci(), (std::vector<std::string>{"MCI_OPEN", "MCI_SET", "MCI_SET", "MCI_STATUS", "MCI_PLAY"}));
  // A member that joins later copies the master instance.
  QXP *late = New({{"NAME", "tune"}});
  EXPECT_EQ(Of(late).masterInstance, &Of(master));
  // The end notice ends the play: the device is stopped and closed.
  for (int t = 0; t < 1100; ++t) {
    // Time moves one millisecond a step and the queue is emptied in between, so the end notice is
    // delivered when it falls due. The steps add up to 1.1 seconds.
    w16h_Advance(1);
    w16h_Pump();
  }
  EXPECT_EQ(Mci(), (std::vector<std::string>{"MCI_STOP", "MCI_CLOSE"}));
  EXPECT_EQ(boxes_.Take(), std::vector<std::string>{});
}

TEST_F(SndPlay, AMemberThatJoinsAfterMemberZeroLeftCopiesTheEarliestRemaining) {
  root_.Write("A.WAV", Bytes{});
  QXP *first = New({{"NAME", "g"}});
  QXP *master = New({{"NAME", "g"}, {"MASTERSOUND", ""}});
  Arrive(master, "c:\\a.wav");
  // Takes away the member with index 0 while the master, index 1, keeps the group alive. The late
  // member must find its masterInstance through a member still there and not count on index 0.
  Destroy(first);
  QXP *late = New({{"NAME", "g"}});
  EXPECT_EQ(Of(late).masterInstance, &Of(master));
}

TEST_F(SndPlay, UnknownFilesNullNamesAndFailingDevicesGiveTheirBoxesAndTheInstanceLivesOn) {
  QXP *qxp = New({{"AUTOSTART", "TRUE"}});
  HWND page = Window(qxp);
  root_.Write("X.SND", Text("?"));
  Arrive(qxp, "/C|/X.SND");
  // Boxes are compared as title, a bar, then text. With no player for the extension the instance
  // is not marked ready, but it can still take the files that follow.
  EXPECT_EQ(boxes_.Take(), std::vector<std::string>{"Warning|Unknown extension on file\nc:/x.snd"});
  EXPECT_FALSE(Of(qxp).ready);
  Arrive(qxp, nullptr);
  EXPECT_EQ(boxes_.Take(), std::vector<std::string>{
                               "Debug|QXP_StreamAsFile():\nfname is NULL!\nThis probably means your disk cache is too small"});
  // A WAV whose RIFF sizes reach far past the file plays what is there.
  Bytes wav;
  PutText(wav, "RIFF");
  // This size and the one after "data" claim about two gigabytes, while 800 bytes of samples
  // follow. A reader that trusted them would run far past the end of the file.
  Put32(wav, 0x7FFFFFF0, false);
  PutText(wav, "WAVE");
  PutText(wav, "fmt ");
  Put32(wav, 16, false);
  // Two 16-bit fields, the PCM format tag and one channel.
  for (uint16_t v : {1, 1}) Put16(wav, v, false);
  Put32(wav, 8000, false);
  Put32(wav, 8000, false);
  Put16(wav, 1, false);
  Put16(wav, 8, false);
  PutText(wav, "data");
  Put32(wav, 0x7FFFFF00, false);
  // 0x80 is the middle of unsigned 8-bit samples, so these 800 bytes are a tenth of a second of
  // silence at 8000 Hz.
  wav.resize(wav.size() + 800, 0x80);
  root_.Write("BIG.WAV", wav);
  w16_ClearMciCommands();
  Arrive(qxp, "c:/big.wav");
  EXPECT_TRUE(Of(qxp).ready);
  EXPECT_EQ(Mci(), (std::vector<std::string>{"MCI_OPEN", "MCI_SET", "MCI_PLAY"}));
  // A device that fails to open: the box, and Stop and Destroy still work.
  root_.Write("C.WAV", wav);
  w16_FailMciCommand(MCI_OPEN, 1, 0, MCIERR_HARDWARE);
  Arrive(qxp, "c:/c.wav");
  EXPECT_EQ(boxes_.Take(), std::vector<std::string>{"Wave Error|Unable to start playing WAV sound"});
  // The player of big.wav is stopped and closed before the new one tries its device, so a failed
  // open leaves nothing playing.
  EXPECT_EQ(Mci(), (std::vector<std::string>{"MCI_STOP", "MCI_CLOSE", "MCI_OPEN!"}));
  // Stop returns 1 although the device did not open, because a player whose Play failed is still
  // the current one.
  EXPECT_EQ(Of(qxp).group->Player()->Stop(), 1);
  Destroy(qxp);
  EXPECT_EQ(GetWindowLong(page, GWL_WNDPROC), reinterpret_cast<LONG>(&DefWindowProc));
}

TEST_F(SndPlay, ASoundScriptFileAsksForTheRealSoundWhichReplacesItsPlayer) {
  root_.Write("S.TXT", Text("<SCRIPT LANGUAGE=SoundScript>\r\n play (http://h/real.mid)\r\n"));
  root_.Write("REAL.MID", Text("MThd"));
  // The marker and an opening parenthesis, then a megabyte with no closing one, so a search for
  // the URL has to stop at the end of the data.
  std::string big = "<SCRIPT LANGUAGE=SoundScript>(" + std::string(1 << 20, 'x') + ".au";
  root_.Write("BIG.AU", Bytes(big.begin(), big.end()));
  QXP *qxp = New({{"VOLUME", "20"}, {"AUTOSTART", "FALSE"}});
  Window(qxp);
  Arrive(qxp, "c:/s.txt");
  EXPECT_TRUE(Of(qxp).ready);
  // Arrival alone requests nothing. The URL goes to the host when the script player is played.
  EXPECT_TRUE(asked_.empty());
  Of(qxp).group->Player()->Play();
  EXPECT_EQ(asked_, std::vector<std::string>{"http://h/real.mid"});
  // Play turns autostart on although the page said FALSE. Otherwise the real sound would arrive
  // and wait, when the user has already asked for it.
  EXPECT_TRUE(Of(qxp).autostart);
  w16_ClearMciCommands();
  Arrive(qxp, "c:/real.mid");  // the host delivers it to the same instance
  EXPECT_EQ(Mci(), (std::vector<std::string>{"MCI_OPEN", "MCI_SET", "MCI_SET", "MCI_STATUS", "MCI_PLAY"}));
  // A megabyte with no closing parenthesis is a sound by its name.
  Arrive(qxp, "c:/big.au");
  // The new arrival replaces the player, so the MIDI sound is stopped and closed first. The file
  // goes to the engine and not to MCI, which is why no MCI_OPEN follows.
  EXPECT_EQ(Mci(), (std::vector<std::string>{"MCI_STOP", "MCI_CLOSE"}));
  EXPECT_EQ(boxes_.Take().size(), 1u);  // the engine's "not supported" box
  EXPECT_EQ(asked_.size(), 1u);
}

}  // namespace
