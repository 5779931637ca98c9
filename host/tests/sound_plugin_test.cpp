// `corvane play` with sounds: each kind of file plays in SNDPLAY through
// its player, the log shows the MCI commands it sent, and --wav holds what
// the wave device heard, checked against sox and Python's wave module as
// independent readers.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commandfolder.h"
#include "corvanerun.h"
#include "cvtest/needs.h"
#include "picture.h"
#include "readmesession.h"

namespace {

// Only the exit status counts, so sox's output is thrown away. Tests check this before they
// generate their sounds with sox.
bool SoxThere() { return std::system("sox --version >/dev/null 2>&1") == 0; }

class SoundPlugin : public CommandFolder {
 protected:
  // The file name goes last, after the shared options and the caller's, so an option in args must
  // bring its own value with it.
  CorvaneRun play(const std::string &file, const std::vector<std::string> &args = {}) {
    std::vector<std::string> all = {"play", "--log", "-", "--mode", "full"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(file);
    return RunCorvaneIn(root, all, CorvaneEnvironment({}));
  }
  // The log's MCI lines, without their device numbers' flags.
  static std::vector<std::string> mci(const CorvaneRun &r) {
    std::vector<std::string> out;
    // Matching lines are kept whole and in log order, so a comparison also covers times, flags and
    // results.
    for (const std::string &l : CorvaneLines(r.out))
      if (l.find(" MCI ") != std::string::npos) out.push_back(l);
    return out;
  }
  bool sox(const std::string &args) { return std::system(("cd '" + root + "' && sox " + args).c_str()) == 0; }
  // Whether the recording's frames equal sox's 16-bit reading of the file.
  bool heardAsSoxReads(const std::string &recording, const std::string &file) {
    // sox writes headerless signed 16-bit little-endian samples, the layout of a 16-bit WAV's
    // frames, so the two can be compared as bytes. Rate and channel count are not compared. A
    // failure in either program makes the result false. Names sit inside single quotes and must
    // not contain one; src.raw is overwritten on each call.
    const std::string command = "cd '" + root + "' && sox '" + file + "' -t raw -e signed -b 16 -L src.raw && " +
                                "python3 -c \"import wave,sys; w=wave.open('" + recording +
                                "'); sys.exit(0 if w.readframes(w.getnframes())==open('src.raw','rb').read() else 1)\"";
    return std::system(command.c_str()) == 0;
  }
};

TEST_F(SoundPlugin, EachKindOfFilePlaysThroughItsPlayer) {
  CVTEST_NEEDS(SoxThere(), "sox");
  ASSERT_TRUE(sox("-n -r 8000 -c 1 -e mu-law song.au synth 0.5 sine 440"));
  ASSERT_TRUE(sox("-n -r 11025 -c 2 -b 16 song.aif synth 0.4 sine 300"));
  ASSERT_TRUE(sox("-n -r 22050 -c 1 -b 16 song.wav synth 0.6 sine 500"));
  // These two hold only a few bytes of text, so their plays are judged by the log alone and not by
  // recorded sound.
  WriteFile("song.mid", "MThd");
  WriteFile("song.la", "LA");

  for (const char *f : {"song.au", "song.aif"}) {
    const std::string rec = std::string(f) + ".rec.wav";
    const CorvaneRun r = play(f, {"--wav", rec});
    ASSERT_EQ(r.status, 0) << f << r.err;
    EXPECT_TRUE(mci(r).empty()) << f << ": the engine needs no MCI";
    // song.au is stored as mu-law, so equality here means the player expanded it to the same
    // 16-bit samples as sox.
    EXPECT_TRUE(heardAsSoxReads(rec, f)) << f;
  }

  const CorvaneRun wav = play("song.wav", {"--wav", "heard.wav", "--attr", "STARTTIME=00:00"});
  ASSERT_EQ(wav.status, 0) << wav.err;
  // STARTTIME=00:00 shows up as from=0 and as the 0x0004 bit in the play flags. The stop comes at
  // 600 because the file lasts 0.6 s.
  EXPECT_EQ(mci(wav), (std::vector<std::string>{"0 MCI MCI_OPEN device=1 flags=0x2200 -> 0",
                                                "0 MCI MCI_SET device=1 flags=0x0400 -> 0",
                                                "0 MCI MCI_PLAY device=1 flags=0x0005 from=0 -> 0",
                                                "600 MCI MCI_STOP device=1 flags=0x0000 -> 0",
                                                "600 MCI MCI_CLOSE device=1 flags=0x0000 -> 0"}));
  EXPECT_TRUE(heardAsSoxReads("heard.wav", "song.wav"));

  const CorvaneRun midi = play("song.mid");
  ASSERT_EQ(midi.status, 0) << midi.err;
  // With no start or end time given, the play command carries neither from nor to, and its flags
  // are just 0x0001.
  EXPECT_EQ(mci(midi), (std::vector<std::string>{"0 MCI MCI_OPEN device=1 flags=0x2200 -> 0",
                                                 "0 MCI MCI_SET device=1 flags=0x20000 -> 0",
                                                 "0 MCI MCI_SET device=1 flags=0x0400 -> 0",
                                                 "0 MCI MCI_STATUS device=1 flags=0x0100 -> 0",
                                                 "0 MCI MCI_PLAY device=1 flags=0x0001 -> 0",
                                                 "1000 MCI MCI_STOP device=1 flags=0x0000 -> 0",
                                                 "1000 MCI MCI_CLOSE device=1 flags=0x0000 -> 0"}));
  const CorvaneRun la = play("song.la", {"--attr", "ENDTIME=00:01"});
  ASSERT_EQ(la.status, 0) << la.err;
  EXPECT_EQ(mci(la).size(), 5u) << la.out;
  // ENDTIME=00:01 becomes to=1000, in milliseconds, and adds 0x0008 to the 0x0001 of a plain play.
  EXPECT_NE(la.out.find("MCI MCI_PLAY device=1 flags=0x0009 to=1000 -> 0"), std::string::npos) << la.out;
}

TEST_F(SoundPlugin, ASoundScriptFileServedByTheHostBringsTheRealSound) {
  CVTEST_NEEDS(SoxThere(), "sox");
  ASSERT_TRUE(sox("-n -r 11025 -c 1 -b 16 real.wav synth 0.3 sine 440"));
  // Despite its name the file holds script text, and its play line names the URL that --serve maps
  // to the local real.wav.
  WriteFile("song.au", "<SCRIPT LANGUAGE=SoundScript>\r\nplay(http://h/real.wav)\r\n");
  const CorvaneRun r = play("song.au", {"--serve", "http://h/real.wav=real.wav", "--wav", "heard.wav"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("GetURL \"http://h/real.wav\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("MCI MCI_OPEN device=1"), std::string::npos) << r.out;
  // The recording is compared with the served file, since song.au itself has no samples.
  EXPECT_TRUE(heardAsSoxReads("heard.wav", "real.wav"));
}

// The console in frames: the same run gives the same pictures, for an
// embedded console and a full page, and PIL reads them at the area's size.
TEST_F(SoundPlugin, TheConsoleShowsInStableFrames) {
  CVTEST_NEEDS(SoxThere(), "sox");
  CVTEST_NEEDS(PilThere(), "PIL for the Debian interpreter (python3-pil)");
  ASSERT_TRUE(sox("-n -r 8000 -c 1 -e mu-law song.au synth 0.5 sine 440"));
  struct Case {
    // The size string serves both as the --size argument and as the text expected from PIL, so it
    // must stay in WxH form.
    const char *mode, *size;
  } cases[] = {{"embed", "144x60"}, {"full", "320x200"}};
  for (const Case &c : cases) {
    std::string frames[2];
    for (int run = 0; run < 2; ++run) {
      // Each run gets its own folder, such as embed0 and embed1, so frames left by the first run
      // cannot pass for the second's.
      const std::string folder = std::string(c.mode) + std::to_string(run);
      const CorvaneRun r = RunCorvaneIn(root,
                                        {"play", "--mode", c.mode, "--size", c.size, "--every", "200", "--run", "800",
                                         "--png", folder, "song.au"},
                                        CorvaneEnvironment({}));
      ASSERT_EQ(r.status, 0) << r.err;
      int count = 0;
      // Frames are numbered from 00000 without gaps; the loop ends at the first one that reads
      // back empty, and count is then the number found.
      for (char name[16];; ++count) {
        std::snprintf(name, sizeof name, "/%05d.png", count);
        const std::string frame = ReadFile(folder + name);
        if (frame.empty()) break;
        EXPECT_EQ(frame.substr(0, 8), "\x89PNG\r\n\x1a\n") << c.mode << name;
        frames[run] += frame;
      }
      // A frame every 200 ms over 800 ms gives at least those at 0, 200, 400 and 600.
      EXPECT_GE(count, 4) << c.mode;
      int status = 0;
      // The set folds equal sizes together, so a single entry in the printed list means all the
      // PNGs in the folder share that size.
      const std::string sizes = RunInShell(HostPath(folder),
                                           "/usr/bin/python3 -c 'import glob; from PIL import Image; "
                                           "print(sorted(set(\"%dx%d\" % Image.open(n).size for n in glob.glob(\"*.png\"))))'",
                                           &status);
      EXPECT_EQ(sizes, "['" + std::string(c.size) + "']\n") << c.mode;
    }
    EXPECT_EQ(frames[0], frames[1]) << c.mode;
  }
}

// A script presses the console's Play, then picks Save As from its menu
// and answers the save dialog: the copy is the sound, byte for byte.
TEST_F(SoundPlugin, AScriptPlaysTheSoundAndSavesACopy) {
  CVTEST_NEEDS(SoxThere(), "sox");
  ASSERT_TRUE(sox("-n -r 8000 -c 1 -e mu-law song.au synth 0.3 sine 440"));
  // The menu choice and the file name are scripted at 500, ahead of the right click at 600 that
  // opens the menu needing them.
  WriteFile("save.txt",
            "10 click 60 10\n"
            "500 menu 40005\n"
            "500 file KEPT.AU\n"
            "600 rclick 20 50\n");
  // AUTOSTART=FALSE leaves the click at 10 as what starts the sound. It lasts 300 ms, so it is
  // over before the menu opens at 600.
  const CorvaneRun r = RunCorvaneIn(root,
                                    {"play", "--mode", "embed", "--size", "144x60", "--attr", "AUTOSTART=FALSE",
                                     "--script", "save.txt", "--run", "1000", "--wav", "heard.wav", "song.au"},
                                    CorvaneEnvironment({}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile("KEPT.AU"), ReadFile("song.au"));
  EXPECT_TRUE(heardAsSoxReads("heard.wav", "song.au")) << "the click played it";
}

}  // namespace
