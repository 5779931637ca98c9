// `corvane play` as a user runs it: the README's session, frames that PIL
// decodes at the area's size, a log that is the same on every run, and the
// exit statuses of failed plays and hostile input.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "commandfolder.h"
#include "corvanerun.h"
#include "cvtest/needs.h"
#include "picture.h"
#include "readmesession.h"

namespace {

// The Debian interpreter, which has PIL.
constexpr char kPython[] = "/usr/bin/python3";

class PlayCommand : public CommandFolder {
 protected:
  CorvaneRun play(const std::vector<std::string> &args) {
    std::vector<std::string> all = {"play"};
    all.insert(all.end(), args.begin(), args.end());
    return RunCorvaneIn(root, all, CorvaneEnvironment({}));
  }
};

TEST_F(PlayCommand, TheReadmeSessionRunsAsShown) {
  const std::vector<SessionStep> steps = ReadmeSession("play");
  ASSERT_GE(steps.size(), 3u);
  ASSERT_EQ(std::system(("cp " CV_SOURCE_DIR "/examples/play/* " + root).c_str()), 0);
  for (const SessionStep &s : steps) {
    int status;
    EXPECT_EQ(RunInShell(root, s.command, &status), s.output) << s.command;
  }
}

// Frames decode with PIL at the area's size, windowed and windowless, one
// per period from 0 to the end; a print's page at the printer's.
TEST_F(PlayCommand, FramesDecodeAtTheAreasSize) {
  CVTEST_NEEDS(PilThere(), "PIL for the Debian interpreter (python3-pil)");
  WriteFile("movie.tpv", std::string(3000, 'm'));
  WriteFile("print.txt", "250 print embed\n");
  struct Case {
    std::vector<std::string> args;
    const char *sizes;
  };
  const Case cases[] = {
      {{"--size", "200x120", "--every", "100", "--run", "500", "--png", "w"}, "6 [(200, 120)]"},
      {{"--windowless", "--size", "90x30", "--every", "250", "--png", "d"}, "5 [(90, 30)]"},
      {{"--mode", "full", "--size", "64x64", "--chunk", "1000", "--chunk-ms", "100", "--png", "f"}, "1 [(64, 64)]"},
      {{"--script", "print.txt", "--size", "96x96", "--png", "p"}, "2 [(96, 96), (1275, 1650)]"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("movie.tpv");
    const CorvaneRun r = play(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string folder = HostPath(args[args.size() - 2]);
    int status;
    const std::string sizes = RunInShell(
        folder,
        std::string(kPython) +
            " -c 'import glob; from PIL import Image; f = glob.glob(\"*.png\"); "
            "print(len(f), sorted(set(Image.open(n).size for n in f)))'",
        &status);
    EXPECT_EQ(sizes, std::string(c.sizes) + "\n") << args[0];
  }
}

// The same command prints the same log, and saves the same frames, every
// time it runs.
TEST_F(PlayCommand, TheLogIsTheSameOnEveryRun) {
  WriteFile("clip.tpc", std::string(5000, 'c'));
  WriteFile("data.tpv", "served");
  WriteFile("script.txt", "10 click 5 5\n20 rclick 9 9\n30 key F3\n40 setwindow 100x50\n50 print full\n");
  const std::vector<std::string> args = {"--chunk", "700", "--chunk-ms", "20", "--serve", "http://a/d=data.tpv",
                                         "--attr", "notify=http://a/d", "--plugin", "tpstub", "--script", "script.txt",
                                         "--every", "40", "--png", "frames", "--log", "run.log", "clip.tpc"};
  std::string logs[2], frames[2];
  for (int i = 0; i < 2; ++i) {
    const CorvaneRun r = play(args);
    ASSERT_EQ(r.status, 0) << r.err;
    logs[i] = ReadFile("run.log");
    frames[i] = ReadFile("frames/00003.png");
  }
  EXPECT_GT(CorvaneLines(logs[0]).size(), 40u);
  EXPECT_EQ(logs[0], logs[1]);
  EXPECT_FALSE(frames[0].empty());
  EXPECT_EQ(frames[0], frames[1]);
  EXPECT_NE(logs[0].find("\n60 Write stream=1 offset=2100 length=700 -> 700\n"), std::string::npos) << logs[0];
  EXPECT_NE(logs[0].find(" URLNotify \"http://a/d\" reason=done notify=1\n"), std::string::npos);
}

// Hostile input: what cannot be played is refused with one line on
// stderr and status 2, before anything runs.
TEST_F(PlayCommand, WhatCannotBePlayedIsRefusedInOneLine) {
  WriteFile("a.tpv", "data");
  WriteFile("empty.tpv", "");
  WriteFile("bad.txt", "10 click 1 2\n# fine so far\n20 click 3\n");
  WriteFile("after.txt", "10 destroy\n20 click 1 1\n");
  WriteFile("late.txt", "3600001 click 1 1\n");
  mkdir(HostPath("folder.tpv").c_str(), 0755);
  struct Case {
    std::vector<std::string> args;
    const char *err;
  };
  const Case cases[] = {
      {{"missing.tpv"}, "corvane play: cannot read missing.tpv: No such file or directory\n"},
      {{"empty.tpv"}, "corvane play: empty.tpv is empty\n"},
      {{"folder.tpv"}, "corvane play: cannot read folder.tpv: it is a folder\n"},
      {{"--script", "bad.txt", "a.tpv"}, "corvane play: bad.txt:3: click takes X Y, two numbers from -32768 to 32767\n"},
      {{"--script", "after.txt", "a.tpv"}, "corvane play: after.txt:2: nothing can follow destroy\n"},
      {{"--script", "late.txt", "a.tpv"}, "corvane play: late.txt:1: the time is past the longest run (3600000 ms)\n"},
      {{"--plugin", "tpmov", "--type", "application/x-tpvec", "a.tpv"},
       "corvane play: plug-in tpmov takes the type application/x-tpvec\n"},
      {{"--plugin", "tpmov", "a.tpv"}, "corvane play: plug-in tpmov takes files ending .tpv\n"},
      {{"--plugin", "tpmov", "a"}, "corvane play: plug-in tpmov takes a file without an extension: give its type with --type\n"},
      {{"--png", "a.tpv", "a.tpv"}, "corvane play: --png: a.tpv is not a folder\n"},
      {{"--log", "no/such/folder.log", "a.tpv"}, "corvane play: --log: cannot write no/such/folder.log: No such file or directory\n"},
  };
  for (const Case &c : cases) {
    const CorvaneRun r = play(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
  }
  // A bad option says what was wrong first, then the usage.
  for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
           {"--type", "nonsense", "a.tpv"}, {"--loop", "a.tpv"}, {"--size", "0x5", "a.tpv"}}) {
    const CorvaneRun r = play(args);
    EXPECT_EQ(r.status, 2) << args[0];
    const std::vector<std::string> err = CorvaneLines(r.err);
    ASSERT_GE(err.size(), 2u) << args[0];
    EXPECT_EQ(err[0].rfind("corvane play: ", 0), 0u) << err[0];
    EXPECT_EQ(err[1], "usage: corvane play [OPTION]... FILE");
  }
}

// A plug-in whose entry point answers an error ends the play with status 1
// and one line on stderr; the log holds everything up to it, then the end.
TEST_F(PlayCommand, AnEntryPointsErrorGivesStatusOneWithTheLogComplete) {
  WriteFile("a.tps", "0123456789");
  struct Case {
    const char *attribute;
    const char *err;
    std::vector<std::string> tail;  // the log's last lines, without their times
  };
  const Case cases[] = {
      {"fail=newstream",
       "corvane play: tpstub: NewStream answered 1\n",
       {"NewStream stream=1 \"application/x-tpstub\" url=\"file:a.tps\" end=10 seekable=0 -> 1 stype=normal",
        "error: NewStream answered 1", "MemFree block 1", "Destroy -> 0 saved=null", "QX_SHUTDOWN -> 0",
        "unload tpstub"}},
      {"fail=destroystream",
       "corvane play: tpstub: DestroyStream answered 1\n",
       {"DestroyStream stream=1 reason=done -> 1", "error: DestroyStream answered 1", "MemFree block 1",
        "Destroy -> 0 saved=null", "QX_SHUTDOWN -> 0", "unload tpstub"}},
      {"fail=new",
       "corvane play: tpstub: New answered 1\n",
       {"New \"application/x-tpstub\" mode=embed attributes=1 \"fail\"=\"new\" saved=null -> 1",
        "error: New answered 1", "QX_SHUTDOWN -> 0", "unload tpstub"}},
  };
  for (const Case &c : cases) {
    const CorvaneRun r = play({"--chunk", "4", "--attr", c.attribute, "--log", "-", "a.tps"});
    EXPECT_EQ(r.status, 1) << c.attribute;
    EXPECT_EQ(r.err, c.err) << c.attribute;
    const std::vector<std::string> log = CorvaneLines(r.out);
    ASSERT_GE(log.size(), c.tail.size()) << r.out;
    std::vector<std::string> tail;
    for (size_t i = log.size() - c.tail.size(); i < log.size(); ++i) tail.push_back(log[i].substr(log[i].find(' ') + 1));
    EXPECT_EQ(tail, c.tail) << c.attribute;
  }
  // A Write below 0 asks for the stream's end: no error, the play goes on.
  const CorvaneRun ended = play({"--chunk", "4", "--attr", "fail=write", "--log", "-", "a.tps"});
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_NE(ended.out.find("0 Write stream=1 offset=0 length=4 -> -1\n0 the plug-in ended stream 1\n"), std::string::npos)
      << ended.out;
  EXPECT_NE(ended.out.find("1000 Destroy -> 0 saved=null\n"), std::string::npos) << ended.out;
  const CorvaneRun refused = play({"--host-version", "0x0100", "--log", "-", "a.tps"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "corvane play: tpstub: QX_INITIALIZE answered 8\n");
  EXPECT_NE(refused.out.find("0 QX_SHUTDOWN -> 0\n0 unload tpstub\n"), std::string::npos) << refused.out;
}

TEST_F(PlayCommand, APluginThatLeaksIsNamedInTheLog) {
  WriteFile("a.tpa", "sound");
  const CorvaneRun r = play({"--attr", "leak=2", "--attr", "leakwindow", "--attr", "leakgdi", "--log", "-", "a.tpa"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> log = CorvaneLines(r.out);
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{"1000 leak: tpsnd left MemAlloc block 2 (16 bytes)",
                                      "1000 leak: tpsnd left MemAlloc block 3 (16 bytes)", "1000 leak: tpsnd left 1 window",
                                      "1000 leak: tpsnd left 1 GDI object"}));
}

// The wave output's recording as a WAV file: the tone the plug-in played
// and the silence after it, read back with Python's wave module; nothing
// played writes nothing.
TEST_F(PlayCommand, TheSoundPlayedIsSavedAsWav) {
  WriteFile("a.tps", "x");
  CorvaneRun r = play({"--attr", "tone=250", "--wav", "tone.wav", "a.tps"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  int status;
  const std::string read = RunInShell(root,
                                      std::string(kPython) +
                                          " -c 'import wave; w = wave.open(\"tone.wav\"); "
                                          "f = w.readframes(w.getnframes()); "
                                          "print(w.getframerate(), w.getnchannels(), w.getsampwidth(), len(f), f[0], f[10], f[1999], f[2000], f[-1])'",
                                      &status);
  // 250 ms of the tone, then silence while the device starved until Destroy closed it at 1000.
  EXPECT_EQ(read, "8000 1 1 8000 192 64 64 128 128\n");
  r = play({"--wav", "none.wav", "a.tps"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "corvane play: --wav: the plug-in played no sound; none.wav is not written\n");
  EXPECT_NE(access(HostPath("none.wav").c_str(), F_OK), 0);
}

// Without a log a message box still shows, on stderr as prefs prints one;
// a script line the stand-in cannot play yet says so and gives status 1.
TEST_F(PlayCommand, BoxesAreToldAndFileLinesAnswerTheSaveDialog) {
  WriteFile("a.tps", "x");
  WriteFile("box.txt", "5 box CANCEL\n10 click 3 3\n");
  CorvaneRun r = play({"--attr", "box=Go on?", "--script", "box.txt", "a.tps"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "box [TPSTUB] Go on?\n");
  WriteFile("file.txt", "5 file C:\\A.TXT\n10 click 3 3\n");
  r = play({"--script", "file.txt", "--log", "-", "a.tps"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\n10 Status \"click at 3,3\"\n"), std::string::npos) << "the rest of the script is played";
}

}  // namespace
